/*
 * Drives the import as numbered steps, one for each RunStep call, from finding the administrator
 * to the closing summary. The caller repeats RunStep until it returns false; end_ then tells how
 * the run ended. A failure that does not end the run is logged and added to failures_, which
 * decides in Finish between completed and failed. The helpers here give the steps common ways to
 * download lists, record what was sent and translate ids.
 */
#include "exchange/gdpr_import_run.h"

#include <utility>

#include "core/program_values.h"
#include "core/records.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "server/request.h"
#include "server/server_globals.h"

namespace exchange {

namespace {

std::string KindLower(std::string_view text) { return core::ToLowerText(core::TrimBlanks(text)); }

}  // namespace

GdprImportRun::GdprImportRun(GdprArchive archive, std::string adminName, ImportCredentials credentials,
                             ImportLog& log)
    : archive_(std::move(archive)), adminName_(std::move(adminName)), c_(std::move(credentials)), log_(log) {}

// Calls that go straight to log_.Mark instead put a mark in the log without changing the failure
// count.
void GdprImportRun::Mark(bool ok) {
  if (!ok) ++failures_;
  log_.Mark(ok);
}

bool GdprImportRun::Outcome(std::int32_t sent) {
  // Failed sends count as well, so RefetchAfterSending downloads again after them too.
  ++sends_;
  Mark(sent == 1);
  // LastServerError is shared by the server calls, so it has to be read before another one
  // replaces it.
  if (sent != 1) Line("    " + (server::LastServerError.empty() ? std::string("No answer.") : server::LastServerError));
  return sent == 1;
}

void GdprImportRun::StepDone(int failuresAtStart) {
  // failuresAtStart is failures_ as the step began. RestoredAfterAll can bring the count back: 2,
  // then 3 after a failure, then 2 again still earns the tick.
  if (failures_ == failuresAtStart) Mark(true);
}

bool GdprImportRun::FetchList(ListDownload download, std::string_view what) {
  std::string reason;
  if (core::OfflineMode.load() != 0) {
    reason = server::kWorkingOfflineText;
  } else {
    // Every failure of a download leaves its reason here.
    server::LastServerError.clear();
    download(c_.account, c_.user, c_.password, 0, 1);
    reason = server::LastServerError;
  }
  if (reason.empty()) return true;
  Line("  Could not download the account's " + std::string(what) + ".");
  Mark(false);
  Line("    " + reason);
  // Without the account's list the run cannot go on, so this ends it rather than just the step.
  StopRun();
  return false;
}

void GdprImportRun::StopRun() {
  // The first ending stands; a second call neither changes it nor logs again.
  if (end_ != ImportEnd::kRunning) return;
  end_ = ImportEnd::kFailed;
  // Indexed by the step numbers of RunStep's switch, so a step added or moved there needs the same
  // change here.
  static constexpr std::string_view kSteps[] = {"", "subjects", "images", "layouts", "[forms]", "teachers",
                                                "report periods", "school details", "[students]", "documents",
                                                "report texts"};
  std::string notRun;
  // step_ still names the running step, as RunStep advances it afterwards. Stopping in step 8
  // lists documents and report texts; stopping in step 10 lists nothing.
  for (std::size_t step = static_cast<std::size_t>(step_) + 1; step < std::size(kSteps); ++step)
    notRun += (notRun.empty() ? "" : ", ") + core::ApplyTerminology(kSteps[step]);
  Line(notRun.empty() ? std::string("Stopped: nothing more was sent.")
                      : "Stopped: nothing more was sent; not run: " + notRun + ".");
  // Marks the line only: FetchList has already counted the failure.
  log_.Mark(false);
}

// sends is the value of sends_ the caller noted earlier. If it has not changed, nothing was sent,
// and the list at hand is kept without a download.
bool GdprImportRun::RefetchAfterSending(int sends, ListDownload download, std::string_view what) {
  return sends_ == sends || FetchList(download, what);
}

void GdprImportRun::NotRestored(std::string_view name) {
  Line("  Not on the server after the import: " + std::string(name));
  Mark(false);
}

void GdprImportRun::NotAsInFile(std::string_view name) {
  Line("  Not as the file has it on the server after the import: " + std::string(name));
  Mark(false);
}

// Takes back one failure counted earlier, so it may be called once for each such failure; the
// earlier cross stays in the log.
void GdprImportRun::RestoredAfterAll(std::string_view name) {
  Line("    Restored all the same: the server holds " + std::string(name) + " as the file has it.");
  log_.Mark(true);
  --failures_;
}

void GdprImportRun::LeftOut(std::string_view line) {
  Line(line);
  Mark(false);
}

std::int32_t GdprImportRun::Mapped(const ImportIdMap& map, std::int32_t oldId, std::int32_t keep,
                                   std::string_view what, std::string_view owner) {
  // 0 means no reference and is passed on without a message.
  if (oldId == 0) return 0;
  if (const std::optional<std::int32_t> id = map.Find(oldId)) return *id;
  Line("    " + std::string(owner) + ": " + std::string(what) + " " + std::to_string(oldId) +
       " was not imported; not changed.");
  // An unknown id is logged but not counted as a failure; the caller's present value is kept.
  return keep;
}

GdprImportRun::ListRead GdprImportRun::ReadListEntry(std::string_view entry, std::string_view kind,
                                                     nlohmann::json& document) {
  JsonEntry read = ReadJsonEntry(archive_, entry);
  const std::string k(kind);
  if (read.state == JsonEntryState::kRead) {
    document = std::move(read.document);
    return ListRead::kRead;
  }
  Mark(false);
  // A missing entry counts as a failure but leaves end_ alone, whereas an entry that is there and
  // cannot be used ends the run. document is filled only for kRead.
  if (read.state == JsonEntryState::kMissing) {
    Line("Unable to find any " + k + ".");
    return ListRead::kMissing;
  }
  Line(EntryFailureText(read.state, k));
  end_ = ImportEnd::kFailed;
  return ListRead::kEnd;
}

bool GdprImportRun::RunStep() {
  // Calls after the end do nothing and keep returning false.
  if (end_ != ImportEnd::kRunning) return false;
  if (cancelled_) {
    end_ = ImportEnd::kCancelled;
    return false;
  }
  switch (step_) {
    case 0: FindAdministrator(); break;
    case 1: ImportSubjects(); break;
    case 2: ImportImages(); break;
    case 3: ImportLayouts(); break;
    case 4: ImportForms(); break;
    case 5: ImportTeachers(); break;
    case 6: ImportReportPeriods(); break;
    case 7: ImportDetails(); break;
    case 8: ImportStudents(); break;
    case 9: ImportDocuments(); break;
    case 10: ImportTexts(); break;
    default: Finish(); break;
  }
  // Advances only after the step has returned, which StopRun relies on.
  ++step_;
  // A cancel that arrives during a step does not replace an ending the step has set itself.
  if (cancelled_ && end_ == ImportEnd::kRunning) end_ = ImportEnd::kCancelled;
  return end_ == ImportEnd::kRunning;
}

void GdprImportRun::FindAdministrator() {
  Line("Searching for user called '" + adminName_ + "'.");
  nlohmann::json document;
  const ListRead read = ReadListEntry(import_entries::kUsers, "users", document);
  if (read != ListRead::kRead) return;
  users_ = ReadImportUsers(document);
  bool found = false;
  // Only the login is trimmed and put in lower case here, so adminName_ must already be in that
  // form to match.
  for (const core::UserRecord& user : users_) found = found || KindLower(user.login) == adminName_;
  // Sorted in the member itself, so users_ stays with the latest log-in first after this step.
  SortByLastLogin(users_);
  if (found) {
    Mark(true);
    return;
  }
  Mark(false);
  Line("Unable to find admin user.");
  end_ = ImportEnd::kFailed;
}

void GdprImportRun::Finish() {
  if (failures_ == 0) {
    Line("Completed importing GDPR data.");
    Mark(true);
    end_ = ImportEnd::kCompleted;
    return;
  }
  Line("Completed importing GDPR data with " + std::to_string(failures_) + " failure" +
       (failures_ == 1 ? "" : "s") + ", marked with a cross.");
  // Goes straight to the log, since the number of failures has just been written out.
  log_.Mark(false);
  end_ = ImportEnd::kFailed;
}

std::string EntryFailureText(JsonEntryState state, std::string_view kind) {
  const std::string k(kind);
  // ReadListEntry deals with kRead and kMissing before asking for a text, so they have no wording
  // of their own here.
  switch (state) {
    case JsonEntryState::kTooLarge: return "Unable to allocate memory for " + k + ".";
    case JsonEntryState::kUnreadable: return "Unable to decompress " + k + " data.";
    case JsonEntryState::kNotJson: return "Cannot open " + k + " JSON data.";
    default: return "Problem with the " + k + " JSON data.";
  }
}

std::vector<ImportParagraph> ReadImportParagraphs(const GdprArchive& archive) {
  std::vector<ImportParagraph> paragraphs;
  // Entries that are not report texts or were not read are passed over without a message; the rest
  // keep the archive's order.
  for (const GdprEntry& entry : archive.Entries())
    if (IsParagraphEntry(entry.name) && entry.state == GdprEntryState::kRead)
      paragraphs.push_back(ReadImportParagraph(entry.bytes));
  return paragraphs;
}

}  // namespace exchange
