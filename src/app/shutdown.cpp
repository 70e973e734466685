/*
 * Ends a run: what changed is sent to the server or kept on this computer, the last choices are
 * stored, and a waiting update is downloaded and started. RememberPendingSavesAtStart has to run
 * before this run adds unsent saves, since an exit without saving restores the list from that
 * copy. ShutDown then takes one of two paths, discarding or saving, and both end in
 * HandOverToUpdate. The update step uses core::LastServerError as its state: empty means carry on,
 * and text in it becomes the warning shown to the user.
 */
#include "app/shutdown.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/run_main_window.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/text_util.h"
#include "files/offline_cache.h"
#include "files/pending_saves.h"
#include "kit/message_window.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/system.h"
#include "server/ids.h"
#include "server/server_globals.h"
#include "server/transport.h"
#include "server/ui_hooks.h"
#include "server/update_check.h"
#include "server/uploads.h"
#include "writing/favourites.h"

namespace mainwindow {

using namespace ids;

namespace {

// Copy of the unsent saves as they stood at the start; KeepOnlyEarlierPendingSaves reads it. If it
// was never filled, an exit without saving empties the stored list.
std::vector<core::PendingSaveRecord> PendingSavesAtStart;

// Compares only what the save belongs to, so two versions of one report for the same student and
// subject count as the same save.
bool SameSave(const core::PendingSaveRecord& a, const core::PendingSaveRecord& b) {
  return a.report == b.report && a.student == b.student && a.subject == b.subject;
}

// "Exit without saving": this run's unsent changes are dropped, but what the
// stack held when the run began and is still unsent stays for the next run.
void KeepOnlyEarlierPendingSaves() {
  std::vector<core::PendingSaveRecord> kept;
  for (const auto& earlier : PendingSavesAtStart) {
    for (const auto& now : core::PendingSaveList) {
      if (SameSave(earlier, now)) {
        // The copy from the start is kept, not the current record, so a save changed again in this
        // run goes back to its earlier content. An earlier save that is no longer in the list is
        // left out.
        kept.push_back(earlier);
        break;
      }
    }
  }
  core::PendingSaveList.Clear();
  for (auto& record : kept) core::PendingSaveList.Add(std::move(record));
  core::StorePendingSaves();
}

// Sends one of the teacher's lists when it changed; the uploaded copy follows
// a successful send. Offline nothing is sent.
bool SendChangedList(const std::string& text, std::string& uploaded, std::string_view progress,
                     std::int32_t (*send)(std::string_view, std::string_view, std::string_view, int)) {
  // An unchanged list counts as success, so the callers report no error for it.
  if (text == uploaded) return true;
  if (server::WorkingOffline()) return false;
  server::ShowProgressStep(progress, 1);
  const bool sent = send(core::LoginUsername, core::LoginPassword, text, server::kWaitWindowStatusBar) != 0;
  server::ShowProgressStep("", 0);
  // After a failed send the uploaded copy stays as it was, so the text still counts as changed.
  if (sent) uploaded = text;
  return sent;
}

// Empty topics are removed before the comparison, so adding only an empty topic causes no upload.
// Changed favourites end either on the server, with the local file deleted, or in that file when
// the send fails or the program is offline.
void SendFavourites() {
  core::FavouritesText = writing::RemoveEmptyFavouriteTopics(core::FavouritesText);
  if (core::FavouritesText == core::DownloadedFavouritesText) return;
  const std::filesystem::path file = core::StatementsFolder / "favourites.txt";
  if (SendChangedList(core::FavouritesText, core::DownloadedFavouritesText, "Updating favourites online",
                      server::UpdateUserFavourites)) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return;
  }
  core::WriteFileAtomically(file, core::FavouritesText);
  // Working offline is an expected reason for not sending, so the file is written without an error
  // message.
  if (core::OfflineMode.load() == 0) core::ShowErrorWithDetail("Unable to update favourites online.");
}

// Spellings are sent only when they differ from the downloaded text and UserWordsAdded is 1;
// groups need only differ.
void SendUserWordsAndGroups() {
  if (core::UserWordsText != core::DownloadedUserWordsText && UserWordsAdded == 1 &&
      !SendChangedList(core::UserWordsText, core::DownloadedUserWordsText, "Updating spellings online",
                       server::UpdateUserSpellings))
    core::ShowErrorWithDetail("Unable to update spellings.");
  if (!SendChangedList(core::CurrentUserGroups, core::DownloadedUserGroups, "Updating groups online",
                       server::UpdateUserGroups))
    core::ShowErrorWithDetail("Unable to update groups.");
}

// Reads the gadgets directly, so it must run while they still exist. Without the bank gadget the
// previous choice is written again, and an empty subject name leaves the stored subject alone.
void StoreLastChoices() {
  auto& s = core::Settings;
  if (!core::CurrentSubjectName.empty()) {
    s.LastSubjectText = core::CurrentSubjectName;
    core::WriteSettingText("LastSubject", s.LastSubjectText);
  }
  s.LastBankText = plat::IsGadget(kBankCombo) ? plat::GetGadgetText(kBankCombo) : s.LastBankText;
  core::WriteSettingText("LastBank", s.LastBankText);
  std::vector<std::string> searches;
  if (plat::IsGadget(kSearchHistoryList))
    for (int i = 0; i < plat::CountGadgetItems(kSearchHistoryList); ++i)
      searches.push_back(plat::GetGadgetItemText(kSearchHistoryList, i));
  core::SaveSearchHistory(searches);
}

}  // namespace

void RememberPendingSavesAtStart() {
  PendingSavesAtStart.clear();
  for (const auto& record : core::PendingSaveList) PendingSavesAtStart.push_back(record);
}

// The discarding path sends none of the lists and stores no choices, but still finishes the
// offline copies and still hands over to an update.
void ShutDown() {
  if (ExitWithoutSaving != 0) {
    KeepOnlyEarlierPendingSaves();
    core::FinishOfflineCopies();
  } else {
    if (core::GroupWritingMode != 0 && Services().leaveGroupWritingMode) Services().leaveGroupWritingMode();
    SendFavourites();
    SendUserWordsAndGroups();
    StoreLastChoices();
    if (Services().saveParagraphsToServer) Services().saveParagraphsToServer(false);
    core::SaveOfflineParagraphCache();
    core::FinishOfflineCopies();
    if (Services().writeUndoJournal) Services().writeUndoJournal();
    if (Services().writeRedoJournal) Services().writeRedoJournal();
    if (const std::int32_t n = core::StorePendingSaves(); n != 0)
      core::ShowWarningMessage("There are " + std::to_string(n) +
                               " item(s) that have not been transferred online.\r\r"
                               "Please use this computer next time you write reports.");
    core::WriteSettingNumber("ToolbarHeight", core::Settings.ToolbarHeightSetting);
  }
  // An error left from earlier in the run would make HandOverToUpdate skip the download and show
  // that old text as an update problem.
  core::LastServerError.clear();
  HandOverToUpdate();
}

// The installed program comes first because the self-update takes its first parameter as the file
// to replace and passes the rest on. Account "A1" with user "kim" gives the file, -licence, A1,
// -username, kim; without an account code the username is left out too. The password is not
// included, so the user logs in again.
std::vector<std::string> UpdateProgramArguments(std::string_view programFile, std::string_view accountCode,
                                                std::string_view username) {
  std::vector<std::string> arguments{std::string(programFile)};
  if (accountCode.empty()) return arguments;
  arguments.insert(arguments.end(), {"-licence", std::string(accountCode)});
  if (!username.empty()) arguments.insert(arguments.end(), {"-username", std::string(username)});
  return arguments;
}

// Does nothing unless UpdateOnExit is set. Expects core::LastServerError to be empty on entry, as
// ShutDown leaves it.
void HandOverToUpdate() {
  if (server::UpdateOnExit == 0) return;
  const bool secondBrand = core::SecondBrandActive != 0;
  std::string manualSite;
  // With neither brand active the address stays empty, and the warning at the end then opens no
  // web page.
  if (secondBrand) manualSite = server::kSecondBrandSites.webSite;
  else if (core::MainBrandActive != 0) manualSite = server::kMainBrandSites.webSite;

  const std::filesystem::path program = plat::ProgramFilePath();
  {
    // The program's own folder must take the new program.
    const std::filesystem::path probe = program.parent_path() / "test.tmp";
    // Creating a real file tests whether the folder can be written to before anything is
    // downloaded.
    std::ofstream test(probe);
    if (!test) {
      core::LastServerError = "The destination is read-only, possibly a file on Compact Disc?";
    } else {
      test.close();
      std::error_code ignored;
      std::filesystem::remove(probe, ignored);
    }
  }
  if (core::LastServerError.empty()) {
    const std::filesystem::path update = server::DownloadUpdateProgram(server::kWaitWindowStatusBar);
    // An empty path means there is nothing to start; the user is then warned only if
    // core::LastServerError holds text.
    if (!update.empty()) {
      if (plat::RunProgram(update.string(),
                           UpdateProgramArguments(program.string(), core::AccountCode, core::LoginUsername))) {
        core::LastServerError.clear();
      } else {
        core::LastServerError = "Cannot start update system.";
        std::error_code ignored;
        // A started update removes its own download folder when done; one that did not start
        // cannot, so the folder is removed here.
        std::filesystem::remove_all(update.parent_path(), ignored);
      }
    }
  }
  if (core::LastServerError.empty()) return;
  std::string text = "There was a problem automatically updating.\x1b" + core::LastServerError + "\r\r";
  if (!manualSite.empty()) {
    text += "Click 'Ok' to download the latest version of " + core::ProgramTitle + " from our website manually.";
    core::ShowWarningMessage(text);
    server::OpenUrlWithFallback(manualSite + "windows");
  } else {
    core::ShowWarningMessage(text + "Click 'Ok', then go to our website to download and download the latest "
                                    "version manually.");
  }
}

}  // namespace mainwindow
