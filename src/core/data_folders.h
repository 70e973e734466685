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

// Sets up an account's local storage: the account's AES key from the account
// code, AccountFolder = FolderForName(DataFolder, folder name), SettingsFilePath,
// BackupsFolder and StatementsFolder, creating the folders that are missing
// (private). A folder that cannot be created shows up later as a file that
// cannot be written.
void SetUpAccountFolders(std::string_view account_code, std::string_view folder_name);

// The folder of a name from outside (a login name, an account code) in
// `parent`: parent + SafeFolderName(name). When it does not exist yet but
// parent + earlier_name (the name an earlier version gave the same text)
// does, the new folder is made as a copy of that one, so unsent texts and
// settings carry over; the earlier folder stays, since another name may now
// own it ("jsmith" and "j.smith" once shared "jsmith"). An empty earlier_name
// is never looked up. Empty when the name has no folder name (SafeFolderName).
std::filesystem::path FolderForName(const std::filesystem::path& parent, std::string_view name,
                                    std::string_view earlier_name);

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

// True for a teacher's account folder: one holding "personal.txt" or
// "istack.txt".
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
