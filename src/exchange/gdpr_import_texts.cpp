// Steps 9 and 10 of the GDPR import: the documents of every report period
// and the report texts.

#include <chrono>
#include <set>
#include <utility>

#include "core/record_lookups.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/terminology.h"
#include "core/whole_number.h"
#include "exchange/gdpr_import_run.h"
#include "server/list_downloads.h"
#include "server/paragraph_download.h"
#include "server/paragraph_saving.h"
#include "server/report_period_lists.h"
#include "server/request.h"
#include "server/server_globals.h"
#include "server/transport.h"
#include "server/uploads.h"

namespace exchange {

namespace {

// Brings the file's documents and report texts into the account by comparing each with what the
// server holds and sending what differs. ImportDocuments runs first: it downloads the account's
// documents and texts for the account's report periods, and fills maps_.documents and textsRead_,
// which ImportTexts then relies on. Both steps turn the file's ids into the account's through
// maps_, send one record at a time, then download again and compare once more, so the outcome
// rests on the server's lists and not on its answers alone. The lists live in the globals
// core::DocumentMap and core::ParagraphMap, which the downloads refresh.
constexpr int kTextWaitStepMs = 31;

// Leaves out the document's own id, its report and its pupil: callers have already paired the two
// records by those. The form and profile ids must be the account's on both sides, so map them
// first; a file's form 5 that became 12 would otherwise never equal the account's 12.
bool SameDocumentValues(const core::DocumentRecord& a, const core::DocumentRecord& b) {
  return a.state_id == b.state_id && a.profile_id == b.profile_id && a.form_id == b.form_id &&
         a.attended == b.attended && a.unauthorised == b.unauthorised && a.total == b.total && a.late == b.late &&
         a.app1 == b.app1 && a.app2 == b.app2 && a.app3 == b.app3 && a.app4 == b.app4;
}

// Searches the whole map, since it is keyed by the text's id and not by report, pupil and subject;
// the first match wins. key is written only on a match. The result points into the map, so look it
// up again after a download instead of keeping it.
const core::ParagraphRecord* AccountText(std::int32_t report, std::int32_t student, std::int32_t subject,
                                         std::string* key) {
  for (const auto& [id, p] : std::as_const(core::ParagraphMap))
    if (p.report_id == report && p.student_id == student && p.subject_id == subject) {
      *key = id;
      return &p;
    }
  return nullptr;
}

// The file holds the text as a report shows it ("[subject]" filled in, no
// review marks): the account's text that reads the same is the file's,
// whatever its checksum, when it is also stored as the school's setting
// says now (the details step may have switched the enciphering): one stored
// in the other form is sent again.
bool SameText(const core::ParagraphRecord& account, const ImportParagraph& file) {
  // Either stored form may match: a text whose original still carries a placeholder is equal when
  // its body reads as the file's does.
  const bool sameText = file.body == account.original || file.body == account.body;
  return account.state_id == file.state && account.assessment_id == file.assessment &&
         account.assesstext == file.assesstext && account.words == file.words && account.ograde == file.grade &&
         sameText && account.enciphered == core::EnciphersServerValue(file.body);
}

}  // namespace

// A document of a pupil left out is not sent; it counts only where none of
// the account's pupils that may be the child holds it as the file has it.
bool GdprImportRun::LeftOutAsHeld(const core::DocumentRecord& file) const {
  // Expects the file's own ids in the record, because both lookups are by old id. Without a mapped
  // report there is nothing to compare with, and the document counts as left out.
  const auto children = maps_.studentsLeftOut.find(file.student_id);
  const auto report = maps_.reports.Find(file.report_id);
  if (children == maps_.studentsLeftOut.end() || !report) return false;
  // A reference that did not map takes the held document's own value, so it cannot make the two
  // differ. With form 5 mapped to 12, the held form must be 12; with 5 unmapped, whatever form is
  // held passes; a 0 in the file matches only a held 0. Unlike Mapped, this logs nothing.
  const auto mapped = [](const ImportIdMap& map, std::int32_t id, std::int32_t own) {
    return id == 0 ? 0 : map.Find(id).value_or(own);
  };
  for (const std::int32_t child : children->second) {
    const auto held = core::DocumentMap.find(core::DocumentKey(*report, child));
    if (held == core::DocumentMap.end()) continue;
    // Works on a copy made for each child, because the fallback values come from that child's
    // document.
    core::DocumentRecord asFile = file;
    asFile.form_id = mapped(maps_.forms, file.form_id, held->second.form_id);
    asFile.profile_id = mapped(maps_.layouts, file.profile_id, held->second.profile_id);
    if (SameDocumentValues(held->second, asFile)) return true;
  }
  return false;
}

// A text of a pupil left out, likewise.
bool GdprImportRun::LeftOutAsHeld(const ImportParagraph& p) const {
  // The paragraph carries its ids as text, while studentsLeftOut is keyed by number, hence the
  // conversion.
  const auto children = maps_.studentsLeftOut.find(core::ReadWholeNumber(p.student));
  const auto report = maps_.reports.Find(p.report);
  const auto subject = maps_.subjects.Find(p.subject);
  // A period outside textsRead_ has no list known to be complete, so not finding a text there
  // would prove nothing.
  if (children == maps_.studentsLeftOut.end() || !report || !subject || !textsRead_.contains(*report)) return false;
  for (const std::int32_t child : children->second) {
    std::string key;
    const core::ParagraphRecord* held = AccountText(*report, child, *subject, &key);
    if (held != nullptr && SameText(*held, p)) return true;
  }
  return false;
}

// Reads the file's documents first, then the account's lists, then sends, then checks. Each phase
// needs the one before it: a failed download returns before the first upload.
void GdprImportRun::ImportDocuments() {
  const int failures = failures_;
  std::vector<core::DocumentRecord> documents;
  // Both are results of this step that step 10 reads, so they start empty.
  maps_.documents.Clear();
  textsRead_.clear();
  for (const core::ReportRecord& report : reports_) {
    Line("Importing Documents for " + report.name + ":");
    const JsonEntry entry = ReadJsonEntry(archive_, import_entries::DocumentsEntry(report.id));
    if (entry.state == JsonEntryState::kRead) {
      for (core::DocumentRecord& d : ReadImportDocuments(entry.document)) documents.push_back(std::move(d));
      Mark(true);
      continue;
    }
    Mark(false);
    // An absent entry gets a cross and the run goes on with the other periods. One that is there
    // but cannot be read also sets the run's end to failed.
    if (entry.state == JsonEntryState::kMissing) {
      Line("Unable to find documents " + report.name + ".");
      continue;
    }
    Line(EntryFailureText(entry.state, "documents " + report.name));
    end_ = ImportEnd::kFailed;
  }
  // The account's documents and report texts of every period as the server
  // holds them now, each period's whole lists (the periods' document stamps
  // may have moved too). A list that cannot be read stops the run before
  // anything of this step is sent.
  if (!FetchList(server::DownloadReports, "report periods")) return;
  // A copy, so the loop does not depend on the global list staying unchanged while the downloads
  // run.
  const std::vector<core::ReportRecord> periods(core::ReportList.begin(), core::ReportList.end());
  for (const core::ReportRecord& period : periods) {
    Line("  Checking: " + period.name);
    // Failure is recognised only by this shared text being non-empty, so an older message must go
    // first. It is copied after the documents because the next download may replace it.
    server::LastServerError.clear();
    server::DownloadDocuments(c_.account, c_.user, c_.password, period.id, 0, 1);
    const std::string documentsFailure = server::LastServerError;
    server::DownloadParagraphs(c_.user, c_.password, period.id, 0);
    const std::string textsFailure = server::LastServerError;
    if (textsFailure.empty()) textsRead_.insert(period.id);
    Mark(documentsFailure.empty() && textsFailure.empty());
    for (const std::string& failure : {documentsFailure, textsFailure})
      if (!failure.empty()) Line("    " + failure);
    if (!documentsFailure.empty() || !textsFailure.empty()) {
      Line(std::string("    Could not download the account's ") + (documentsFailure.empty() ? "" : "documents") +
           (documentsFailure.empty() || textsFailure.empty() ? "" : " and ") +
           (textsFailure.empty() ? "" : "report texts") + " of " + period.name + ".");
      StopRun();
      return;
    }
    Line("  Cached " + std::to_string(core::DocumentMap.size()) + " documents and " +
         std::to_string(core::ParagraphMap.size()) + " paragraphs so far.");
  }
  // Remembered to tell later whether this step sent anything; if the counter has not moved, the
  // lists just read still hold.
  const int sends = sends_;
  // The documents compared (their ids the account's), and whether each was
  // restored (found equal, or taken by the server).
  std::vector<std::pair<const core::DocumentRecord*, bool>> compared;
  // The records are changed in place and compared keeps pointers to them, so documents must not
  // grow or be reordered from here on.
  for (core::DocumentRecord& file : documents) {
    const std::int32_t oldStudent = file.student_id, oldReport = file.report_id;
    const auto student = maps_.students.Find(file.student_id);
    const auto report = maps_.reports.Find(file.report_id);
    if (!student || !report || *student == 0 || *report == 0) {
      // Must come before the ids below are replaced, since LeftOutAsHeld looks up the file's ids.
      if (LeftOutAsHeld(file)) continue;
      LeftOut("  Skipped document " + std::to_string(file.id) + " of report " + std::to_string(oldReport) + ", " +
              core::ApplyTerminology("[student] ") + std::to_string(oldStudent) + ": not imported.");
      continue;
    }
    file.student_id = *student;
    file.report_id = *report;
    // The account's document is found by its new report and pupil, not by its id. A file document
    // of report 3 and pupil 40, mapped to 7 and 95, is looked up under 7 and 95.
    const std::string key = core::DocumentKey(file.report_id, file.student_id);
    const auto present = core::DocumentMap.find(key);
    const core::DocumentRecord* found = present == core::DocumentMap.end() ? nullptr : &present->second;
    const std::string owner = "document " + std::to_string(file.id);
    // Mapping before the comparison puts both sides in the account's ids. An unmapped form or
    // layout falls back to the account's value, so it causes no change by itself; a new document
    // gets 0.
    file.form_id = Mapped(maps_.forms, file.form_id, found != nullptr ? found->form_id : 0, "form", owner);
    file.profile_id = Mapped(maps_.layouts, file.profile_id, found != nullptr ? found->profile_id : 0, "layout", owner);
    const std::string where = core::ReportNameById(file.report_id) + ": " + std::to_string(file.report_id) + "-" +
                              std::to_string(file.student_id);
    // An equal document sends nothing and still counts as restored. SendRecord works on its own
    // copy, so the file's id stays in file for the mapping at the end.
    compared.emplace_back(&file, SendRecord(found, file, found != nullptr && SameDocumentValues(*found, file), where,
                                            " from ", server::UploadDocumentChanges, server::UploadNewDocument));
  }
  // Documents added by this step have ids that only a fresh download shows, and step 10 needs
  // them.
  if (sends_ != sends) {
    if (!FetchList(server::DownloadReports, "report periods")) return;
    const std::vector<core::ReportRecord> refreshed(core::ReportList.begin(), core::ReportList.end());
    for (const core::ReportRecord& period : refreshed) {
      Line("  Refreshing: " + period.name);
      server::LastServerError.clear();
      server::DownloadDocuments(c_.account, c_.user, c_.password, period.id, 0, 1);
      Mark(server::LastServerError.empty());
      if (!server::LastServerError.empty()) {
        Line("    " + server::LastServerError);
        Line("    Could not download the account's documents of " + period.name + ".");
        StopRun();
        return;
      }
    }
  }
  for (const auto& [file, restored] : compared) {
    const auto present = core::DocumentMap.find(core::DocumentKey(file->report_id, file->student_id));
    const std::string where = "document " + std::to_string(file->report_id) + "-" + std::to_string(file->student_id);
    const bool same = present != core::DocumentMap.end() && SameDocumentValues(present->second, *file);
    // Mapped even when the send failed or the values differ: the texts need the id of whatever
    // document the account holds for that report and pupil.
    if (present != core::DocumentMap.end()) maps_.documents.Set(file->id, present->second.id);
    // A failed send that the server did not carry out gets no second line here, as its failure was
    // logged when it was sent.
    if (!restored) {
      if (same) RestoredAfterAll(where);
    } else if (present == core::DocumentMap.end()) {
      NotRestored(where);
    } else if (!same) {
      NotAsInFile(where);
    }
  }
  // A run already marked as failed must not have this step closed with a tick.
  if (end_ == ImportEnd::kRunning) StepDone(failures);
}

void GdprImportRun::ImportTexts() {
  Line("Importing paragraphs:");
  std::vector<ImportParagraph> paragraphs;
  // An unreadable entry does not end the loop, so each one is named in the log; the check after
  // the loop then returns before anything is sent.
  for (const GdprEntry& entry : archive_.Entries()) {
    if (!IsParagraphEntry(entry.name)) continue;
    if (entry.state == GdprEntryState::kTooLarge) {
      Mark(false);
      Line("Unable to allocate memory for " + entry.name);
      end_ = ImportEnd::kFailed;
    } else if (entry.state == GdprEntryState::kUnreadable) {
      Mark(false);
      Line("Unable to decompress " + entry.name);
      end_ = ImportEnd::kFailed;
    } else {
      paragraphs.push_back(ReadImportParagraph(entry.bytes));
    }
  }
  if (paragraphs.empty() || end_ != ImportEnd::kRunning) return;
  Mark(true);
  Line("Read " + std::to_string(paragraphs.size()) + " paragraphs from file.");
  const std::size_t n = paragraphs.size();
  // The texts sent, to see afterwards that the server holds them (also
  // those whose answer did not come or told of a failure).
  struct SentText {
    const ImportParagraph* file;
    std::int32_t report, student, subject;
    std::string description;
    bool taken;
  };
  std::vector<SentText> sent;
  // Cancel is looked at between texts here and during the wait in SendText. The entries in sent
  // point into paragraphs, which must not change size from here on.
  for (std::size_t k = 0; k < n && !cancelled_; ++k) {
    const ImportParagraph& p = paragraphs[k];
    const auto report = maps_.reports.Find(p.report);
    const auto student = maps_.students.Find(p.student);
    const auto subject = maps_.subjects.Find(p.subject);
    // The textsRead_ test keeps a text from being created as new merely because its period's list
    // was not read.
    if (!report || !student || !subject || *report == 0 || *student == 0 || *subject == 0 ||
        !textsRead_.contains(*report)) {
      if (LeftOutAsHeld(p)) continue;
      LeftOut("  Skipped paragraph of report " + p.report + ", " + core::ApplyTerminology("[student] ") + p.student +
              ", subject " + p.subject + ": not imported.");
      continue;
    }
    core::PendingSaveRecord entry;
    entry.report = *report;
    entry.student = *student;
    entry.subject = *subject;
    // A document that did not map does not hold the text back; it is sent with document 0.
    entry.document = maps_.documents.Find(p.document).value_or(0);
    entry.state = p.state;
    entry.assessment = p.assessment;
    entry.assesstext = p.assesstext;
    entry.words = p.words;
    entry.text = p.body;
    entry.grade = p.grade;
    entry.scaler = p.scaler;
    // The position counts all paragraphs of the file, also those skipped or already equal: k = 2
    // of 120 shows "(3/120)", and the numbers in the log may jump.
    const std::string description = core::ReportNameById(entry.report) + " " + core::SubjectNameById(entry.subject) +
                                    " for " + core::StudentNameById(entry.student) + " (" + std::to_string(k + 1) +
                                    "/" + std::to_string(n) + ")";
    std::string key;
    bool taken = false;
    if (const core::ParagraphRecord* found = AccountText(entry.report, entry.student, entry.subject, &key)) {
      if (SameText(*found, p)) continue;
      // The text's id is the map's key, so it is read back from there. A new text keeps the
      // entry's default id and checksum.
      entry.id = core::ReadWholeNumber(key);
      entry.checksum = found->checksum;
      taken = SendText(p, entry, "Updating: " + description);
    } else {
      taken = SendText(p, entry, "Creating: " + description);
    }
    // Texts that were already equal never get here, so the check below covers just those that
    // SendText was called for.
    sent.push_back({&p, entry.report, entry.student, entry.subject, description, taken});
  }
  if (sent.empty() || cancelled_) return;
  // The texts as the server now holds them, each period's whole list.
  std::set<std::int32_t> periods;
  // A set, so that each period is downloaded once: 40 texts over two periods take two downloads.
  for (const SentText& text : sent) periods.insert(text.report);
  for (const std::int32_t period : periods) {
    server::LastServerError.clear();
    server::DownloadParagraphs(c_.user, c_.password, period, 0);
    if (server::LastServerError.empty()) continue;
    Line("  Could not download the account's report texts of " + core::ReportNameById(period) + ".");
    Mark(false);
    Line("    " + server::LastServerError);
    StopRun();
    return;
  }
  for (const SentText& text : sent) {
    std::string key;
    const core::ParagraphRecord* found = AccountText(text.report, text.student, text.subject, &key);
    // A text given up after the time limit may have been saved all the same; finding it here takes
    // it off the count again.
    if (!text.taken) {
      if (found != nullptr && SameText(*found, *text.file)) RestoredAfterAll(text.description);
    } else if (found == nullptr) {
      NotRestored(text.description);
    } else if (!SameText(*found, *text.file)) {
      NotAsInFile(text.description);
    }
  }
}

// One 'saveparagraph' on the paragraph channel, waited for at most
// SaveParagraphTimeoutMs and while Cancel is not clicked; never sent again.
bool GdprImportRun::SendText(const ImportParagraph&, const core::PendingSaveRecord& entry, std::string_view line) {
  // Returns true only for a reply that confirms the save. False does not prove that nothing was
  // saved, which is why ImportTexts compares again afterwards.
  if (server::WorkingOffline()) {
    Line(line);
    Mark(false);
    Line("    Nothing is sent to the server while you work in offline mode.");
    return false;
  }
  server::ServerRequestBlock block;
  block.Command = "saveparagraph";
  block.Body = server::RequestBodyText(
      server::CredentialBody(c_.user, c_.password, server::SaveParagraphMembers(entry)));
  server::TakeSettingsForRequest(block);
  // The flag is shared and is left at 1 by a text that was given up; without the reset it could
  // abort this request too.
  server::RequestAbortFlag.store(0);
  if (!server::StartRequest(block, server::kParagraphChannel)) {
    Line(line);
    Mark(false);
    Line("    " + std::string(server::kThreadFailedText));
    return false;
  }
  Line(line);
  const auto start = std::chrono::steady_clock::now();
  bool gaveUp = false;
  // Left only when the request reports Done, even after giving up: block is a local that the
  // request still uses, so returning earlier would leave it with a dead object. Pumping events in
  // short waits lets a click on Cancel set cancelled_ meanwhile.
  while (block.Done.load() == 0) {
    server::PumpRequestEvents(kTextWaitStepMs);
    const bool late = std::chrono::steady_clock::now() - start > std::chrono::milliseconds(SaveParagraphTimeoutMs);
    // gaveUp makes the abort a single one and also decides the result below, even if a reply comes
    // in after all.
    if (!gaveUp && (cancelled_ || late)) {
      gaveUp = true;
      server::RequestAbortFlag.store(1);
    }
  }
  server::AwaitRequest(block);
  if (gaveUp) {
    Mark(false);
    Line(cancelled_ ? "  Cancelled: the text may or may not have been saved." : "  No reply in time: not sent again.");
    return false;
  }
  const server::ServerReply reply = server::ReadServerReply(block);
  switch (reply.state) {
    case server::ReplyState::kTransportError: Mark(false); Line("  " + reply.failure); return false;
    case server::ReplyState::kNoReply: Mark(false); Line("  Unexpected reply from Quennet."); return false;
    case server::ReplyState::kNotJson: Mark(false); Line("  Cannot open JSON Data."); return false;
    case server::ReplyState::kNotObject: Mark(false); Line("  Unable to decode reply from Quennet."); return false;
    case server::ReplyState::kObject: break;
  }
  std::string refusal;
  if (!server::ReplyStatusOk(reply.document, &refusal)) {
    Mark(false);
    Line("  " + (refusal.empty() ? std::string("No status in the reply.") : refusal));
    return false;
  }
  const server::SaveParagraphReply read = server::ReadSaveParagraphReply(reply.document);
  // An accepted status is not enough: the reply may bring back the server's own text or a length
  // check of -1, and both mean the text was not stored. A reply without a length check passes.
  if (read.hasServerText || (read.hasLengthCheck && read.lengthCheck == -1)) {
    Mark(false);
    Line(read.hasServerText ? "  Not saved: the account holds another text." : "  Not saved: the text did not arrive whole.");
    return false;
  }
  Mark(true);
  return true;
}

}  // namespace exchange
