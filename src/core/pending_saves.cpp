/*
 * Carries the unsent report texts between PendingSaveList and a prefs file that has a backup
 * beside it. Loading takes the first of the two files that LoadStack accepts, refills the list and
 * passes some values on to ParagraphStatusList. Storing first copies an accepted stack over the
 * backup and then writes a new stack from the list. Both paths depend on AccountFolder, which must
 * be set before either call.
 */
#include "core/pending_saves.h"

#include <string>

#include "core/checksum.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/server_value.h"

namespace core {
namespace fs = std::filesystem;

namespace {

// A stack that can be used: present, readable and not empty.
std::optional<PrefsFile> LoadStack(const fs::path& path) {
  std::error_code ec;
  // On a missing file file_size sets ec and gives no usable size, so both are tested. An empty
  // file is refused as well, which sends the loader on to the backup.
  if (fs::file_size(path, ec) == 0 || ec) return std::nullopt;
  PrefsFile::Status status;
  PrefsFile file = PrefsFile::Load(path, &status);
  if (status != PrefsFile::Status::kLoaded) return std::nullopt;
  return file;
}

// Decodes the encoded keys of one group; false when one of them does not decode.
bool DecodeText(const PrefsGroup& group, const char* key, std::string& out) {
  // On failure out keeps what it held; ReadEntry then gives up the whole entry.
  auto decoded = TryDecodeServerValue(group.Text(key));
  if (!decoded) return false;
  out = std::move(*decoded);
  return true;
}

// The keys and the choice of encoded texts mirror WriteEntry; a change to one of the two functions
// needs the same change in the other.
std::optional<PendingSaveRecord> ReadEntry(const PrefsGroup& group) {
  PendingSaveRecord e;
  e.id = group.Number("id");
  e.user = group.Number("user");
  e.report = group.Number("report");
  e.student = group.Number("student");
  e.subject = group.Number("subject");
  e.state = group.Number("state");
  e.assessment = group.Number("assessment");
  e.words = group.Number("words");
  if (!DecodeText(group, "assesstext", e.assesstext) || !DecodeText(group, "text", e.text) ||
      !DecodeText(group, "grade", e.grade) || !DecodeText(group, "original", e.original) ||
      !DecodeText(group, "ograde", e.ograde)) {
    return std::nullopt;
  }
  e.scaler = group.Number("scaler");
  e.oscaler = group.Number("oscaler");
  // A stack without a checksum gets one worked out from the original text, so that text must be
  // decoded before this line.
  e.checksum = group.Number("checksum", TextChecksum(e.original));
  e.date = group.Number64("date");
  e.status = group.Number("status");
  e.updated = group.Text("updated");
  e.invalid = group.Number("invalid");
  return e;
}

void WriteEntry(PrefsFile& file, const std::string& group, const PendingSaveRecord& e) {
  file.SetNumber(group, "id", e.id);
  file.SetNumber(group, "user", e.user);
  file.SetNumber(group, "report", e.report);
  file.SetNumber(group, "student", e.student);
  file.SetNumber(group, "subject", e.subject);
  file.SetNumber(group, "state", e.state);
  file.SetNumber(group, "assessment", e.assessment);
  file.SetText(group, "assesstext", EncodeServerValue(e.assesstext));
  file.SetNumber(group, "words", e.words);
  file.SetText(group, "text", EncodeServerValue(e.text));
  file.SetText(group, "grade", EncodeServerValue(e.grade));
  file.SetText(group, "original", EncodeServerValue(e.original));
  file.SetText(group, "ograde", EncodeServerValue(e.ograde));
  file.SetNumber(group, "scaler", e.scaler);
  file.SetNumber(group, "oscaler", e.oscaler);
  file.SetNumber(group, "checksum", e.checksum);
  // Written as decimal text because the date is a 64-bit number, read back with Number64.
  file.SetText(group, "date", std::to_string(e.date));
  file.SetNumber(group, "status", e.status);
  file.SetText(group, "updated", e.updated);
  file.SetNumber(group, "invalid", e.invalid);
}

}  // namespace

fs::path PendingSavesPath() { return AccountFolder / "istack.txt"; }
fs::path PendingSavesBackupPath() { return AccountFolder / "istack.bak"; }

std::int32_t LoadPendingSaves() {
  std::optional<PrefsFile> stack = LoadStack(PendingSavesPath());
  // The backup is tried only when the stack itself cannot be used; entries of the two are never
  // mixed.
  if (!stack) stack = LoadStack(PendingSavesBackupPath());
  if (!stack) return 0;

  // The old entries go only now that a usable stack is in hand.
  PendingSaveList.Clear();
  int damaged = 0;
  for (const PrefsGroup& group : stack->NamedGroups()) {
    std::optional<PendingSaveRecord> entry = ReadEntry(group);
    if (!entry) {
      // A damaged entry is counted and passed over, and the rest still load.
      ++damaged;
      continue;
    }
    // The entry has been moved into the list, so the code below reads it through this reference
    // and no longer through the optional.
    const PendingSaveRecord& e = PendingSaveList.Add(std::move(*entry));
    // Student, subject and report together identify the record. Without a match the entry stays in
    // the list and no status changes.
    ParagraphStatusRecord* status = ParagraphStatusList.FindKeep([&](const ParagraphStatusRecord& s) {
      return s.student_id == e.student && s.subject_id == e.subject && s.report_id == e.report;
    });
    if (status) {
      status->state_id = e.state;
      status->words = e.words;
      status->assessment_id = e.assessment;
      status->assesstext = e.assesstext;
    }
  }
  if (damaged > 0) {
    // One message with the total, after the loop, instead of one for each damaged entry.
    ReportFileFailure(std::to_string(damaged) +
                      " unsent report text(s) in the list of unsent texts were damaged and could not be read.");
  }
  return 0;
}

std::int32_t StorePendingSaves() {
  const fs::path stack_path = PendingSavesPath();
  const fs::path backup_path = PendingSavesBackupPath();

  // The previous stack becomes the backup, unless it is damaged: a damaged
  // stack never replaces a good backup.
  if (LoadStack(stack_path)) {
    // Copied byte for byte, not written out again from the parsed form. A failure here is reported
    // but does not stop the new stack from being saved.
    auto bytes = ReadWholeFile(stack_path);
    if (!bytes || !WriteFileAtomically(backup_path, *bytes)) {
      ReportFileFailure("The backup of the unsent report texts could not be made. " + LastFileError());
    }
  }

  // Starts empty, so entries that have left the list since the last save also leave the stack.
  PrefsFile file;
  std::int32_t count = 0;
  for (PendingSaveRecord& e : PendingSaveList) {
    // Entries passed over here or for their status stay in the list; they are just not written.
    if (e.user == 0) continue;
    if (e.status == 1) e.status = 0;
    if (e.status >= 2) continue;
    // Counts written entries only, which keeps the group names without gaps: with the second of
    // three entries passed over, the groups are "1" and "2".
    ++count;
    WriteEntry(file, std::to_string(count), e);
  }
  if (!file.Save(stack_path, /*group_separator=*/true)) {
    ReportFileFailure("The unsent report texts could not be saved. " + LastFileError());
  }
  return count;
}

}  // namespace core
