#pragma once
// Log-in and offline mode.
//
// A teacher logs in with the school's account code, a user of the account's
// user list and a password. The 'validate' request checks them with the
// report server; a successful answer is kept in the school folder as
// "last.json", with check values of the login and password in group "Last"
// of "local.txt", so that the last user of this computer can log in again
// while the server cannot be reached (offline mode: the kept answer stands
// in for the server's). A refusal never leads to the offline log-in and
// leaves what was kept as it was. After the validation the account is
// remembered, a newer forced version takes over, the school is asked for
// its data-protection contact when it has none, and the school's lists are
// brought up to date in a fixed order.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/date_text.h"

namespace server {

// The steps of the log-in that other parts of the server client provide:
// the list downloads in the order of the log-in, and the sending of the
// data-protection contact. Each returns true on success; a step left empty
// is skipped.
struct LoginSteps {
  using ListDownload = std::function<bool(std::string_view accountCode, std::string_view username,
                                          std::string_view password, int statusBar)>;
  ListDownload schoolDetails;     // "Downloading latest school details list"
  ListDownload users;             // "Downloading latest teacher list"
  ListDownload requiredPackages;  // "Downloading latest required packages"
  ListDownload forms;             // "Downloading latest [form] list"
  ListDownload profiles;          // "Downloading latest layouts list"
  ListDownload students;          // "Downloading latest [student] list"
  ListDownload subjects;          // "Downloading latest subject list"
  ListDownload reports;           // "Downloading latest reports list"
  std::function<bool(std::string_view accountCode, std::string_view username, std::string_view password,
                     std::int32_t reportId, int statusBar)>
      documents;                  // "Downloading latest documents list"
  ListDownload images;            // "Downloading latest image list and images"
  // UpdateGdprContacts: gdprdate, gdprname ("name|position"), gdprdelete,
  // gdprdelname.
  std::function<bool(std::string_view username, std::string_view password, core::DateValue gdprDate,
                     std::string_view gdprName, core::DateValue gdprDelete, std::string_view gdprDeleteName,
                     int statusBar)>
      updateGdprContacts;
};
LoginSteps& LoginStepsInForce();

// How a log-in ended, for the log-in window.
enum class LoginOutcome {
  kNotStarted,     // an entry was missing (a warning said which)
  kRefused,        // the validation failed; the window stays open for another try
  kListsMissing,   // the school details or teachers could not be had; the window stays open
  kCompleted,      // LoginCompleted is 1: the window's loop ends
  kQuitForUpdate,  // a newer forced version: the program quits (QuitRequested)
  kEndProgram,     // the fifth failed attempt: the program ends at once
};

// The most failed attempts of one run.
inline constexpr std::int32_t kLoginAttemptLimit = 5;

// The log-in window's "Login" (OfflineMode 0) and "Offline mode" (OfflineMode
// 1): reads the account code, the selected user (the current element of
// core::LoginUserList) and the password from LoginWindow().
// commandLineLogin: the log-in was started by the command line's user name
// and password (no data-protection question then).
LoginOutcome LogInAndDownloadAll(bool commandLineLogin = false);

// The 'validate' request, with the offline fallback. 1 on success, else 0
// with the reason in LastServerError (empty when the user declined offline
// use). Sets DataFolder to the school folder.
std::int32_t ValidateLogin(std::string_view accountCode, std::string_view login, std::string_view password,
                           int statusBar);

// The school folder of an account code (core::FolderForName of the code in
// lower case, so one folder per school whatever the letter case) and its files;
// empty when the code has no folder name.
std::filesystem::path SchoolFolderFor(std::string_view accountCode);
std::filesystem::path LastLoginCacheFile();  // DataFolder + "last.json"

// The check of the last user's password kept in "local.txt" for the
// offline log-in: "pbkdf2-sha512$<iterations>$<salt>$<key>" (PBKDF2 with a
// random salt of its own, hexadecimal), so the kept value gives no quick
// way back to the password. OfflinePasswordMatches also accepts the older
// fast check value (ComputeLastLoginCheck), which the next successful
// online log-in replaces.
std::string OfflinePasswordCheck(std::string_view password);
bool OfflinePasswordMatches(std::string_view kept, std::string_view password);

// The system texts of the log-in request.
std::string SystemUserText();    // 'sysuser': the user name, " (" + display name + ")" when known
std::string ComputerNameText();  // 'sysname'

}  // namespace server
