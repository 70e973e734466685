#pragma once
// Writes a ZIP archive of named entries with libarchive, as the GDPR data
// file holds them: for the import's tests and benchmark, which make their
// data files themselves.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/archive_library.h"

namespace gdpr_test {

using GdprEntries = std::vector<std::pair<std::string, std::string>>;

inline bool WriteZip(const std::filesystem::path& path, const GdprEntries& entries) {
  const core::ArchiveApi* api = core::Archive();
  if (api == nullptr) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  archive* a = api->archive_write_new();
  bool ok = api->archive_write_set_format_zip(a) == ARCHIVE_OK && api->archive_write_open_fd(a, fd) == ARCHIVE_OK;
  for (const auto& [name, bytes] : entries) {
    if (!ok) break;
    archive_entry* entry = api->archive_entry_new();
    api->archive_entry_set_pathname(entry, name.c_str());
    api->archive_entry_set_filetype(entry, AE_IFREG);
    api->archive_entry_set_perm(entry, 0600);
    api->archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    ok = api->archive_write_header(a, entry) == ARCHIVE_OK &&
         api->archive_write_data(a, bytes.data(), bytes.size()) == static_cast<la_ssize_t>(bytes.size());
    api->archive_entry_free(entry);
  }
  ok = api->archive_write_close(a) == ARCHIVE_OK && ok;
  api->archive_write_free(a);
  ::close(fd);
  return ok;
}

// A report text file as the offline cache writes it: "Key = Value" lines
// ending CR LF.
inline std::string ParagraphFileText(const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string text;
  for (const auto& [key, value] : lines) text += key + " = " + value + "\r\n";
  return text;
}

// A paragraph record as the server holds it, written as the file's paragraph
// entry holds it (a value the record lacks is empty).
template <typename Json>
std::string ParagraphFileTextOf(const Json& paragraph) {
  const auto text = [&](const char* key) -> std::string {
    if (!paragraph.contains(key)) return "";
    const Json& value = paragraph.at(key);
    return value.is_string() ? value.template get<std::string>() : value.dump();
  };
  return ParagraphFileText({{"Report", text("report_id")},
                            {"Document", text("document_id")},
                            {"Student", text("student_id")},
                            {"Subject", text("subject_id")},
                            {"State", text("state_id")},
                            {"Assessment", text("assessment_id")},
                            {"Assesstext", text("assesstext")},
                            {"Words", text("words")},
                            {"User", text("user_id")},
                            {"Body", text("body")},
                            {"Grade", text("grade")},
                            {"Scaler", text("scaler")},
                            {"Checksum", text("checksum")}});
}

}  // namespace gdpr_test
