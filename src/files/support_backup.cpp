/*
 * Walks the data folder and writes one ZIP entry for each file that the leave-out test lets
 * through. The test looks at the file's name first, then at its ending and content, then at the
 * folders above it. The archive functions are reached through a table that must be there before
 * the output file is touched, so a missing library leaves an existing archive as it was. An entry
 * that fails makes its callback return false, and the end result is reported only after the
 * archive is closed.
 */
#include "files/support_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "core/archive_library.h"
#include "core/data_folders.h"

namespace core {
namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 5> kSecretFiles = {"proxy.txt", "licenses.txt", "local.txt", "last.json",
                                                          "getdetails.json"};

// Compares the files themselves and not the spelling, so a link matches its target. An empty b or
// a failed lookup counts as different, so with no own account every account folder is left out.
bool SamePath(const fs::path& a, const fs::path& b) {
  if (b.empty()) return false;
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

struct ArchiveCloser {
  const ArchiveApi* api;
  void operator()(archive* a) const { api->archive_write_free(a); }
};

// A school's GDPR data file, whatever its name: one ending ".gdpr" in any
// letter case, or a ZIP archive holding the school details' entry.
bool IsGdprDataFile(const fs::path& file) {
  std::string extension = file.extension().string();
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".gdpr") return true;
  std::ifstream in(file, std::ios::binary);
  char magic[4] = {};
  if (!in.read(magic, sizeof magic) || std::string_view(magic, sizeof magic) != std::string_view("PK\x03\x04", 4)) {
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A ZIP archive keeps its entry names uncompressed, so a plain search finds the name without
  // unpacking.
  return bytes.find("getdetails.json") != std::string::npos;
}

}  // namespace

bool SupportBackupLeavesOut(const fs::path& root, const fs::path& file, const fs::path& ownAccount) {
  const std::string name = file.filename().string();
  for (std::string_view secret : kSecretFiles)
    if (name == secret) return true;
  if (IsGdprDataFile(file)) return true;
  // Another teacher's account folder anywhere between the file and the root.
  const fs::path top = root.lexically_normal();
  // With root /d and file /d/a/b/f, the folders /d/a/b and /d/a are tested, but not /d itself. The
  // break below ends the walk at the top of the file system, where a folder is its own parent.
  for (fs::path folder = file.parent_path().lexically_normal(); !folder.empty() && folder != top;
       folder = folder.parent_path()) {
    if (IsAccountFolder(folder) && !SamePath(folder, ownAccount)) return true;
    if (folder == folder.parent_path()) break;
  }
  return false;
}

bool WriteSupportBackup(const fs::path& root, const fs::path& ownAccount, const fs::path& zipFile,
                        std::string* error) {
  auto fail = [error](std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
  };
  std::string why;
  const ArchiveApi* const api = Archive(&why);
  if (api == nullptr) return fail("The archive cannot be started. " + why);
  // The mode given to open counts only for a file it creates; the fchmod below sets it on one that
  // was already there.
  const int fd = ::open(zipFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("The file cannot be created.");
  ::fchmod(fd, 0600);
  std::unique_ptr<archive, ArchiveCloser> zip(api->archive_write_new(), ArchiveCloser{api});
  if (!zip || api->archive_write_set_format_zip(zip.get()) != ARCHIVE_OK ||
      api->archive_write_open_fd(zip.get(), fd) != ARCHIVE_OK) {
    ::close(fd);
    return fail("The archive cannot be started.");
  }
  bool complete = PackFolderTree(root, "", [&](const fs::path& file, const std::string& entryName) {
    // The archive itself, when it is being written inside the folder.
    if (SupportBackupLeavesOut(root, file, ownAccount) || SamePath(file, zipFile)) return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // The file is read whole first, so the size put in the header matches the data written after
    // it even if the file on disk changes meanwhile.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    archive_entry* entry = api->archive_entry_new();
    api->archive_entry_set_pathname(entry, entryName.c_str());
    api->archive_entry_set_filetype(entry, AE_IFREG);
    api->archive_entry_set_perm(entry, 0600);
    api->archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    struct stat facts {};
    if (::stat(file.c_str(), &facts) == 0) api->archive_entry_set_mtime(entry, facts.st_mtime, 0);
    bool ok = api->archive_write_header(zip.get(), entry) == ARCHIVE_OK;
    if (ok && !bytes.empty())
      ok = api->archive_write_data(zip.get(), bytes.data(), bytes.size()) == static_cast<la_ssize_t>(bytes.size());
    api->archive_entry_free(entry);
    return ok;
  });
  // Closing writes the ZIP's central directory, so a full disk may show up only here. It has to
  // come before the descriptor is closed.
  if (api->archive_write_close(zip.get()) != ARCHIVE_OK) complete = false;
  zip.reset();
  ::close(fd);
  if (!complete) return fail("Some files could not be added.");
  return true;
}

}  // namespace core
