#include "core/data_folders.h"
#include "core/data_folder_writes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>

#include "core/file_util.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/unicode_text.h"

namespace core {
namespace fs = std::filesystem;

namespace {

// Creates `folder` (private) when it is not a folder yet; failures show up later.
void CreateFolderIfMissing(const fs::path& folder) { CreatePrivateFolder(folder); }

// Copies the files below `from` into `to`, private, leaving out links, the
// lock files and what interrupted writes left behind. Failures leave a file out.
void CopyFolderContents(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!CreatePrivateFolder(to)) return;
  for (auto it = fs::recursive_directory_iterator(from, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path target = to / it->path().lexically_relative(from);
    const std::string name = it->path().filename().string();
    if (it->is_symlink(ec)) continue;
    if (it->is_directory(ec)) {
      CreatePrivateFolder(target);
    } else if (it->is_regular_file(ec) && !IsTemporaryFileName(name) && name != kFolderLockFile) {
      if (const auto bytes = ReadWholeFile(it->path())) (void)WriteFileAtomically(target, *bytes);
    }
  }
}

// The marker of a folder: one line per name, each as its folder name (one
// name per text, no line breaks in it).
std::string OwnerMarkerText(const FolderOwner& owner) {
  std::string text = "account = " + SafeFolderName(owner.account) + "\r\n";
  if (!owner.login.empty()) text += "login = " + SafeFolderName(owner.login) + "\r\n";
  return text;
}

// The marker of `folder` as it stands; none without one (or a file far
// larger than any marker, which no version wrote).
std::optional<std::string> ReadOwnerMarker(const fs::path& folder) {
  constexpr std::uintmax_t kLargestMarker = 4096;
  const fs::path marker = folder / kFolderOwnerFile;
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(marker, ec))) return std::nullopt;
  const std::uintmax_t size = fs::file_size(marker, ec);
  if (ec || size > kLargestMarker) return std::nullopt;
  return ReadWholeFile(marker);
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
  if (FinishDataFolderWrites) FinishDataFolderWrites();
  DataFolder = folder;
  ServerDataFolder = folder;
  PackagesFolder = folder / "packages";
  OfflineDataFolder = folder / "data";
}

FolderOwner TeacherFolderOwner(std::string_view account_code, std::string_view login) {
  return FolderOwner{ToLowerText(TrimBlanks(account_code)), std::string(login)};
}

FolderOwner SchoolFolderOwner(std::string_view account_code) {
  return FolderOwner{ToLowerText(TrimBlanks(account_code)), {}};
}

bool FolderMadeFor(const fs::path& folder, const FolderOwner& owner) {
  const std::optional<std::string> marker = ReadOwnerMarker(folder);
  return marker && *marker == OwnerMarkerText(owner);
}

bool SetUpAccountFolders(std::string_view account_code, std::string_view folder_name) {
  if (FinishDataFolderWrites) FinishDataFolderWrites();
  SetAccountKey(account_code);  // before any account file is read
  const std::string safeName = SafeFolderName(folder_name);
  AccountFolder = safeName.empty() ? fs::path() : DataFolder / safeName;
  SettingsFilePath = AccountFolder / "personal.txt";
  BackupsFolder = AccountFolder / "backups";
  StatementsFolder = AccountFolder / "statements";
  if (AccountFolder.empty()) return true;
  // The folder itself may be made before the lock: making it writes nothing into it.
  CreateFolderIfMissing(AccountFolder);
  if (AccountFolderLock().Lock(AccountFolder) == FolderLock::Result::kHeldElsewhere) return false;
  const std::string earlierName = EarlierFolderName(folder_name);
  CarryOverEarlierFolder(earlierName.empty() ? fs::path() : DataFolder / earlierName, AccountFolder,
                         TeacherFolderOwner(account_code, folder_name));
  CreateFolderIfMissing(BackupsFolder);
  CreateFolderIfMissing(StatementsFolder);
  return true;
}

fs::path FolderForName(const fs::path& parent, std::string_view name, std::string_view earlier_name) {
  return FolderForName(parent, name, earlier_name, SchoolFolderOwner(name));
}

fs::path FolderForName(const fs::path& parent, std::string_view name, std::string_view earlier_name,
                       const FolderOwner& owner) {
  const std::string safeName = SafeFolderName(name);
  if (safeName.empty()) return {};
  const fs::path folder = parent / safeName;
  CarryOverEarlierFolder(earlier_name.empty() ? fs::path() : parent / std::string(earlier_name), folder, owner);
  return folder;
}

void CarryOverEarlierFolder(const fs::path& earlier, const fs::path& folder, const FolderOwner& owner) {
  std::error_code ec;
  if (FolderMadeFor(folder, owner)) return;
  const bool copy = !earlier.empty() && earlier != folder && !ReadOwnerMarker(folder) &&
                    fs::is_directory(fs::symlink_status(earlier, ec)) && FolderMadeFor(earlier, owner);
  if (copy) CopyFolderContents(earlier, folder);
  // The marker is written last: a copy cut short has none and is made again.
  if (fs::is_directory(fs::symlink_status(folder, ec)) && !ReadOwnerMarker(folder)) {
    (void)WriteFileAtomically(folder / kFolderOwnerFile, OwnerMarkerText(owner));
  }
}

FolderLock::~FolderLock() { Release(); }

FolderLock::Result FolderLock::Lock(const fs::path& folder) {
  if (fd_ >= 0 && folder == folder_) return Result::kHeld;
  Release();
  const fs::path file = folder / kFolderLockFile;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Result::kUnavailable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? Result::kHeldElsewhere : Result::kUnavailable;
  }
  fd_ = fd;
  folder_ = folder;
  return Result::kHeld;
}

void FolderLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor of the open file ends its lock
  fd_ = -1;
  folder_.clear();
}

FolderLock& AccountFolderLock() {
  static FolderLock lock;
  return lock;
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
  if (std::filesystem::is_regular_file(folder / "personal.txt", ec) ||
      std::filesystem::is_regular_file(folder / "istack.txt", ec))
    return true;
  const std::optional<std::string> marker = ReadOwnerMarker(folder);
  return marker && marker->find("\nlogin = ") != std::string::npos;
}

}  // namespace core
