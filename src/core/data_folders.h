#pragma once
// The data folder, the account folders inside it, and the small file
// operations that choosing them needs.
//
//   ServerDataFolder  the data folder chosen at start-up: "licenses.txt",
//                     "proxy.txt", "packages", "data" (the offline cache),
//                     and one school folder per account code
//   DataFolder        the data folder at start-up; after the log-in the
//                     school folder (ServerDataFolder + account code)
//   AccountFolder     DataFolder + login name: "personal.txt", "istack.txt",
//                     "istack.bak", "undo.txt", "redo.txt", "backups",
//                     "statements"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace core {

// The user's own folders as the system names them. The platform layer fills
// them at start-up; tests point them at temporary folders.
struct UserFolderSet {
  std::filesystem::path documents;
  std::filesystem::path app_data;
  std::filesystem::path home;
  std::filesystem::path temp;
};
inline UserFolderSet UserFolders;

// Folder and file globals. Set on the window thread only: the data folders
// once at start-up, the account folders once per log-in.
inline std::filesystem::path DataFolder;
inline std::filesystem::path ServerDataFolder;
inline std::filesystem::path PackagesFolder;
inline std::filesystem::path OfflineDataFolder;
inline std::filesystem::path AccountFolder;
inline std::filesystem::path SettingsFilePath;
inline std::filesystem::path BackupsFolder;
inline std::filesystem::path StatementsFolder;

// Makes `folder` the data folder: DataFolder and ServerDataFolder become it,
// PackagesFolder its "packages" folder and OfflineDataFolder its "data" folder.
void SetServerDataFolder(const std::filesystem::path& folder);

// Who a folder was made for, as its marker file ("owner.txt") names them:
// the account code (trimmed, in lower case) and, for a teacher's folder, the
// login. Only a folder made for the same login and account is ever carried
// over to a new folder name.
struct FolderOwner {
  std::string account;
  std::string login;  // empty for a school folder
};
inline constexpr std::string_view kFolderOwnerFile = "owner.txt";

// The owner of a teacher's folder, and of a school's folder.
FolderOwner TeacherFolderOwner(std::string_view account_code, std::string_view login);
FolderOwner SchoolFolderOwner(std::string_view account_code);
// True when `folder` holds a marker naming exactly `owner`.
bool FolderMadeFor(const std::filesystem::path& folder, const FolderOwner& owner);

// Sets up an account's local storage: the account's AES key from the account
// code, AccountFolder = DataFolder + SafeFolderName(folder name),
// SettingsFilePath, BackupsFolder and StatementsFolder, creating the folders
// that are missing (private). The teacher's folder is locked for the rest
// of the run (AccountFolderLock) before anything is written into it; when
// another copy of the program holds it, false, and nothing was written
// there. Then the teacher's earlier folder is carried over
// (CarryOverEarlierFolder, from DataFolder + EarlierFolderName) and the
// folder's marker written. A folder that cannot be created shows up later
// as a file that cannot be written.
bool SetUpAccountFolders(std::string_view account_code, std::string_view folder_name);

// The folder of a name from outside (a login name, an account code) in
// `parent`: parent + SafeFolderName(name), carried over from
// parent + earlier_name when that is allowed (CarryOverEarlierFolder). The
// three-argument form is a school's folder for the account code `name`.
// Empty when the name has no folder name (SafeFolderName).
std::filesystem::path FolderForName(const std::filesystem::path& parent, std::string_view name,
                                    std::string_view earlier_name);
std::filesystem::path FolderForName(const std::filesystem::path& parent, std::string_view name,
                                    std::string_view earlier_name, const FolderOwner& owner);

// The name an earlier version gave the same text ("jsmith" for "j.smith")
// may be another user's folder now, or have been: "jsmith" and "j.smith" once
// shared "jsmith", and a school "brook-field" shared "brookfield". So the
// earlier folder `earlier` is copied into `folder` only when its marker names
// exactly `owner`, and only while `folder` has no marker yet (a copy cut
// short is made again; a finished one is never repeated). A folder without
// a marker was made by a version that wrote none, for whichever name then
// gave its folder name: it is never copied to another name, and where it
// already is the folder of this name it is simply used. Afterwards `folder`,
// when it exists, carries the marker of `owner` (its lock file is not
// copied). The earlier folder always stays as it was.
void CarryOverEarlierFolder(const std::filesystem::path& earlier, const std::filesystem::path& folder,
                            const FolderOwner& owner);

// The lock of a teacher's folder: an flock on its "running.lock", so that
// one copy of the program at a time works with a teacher's unsent texts.
// flock locks belong to an open file, so a second FolderLock on the same
// folder fails also in the same process. The lock ends with the object,
// Release, or the process.
class FolderLock {
 public:
  enum class Result {
    kHeld,          // this object holds the folder's lock
    kHeldElsewhere, // another open lock file (another copy of the program) holds it
    kUnavailable,   // no lock can be had there (no lock file, no flock on that file system)
  };
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Takes the lock of `folder` (creating its lock file, owner-only),
  // releasing a lock of another folder first; asking again for the folder
  // already held gives kHeld.
  Result Lock(const std::filesystem::path& folder);
  void Release();
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  int fd_ = -1;
  std::filesystem::path folder_;
};
inline constexpr std::string_view kFolderLockFile = "running.lock";

// The lock of AccountFolder that SetUpAccountFolders took for this run.
FolderLock& AccountFolderLock();

// Prepares and tests folder + name: creates it (private) when missing, then writes,
// measures and deletes a "dummy.txt" in it. True when all of that worked.
bool EnsureWritableFolder(const std::filesystem::path& folder, std::string_view name);

// True when folder + name holds a non-empty "licenses.txt" (remembered log-ins).
bool HasRememberedLoginsFile(const std::filesystem::path& folder, std::string_view name);

// HasRememberedLoginsFile and EnsureWritableFolder both true.
bool IsUsableDataFolder(const std::filesystem::path& folder, std::string_view name);

// Sets OfflineDataFolder (ServerDataFolder + "data") and, when ReportList is
// not empty, creates it and one folder per report period, named by its id.
void CreateOfflineDataFolders();

// True for a teacher's account folder: one holding "personal.txt",
// "istack.txt" or a marker naming a login.
bool IsAccountFolder(const std::filesystem::path& folder);
// The user's Documents folder (UserFolders.documents).
std::filesystem::path GetDocumentsFolder();

// Hands every file below `folder` to `add_file` with its archive entry name:
// `prefix` + its path relative to the folder, with "/" between folders (the
// separator of ZIP archives). Sub-folders named "libcurl32" (any case) are
// left out, as are links to folders. False when a folder cannot be read or an
// add_file call gives false (the walk goes on with the other files).
using AddFileToArchive = std::function<bool(const std::filesystem::path& file,
                                            const std::string& entry_name)>;
bool PackFolderTree(const std::filesystem::path& folder, std::string_view prefix,
                    const AddFileToArchive& add_file);

// Opens a file for reading after turning every "\" in the path into the
// platform's separator. Check is_open() on the result.
std::ifstream OpenFileForReadingNormalised(std::string_view path);

}  // namespace core
