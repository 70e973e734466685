#pragma once
// The school accounts and users remembered on this computer ("licenses.txt"
// in the data folder), the download of an account's user list
// ('getusernames'), and the state of the log-in window's account combo, user
// list and buttons.
//
// The log-in window keeps its gadgets and this state in step: before a call
// it copies the texts of the account combo (76), the password field (80),
// the "Options" toggle (85) and the selected item of the user list (79, as
// the current element of core::LoginUserList) into LoginWindow(); after the
// call it shows what the state says (combo items, list items in
// core::LoginUserList order with the marked one, buttons shown and enabled,
// window height and rows). The connection options are shown from
// core::Connection by the window itself.
//
// "licenses.txt": one group per account code (letters and digits), key
// "LastUsed" (StoredDateMask) and one key per login: the date of the user's
// last log-in here, "|" and the full name.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_text.h"
#include "server/request.h"

namespace server {

struct LoginWindowState {
  // --- Copied in from the window before a call --------------------------------
  std::string accountText;       // the account combo's text
  std::string password;          // the password field
  bool optionsPressed = false;   // the "Options" toggle
  // --- Set by the calls --------------------------------------------------------
  std::vector<std::string> accountItems;  // the combo's items, most recently used first
  int accountSelected = -1;               // the combo's selected item
  int markedUser = -1;           // the user-list item drawn with icon 99 in dark red
  std::string userListTip;       // the user list's tool tip
  bool searchShown = true;       // "Search" (77) shown, else "Refresh" (78)
  bool searchEnabled = false;
  bool userListEnabled = false;
  bool passwordEnabled = false;
  bool loginEnabled = false;
  bool gdprExportEnabled = false;
  bool offlineModeEnabled = false;
  int windowHeight = 574;        // 661 with the connection options
  int bottomRowY = 545;          // "Help" and "Options"; 632 with the options
  bool supportButtonsShown = true;
  bool connectionOptionsShown = false;
  // --- Kept between RefreshLoginWindow calls -------------------------------
  std::optional<bool> optionsApplied;
  std::optional<std::string> accountSeen;
};

// The log-in window's state (window thread).
LoginWindowState& LoginWindow();

// Colours (0xRRGGBB) of the user list's items: the marked user, the others.
inline constexpr std::int32_t kMarkedUserColour = 0xA00000;
inline constexpr std::int32_t kOtherUserColour = 0x203070;

// The remembered accounts file of the data folder.
std::filesystem::path RememberedAccountsFilePath();

// Reads every account of "licenses.txt" into RememberedAccountList, then
// fills the account combo (FillAccountCombo).
void LoadRememberedAccounts(std::string_view accountCode, std::string_view login);

// The combo's items, newest first; selects the wanted code (else the first),
// puts a wanted code that differs into the combo's text, then lists the
// remembered users of the combo's account.
void FillAccountCombo(std::string_view accountCode, std::string_view login);

// The remembered users of an account into core::LoginUserList, then FillLoginUserList.
void ReadRememberedLogins(std::string_view accountCode, std::string_view login);

// Sorts core::LoginUserList by last log-in here, newest first, and selects
// the given login (else the user selected so far, else the first); sets the
// marked item and the tool tip.
void FillLoginUserList(std::string_view accountCode, std::string_view login);

// Rewrites the account's group from core::LoginUserList: "LastUsed" now, and
// each user with the date of its last log-in here as remembered so far (the
// zero date for a new user); then FillLoginUserList.
void RememberAccountUsers(std::string_view accountCode, std::string_view login);

// A successful log-in: "LastUsed" and the user's own date become now.
void RememberLogin(std::string_view accountCode, std::string_view login, std::string_view fullName);

// Downloads the account's user list into core::LoginUserList; the number of
// users read, 0 on failure.
std::int32_t DownloadAccountUsernames(std::string_view accountCode, int statusBar);
// The same, telling how the request ended.
std::int32_t DownloadUsernames(std::string_view accountCode, int statusBar, ReplyState* outcome);

// The "Search" and "Refresh" buttons.
void FindAccountUsers();

// Brings the log-in window's state up to date; a non-empty password goes
// into the password field.
void RefreshLoginWindow(std::string_view password);

// Before the log-in window's loop: an account whose user list was last
// downloaded more than three months ago gets a reminder.
void RemindUsersListRefresh(std::string_view accountCode);

// The tool tip of the user list for a full name.
std::string UserListTip(std::string_view fullName);

}  // namespace server
