#pragma once
// The backup menu's maintenance commands and the update button: the check
// for a newer version, the cache folder, clearing the offline cache,
// clearing the local data and downloading it again, loading the recovery
// data support sends, and the ZIP backup of the data folder for support.
//
// Window thread only.

#include <filesystem>
#include <string>
#include <string_view>

namespace mainwindow {

// The file names chosen last by the recovery load and the support backup;
// kept until the program ends.
inline std::string LastRecoveryFile;
inline std::string LastSupportBackupFile;

// The requester's answer trimmed, with "." + extension appended unless its
// extension (any case) is that one already.
std::string WithFileExtension(std::string_view answer, std::string_view extension);

// Clears the local data of this computer that can be downloaded again: the
// offline cache, the school's cached replies, its images and sync stamps,
// and the signed-in teacher's settings and undo and redo journals. Other
// teachers' account folders, every teacher's unsent texts, restore copies
// and statement banks, the remembered log-ins, the offline log-in and the
// connection settings stay. The account's folders and the offline folders
// are set up again.
void ClearLocalData();

// Reads a recovery file into RecoveryTextList; false (the list unchanged)
// when the file cannot be opened.
bool LoadRecoveryFile(const std::filesystem::path& path);

// Sets the handlers of the commands.
void ConnectMaintenanceCommands();

}  // namespace mainwindow
