/*
 * Keeps the accounts and users that have logged in on this computer and works out what the log-in
 * window shows. The file has one group per account code, with a LastUsed date and one
 * "login=date|full name" line per user. LoadRememberedAccounts fills the lists from it,
 * FindAccountUsers replaces the users with the server's and writes them back, and RememberLogin
 * updates a single user. RefreshLoginWindow then derives the state of the controls from the shared
 * LoginWindow state and LoginUserList, so it has to run after either changes.
 */
#include "server/remembered_accounts.h"

#include <algorithm>
#include <map>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/json_values.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "server/ids.h"
#include "server/request.h"
#include "server/ui_hooks.h"

namespace server {

namespace {

// UsableAsKey and ReadRememberedLogins compare with the folded form "lastused" written out, so a
// change here has to be made there too.
constexpr std::string_view kLastUsedKey = "LastUsed";

// The common form for comparing codes and logins: " ABC1 " and "abc1" count as the same. It is
// used for comparing, while the original spelling is stored and shown.
std::string Folded(std::string_view text) { return core::ToLowerText(core::TrimBlanks(text)); }

// Dates that do not parse to a positive value become 0, so they sort behind every real date in the
// newest-first lists.
core::DateValue ReadStoredDate(std::string_view text) {
  const core::DateValue date = core::ParseDateByMask(core::StoredDateMask, core::TrimBlanks(text));
  return date > 0 ? date : 0;
}

std::string StoredDate(core::DateValue date) { return core::FormatDateByMask(core::StoredDateMask, date); }

// A login can be a key of the file only when it cannot break the file's
// lines: no "=", no line break, no group bracket at its start, and not the
// name of the account's own key.
bool UsableAsKey(std::string_view login) {
  const std::string_view trimmed = core::TrimBlanks(login);
  // Blanks at either end and a leading ';' are refused as well; blanks inside a login are
  // accepted.
  if (trimmed.empty() || trimmed != login || trimmed.starts_with('[') || trimmed.starts_with(';')) return false;
  if (login.find_first_of("=\r\n") != std::string_view::npos) return false;
  return Folded(login) != "lastused";
}

// The date and full name of a remembered user's value "date|full name".
std::pair<core::DateValue, std::string> SplitRememberedValue(std::string_view value) {
  // Splits at the first bar only, so "date|Ann|Lee" gives the name "Ann|Lee". A value without a
  // bar is read as a date with an empty name.
  const size_t bar = value.find('|');
  if (bar == std::string_view::npos) return {ReadStoredDate(value), std::string()};
  return {ReadStoredDate(value.substr(0, bar)), std::string(value.substr(bar + 1))};
}

// Reports a failed save itself. The callers do not test the result and go on, so the lists in
// memory are updated even when the file is not.
bool SaveAccounts(const core::PrefsFile& file) {
  if (file.Save(RememberedAccountsFilePath())) return true;
  core::ReportFileFailure("The list of remembered log-ins could not be saved. " + core::LastFileError());
  return false;
}

// Brings the list in memory into line with the LastUsed date just written to the file. It does not
// sort; the new order shows at the next FillAccountCombo.
void NoteAccountUsed(std::string_view accountCode, core::DateValue when) {
  const std::string code(core::TrimBlanks(accountCode));
  for (RememberedAccountRecord& account : RememberedAccountList) {
    if (Folded(account.code) == Folded(code)) {
      account.lastUsed = when;
      return;
    }
  }
  RememberedAccountList.push_back({code, when});
}

}  // namespace

// Created at the first call and shared by all callers afterwards, so changes made through the
// reference stay.
LoginWindowState& LoginWindow() {
  static LoginWindowState state;
  return state;
}

std::filesystem::path RememberedAccountsFilePath() { return core::ServerDataFolder / "licenses.txt"; }

std::string UserListTip(std::string_view fullName) {
  const std::string_view name = core::TrimBlanks(fullName);
  if (name.empty()) return "Can't see your username? Click 'Refresh'.";
  return std::string(name) + " selected.  Can't see your username? Click 'Refresh'.";
}

// Reads the accounts here and leaves the users to FillAccountCombo, which loads those of the
// account that ends up selected.
void LoadRememberedAccounts(std::string_view accountCode, std::string_view login) {
  RememberedAccountList.clear();
  core::LoginUserList.Clear();
  const core::PrefsFile file = core::PrefsFile::Load(RememberedAccountsFilePath());
  for (const core::PrefsGroup& group : file.NamedGroups()) {
    if (core::TrimBlanks(group.Name()).empty()) continue;
    RememberedAccountList.push_back({group.Name(), ReadStoredDate(group.Text(kLastUsedKey))});
  }
  FillAccountCombo(accountCode, login);
}

// Sorts the accounts newest first, selects the wanted one and loads its remembered users. Because
// it sorts RememberedAccountList itself, positions in that list held from before are no longer
// valid.
void FillAccountCombo(std::string_view accountCode, std::string_view login) {
  LoginWindowState& window = LoginWindow();
  std::stable_sort(RememberedAccountList.begin(), RememberedAccountList.end(),
                   [](const RememberedAccountRecord& a, const RememberedAccountRecord& b) {
                     return a.lastUsed > b.lastUsed;
                   });
  window.accountItems.clear();
  window.accountSelected = -1;
  const std::string wanted = Folded(accountCode);
  for (const RememberedAccountRecord& account : RememberedAccountList) {
    if (Folded(account.code) == wanted) window.accountSelected = static_cast<int>(window.accountItems.size());
    window.accountItems.push_back(account.code);
  }
  // A code that is not remembered selects the newest account, but the next lines still keep the
  // typed code as the text. With "abc1" remembered and "new3" wanted, item 0 is selected and the
  // text goes from "abc1" to "new3"; with nothing wanted it stays "abc1".
  if (window.accountSelected < 0 && !window.accountItems.empty()) window.accountSelected = 0;
  if (window.accountSelected >= 0) window.accountText = window.accountItems[window.accountSelected];
  if (!wanted.empty() && wanted != Folded(window.accountText)) window.accountText = std::string(accountCode);
  // Uses the final text rather than accountCode, so an empty code loads the users of the
  // preselected account.
  ReadRememberedLogins(window.accountText, login);
}

// Replaces LoginUserList with the users the file holds for this account. A blank code skips the
// file but still reaches FillLoginUserList, so the mark and the tip are reset along with the list.
void ReadRememberedLogins(std::string_view accountCode, std::string_view login) {
  core::LoginUserList.Clear();
  const std::string code(core::TrimBlanks(accountCode));
  if (!code.empty()) {
    const core::PrefsFile file = core::PrefsFile::Load(RememberedAccountsFilePath());
    for (const auto& [key, value] : file.Entries(code)) {
      // The account's own LastUsed line sits among the user lines and must not become a user.
      if (key.empty() || Folded(key) == "lastused") continue;
      core::LoginUserRecord user;
      user.login = key;
      std::tie(user.lastUsedHere, user.fullname) = SplitRememberedValue(value);
      core::LoginUserList.Add(std::move(user));
    }
  }
  core::LoginUserList.SetCurrentIndex(std::nullopt);  // nothing selected in the new list yet
  FillLoginUserList(code, login);
}

// Sorts the users by last use and finds the one to mark. markedUser is set only for a real match;
// without one it stays -1 while the first user still becomes the current record.
void FillLoginUserList(std::string_view accountCode, std::string_view login) {
  (void)accountCode;
  LoginWindowState& window = LoginWindow();
  auto& users = core::LoginUserList;
  std::string wanted(login);
  // The login is copied before the sort, because the sort changes the positions and the user has
  // to be found again by name.
  if (wanted.empty() && users.Current() != nullptr) wanted = users.Current()->login;
  users.Sort([](const core::LoginUserRecord& a, const core::LoginUserRecord& b) {
    return a.lastUsedHere > b.lastUsedHere;
  });
  window.markedUser = -1;
  const std::string folded = Folded(wanted);
  // An empty wanted login ends the loop at once, so it cannot match a user whose login is blank.
  for (std::size_t i = 0; i < users.size() && !folded.empty(); ++i) {
    if (Folded(users[i].login) == folded) {
      window.markedUser = static_cast<int>(i);
      break;
    }
  }
  if (window.markedUser >= 0) {
    users.SetCurrentIndex(static_cast<std::size_t>(window.markedUser));
  } else {
    users.SetCurrentIndex(users.empty() ? std::nullopt : std::optional<std::size_t>(0));
  }
  window.userListTip = UserListTip(users.Current() != nullptr ? users.Current()->fullname : std::string());
}

// Rewrites the account's whole group from LoginUserList, which must therefore already hold this
// account's users. Users who are no longer in that list disappear from the file.
void RememberAccountUsers(std::string_view accountCode, std::string_view login) {
  const std::string code(core::TrimBlanks(accountCode));
  core::PrefsFile file = core::PrefsFile::Load(RememberedAccountsFilePath());
  // A refresh keeps the dates of the users already remembered.
  std::map<std::string, std::string> rememberedDates;
  for (const auto& [key, value] : file.Entries(code)) {
    // Keeps only the part before the bar, since the full name is taken from the new list. Without
    // a bar, find gives npos and the whole value is kept.
    if (!key.empty()) rememberedDates[Folded(key)] = value.substr(0, value.find('|'));
  }
  const core::DateValue now = core::NowDateValue();
  // Removes the users who are gone. It has to come after the loop above, which reads the old dates
  // from this group.
  file.RemoveGroup(code);
  file.SetText(code, kLastUsedKey, StoredDate(now));
  for (core::LoginUserRecord& user : core::LoginUserList) {
    // Such a user can still be chosen in the current list but is not written to the file.
    if (!UsableAsKey(user.login)) continue;
    const auto found = rememberedDates.find(Folded(user.login));
    // A user not remembered before gets the stored form of date 0, not today's, because appearing
    // in a download is not a log-in.
    const std::string date = found != rememberedDates.end() ? found->second : StoredDate(0);
    user.lastUsedHere = ReadStoredDate(date);
    file.SetText(code, user.login, date + "|" + user.fullname);
  }
  SaveAccounts(file);
  NoteAccountUsed(code, now);
  FillLoginUserList(code, login);
}

// Changes only the account's date and this one user's line; the other users of the group stay as
// they are. LoginUserList is not touched.
void RememberLogin(std::string_view accountCode, std::string_view login, std::string_view fullName) {
  const std::string code(core::TrimBlanks(accountCode));
  core::PrefsFile file = core::PrefsFile::Load(RememberedAccountsFilePath());
  const core::DateValue now = core::NowDateValue();
  file.SetText(code, kLastUsedKey, StoredDate(now));
  if (UsableAsKey(login)) file.SetText(code, login, StoredDate(now) + "|" + std::string(fullName));
  SaveAccounts(file);
  NoteAccountUsed(code, now);
}

std::int32_t DownloadAccountUsernames(std::string_view accountCode, int statusBar) {
  return DownloadUsernames(accountCode, statusBar, nullptr);
}

// Replaces LoginUserList with the server's users and returns how many were added. 0 can mean a
// failure or an empty answer, so a caller that has to tell them apart passes outcome.
std::int32_t DownloadUsernames(std::string_view accountCode, int statusBar, ReplyState* outcome) {
  ReplyState ignored = ReplyState::kNoReply;
  // Refers to a local when the caller passed null, so the code below can set the state without
  // testing.
  ReplyState& state = outcome != nullptr ? *outcome : ignored;
  state = ReplyState::kNoReply;
  const std::string code = core::ToLowerText(accountCode);
  RequestMembers body = RequestMembers::object();
  body["licence"] = code;
  // The check is computed from the same lower-case text that goes out as 'licence'; the two must
  // not differ.
  body["check"] = ComputeRequestCheck(code);
  ServerRequestBlock block;
  block.Command = "getusernames";
  block.Body = RequestBodyText(body);
  // Counted as a transport error, which tells FindAccountUsers that a message has already been
  // shown.
  if (!RunRequestAndWait(block, kGeneralChannel, statusBar)) {
    state = ReplyState::kTransportError;
    ShowWarningMessage(kThreadFailedText);
    return 0;
  }
  const ServerReply reply = ReadServerReply(block);
  state = reply.state;
  // Transport errors and replies that are no object are shown here. No reply and unreadable
  // replies are only reported through the state, and FindAccountUsers shows those.
  switch (reply.state) {
    case ReplyState::kTransportError:
      LastServerError = reply.failure;
      ShowHttpStatusMessage(reply.failure);
      return 0;
    case ReplyState::kNoReply:
      return 0;
    case ReplyState::kNotJson:
      LastServerError = reply.failure;
      return 0;
    case ReplyState::kNotObject:
      ShowWarningMessage(reply.failure);
      return 0;
    case ReplyState::kObject:
      break;
  }
  const nlohmann::json* results = FindMember(reply.document, "results");
  // Up to this point a failure leaves the previous users in place; once 'results' exists the list
  // is cleared, even if it turns out not to be an array.
  if (results == nullptr) return 0;
  core::LoginUserList.Clear();
  std::int32_t count = 0;
  if (!results->is_array()) return 0;
  for (const nlohmann::json& element : *results) {
    if (!element.is_object()) continue;
    core::LoginUserRecord user;
    for (const auto& [key, value] : element.items()) {
      const std::string name = core::ToLowerText(key);
      if (name == "id") {
        user.id = ReplyNumber(value);
      } else if (name == "login") {
        user.login = core::JsonValueText(value);
      } else if (name == "fullname") {
        // Of the texts read here, only the full name is decoded.
        user.fullname = core::DecodeServerValue(core::JsonValueText(value));
      } else if (name == "weblogincount") {
        user.weblogincount = ReplyNumber(value);
      } else if (name == "tokens") {
        user.tokens = ReplyNumber(value);
      } else if (name == "weblastlogin") {
        user.weblastlogin = core::JsonValueText(value);
      } else if (name == "avatar_id") {
        user.avatar_id = ReplyNumber(value);
      }
    }
    core::LoginUserList.Add(std::move(user));
    ++count;
  }
  core::LoginUserList.SetCurrentIndex(std::nullopt);  // nothing selected in the new list yet
  return count;
}

// Runs the search for the typed account code: download, remember, then refresh the window. Success
// needs at least one user, so an answer with an empty list is reported as an unknown account.
void FindAccountUsers() {
  LoginWindowState& window = LoginWindow();
  core::AccountCode = core::KeepLettersAndDigits(window.accountText);
  if (core::AccountCode.empty()) {
    ShowWarningMessage("Please enter your school's account code first.");
    return;
  }
  // Cleared first so that the text shown for an unreadable reply belongs to this request.
  LastServerError.clear();
  ShowProgressStep("Searching for licence and downloading latest username list", 1);
  ReplyState outcome = ReplyState::kNoReply;
  if (DownloadUsernames(core::AccountCode, kWaitWindowStatusBar, &outcome) > 0) {
    RememberAccountUsers(core::AccountCode, core::LoginUsername);
    window.searchShown = false;
  } else {
    // A failed download may have left another account's users in the list; they must not be
    // offered under this code.
    core::LoginUserList.Clear();
    FillLoginUserList(core::AccountCode, "");
    // Only a server that answered can tell that the account does not exist;
    // a transport failure has been shown already.
    SetWaitWindowVisible(false);
    if (outcome == ReplyState::kObject) {
      ShowWarningMessage("The account code '" + core::AccountCode + "' was not found.");
    } else if (outcome == ReplyState::kNoReply) {
      ShowWarningMessage(kNoReplyText);
    } else if (outcome == ReplyState::kNotJson) {
      ShowWarningMessage(LastServerError);
    }
    SetWaitWindowVisible(true);
  }
  ShowProgressStep("", 0);
  RefreshLoginWindow("");
}

// Works out sizes, visibility and enabled controls from the current state. An empty password
// argument keeps the one already held.
void RefreshLoginWindow(std::string_view password) {
  LoginWindowState& window = LoginWindow();
  // optionsApplied is empty before the first call, so the layout is set then even though nothing
  // was pressed. Opening the options adds 87 pixels to both the height (574 to 661) and the bottom
  // row (545 to 632), so the two pairs have to change together.
  if (!window.optionsApplied || *window.optionsApplied != window.optionsPressed) {
    window.optionsApplied = window.optionsPressed;
    window.windowHeight = window.optionsPressed ? 661 : 574;
    window.bottomRowY = window.optionsPressed ? 632 : 545;
    window.supportButtonsShown = !window.optionsPressed;
    window.connectionOptionsShown = window.optionsPressed;
  }
  if (!password.empty()) window.password = std::string(password);

  const std::string code = Folded(window.accountText);
  // The users are looked up again only when the folded code changes, so a refresh for a typed
  // password does not reload the list, and "ABC1" after "abc1" counts as unchanged. This also
  // keeps users just downloaded for the same code.
  if (!window.accountSeen || *window.accountSeen != code) {
    window.accountSeen = code;
    const bool remembered =
        !code.empty() && std::any_of(RememberedAccountList.begin(), RememberedAccountList.end(),
                                     [&](const RememberedAccountRecord& a) { return Folded(a.code) == code; });
    // Without a login to look for, the most recently used user becomes current but is not marked.
    if (remembered) ReadRememberedLogins(window.accountText, "");
    if (remembered && !core::LoginUserList.empty()) {
      window.searchShown = false;
    } else {
      window.searchShown = true;
      core::LoginUserList.Clear();
      window.markedUser = -1;
    }
  }

  // Fetched only after the block above, which may clear and refill the list and would leave an
  // earlier pointer dangling.
  const core::LoginUserRecord* selected = core::LoginUserList.Current();
  const bool havePassword = !core::TrimBlanks(window.password).empty();
  if (code.empty()) {
    window.searchEnabled = window.userListEnabled = window.passwordEnabled = false;
    window.loginEnabled = window.gdprExportEnabled = window.offlineModeEnabled = false;
  } else {
    // Each control waits for the one before it: a code enables the search, users enable the list,
    // a current user enables the password, and a user with a password that is not blank enables
    // the remaining buttons.
    window.searchEnabled = true;
    window.userListEnabled = !core::LoginUserList.empty();
    window.passwordEnabled = selected != nullptr;
    window.loginEnabled = window.gdprExportEnabled = window.offlineModeEnabled = selected != nullptr && havePassword;
  }
  window.userListTip = UserListTip(selected != nullptr ? selected->fullname : std::string());
}

// Shows the reminder once the account's LastUsed date lies more than three months back; a blank
// code is ignored.
void RemindUsersListRefresh(std::string_view accountCode) {
  const std::string code(core::TrimBlanks(accountCode));
  if (code.empty()) return;
  const core::PrefsFile file = core::PrefsFile::Load(RememberedAccountsFilePath());
  core::DateFields due = core::SplitDate(ReadStoredDate(file.Text(code, kLastUsedKey)));
  due.month += 3;
  // Carries the months into the next year: November gives 11 + 3 = 14, which becomes February,
  // month 2, of the following year.
  if (due.month > 12) {
    due.month -= 12;
    ++due.year;
  }
  const core::DateValue dueDate = core::MakeDate(due.year, due.month, due.day, due.hour, due.minute, due.second);
  if (dueDate < core::NowDateValue()) {
    ShowClickOkMessage(
        "It's been a while since you downloaded the list of users.\r\rMaybe you should click 'Refresh' so you "
        "are up to date?",
        0);
  }
}

}  // namespace server
