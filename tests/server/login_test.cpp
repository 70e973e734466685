// Log-in and offline mode against the local server.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/crypto_library.h"
#include "core/file_util.h"
#include "core/prefs_file.h"
#include "core/server_value.h"
#include "server/login.h"
#include "server/school_details_upload.h"
#include "server/server_fixture.h"

namespace {

using server::LoginOutcome;
using server_test::kAccount;
using server_test::kAdminPassword;
using server_test::kDeputy;
using server_test::kDeputyPassword;
using server_test::kTutor;
using server_test::kTutorPassword;
using server_test::ServerClientTest;

// How the message of a first counted failure begins. It fits only while the count stands at 1, so
// tests that use it start from a fresh run or from a log-in that worked, which sets the count
// back.
constexpr const char* kFailedStart =
    "Unable to log in (attempt 1/5).\r\rImportant: Please make sure you have selected the correct username.";

// The tests run the whole log-in against the local server. What the user would see is gathered in
// ui_, which also holds the answers queued in advance for questions and forms; the results are
// read from the globals of core and server, from the files of the school folder and from the
// server's request log.
class LoginTest : public ServerClientTest {
 protected:
  // Reads a file of the school folder as raw bytes, so that a test can show that a failed log-in
  // did not touch it.
  std::string Kept(const char* name) { return core_test::ReadBytes(SchoolFolder() / name); }

  // Stops the server; every attempt then fails to connect.
  void StopServer() {
    server_.Stop();
    core::Connection.ConnectionMode = server::kConnectionDirect;
  }
};

TEST_F(LoginTest, ALogInSucceedsDownloadsTheListsInOrderAndIsKept) {
  std::vector<std::string> steps;
  // Makes a download step that notes its name and reports success. The name is captured by value
  // because the step outlives the call that made it, while steps is shared by reference so that
  // all of them write to one list.
  auto record = [&steps](const char* name) {
    return [&steps, name](std::string_view, std::string_view, std::string_view, int) {
      steps.emplace_back(name);
      return true;
    };
  };
  // This has to be a reference: the log-in runs the steps held there, and changes to a copy would
  // not reach it.
  server::LoginSteps& login = server::LoginStepsInForce();
  login.schoolDetails = [&steps](std::string_view account, std::string_view user, std::string_view, int bar) {
    steps.push_back("details " + std::string(account) + " " + std::string(user) + " " + std::to_string(bar));
    // The school details name the period in use. The reports step then adds a period with id 2 and
    // the spring layout, from which the log-in sets CurrentReportId and CurrentReportLayoutId, and
    // it passes 2 on to the documents step. This is why details come first and documents after
    // reports.
    core::SchoolDetails.report = 2;
    return true;
  };
  login.users = record("users");
  login.requiredPackages = record("packages");
  login.forms = record("forms");
  login.profiles = record("profiles");
  login.students = record("students");
  login.subjects = record("subjects");
  // Like a real download, this step fills ReportList. With the list empty the log-in would have no
  // period 2 from which to take the layout.
  login.reports = [&steps](std::string_view, std::string_view, std::string_view, int) {
    steps.emplace_back("reports");
    core::ReportList.Clear();
    core::ReportRecord period;
    period.id = 2;
    period.layout_id = core::SeasonSpring;
    core::ReportList.Add(period);
    return true;
  };
  login.documents = [&steps](std::string_view, std::string_view, std::string_view, std::int32_t report, int) {
    steps.push_back("documents " + std::to_string(report));
    return true;
  };
  login.images = record("images");

  ASSERT_EQ(LogIn("DOkafor", kDeputyPassword), LoginOutcome::kCompleted) << server::LastServerError;
  // The first entry also shows the arguments: the account code, the login in the letter case of
  // the user list, and the progress value handed to the step.
  EXPECT_EQ(steps, (std::vector<std::string>{"details brookfield DOkafor 8", "users", "packages", "forms",
                                             "profiles", "students", "subjects", "reports", "documents 2",
                                             "images"}));
  EXPECT_EQ(server::LoginCompleted, 1);
  EXPECT_EQ(core::UserIsAdministrator, 0);
  EXPECT_EQ(core::CurrentUserId, 3);
  EXPECT_EQ(server::CurrentCustomerId, 4172);
  EXPECT_EQ(core::CurrentReportId, 2);
  EXPECT_EQ(core::CurrentReportLayoutId, core::SeasonSpring);
  // None of the steps above sets this stamp, so it must come from the log-in itself.
  EXPECT_EQ(core::SchoolListStamps.details, server_.Stamp("details"));
  EXPECT_EQ(core::DataFolder, SchoolFolder());
  EXPECT_EQ(ui_.banners, std::vector<std::string>{"Internet access"});
  ASSERT_FALSE(ui_.progress.empty());
  EXPECT_EQ(ui_.progress.front(), "Logging in");
  // The last progress text is empty, so that no "Logging in" stays on the screen.
  EXPECT_EQ(ui_.progress.back(), "");
  EXPECT_TRUE(ui_.errors.empty());

  const auto sent = server_.RequestsFor("validate");
  ASSERT_EQ(sent.size(), 1u);
  std::vector<std::string> members;
  // The names are gathered in the order in which they were sent, so the comparison below also
  // fails when two members change places.
  for (const auto& [key, value] : sent[0].body.items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"username", "password", "licence", "check", "version", "sysuser",
                                               "sysname", "sysdesk", "sysos"}));
  // The server gets the login in small letters, while the download steps above got it as
  // "DOkafor".
  EXPECT_EQ(sent[0].body["username"], "dokafor");
  EXPECT_EQ(sent[0].body["licence"], "brookfield");
  EXPECT_EQ(sent[0].body["version"], "2025.0300");

  // Kept for the offline log-in: the answer and the check values of the login as listed.
  const auto reply = nlohmann::json::parse(Kept("last.json"));
  EXPECT_EQ(reply["status"], "ok");
  EXPECT_EQ(reply["id"], 3);
  const core::PrefsFile local = core::PrefsFile::Load(SchoolFolder() / "local.txt");
  EXPECT_EQ(local.Text("Last", "Username"), server::ComputeLastLoginCheck("DOkafor"));
  // The digest has a salt of its own and differs each time it is made, so the test can look only
  // at how it begins and must leave the comparison to OfflinePasswordMatches.
  EXPECT_TRUE(local.Text("Last", "Password").starts_with("pbkdf2-sha512$"));
  EXPECT_TRUE(server::OfflinePasswordMatches(local.Text("Last", "Password"), kDeputyPassword));
  // Another user of the computer reads none of it.
  struct stat st {};
  for (const char* file : {"last.json", "local.txt"}) {
    ASSERT_EQ(::stat((SchoolFolder() / file).c_str(), &st), 0) << file;
    // The mask drops the bits for the file type. 0600 leaves reading and writing to the owner; the
    // folder needs 0700 because entering it takes the execute bit.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
  ASSERT_EQ(::stat(SchoolFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Remembered on this computer, and the working server choice stored.
  const core::PrefsFile accounts = core::PrefsFile::Load(data_ / "licenses.txt");
  EXPECT_FALSE(accounts.Text(kAccount, "LastUsed").empty());
  // Under the account code there is one entry for a login, and its value ends with the login and
  // the full name after a bar.
  EXPECT_TRUE(accounts.Text(kAccount, "DOkafor").ends_with("|DOkafor (full name)"));
  EXPECT_EQ(core::PrefsFile::Load(data_ / "proxy.txt").Number("", "UsingServer", -1), server::ServerChoice.load());
}

TEST_F(LoginTest, TheAdministratorAndBetaReleasesAreAskedFor) {
  core::Connection.BetaUpdatesWanted = 1;
  // The login of the administrator is the account code of the school itself, and its letter case
  // does not matter.
  ASSERT_EQ(LogIn("Brookfield", kAdminPassword), LoginOutcome::kCompleted) << server::LastServerError;
  EXPECT_EQ(core::UserIsAdministrator, 1);
  const auto sent = server_.RequestsFor("validate");
  ASSERT_EQ(sent.size(), 1u);
  // The member is put in front of username, and it is sent as the text "1". Without the wish for
  // beta releases it is left out altogether, as the member list of the test before shows.
  EXPECT_EQ(sent[0].body.begin().key(), "beta");
  EXPECT_EQ(sent[0].body["beta"], "1");
}

TEST_F(LoginTest, MissingEntriesStopBeforeAnythingIsSent) {
  // Entries made of blanks count as empty. EnterLogin only fills in the window, so the log-in is
  // started by hand here.
  EnterLogin("  ", kDeputy, kDeputyPassword);
  EXPECT_EQ(server::LogInAndDownloadAll(), LoginOutcome::kNotStarted);
  EnterLogin(kAccount, kDeputy, "   ");
  EXPECT_EQ(server::LogInAndDownloadAll(), LoginOutcome::kNotStarted);
  EnterLogin(kAccount, kDeputy, kDeputyPassword);
  // A username counts as selected only when it is in the list, so emptying the list has the same
  // effect as choosing none.
  core::LoginUserList.Clear();
  EXPECT_EQ(server::LogInAndDownloadAll(), LoginOutcome::kNotStarted);
  ASSERT_EQ(ui_.warnings.size(), 3u);
  EXPECT_EQ(ui_.warnings[1], "You must enter a password.");
  EXPECT_EQ(ui_.warnings[2], "You must select a username.");
  EXPECT_TRUE(server_.Requests().empty());
  // Nothing was tried, so none of the five attempts is used up.
  EXPECT_EQ(server::LoginAttemptCount, 0);
}

TEST_F(LoginTest, AWrongPasswordIsRefusedAndLeavesTheKeptLogInAsItWas) {
  ASSERT_EQ(LogIn(kDeputy, kDeputyPassword), LoginOutcome::kCompleted);
  // Taken after a good log-in, as only that writes the two files. They are compared byte for byte
  // at the end, because a refusal that changed them would spoil the next offline log-in.
  const std::string lastJson = Kept("last.json");
  const std::string localTxt = Kept("local.txt");

  EXPECT_EQ(LogIn(kDeputy, "o'kafor maths 7"), LoginOutcome::kRefused);
  EXPECT_EQ(server::LoginAttemptCount, 1);
  ASSERT_EQ(ui_.errors.size(), 1u);
  EXPECT_EQ(ui_.errors[0], std::string(kFailedStart) + " | Incorrect username or password.");
  // A refusal is never taken as a reason for the offline log-in, also in offline mode.
  core::OfflineMode.store(1);
  EXPECT_EQ(LogIn(kDeputy, "wrong"), LoginOutcome::kRefused);
  EXPECT_TRUE(ui_.questions.empty());
  // The server did answer, so it does not count as unreachable, even though the log-in failed.
  EXPECT_EQ(core::ServerUnreachable.load(), 0);
  EXPECT_EQ(Kept("last.json"), lastJson);
  EXPECT_EQ(Kept("local.txt"), localTxt);
}

TEST_F(LoginTest, TheFifthFailedAttemptEndsTheProgram) {
  // The count carries over from one call to the next. The first four failures are plain refusals,
  // and the fifth returns kEndProgram instead.
  for (int attempt = 1; attempt <= 4; ++attempt) EXPECT_EQ(LogIn(kTutor, "no"), LoginOutcome::kRefused);
  EXPECT_EQ(LogIn(kTutor, kTutorPassword + std::string("!")), LoginOutcome::kEndProgram);
  EXPECT_TRUE(ui_.errors.back().starts_with("Unable to log in (attempt 5/5)."));
}

TEST_F(LoginTest, WithTheServerStoppedTheLastUserLogsInOffline) {
  // The offline log-in needs what an online one leaves behind, so this must come before the server
  // is stopped.
  ASSERT_EQ(LogIn(kDeputy, kDeputyPassword), LoginOutcome::kCompleted);
  const std::string lastJson = Kept("last.json");
  StopServer();

  // Online: the user is asked, and the server status page opens. The
  // question says first that the server could not be reached.
  ui_.yesNo.push_back(true);
  ASSERT_EQ(LogIn(kDeputy, kDeputyPassword), LoginOutcome::kCompleted);
  ASSERT_EQ(ui_.questions.size(), 1u);
  // The transport's reason follows "Request failed.".
  EXPECT_TRUE(ui_.questions[0].starts_with("Unable to validate online: The report server could not be reached. "
                                           "Request failed. "))
      << ui_.questions[0];
  // With no reason from the transport, the text would read "Request failed. " with the line break
  // straight after it.
  EXPECT_EQ(ui_.questions[0].find("Request failed. \r"), std::string::npos) << ui_.questions[0];
  EXPECT_NE(ui_.questions[0].find("\r\rYou are validated for offline use.\r\r"), std::string::npos);
  EXPECT_TRUE(ui_.questions[0].ends_with("Do you want to use Veltrano in offline mode?"));
  EXPECT_EQ(ui_.openedUrls, std::vector<std::string>{"https://status.veltrano.net/"});
  EXPECT_EQ(core::ServerUnreachable.load(), 1);
  EXPECT_EQ(core::CurrentUserId, 3);
  // An offline log-in reads the kept answer but does not write it again.
  EXPECT_EQ(Kept("last.json"), lastJson);
  // Yes chose offline mode for the rest of the run.
  EXPECT_EQ(core::OfflineMode.load(), 1);
  EXPECT_TRUE(server::WorkingOffline());

  // Chosen offline mode: no question.
  core::OfflineMode.store(1);
  ui_.questions.clear();
  ASSERT_EQ(LogIn(kDeputy, kDeputyPassword), LoginOutcome::kCompleted);
  EXPECT_TRUE(ui_.questions.empty());
  EXPECT_EQ(ui_.banners.back(), "Offline cache access");

  // Another user of the computer cannot.
  EXPECT_EQ(LogIn(kTutor, kTutorPassword), LoginOutcome::kRefused);
  ASSERT_EQ(ui_.errors.size(), 1u);
  EXPECT_TRUE(ui_.errors[0].starts_with(std::string(kFailedStart) + "\r\rOffline mode will only work if:"));
}

// A sign-in that cannot reach the server says so, with the transport's
// reason, and is no failed log-in: offline mode declined, or no kept
// sign-in to fall back on, it never counts towards the attempts that end
// the program.
TEST_F(LoginTest, ASignInThatCannotReachTheServerSaysSoAndIsNotCounted) {
  ASSERT_EQ(LogIn(kDeputy, kDeputyPassword), LoginOutcome::kCompleted);
  StopServer();
  struct Case {
    const char* login;
    std::string password;
    std::size_t questions;  // the offline question, answered No
  };
  // The deputy signed in last on this computer; the tutor has no kept sign-in.
  for (const Case& c : {Case{kDeputy, kDeputyPassword, 1}, Case{kTutor, kTutorPassword, 0}}) {
    SCOPED_TRACE(c.login);
    ui_.errors.clear();
    ui_.questions.clear();
    // The queue is replaced, not added to, because the tutor is never asked and an answer left
    // over from one case could otherwise be used in the next.
    ui_.yesNo.assign({false});
    // The outcome is the same as for a wrong password. What sets this case apart is the message
    // and the count, which stays at 0.
    EXPECT_EQ(LogIn(c.login, c.password), LoginOutcome::kRefused);
    EXPECT_EQ(ui_.questions.size(), c.questions);
    ASSERT_EQ(ui_.errors.size(), 1u);
    const std::string& error = ui_.errors[0];
    EXPECT_TRUE(error.starts_with("The report server could not be reached. | Request failed. ")) << error;
    // Something must follow the fixed words, namely the reason given by the transport.
    EXPECT_GT(error.size(), std::string_view("The report server could not be reached. | Request failed. ").size());
    EXPECT_EQ(error.find("Unable to log in"), std::string::npos) << error;
    EXPECT_EQ(error.find("correct username"), std::string::npos) << error;
    EXPECT_EQ(server::LoginAttemptCount, 0);
    EXPECT_EQ(core::OfflineMode.load(), 0);
    EXPECT_FALSE(server::WorkingOffline());
  }
}

// With the server out of reach, a log-in that cannot fall back on the kept
// one says why after what the connection said: only the teacher who signed
// in last may work offline, and only with that sign-in's password.
TEST_F(LoginTest, WithTheServerStoppedTheRefusalSaysWhoMayWorkOffline) {
  const std::string kLastTeacher = "Offline work is only possible for the teacher who last signed in on this computer.";
  const std::string kLastPassword = "Offline work is only possible with the password of the last sign-in on this computer.";
  StopServer();
  // Nobody has signed in on this computer yet.
  EXPECT_EQ(LogIn(kTutor, kTutorPassword), LoginOutcome::kRefused);
  ASSERT_EQ(ui_.errors.size(), 1u);
  EXPECT_TRUE(ui_.errors[0].ends_with("\r\r" + kLastTeacher)) << ui_.errors[0];

  // The server is needed once more, so that the deputy can leave a kept log-in behind for the
  // cases below.
  ASSERT_TRUE(StartServer()) << server_.LastError();
  ASSERT_EQ(LogIn(kDeputy, kDeputyPassword), LoginOutcome::kCompleted);
  StopServer();
  struct Case {
    const char* login;
    std::string password;
    std::string rule;
  };
  // The tutor gives the right password but was not the last to sign in; the deputy was, but gives
  // a wrong one. The login is checked before the password rule can apply, so the two cases end in
  // different sentences.
  for (const Case& c : {Case{kTutor, kTutorPassword, kLastTeacher}, Case{kDeputy, "not-the-password", kLastPassword}}) {
    SCOPED_TRACE(c.login);
    ui_.errors.clear();
    EXPECT_EQ(LogIn(c.login, c.password), LoginOutcome::kRefused);
    EXPECT_TRUE(ui_.questions.empty());
    EXPECT_EQ(core::OfflineMode.load(), 0);
    ASSERT_EQ(ui_.errors.size(), 1u);
    const std::string& error = ui_.errors[0];
    // The connection's own words first, then the rule.
    const std::size_t connection = error.find("Request failed.");
    ASSERT_NE(connection, std::string::npos) << error;
    EXPECT_TRUE(error.ends_with("\r\r" + c.rule)) << error;
    // The text is known to end with the rule, so its size less that of the rule is the place where
    // the rule starts. The connection's words must begin before that.
    EXPECT_LT(connection, error.size() - c.rule.size());
  }
}

TEST_F(LoginTest, OnlyAServerThatCannotServeOffersTheOfflineLogIn) {
  // Leaves a kept log-in with matching password, so that in the cases below the status alone
  // decides whether offline mode is offered.
  ASSERT_EQ(LogIn(kDeputy, kDeputyPassword), LoginOutcome::kCompleted);
  core::Connection.ConnectionMode = server::kConnectionDirect;
  struct Case {
    int status;
    bool offered;
  };
  // A 503 means the server could not do its work, so the kept log-in may stand in. With 401 and
  // 403 it has turned the log-in down, and going offline would get round that answer.
  for (const Case c : {Case{503, true}, Case{401, false}, Case{403, false}}) {
    SCOPED_TRACE(c.status);
    // A yes in the 503 case switches offline mode on for the rest of the run, so without this the
    // next case would start in offline mode.
    core::OfflineMode.store(0);  // the log-in window's "Login"
    ui_.questions.clear();
    ui_.yesNo.assign({true});
    // The fault holds for repeated requests as well, so trying again does not get through.
    server_.AddFault("validate", reportserver::Fault::Status(c.status).Always());
    EXPECT_EQ(LogIn(kDeputy, kDeputyPassword), c.offered ? LoginOutcome::kCompleted : LoginOutcome::kRefused);
    ASSERT_EQ(ui_.questions.size(), c.offered ? 1u : 0u);
    EXPECT_EQ(core::ServerUnreachable.load(), c.offered ? 1 : 0);
    EXPECT_EQ(core::OfflineMode.load(), c.offered ? 1 : 0);
    // The server answered: the question gives its answer alone.
    if (c.offered) EXPECT_TRUE(ui_.questions[0].starts_with("Unable to validate online: 503")) << ui_.questions[0];
    // The fault of this case must not answer for the status of the next one.
    server_.ClearFaults();
  }
}

// Without libcrypto no password digest can be made: the log-in fails with a
// sentence before anything is sent, online or offline, and the kept log-in
// stays as it was.
TEST_F(LoginTest, WithoutLibcryptoTheLogInFailsWithASentence) {
  ASSERT_EQ(LogIn(kDeputy, kDeputyPassword), LoginOutcome::kCompleted);
  const std::string kept = core_test::ReadBytes(SchoolFolder() / "local.txt");
  const std::size_t sent = server_.Requests().size();
  // The switch holds for the whole process. The results are therefore gathered in variables and
  // checked only after the library is back, so that an ASSERT that leaves the test early cannot
  // hide it from later tests.
  core::HideCryptoLibraryForTesting(true);
  const LoginOutcome online = LogIn(kDeputy, kDeputyPassword);
  // The second try needs both steps: no server to ask, and offline mode chosen, so that it goes
  // straight to the kept log-in.
  StopServer();
  core::OfflineMode.store(1);
  const LoginOutcome offline = LogIn(kDeputy, kDeputyPassword);
  const std::string check = server::OfflinePasswordCheck(kDeputyPassword);
  core::HideCryptoLibraryForTesting(false);

  EXPECT_EQ(online, LoginOutcome::kRefused);
  EXPECT_EQ(offline, LoginOutcome::kRefused);
  // The count was taken before the library was hidden, so equal numbers show that neither try sent
  // a request.
  EXPECT_EQ(server_.Requests().size(), sent);
  ASSERT_EQ(ui_.errors.size(), 2u);
  EXPECT_TRUE(ui_.errors[0].starts_with(kFailedStart)) << ui_.errors[0];
  // The text stops at the colon because what follows comes from the system's loader and can differ
  // between computers.
  EXPECT_NE(ui_.errors[0].find(" | The password cannot be checked on this computer. The library "
                               "libveltrano-hidden-crypto.so.3 cannot be loaded: "),
            std::string::npos)
      << ui_.errors[0];
  EXPECT_TRUE(ui_.questions.empty());
  // Without the library the check value is empty, and an empty kept value matches no password, as
  // the next test shows.
  EXPECT_TRUE(check.empty());
  EXPECT_EQ(core_test::ReadBytes(SchoolFolder() / "local.txt"), kept);
}

TEST(OfflinePasswordCheck, IsSaltedAndSlowAndReadsTheOlderForm) {
  const std::string kept = server::OfflinePasswordCheck(kDeputyPassword);
  const std::string again = server::OfflinePasswordCheck(kDeputyPassword);
  EXPECT_NE(kept, again);  // a salt of its own each time
  EXPECT_TRUE(server::OfflinePasswordMatches(kept, kDeputyPassword));
  EXPECT_TRUE(server::OfflinePasswordMatches(again, kDeputyPassword));
  EXPECT_FALSE(server::OfflinePasswordMatches(kept, "o'kafor maths 7"));
  // The fast check value must not appear anywhere in the kept text, since whoever read it there
  // could try passwords against it quickly and skip the slow digest.
  EXPECT_EQ(kept.find(server::ComputeLastLoginCheck(kDeputyPassword)), std::string::npos);
  // The fast check value of earlier versions is still read.
  const std::string older = server::ComputeLastLoginCheck(kDeputyPassword);
  EXPECT_TRUE(server::OfflinePasswordMatches(older, kDeputyPassword));
  EXPECT_FALSE(server::OfflinePasswordMatches(older, kTutorPassword));
  // Damaged or weakened values match nothing.
  const size_t key = kept.rfind('$');
  const size_t salt = kept.rfind('$', key - 1);
  // In order: nothing at all, the name alone, a digest two characters short, the rounds cut to 1
  // with salt and digest kept, a salt of "zz", and a digest of 64 zeros. kept.substr(salt) starts
  // at the dollar sign, so the fourth reads as a complete value and differs only in its rounds.
  for (const std::string& damaged :
       {std::string(), std::string("pbkdf2-sha512$"), kept.substr(0, kept.size() - 2),
        "pbkdf2-sha512$1" + kept.substr(salt), "pbkdf2-sha512$210000$zz" + kept.substr(key),
        kept.substr(0, key + 1) + std::string(64, '0')}) {
    SCOPED_TRACE(damaged);
    EXPECT_FALSE(server::OfflinePasswordMatches(damaged, kDeputyPassword));
  }
}

TEST_F(LoginTest, AnOlderKeptCheckLogsInOfflineAndTheNextOnlineLogInReplacesIt) {
  ASSERT_EQ(LogIn(kDeputy, kDeputyPassword), LoginOutcome::kCompleted);
  const std::filesystem::path localFile = SchoolFolder() / "local.txt";
  core::PrefsFile local = core::PrefsFile::Load(localFile);
  const std::string older = server::ComputeLastLoginCheck(kDeputyPassword);
  // Puts the older form in place of the digest just written, as if an earlier version had made the
  // last log-in.
  local.SetText("Last", "Password", older);
  ASSERT_TRUE(local.Save(localFile));

  StopServer();
  core::OfflineMode.store(1);
  // The older form is accepted offline but left as it is. Only a log-in confirmed by the server
  // replaces it, as the last lines of this test show.
  ASSERT_EQ(LogIn(kDeputy, kDeputyPassword), LoginOutcome::kCompleted);
  EXPECT_EQ(core::PrefsFile::Load(localFile).Text("Last", "Password"), older);  // nothing written offline

  ASSERT_TRUE(StartServer());
  core::OfflineMode.store(0);
  ASSERT_EQ(LogIn(kDeputy, kDeputyPassword), LoginOutcome::kCompleted);
  EXPECT_TRUE(core::PrefsFile::Load(localFile).Text("Last", "Password").starts_with("pbkdf2-sha512$"));
}

TEST_F(LoginTest, ANewerForcedVersionStopsTheLogInAfterTheUpdateQuestion) {
  // The log-in reports 2025.0300 as its own version, so the second release is newer. The releases
  // are read when the server starts, so they are set before StartServer.
  options_.commands.releases = {{"2025.0300", false, false, {}},
                                {"2025.0400", true, false, {{4, "Reports save again after a time-out."}}}};
  ASSERT_TRUE(StartServer());
  bool listsAsked = false;
  // The assignment is also the result: the step notes that it was called and reports success, so a
  // log-in that got this far would go on.
  server::LoginStepsInForce().schoolDetails = [&](auto, auto, auto, int) { return listsAsked = true; };
  EXPECT_EQ(LogIn(kDeputy, kDeputyPassword), LoginOutcome::kQuitForUpdate);
  EXPECT_FALSE(listsAsked);
  // No answer was queued for this question, and it then counts as declined. A forced version stops
  // the log-in all the same.
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_TRUE(ui_.questions[0].starts_with("Important software update available.\x1b"));
  EXPECT_EQ(server::UpdateOnExit, 0);  // declined
  EXPECT_EQ(server::LoginCompleted, 0);
}

TEST_F(LoginTest, TheDataProtectionContactIsAskedOfTheAdministratorOnly) {
  // An empty date on the server means that nobody has answered yet, which makes the question due
  // at a log-in.
  ASSERT_TRUE(server_.EditDetails({{"gdprdate", ""}}));
  std::vector<std::string> sent;
  // Stands in for the upload and notes what would be sent. As nothing reaches the server, the date
  // there stays empty and the question stays due for the whole test.
  server::LoginStepsInForce().updateGdprContacts = [&sent](std::string_view, std::string_view, core::DateValue date,
                                                           std::string_view name, core::DateValue deleted,
                                                           std::string_view deletedName, int) {
    sent.push_back(std::string(name) + "/" + std::to_string(deleted) + "/" + std::string(deletedName));
    return date > 0;
  };
  // A teacher is told that the administrator must answer.
  ASSERT_EQ(LogIn(kTutor, kTutorPassword), LoginOutcome::kCompleted);
  ASSERT_EQ(ui_.clickOk.size(), 1u);
  EXPECT_TRUE(ui_.clickOk[0].starts_with("General Data Protection Regulation (GDPR)\x1b"));
  EXPECT_TRUE(ui_.clickOk[0].ends_with("they need to log into Veltrano to let us know."));
  // The administrator: a name without a position is not enough.
  ui_.contacts.push_back({0, "Patricia Morgan", ""});
  // An answer that is not accepted does not hold up the log-in, which completes after the warning.
  ASSERT_EQ(LogIn("brookfield", kAdminPassword), LoginOutcome::kCompleted);
  EXPECT_EQ(ui_.warnings, std::vector<std::string>{"To accept you must also enter your position!"});
  ui_.contacts.push_back({0, " Patricia Morgan ", "Head|teacher"});
  ASSERT_EQ(LogIn("brookfield", kAdminPassword), LoginOutcome::kCompleted);
  // Name and position go out as one text with a bar between them. Blanks around the name are
  // trimmed, and the bar in "Head|teacher" is taken out because it would look like that separator.
  // The 0 and the empty end are the date and name for a deleted contact.
  EXPECT_EQ(sent, std::vector<std::string>{"Patricia Morgan|Headteacher/0/"});
  EXPECT_EQ(ui_.contactForms.size(), 2u);
  // Not asked when the log-in came from the command line.
  EnterLogin(kAccount, "brookfield", kAdminPassword);
  EXPECT_EQ(server::LogInAndDownloadAll(true), LoginOutcome::kCompleted);
  // The question is still due here, so the unchanged count comes from the argument and not from an
  // answer already given.
  EXPECT_EQ(ui_.contactForms.size(), 2u);
  // Nor offline, where the answer could not be sent.
  core::OfflineMode.store(1);
  ASSERT_EQ(LogIn("brookfield", kAdminPassword), LoginOutcome::kCompleted);
  EXPECT_EQ(ui_.contactForms.size(), 2u);
  EXPECT_EQ(sent.size(), 1u);
}

// The close box and Help (where a form shows it) are no answer: the name and
// position typed in are not sent, no warning comes, and the question comes
// again at the administrator's next log-in. Ok then sends.
TEST_F(LoginTest, OnlyOkSendsTheDataProtectionContact) {
  ASSERT_TRUE(server_.EditDetails({{"gdprdate", ""}}));
  // This test uses the real upload, because it looks at what the server received and needs the
  // answer stored there.
  server::LoginStepsInForce().updateGdprContacts = [](std::string_view user, std::string_view password,
                                                      core::DateValue date, std::string_view name,
                                                      core::DateValue deleted, std::string_view deletedName, int bar) {
    return server::UpdateGdprContacts(user, password, date, name, deleted, deletedName, bar) != 0;
  };
  // Two buttons, each with a complete and an incomplete contact, make four queued answers, one for
  // each of the four log-ins below.
  for (const int button : {2, 1}) {
    ui_.contacts.push_back({button, "Patricia Morgan", "Head Teacher"});
    ui_.contacts.push_back({button, "Patricia Morgan", ""});
  }
  for (int i = 0; i < 4; ++i) ASSERT_EQ(LogIn("brookfield", kAdminPassword), LoginOutcome::kCompleted) << i;
  EXPECT_EQ(ui_.contactForms.size(), 4u);
  // Two of the four contacts had no position, yet no warning came: the entries are checked only
  // after Ok.
  EXPECT_TRUE(ui_.warnings.empty());
  EXPECT_TRUE(server_.RequestsFor("updatedetails").empty());

  ui_.contacts.push_back({server::kContactAnswerOk, "Patricia Morgan", "Head Teacher"});
  ASSERT_EQ(LogIn("brookfield", kAdminPassword), LoginOutcome::kCompleted);
  ASSERT_EQ(server_.RequestsFor("updatedetails").size(), 1u);
  // The value travels encoded, so it is decoded before it is compared.
  EXPECT_EQ(core::DecodeServerValue(server_.RequestsFor("updatedetails")[0].body["gdprname"].get<std::string>()),
            "Patricia Morgan|Head Teacher");
  ASSERT_EQ(LogIn("brookfield", kAdminPassword), LoginOutcome::kCompleted);
  // Four unanswered forms and the one closed with Ok make five. The upload stored a date on the
  // server, so the last log-in adds none.
  EXPECT_EQ(ui_.contactForms.size(), 5u);  // answered: not asked again
}

TEST_F(LoginTest, FailedSchoolListsLeaveTheLogInIncomplete) {
  // A single failed step is enough: the outcome is kListsMissing and not kCompleted, although the
  // server accepted the password.
  server::LoginStepsInForce().schoolDetails = [](auto, auto, auto, int) { return false; };
  EXPECT_EQ(LogIn("brookfield", kAdminPassword), LoginOutcome::kListsMissing);
  EXPECT_EQ(server::LoginCompleted, 0);
  // The administrator's right is not given either, so a log-in without its lists leaves no
  // half-set user behind.
  EXPECT_EQ(core::UserIsAdministrator, 0);
  ASSERT_EQ(ui_.warnings.size(), 1u);
  EXPECT_TRUE(ui_.warnings[0].starts_with("School data could not be downloaded and saved, please try again later."));
  // The password was right, so the failed download uses up no attempt.
  EXPECT_EQ(server::LoginAttemptCount, 0);
}

// One folder per school: the letter case of the code does not count, other
// characters do, and no code makes the data folder itself the school's.
TEST(SchoolFolder, OnePerAccountCodeAndNeverTheDataFolderItself) {
  core_test::TempFolder data;
  core::SetServerDataFolder(data.path());
  EXPECT_EQ(server::SchoolFolderFor("BrookField"), data / "brookfield");
  // If the dot were simply dropped, both codes would lead to one folder and two schools would
  // share their files.
  EXPECT_NE(server::SchoolFolderFor("ab.12"), server::SchoolFolderFor("ab12"));
  for (const char* code : {"...", "", "..", "/"}) {
    SCOPED_TRACE(code);
    // The folder must lie exactly one level below the data folder, also for codes that are empty
    // or mean something in a path.
    EXPECT_EQ(server::SchoolFolderFor(code).parent_path(), data.path());
    // The check above is not enough for "..": the parent of data/.., taken as text, is still data,
    // though the path leads out of it.
    EXPECT_NE(server::SchoolFolderFor(code).filename(), "..");
  }
}

}  // namespace
