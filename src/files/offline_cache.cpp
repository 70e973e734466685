#include "files/offline_cache.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/server_value.h"

namespace core {
namespace fs = std::filesystem;

namespace {

// A paragraph's map key as the number that names its file; ids from the
// server name files only as integers.
std::optional<std::int64_t> ParagraphFileId(const std::string& key) {
  std::int64_t id = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
  if (error != std::errc() || end != key.data() + key.size() || id <= 0) return std::nullopt;
  return id;
}

// True when the file is a regular file that only its owner may read or
// write, as the data folder's files are made.
bool OwnerOnlyFile(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  return (status.permissions() & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none;
}

bool WriteParagraphFile(const fs::path& path, const ParagraphRecord& p) {
  // The file is read once: its keys are kept, and a file that already holds
  // the same bytes is left as it is (opening the same report again, or
  // exporting a year group whose texts did not change, writes nothing).
  std::error_code ec;
  const std::optional<std::string> before = fs::exists(path, ec) ? ReadWholeFile(path) : std::nullopt;
  const bool readable = before && before->find('\0') == std::string::npos;
  PrefsFile file = readable ? PrefsFile::Parse(*before) : PrefsFile();
  file.SetNumber("", "Report", p.report_id);
  file.SetNumber("", "Document", p.document_id);
  file.SetNumber("", "Student", p.student_id);
  file.SetNumber("", "Subject", p.subject_id);
  file.SetNumber("", "State", p.state_id);
  file.SetNumber("", "Assessment", p.assessment_id);
  file.SetText("", "Assesstext", EncodeServerValue(p.assesstext));
  file.SetNumber("", "Words", p.words);
  file.SetNumber("", "User", p.user_id);
  file.SetText("", "Created", p.created_on);
  file.SetText("", "Updated", p.updated_on);
  file.SetText("", "Locked", p.locked);
  file.SetText("", "Body", EncodeServerValue(p.body));
  file.SetText("", "Grade", EncodeServerValue(p.grade));
  file.SetText("", "Original", EncodeServerValue(p.original));
  file.SetText("", "OGrade", EncodeServerValue(p.ograde));
  file.SetNumber("", "Scaler", p.scaler);
  file.SetNumber("", "OScaler", p.oscaler);
  file.SetNumber("", "Checksum", p.checksum);
  const std::string bytes = file.Serialise();
  if (readable && bytes == *before && OwnerOnlyFile(path)) return true;
  return WriteFileAtomically(path, bytes);
}

}  // namespace

std::int32_t SaveOfflineParagraphCache(std::int32_t status_bar) {
  std::int32_t progress = 0;
  int failed = 0;
  std::string last_error;
  // Only the records that may have changed since the last save are visited.
  for (ParagraphTable::Entry* entry : ParagraphMap.MaybeUncached()) {
    auto& [key, paragraph] = *entry;
    if (paragraph.cached == 1) continue;
    auto id = ParagraphFileId(key);
    if (!id) continue;
    const fs::path folder = OfflineDataFolder / std::to_string(paragraph.report_id) /
                            std::to_string(paragraph.student_id);
    // The report period's folder comes with the report periods; only the student's is made here.
    std::error_code ec;
    if (fs::is_directory(folder.parent_path(), ec)) CreatePrivateFolder(folder);
    if (WriteParagraphFile(folder / (std::to_string(*id) + ".txt"), paragraph)) {
      paragraph.cached = 1;
    } else {
      ++failed;
      last_error = LastFileError();
    }
    if (--progress < 0) progress = 99;
    if (status_bar != 0 && ShowStatusBarProgress) ShowStatusBarProgress(status_bar, progress);
  }
  if (failed > 0) {
    ReportFileFailure(std::to_string(failed) +
                      " report text(s) could not be saved for offline work. " + last_error);
  }
  return progress;
}

}  // namespace core
