// The remembered accounts of "licenses.txt", the user list download and the
// log-in window's state.

#include <gtest/gtest.h>

#include "core/prefs_file.h"
#include "server/login.h"
#include "server/remembered_accounts.h"
#include "server/server_fixture.h"

namespace {

using server_test::kAccount;
using server_test::ServerClientTest;

// Adds short readings of the user list and a way to prepare "licenses.txt" to the common client
// fixture, whose data folder, server and recorded messages the tests use.
class RememberedAccountsTest : public ServerClientTest {
 protected:
  std::vector<std::string> ListedLogins() const {
    std::vector<std::string> logins;
    for (const core::LoginUserRecord& user : core::LoginUserList) logins.push_back(user.login);
    return logins;
  }
  // Current() is null when no user is selected; that becomes an empty text, so the tests can
  // compare without a null check.
  std::string SelectedLogin() const {
    return core::LoginUserList.Current() != nullptr ? core::LoginUserList.Current()->login : "";
  }
  // Writes the bytes as given, so the tests decide on the byte order mark and the line ends
  // themselves.
  void WriteAccounts(const std::string& text) { core_test::WriteBytes(data_ / "licenses.txt", text); }
};

// Starts without a file of remembered accounts, so the search has to fetch the users, fill the
// list, select the wanted user and write the file.
TEST_F(RememberedAccountsTest, SearchOnANewComputerDownloadsAndRemembersTheUsers) {
  server::LoadRememberedAccounts("", "hwright");
  EXPECT_TRUE(server::LoginWindow().accountItems.empty());
  server::LoginWindow().accountText = " Brook-field! ";  // searched with its letters and digits
  // The window state follows the entered text only after a refresh. The account is not remembered
  // yet, so the button offers a search.
  server::RefreshLoginWindow("");
  EXPECT_TRUE(server::LoginWindow().searchShown);
  // Must be set before the search, which selects this login once the list has arrived.
  core::LoginUsername = "hwright";
  server::FindAccountUsers();

  const auto sent = server_.RequestsFor("getusernames");
  ASSERT_EQ(sent.size(), 1u);
  // Spaces, the hyphen and the exclamation mark are dropped and the rest is sent in lower case.
  // The check value is computed from this same cleaned text, while AccountCode keeps its capital
  // letter.
  EXPECT_EQ(sent[0].body["licence"], "brookfield");
  EXPECT_EQ(sent[0].body["check"], server::ComputeRequestCheck("brookfield"));
  EXPECT_EQ(core::AccountCode, "Brookfield");
  EXPECT_EQ(core::LoginUserList.size(), 5u);
  EXPECT_EQ(SelectedLogin(), "hwright");
  EXPECT_EQ(server::LoginWindow().userListTip, "Helen Wright selected.  Can't see your username? Click 'Refresh'.");
  EXPECT_FALSE(server::LoginWindow().searchShown);  // "Refresh" now
  EXPECT_EQ(ui_.progress.front(), "Searching for licence and downloading latest username list");

  const core::PrefsFile file = core::PrefsFile::Load(data_ / "licenses.txt");
  EXPECT_FALSE(file.Text("brookfield", "LastUsed").empty());
  // A user line holds the date of the last log-in here, a bar and the full name. Someone who has
  // never logged in on this computer gets the date 1970/01/01.
  EXPECT_EQ(file.Text("brookfield", "dokafor"), "1970/01/01 00:00:00|Daniel Okafor");
  EXPECT_TRUE(ui_.warnings.empty());
}

// Covers a code the server does not know and an empty entry, which is turned down before anything
// is sent.
TEST_F(RememberedAccountsTest, AnUnknownAccountIsReportedAsNotFound) {
  server::LoginWindow().accountText = "nosuchschool";
  server::FindAccountUsers();
  EXPECT_EQ(ui_.warnings, std::vector<std::string>{"The account code 'nosuchschool' was not found."});
  EXPECT_TRUE(core::LoginUserList.empty());
  server::LoginWindow().accountText = "";
  server::FindAccountUsers();
  EXPECT_EQ(ui_.warnings.back(), "Please enter your school's account code first.");
  // Still the one request of the first search; the empty entry added none.
  EXPECT_EQ(server_.RequestsFor("getusernames").size(), 1u);
}

TEST_F(RememberedAccountsTest, RecentLogInsComeFirstAndARefreshKeepsTheirDates) {
  // The older account stands first in the file and the users are not in date order, so the lists
  // below must have been sorted. The text begins with the UTF-8 byte order mark and an empty line,
  // which the reader has to get past.
  WriteAccounts(
      "\xEF\xBB\xBF\r\n[oldschool]\r\nLastUsed = 2023/01/05 10:00:00\r\nsmith = 1970/01/01 00:00:00|J Smith\r\n"
      "[brookfield]\r\nLastUsed = 2025/03/01 09:00:00\r\ndokafor = 1970/01/01 00:00:00|Daniel Okafor\r\n"
      "hwright = 2025/03/01 09:00:00|Helen Wright\r\ngone = 2024/01/01 09:00:00|Left the school\r\n");
  // With no account or login asked for, the account used last and its most recent user are
  // selected.
  server::LoadRememberedAccounts("", "");
  EXPECT_EQ(server::LoginWindow().accountItems, (std::vector<std::string>{"brookfield", "oldschool"}));
  EXPECT_EQ(server::LoginWindow().accountText, "brookfield");
  EXPECT_EQ(ListedLogins(), (std::vector<std::string>{"hwright", "gone", "dokafor"}));
  EXPECT_EQ(SelectedLogin(), "hwright");

  // A wanted account and login from the command line are selected.
  server::LoadRememberedAccounts("OldSchool", "smith");
  // The account is found despite its different capitals. Index 1 is its place in the sorted list,
  // not in the file, where it comes first.
  EXPECT_EQ(server::LoginWindow().accountSelected, 1);
  EXPECT_EQ(SelectedLogin(), "smith");

  server::LoginWindow().accountText = kAccount;
  server::FindAccountUsers();
  EXPECT_EQ(ListedLogins().front(), "hwright");
  const core::PrefsFile file = core::PrefsFile::Load(data_ / "licenses.txt");
  // The download brings the users, but the log-in dates are known only on this computer, so the
  // refresh must carry them over. A user new to the list starts with 1970/01/01.
  EXPECT_EQ(file.Text("brookfield", "hwright"), "2025/03/01 09:00:00|Helen Wright");
  EXPECT_EQ(file.Text("brookfield", "tbrennan"), "1970/01/01 00:00:00|Tom Brennan");
  // Value() tells a missing line from an empty one, which shows that the user's line was removed.
  EXPECT_FALSE(file.Value("brookfield", "gone").has_value());  // no longer a teacher of the school
  // Refreshing one account leaves the lines of the others alone.
  EXPECT_EQ(file.Text("oldschool", "smith"), "1970/01/01 00:00:00|J Smith");
}

// The controls open step by step: an account text enables the search, a remembered account the
// user list, a selected user the password, and a password that is not blank the log-in, offline
// and export buttons.
TEST_F(RememberedAccountsTest, TheWindowEnablesWhatTheEntriesAllow) {
  WriteAccounts("\xEF\xBB\xBF\r\n[brookfield]\r\nLastUsed = 2025/03/01 09:00:00\r\n"
                "dokafor = 2025/03/01 09:00:00|Daniel Okafor\r\n");
  server::LoadRememberedAccounts("", "");
  server::LoginWindowState& window = server::LoginWindow();
  // The first three members are what the user enters, the others what the window should then
  // allow.
  struct Case {
    std::string account;
    bool selectUser;
    std::string password;
    bool search, list, passwordField, login;
  };
  // Two spaces do not count as a password. The unknown account has no users, so there is nobody to
  // select even though the case asks for it.
  const Case cases[] = {
      {"", true, "x", false, false, false, false},
      {"brookfield", false, "x", true, true, false, false},
      {"brookfield", true, "  ", true, true, true, false},
      {"brookfield", true, "secret", true, true, true, true},
      {"unknown", true, "secret", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account + "/" + c.password);
    window.accountText = c.account;
    window.password = c.password;
    // The first refresh loads the users of the entered account, so that the click below has a list
    // to act on. The empty argument leaves the password set above in place.
    server::RefreshLoginWindow("");
    // The user's click in the list.
    core::LoginUserList.SetCurrentIndex(c.selectUser && !core::LoginUserList.empty() ? std::optional<std::size_t>(0)
                                                                                     : std::nullopt);
    // The selection was changed directly in the list, so a second refresh is needed before the
    // controls reflect it.
    server::RefreshLoginWindow("");
    EXPECT_EQ(window.searchEnabled, c.search);
    EXPECT_EQ(window.userListEnabled, c.list);
    EXPECT_EQ(window.passwordEnabled, c.passwordField);
    EXPECT_EQ(window.loginEnabled, c.login);
    EXPECT_EQ(window.offlineModeEnabled, c.login);
    EXPECT_EQ(window.gdprExportEnabled, c.login);
  }
  EXPECT_TRUE(window.searchShown);  // "unknown" is not remembered
  // Capitals make no difference in finding a remembered account, so the button changes to
  // "Refresh".
  window.accountText = "Brookfield";
  server::RefreshLoginWindow("typed");
  EXPECT_FALSE(window.searchShown);
  // Unlike the empty text used before, an argument with content replaces the password.
  EXPECT_EQ(window.password, "typed");
  // The connection options.
  EXPECT_EQ(window.windowHeight, 574);
  window.optionsPressed = true;
  server::RefreshLoginWindow("");
  // Opening the options makes the window 87 higher, from 574 to 661, and the support buttons give
  // way to them.
  EXPECT_EQ(window.windowHeight, 661);
  EXPECT_EQ(window.bottomRowY, 632);
  EXPECT_TRUE(window.connectionOptionsShown);
  EXPECT_FALSE(window.supportButtonsShown);
}

// Both dates are counted back from now, so the test does not depend on the day it runs: 4 * 31
// days make 124, and the other account was used 7 days ago.
TEST_F(RememberedAccountsTest, AnOldUserListGetsAReminder) {
  const std::string fourMonthsAgo =
      core::FormatDateByMask(core::StoredDateMask, core::NowDateValue() - 4 * 31 * 24 * 3600LL);
  const std::string lastWeek = core::FormatDateByMask(core::StoredDateMask, core::NowDateValue() - 7 * 24 * 3600LL);
  WriteAccounts("\xEF\xBB\xBF\r\n[old]\r\nLastUsed = " + fourMonthsAgo + "\r\n[recent]\r\nLastUsed = " + lastWeek +
                "\r\n");
  // The calls that must stay silent come first, while the list of messages is still empty.
  server::RemindUsersListRefresh("recent");
  server::RemindUsersListRefresh("");
  EXPECT_TRUE(ui_.clickOk.empty());
  server::RemindUsersListRefresh("old");
  EXPECT_EQ(ui_.clickOk, std::vector<std::string>{"It's been a while since you downloaded the list of users.\r\r"
                                                  "Maybe you should click 'Refresh' so you are up to date?"});
}

// Logs in through the client and then loads the accounts again, so the checks rest on what the
// log-in left in the file.
TEST_F(RememberedAccountsTest, ASuccessfulLogInIsRememberedAndListedFirst) {
  ASSERT_EQ(LogIn("tbrennan", "history-is-now"), server::LoginOutcome::kCompleted);
  server::LoadRememberedAccounts("", "");
  // An empty list has no front(), so the test has to stop here if nothing was remembered.
  ASSERT_FALSE(core::LoginUserList.empty());
  EXPECT_EQ(ListedLogins().front(), "tbrennan");
  // Allows an hour, because the exact second of the log-in is not known; the 1970 date of an
  // unused login would fail.
  EXPECT_GT(core::LoginUserList[0].lastUsedHere, core::NowDateValue() - 3600);
}

}  // namespace
