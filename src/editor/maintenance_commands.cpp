// The maintenance commands (maintenance_commands.h).

#include "editor/maintenance_commands.h"

#include <system_error>

#include "core/data_folders.h"
#include "core/date_text.h"
#include "core/file_util.h"
#include "core/number_text.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/student_array.h"
#include "core/unicode_text.h"
#include "editor/report_editor_events.h"
#include "editor/save_commands.h"
#include "files/offline_cache.h"
#include "files/recovery_file.h"
#include "files/support_backup.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/requester.h"
#include "server/list_downloads.h"
#include "server/list_hooks.h"
#include "server/report_period_lists.h"
#include "server/ui_hooks.h"
#include "server/update_check.h"

namespace mainwindow {

using namespace ids;
namespace fs = std::filesystem;

namespace {

// What the school folder keeps when the local data is cleared: the offline
// log-in (with the sync stamps, which are dropped from it).
constexpr std::string_view kSyncFile = "local.txt";
// ClearLocalData leaves this file untouched, whereas local.txt is rewritten without its
// kSyncGroup.
constexpr std::string_view kLastLoginFile = "last.json";
constexpr std::string_view kSyncGroup = "Sync";
// The signed-in teacher's files that are settings or journals.
constexpr std::string_view kAccountDerivedFiles[] = {"personal.txt", "undo.txt", "redo.txt"};

// Errors are dropped: a missing folder counts as done, and one that cannot be fully removed does
// not stop the caller.
void RemoveAll(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

// Compares what the paths refer to on disk, so two spellings of one folder match. An empty b or a
// failed comparison counts as different.
bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const bool same = !b.empty() && fs::equivalent(a, b, ec);
  return same && !ec;
}

void UpdateCommand() {
  if (server::CheckForSoftwareUpdate() != 0) QuitRequested = 1;
}

// Empties and rebuilds only the offline folder; the local settings and the account's files are
// left to ClearAndRefreshCommand.
void ClearCacheCommand() {
  if (!core::ConfirmAction("clear the cache on this computer")) return;
  if (core::OfflineDataFolder.empty()) {
    core::ShowWarningMessage("Cache not setup!");
    return;
  }
  core::FinishOfflineCopies();  // no copy still on its way comes back into the folder
  RemoveAll(core::OfflineDataFolder);
  // The folders must exist again before the download below has anywhere to put its documents.
  core::CreateOfflineDataFolders();
  core::ShowProgressStep("Downloading latest documents list", 1);
  server::DownloadDocuments(core::AccountCode, core::LoginUsername, core::LoginPassword, core::CurrentReportId,
                            kMainStatusBar, 1);
  core::ShowProgressStep("", 0);
  // Either hook may be unset, so each is tested before the call.
  if (const auto& fill = server::ListHooks().fillDocumentsList) fill();
  if (const auto& fill = server::ListHooks().fillStudentsListGadget) fill();
  core::ShowClickOkMessage("Cache cleared and reset.");
}

// Tries to get unsaved work to the server first, then deletes, then downloads. Both questions come
// before ClearLocalData, so answering no leaves the local files as they were.
void ClearAndRefreshCommand() {
  if (!core::ConfirmAction("clear and refresh the local settings and data on this computer")) return;
  if (core::DataFolder.empty()) {
    core::ShowWarningMessage("Local settings not setup!");
    return;
  }
  // Queueing comes before saving, so that edits still in the editor are part of what is sent.
  if (Services().queueChangedParagraphs) Services().queueChangedParagraphs();
  if (Services().saveParagraphsToServer) Services().saveParagraphsToServer(false);
  core::UpdateStudentStatuses(-1);
  if (core::SelectionHooks.buildAssessmentGrid) core::SelectionHooks.buildAssessmentGrid(-1);
  // Checked after the save attempt: whatever is still in PendingSaveList did not go online, and
  // only then is the second question asked.
  if (!core::PendingSaveList.empty() &&
      !core::ConfirmAction("really want to do this as some report data was not saved online"))
    return;
  ClearLocalData();
  // Moves the next timed refresh 300 (5 * 60) past now, ahead of the full refresh that follows.
  NextRefreshTime = core::NowDateValue() + 5 * 60;
  server::RefreshAllLists();
  core::ShowClickOkMessage("Local settings cleared and refreshed.");
}

void LoadRecoveryCommand() {
  const std::string answer(
      core::TrimBlanks(plat::OpenFileRequester("Load Recovery", LastRecoveryFile, "Txt (*.txt)|*.txt")));
  if (answer.empty()) return;
  // Remembered before the file is checked, so the requester offers the same name again even after
  // a failed load.
  LastRecoveryFile = WithFileExtension(answer, "txt");
  std::error_code ec;
  // A name that does not exist sets ec, so it gets the same message as an empty file.
  const auto size = fs::file_size(LastRecoveryFile, ec);
  if (ec || size == 0) {
    core::ShowErrorMessage("The recovery file appears to be corrupted!");
    return;
  }
  if (!LoadRecoveryFile(LastRecoveryFile)) return;
  // A file can be read and still yield no entries, so success is judged by the list and not by the
  // return value alone.
  if (!RecoveryTextList.empty()) core::ShowClickOkMessage("Recovery data loaded.");
  else core::ShowErrorMessage("No recovery data loaded.");
}

void SupportBackupCommand() {
  const std::string answer(
      core::TrimBlanks(plat::SaveFileRequester("Create Backup", LastSupportBackupFile, "Zip (*.zip)|*.zip")));
  if (answer.empty()) return;
  LastSupportBackupFile = WithFileExtension(answer, "zip");
  const fs::path file = LastSupportBackupFile;
  std::error_code ec;
  if (fs::exists(file, ec)) {
    if (!core::ConfirmAction("overwrite " + file.filename().string())) return;
    fs::remove(file, ec);
  }
  std::string why;
  // Copies still being written are finished before the folders are read into the ZIP.
  core::FinishOfflineCopies();
  // Stops here only when the write failed and left no file. A failure that did leave one falls
  // through to the check below, where success needs a size above zero and an empty reason.
  if (!core::WriteSupportBackup(core::ServerDataFolder, core::AccountFolder, file, &why) && !fs::exists(file, ec)) {
    core::ShowErrorMessage("Unable to create backup!\r\r" + LastSupportBackupFile);
    return;
  }
  const auto size = fs::file_size(file, ec);
  if (!ec && size > 0 && why.empty())
    core::ShowClickOkMessage("Backup created (" + core::FormatByteSize(static_cast<double>(size)) + ")");
  else
    core::ShowErrorMessage("There was a problem creating the backup!\r\r" + LastSupportBackupFile);
}

}  // namespace

// The extension is passed in lower case without its dot. With "txt", "marks.TXT" stays as it is,
// "marks" becomes "marks.txt" and "marks.v2" becomes "marks.v2.txt". An empty answer would give
// ".txt", so callers return before that.
std::string WithFileExtension(std::string_view answer, std::string_view extension) {
  std::string name(core::TrimBlanks(answer));
  const std::string current = core::ToLowerText(fs::path(name).extension().string());
  if (current != "." + std::string(extension)) name += "." + std::string(extension);
  return name;
}

void ClearLocalData() {
  core::FinishOfflineCopies();  // no copy still on its way comes back into the folder
  RemoveAll(core::OfflineDataFolder);
  std::error_code ec;
  const fs::path school = core::DataFolder;
  // When the school folder is the server data folder itself, the sweep is skipped and its files
  // stay.
  if (!SameFolder(school, core::ServerDataFolder)) {
    // If the folder cannot be opened, ec is set and the loop has no entries.
    for (const fs::directory_entry& entry : fs::directory_iterator(school, ec)) {
      const fs::path path = entry.path();
      const std::string name = path.filename().string();
      std::error_code typeError;
      if (entry.is_directory(typeError)) {
        // Account folders hold teachers' own work and are kept; other subfolders go with all their
        // contents.
        if (!core::IsAccountFolder(path)) RemoveAll(path);
      } else if (name == kSyncFile) {
        // Loading, dropping one group and saving keeps the rest of local.txt. A failed save is
        // reported, but the sweep goes on.
        core::PrefsFile local = core::PrefsFile::Load(path);
        local.RemoveGroup(kSyncGroup);
        if (!local.Save(path)) core::ReportFileFailure("The sync stamps could not be cleared. " + core::LastFileError());
      } else if (name != kLastLoginFile) {
        fs::remove(path, typeError);
      }
    }
  }
  // With an empty AccountFolder the bare names would resolve against the current directory, hence
  // the test.
  if (!core::AccountFolder.empty())
    for (std::string_view name : kAccountDerivedFiles) fs::remove(core::AccountFolder / name, ec);
  // The folders the program writes into are there again.
  for (const fs::path& folder : {core::DataFolder, core::AccountFolder, core::BackupsFolder, core::StatementsFolder})
    if (!folder.empty()) core::CreatePrivateFolder(folder);
  // Brings back the offline folders removed at the start, ready for the next download.
  core::CreateOfflineDataFolders();
}

bool LoadRecoveryFile(const fs::path& path) {
  const std::optional<std::string> bytes = core::ReadWholeFile(path);
  if (!bytes) return false;
  // Replaces the list rather than adding to it, so loading a second file discards the entries of
  // the first.
  RecoveryTextList = core::ReadRecoveryText(*bytes);
  return true;
}

// Must run before these menu items can do anything; the handlers take no arguments and work on the
// shared state in core.
void ConnectMaintenanceCommands() {
  SetMenuHandler(kMenuUpdate, UpdateCommand);
  SetMenuHandler(kMenuOpenCacheLocation, [] { server::OpenUrlWithFallback(core::ServerDataFolder.string()); });
  SetMenuHandler(kMenuClearCache, ClearCacheCommand);
  SetMenuHandler(kMenuClearAndRefresh, ClearAndRefreshCommand);
  SetMenuHandler(kMenuLoadSupportRecovery, LoadRecoveryCommand);
  SetMenuHandler(kMenuSupportBackup, SupportBackupCommand);
}

}  // namespace mainwindow
