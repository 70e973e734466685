#include "core/data_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "core/file_util.h"
#include "core/records.h"
#include "core/server_value.h"

namespace core {
namespace fs = std::filesystem;

namespace {

// Creates `folder` (private) when it is not a folder yet; failures show up later.
void CreateFolderIfMissing(const fs::path& folder) { CreatePrivateFolder(folder); }

// Copies the files below `from` into `to`, private, leaving out links and
// what interrupted writes left behind. Failures leave a file out.
void CopyFolderContents(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!CreatePrivateFolder(to)) return;
  for (auto it = fs::recursive_directory_iterator(from, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path target = to / it->path().lexically_relative(from);
    if (it->is_symlink(ec)) continue;
    if (it->is_directory(ec)) {
      CreatePrivateFolder(target);
    } else if (it->is_regular_file(ec) && !IsTemporaryFileName(it->path().filename().string())) {
      if (const auto bytes = ReadWholeFile(it->path())) (void)WriteFileAtomically(target, *bytes);
    }
  }
}

bool IsLibcurlFolder(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "libcurl32";
}

// Writes the probe of a writable folder as a new file. It is removed at
// once, so it is not flushed to the disk (the start-up would wait for that);
// anything already of its name is replaced as any file is.
bool WriteProbeFile(const fs::path& file) {
  constexpr std::string_view kProbe = "dummy\r\n";
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return WriteFileAtomically(file, kProbe);
  const bool written = ::write(fd, kProbe.data(), kProbe.size()) == static_cast<ssize_t>(kProbe.size());
  return ::close(fd) == 0 && written;
}

}  // namespace

void SetServerDataFolder(const fs::path& folder) {
  DataFolder = folder;
  ServerDataFolder = folder;
  PackagesFolder = folder / "packages";
  OfflineDataFolder = folder / "data";
}

void SetUpAccountFolders(std::string_view account_code, std::string_view folder_name) {
  SetAccountKey(account_code);  // before any account file is read
  AccountFolder = FolderForName(DataFolder, folder_name, EarlierFolderName(folder_name));
  CreateFolderIfMissing(AccountFolder);
  SettingsFilePath = AccountFolder / "personal.txt";
  BackupsFolder = AccountFolder / "backups";
  CreateFolderIfMissing(BackupsFolder);
  StatementsFolder = AccountFolder / "statements";
  CreateFolderIfMissing(StatementsFolder);
}

fs::path FolderForName(const fs::path& parent, std::string_view name, std::string_view earlier_name) {
  const std::string safeName = SafeFolderName(name);
  if (safeName.empty()) return {};
  const fs::path folder = parent / safeName;
  std::error_code ec;
  if (earlier_name.empty() || fs::exists(folder, ec)) return folder;
  const fs::path earlier = parent / std::string(earlier_name);
  if (earlier != folder && fs::is_directory(earlier, ec) && !fs::is_symlink(earlier, ec)) {
    CopyFolderContents(earlier, folder);
  }
  return folder;
}

bool EnsureWritableFolder(const fs::path& folder, std::string_view name) {
  const fs::path target = folder / name;
  std::error_code ec;
  if (!fs::is_directory(folder, ec) || !CreatePrivateFolder(target)) return false;
  const fs::path dummy = target / "dummy.txt";
  if (!WriteProbeFile(dummy)) return false;
  auto size = fs::file_size(dummy, ec);
  fs::remove(dummy, ec);
  return size != static_cast<std::uintmax_t>(-1) && size >= 2;
}

bool HasRememberedLoginsFile(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  auto size = fs::file_size(folder / name / "licenses.txt", ec);
  return !ec && size >= 1;
}

bool IsUsableDataFolder(const fs::path& folder, std::string_view name) {
  return HasRememberedLoginsFile(folder, name) && EnsureWritableFolder(folder, name);
}

void CreateOfflineDataFolders() {
  OfflineDataFolder = ServerDataFolder / "data";
  if (ReportList.empty()) return;
  CreateFolderIfMissing(OfflineDataFolder);
  for (const ReportRecord& report : ReportList) {
    CreateFolderIfMissing(OfflineDataFolder / std::to_string(report.id));
  }
}

fs::path GetDocumentsFolder() { return UserFolders.documents; }

bool PackFolderTree(const fs::path& folder, std::string_view prefix,
                    const AddFileToArchive& add_file) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return false;
  bool ok = true;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_symlink(ec) && it->is_directory(ec)) continue;
    if (it->is_directory(ec)) {
      if (IsLibcurlFolder(name)) continue;
      ok = PackFolderTree(it->path(), std::string(prefix) + name + "/", add_file) && ok;
    } else if (it->is_regular_file(ec)) {
      ok = add_file(it->path(), std::string(prefix) + name) && ok;
    }
  }
  return ok && !ec;
}

std::ifstream OpenFileForReadingNormalised(std::string_view path) {
  std::string normalised(path);
  std::replace(normalised.begin(), normalised.end(), '\\', '/');
  return std::ifstream(fs::path(normalised), std::ios::binary);
}

bool IsAccountFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_regular_file(folder / "personal.txt", ec) ||
         std::filesystem::is_regular_file(folder / "istack.txt", ec);
}

}  // namespace core
