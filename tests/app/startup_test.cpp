// The program's start-up under both brands against the local report server:
// the data folder and the command line, signing in through the log-in window
// (online, offline as the last user, refused), the fatal failures of the
// start-up.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/disassembler_library.h"
#include "app/login_window.h"
#include "app/startup_resources.h"
#include "core/data_folders.h"
#include "core/ids.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "files/connection_settings.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "kit/window_utils.h"
#include "mainwindow/startup_state.h"
#include "packres/pack_writer.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "server/login.h"
#include "server/remembered_accounts.h"
#include "server/server_globals.h"
#include "message_answers.h"
#include "startup_fixture.h"
#include "support/lock_holder.h"
#include "user_actions.h"
#include "writing/spelling.h"

namespace {

namespace fs = std::filesystem;
using mainwindow::StartUpEnd;
using mainwindow_test::LoginWindowIdle;
using mainwindow_test::MessageShown;
using mainwindow_test::ReadBytes;
using mainwindow_test::UserListItem;
using mainwindow_test::UserScript;
using mainwindow_test::WriteBytes;
namespace ids = mainwindow::ids;

class SignInTest : public mainwindow_test::StartUpTest {
 protected:
  // Starts the program and whether `ready` comes to hold while the log-in
  // window waits (asked until it does, for a minute at most); the window is
  // then closed.
  bool ReadyWhileTheLogInWindowWaits(const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool readyBeforeTheLogIn = false;
    UserScript script;
    script.Then([&] { return LoginWindowIdle() && (ready() || std::chrono::steady_clock::now() > deadline); },
                [&] {
                  readyBeforeTheLogIn = ready();
                  plat::test::CloseWindowBox(ids::kTeacherLoginWindow);
                });
    script.Start();
    EXPECT_EQ(mainwindow::StartUp(Options("veltrano")), StartUpEnd::kQuit);
    EXPECT_TRUE(script.Finished());
    return readyBeforeTheLogIn;
  }

  // Starts the program with `options` (-path names the data folder), closes
  // the log-in window, and lists what the start made outside that folder
  // (the program's own folder aside).
  std::vector<std::string> MadeOutsideTheDataFolder(const mainwindow::StartUpOptions& options) {
    UserScript script;
    script.Then(LoginWindowIdle, [] { plat::test::CloseWindowBox(ids::kTeacherLoginWindow); });
    script.Start();
    EXPECT_EQ(mainwindow::StartUp(options), StartUpEnd::kQuit);
    EXPECT_TRUE(script.Finished());
    std::vector<std::string> outside;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_.path())) {
      const fs::path inData = entry.path().lexically_relative(DataBase());
      const bool programFolder = entry.path() == options.programPath.parent_path();
      if (!programFolder && (inData.empty() || *inData.begin() == "..")) outside.push_back(entry.path().string());
    }
    return outside;
  }

  // Starts the program with `options` for a start that ends with a message
  // after the log-in; the message's text (answered Ok).
  static std::string MessageOfAStartThatEnds(const mainwindow::StartUpOptions& options) {
    std::string shown;
    UserScript script;
    script.Then(MessageShown, [&shown] {
      shown = core::MessageTextShown();
      plat::test::ClickGadget(core::ids::kMessageOkButton);
    });
    script.Start();
    EXPECT_EQ(mainwindow::StartUp(options), StartUpEnd::kEnded);
    plat::test::CancelRunLater();
    EXPECT_TRUE(script.Finished());
    return shown;
  }
};

TEST_F(SignInTest, SearchesTheAccountAndSignsInAsVeltrano) {
  PointAtLocalServer("veltrano");
  // A write of an earlier run, killed before its rename, left this behind.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const fs::path leftover =
      DataFolder("veltrano") / "brookfield" / "dokafor" / (".istack.txt.tmp-" + std::to_string(ended) + "-3");
  fs::create_directories(leftover.parent_path());
  WriteBytes(leftover, "unsent texts of a write that never finished");
  std::string loginTitle;
  UserScript script;
  script.Then(LoginWindowIdle, [&loginTitle] {
          loginTitle = plat::GetWindowTitle(ids::kTeacherLoginWindow);
          plat::test::TypeText(ids::kAccountCombo, "brook-field");
        })
      .Then(LoginWindowIdle, [] { plat::test::ClickGadget(ids::kAccountSearchButton); });
  SelectUserAndLogIn(script, "dokafor", "O'Kafor maths 7");
  script.Start();

  ASSERT_EQ(mainwindow::StartUp(Options("veltrano")), StartUpEnd::kSignedIn);
  EXPECT_TRUE(script.Finished());
  // Windows name the brand; the data stays in the folder named after the file.
  EXPECT_EQ(core::ProgramTitle, "Veltrano");
  EXPECT_EQ(loginTitle.substr(0, 9), "Veltrano ");
  EXPECT_EQ(plat::GetWindowTitle(core::ids::kInternetAccessWindow), "Veltrano");
  EXPECT_EQ(core::MainBrandActive, 1);
  EXPECT_EQ(core::AccountCode, "brookfield");
  EXPECT_EQ(core::LoginUsername, "dokafor");
  EXPECT_EQ(core::ServerDataFolder, DataFolder("veltrano"));
  EXPECT_EQ(core::AccountFolder, DataFolder("veltrano") / "brookfield" / "dokafor");
  EXPECT_EQ(fs::current_path(), core::AccountFolder);
  EXPECT_FALSE(plat::IsWindow(ids::kTeacherLoginWindow));  // freed after the log-in
  EXPECT_NE(ReadBytes(DataFolder("veltrano") / "licenses.txt").find("[brookfield]"), std::string::npos);
  EXPECT_TRUE(fs::exists(DataFolder("veltrano") / "brookfield" / "last.json"));
  EXPECT_FALSE(fs::exists(leftover));
  for (const fs::path& folder : {DataFolder("veltrano"), DataFolder("veltrano") / "brookfield", core::AccountFolder}) {
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  }
  ASSERT_EQ(server_->RequestsFor("validate").size(), 1u);
  EXPECT_EQ(server_->RequestsFor("validate")[0].body["username"], "dokafor");
}

TEST_F(SignInTest, CorvinelSignsInFromTheCommandLine) {
  PointAtLocalServer("corvinel");
  const StartUpEnd end = mainwindow::StartUp(
      Options("corvinel", {"-licence", "brookfield", "-username", "hwright", "-password", "Blåbær-7A"}));
  ASSERT_EQ(end, StartUpEnd::kSignedIn);
  EXPECT_EQ(core::ProgramTitle, "Corvinel");
  EXPECT_EQ(plat::GetWindowTitle(core::ids::kInternetAccessWindow), "Corvinel");
  // A window without a title of its own (one whose dialog is open) shows the brand's name.
  core::SetWindowDisabled(core::ids::kInternetAccessWindow, true);
  EXPECT_EQ(plat::ShownWindowTitle(core::ids::kInternetAccessWindow), "Corvinel");
  core::SetWindowDisabled(core::ids::kInternetAccessWindow, false);
  EXPECT_EQ(core::SecondBrandActive, 1);
  EXPECT_EQ(core::MainBrandActive, 0);
  EXPECT_EQ(core::AccountCode, "BROOKFIELD");
  EXPECT_EQ(core::LoginUsername, "hwright");
  EXPECT_EQ(mainwindow::AutoLoginRequested, 1);
  EXPECT_EQ(core::AccountFolder, server::SchoolFolderFor("BROOKFIELD") / "hwright");
  EXPECT_EQ(server::SchoolFolderFor("BROOKFIELD").parent_path(), DataFolder("corvinel"));
  // The empty user list was fetched first.
  EXPECT_EQ(server_->RequestsFor("getusernames").size(), 1u);
  EXPECT_EQ(server_->RequestsFor("validate").size(), 1u);
}

// A second start for a teacher whose first copy of the program still runs
// (another process holding her folder's lock, as the first copy does while
// it waits in its quit messages) signs in, says that the program is already
// running for her, and ends without writing in her folder; once the first
// copy has ended the next start goes on.
TEST_F(SignInTest, ASecondStartOnTheSameTeachersFolderSaysSoAndWritesNothing) {
  PointAtLocalServer("veltrano");
  const fs::path folder = DataFolder("veltrano") / "brookfield" / "hwright";
  fs::create_directories(folder / "backups");
  WriteBytes(folder / "istack.txt", "the first copy's unsent texts");
  WriteBytes(folder / "personal.txt", "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\n");
  reportserver::LockHolderProcess firstCopy;
  ASSERT_TRUE(firstCopy.Hold(folder / "running.lock"));
  const auto listing = [&folder] {
    std::map<std::string, std::string> files;  // name: bytes and time of the last change
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      std::error_code ec;
      const auto changed = fs::last_write_time(entry.path(), ec).time_since_epoch().count();
      files[entry.path().lexically_relative(folder).string()] =
          (entry.is_regular_file() ? ReadBytes(entry.path()) : "<folder>") + " @" + std::to_string(changed);
    }
    return files;
  };
  const auto before = listing();
  const auto options =
      Options("veltrano", {"-licence", "brookfield", "-username", "hwright", "-password", "Blåbær-7A"});

  const std::string shown = MessageOfAStartThatEnds(options);
  EXPECT_NE(core::ToLowerText(shown).find("veltrano is already running for hwright of the account brookfield on "
                                          "this computer."),
            std::string::npos)
      << shown;
  EXPECT_EQ(server_->RequestsFor("validate").size(), 1u);
  EXPECT_FALSE(plat::IsWindow(ids::kMainWindow));
  EXPECT_EQ(listing(), before);

  firstCopy.Release();
  EXPECT_EQ(mainwindow::StartUp(options), StartUpEnd::kSignedIn);
  EXPECT_EQ(core::AccountFolder, folder);
  EXPECT_EQ(ReadBytes(folder / "istack.txt"), "the first copy's unsent texts");
  EXPECT_FALSE(firstCopy.Hold(folder / "running.lock"));  // this start holds it now
  core::AccountFolderLock().Release();
}

TEST_F(SignInTest, RefusesAWrongPasswordThenSignsInOfflineAsTheLastUser) {
  PointAtLocalServer("veltrano");
  // An online log-in first: it keeps the answer for offline use.
  ASSERT_EQ(mainwindow::StartUp(Options("veltrano", {"-licence", "brookfield", "-username", "tbrennan", "-password",
                                                      "history-is-now"})),
            StartUpEnd::kSignedIn);
  Clean();

  // The server cannot be reached now; a wrong password is refused, the right
  // one signs in from the kept answer.
  server_->AddFault("*", reportserver::Fault::Drop().Always());
  server_->ClearRequests();
  UserScript script;
  // "Offline mode" is one of the connection options.
  script.Then(LoginWindowIdle, [] { plat::test::ClickGadget(ids::kOptionsToggle); });
  SelectUserAndLogIn(script, "tbrennan", "history-is-then", ids::kOfflineModeButton);
  script.Then(MessageShown, [] { plat::test::ClickGadget(core::ids::kMessageOkButton); })
      .Then(LoginWindowIdle, [] { plat::SetGadgetText(ids::kPasswordField, ""); });
  SelectUserAndLogIn(script, "tbrennan", "history-is-now", ids::kOfflineModeButton);
  script.Start();
  ASSERT_EQ(mainwindow::StartUp(Options("veltrano", {"-licence", "brookfield"})), StartUpEnd::kSignedIn);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(core::OfflineMode.load(), 1);
  EXPECT_EQ(server::LoginAttemptCount, 1);
  EXPECT_EQ(core::LoginUsername, "tbrennan");
  // Only the validations were sent: every list, the support packages too,
  // came from the copies, without a word.
  EXPECT_FALSE(MessageShown());
  ASSERT_FALSE(server_->Requests().empty());
  for (const auto& request : server_->Requests()) EXPECT_EQ(request.command, "validate");
}

// Keys typed while "Logging in" waits for the server go into the field that
// had them: after the refusal the password field holds them too, and the
// log-in was asked for once.
TEST_F(SignInTest, KeysTypedWhileLoggingInStayInTheirField) {
  PointAtLocalServer("veltrano");
  server_->AddFault("validate", reportserver::Fault::Refusal("Incorrect username or password.").After(500));
  mainwindow_test::user::Typist typist("xyz");
  std::string refusal;
  std::string field;
  UserScript script;
  script.Then(LoginWindowIdle, [] { plat::test::TypeText(ids::kAccountCombo, "brookfield"); })
      .Then(LoginWindowIdle, [] { plat::test::ClickGadget(ids::kAccountSearchButton); })
      .Then([] { return LoginWindowIdle() && mainwindow_test::UserListItem("tbrennan") >= 0; },
            [] { plat::test::ClickGadgetItem(ids::kUserList, mainwindow_test::UserListItem("tbrennan")); })
      .Then(LoginWindowIdle, [] { plat::test::TypeText(ids::kPasswordField, "history"); })
      .Then(LoginWindowIdle,
            [&] {
              ASSERT_TRUE(plat::test::PressKeyboardKey(plat::Key::kReturn));
              typist.Start();
            })
      .Then(MessageShown,
            [&] {
              refusal = core::MessageTextShown();
              plat::test::ClickGadget(core::ids::kMessageOkButton);
            })
      .Then([&] { return typist.Done() && LoginWindowIdle(); },
            [&] {
              field = plat::GetGadgetText(ids::kPasswordField);
              plat::test::CloseWindowBox(ids::kTeacherLoginWindow);
            });
  script.Start();
  EXPECT_EQ(mainwindow::StartUp(Options("veltrano")), StartUpEnd::kQuit);
  ASSERT_TRUE(script.Finished());
  EXPECT_NE(refusal.find("Incorrect username or password."), std::string::npos) << refusal;
  EXPECT_EQ(typist.unreached, 0);
  EXPECT_EQ(field, "historyxyz");
  EXPECT_EQ(server_->RequestsFor("validate").size(), 1u);
}

// A loopback port bound without listening, for a report server that cannot
// be reached: a connection to it is refused at once, and no other process
// can take the port while the test holds it.
class HeldPort {
 public:
  HeldPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;
  ~HeldPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// With the report server out of reach, a teacher other than the one who
// signed in last on this computer is offered no offline work, and the
// refusal says why after what the connection said.
TEST_F(SignInTest, WithTheServerOutOfReachAnotherTeacherIsToldWhoMayWorkOffline) {
  PointAtLocalServer("veltrano");
  ASSERT_EQ(mainwindow::StartUp(Options("veltrano", {"-licence", "brookfield", "-username", "tbrennan", "-password",
                                                      "history-is-now"})),
            StartUpEnd::kSignedIn);
  Clean();

  HeldPort held;
  ASSERT_GT(held.port(), 0);
  WriteBytes(DataFolder("veltrano") / "proxy.txt",
             "\xEF\xBB\xBF\r\nServerAddress = https://127.0.0.1:" + std::to_string(held.port()) +
                 "\r\nCaFile = " + server_->CaFile().string() + "\r\n");
  WriteBytes(DataFolder("veltrano") / "licenses.txt",
             "\xEF\xBB\xBF\r\n[brookfield]\r\nLastUsed = 2099/01/01 00:00:00\r\n"
             "tbrennan = 2099/01/01 00:00:00|Tom Brennan\r\nhwright = 1970/01/01 00:00:00|Helen Wright\r\n");
  server_->ClearRequests();
  mainwindow_test::Messages messages;
  UserScript script;
  SelectUserAndLogIn(script, "hwright", "Bl\xC3\xA5" "b\xC3\xA6r-7A");
  script.Then([&messages] { return LoginWindowIdle() && !messages.texts.empty(); },
              [] { plat::test::CloseWindowBox(ids::kTeacherLoginWindow); });
  script.Start();
  messages.Start();
  EXPECT_EQ(mainwindow::StartUp(Options("veltrano", {"-licence", "brookfield"})), StartUpEnd::kQuit);
  plat::test::CancelRunLater();
  EXPECT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
  EXPECT_EQ(core::OfflineMode.load(), 0);
  EXPECT_TRUE(server_->Requests().empty());

  // The refusal, with no offer to work offline before it (the update check
  // of the window's closing says its own word after it).
  ASSERT_FALSE(messages.texts.empty());
  for (const std::string& text : messages.texts)
    EXPECT_EQ(text.find("Unable to validate online"), std::string::npos) << text;
  // The server could not be reached: said so, with the reason, and no failed
  // log-in counted (no wrong username suggested).
  const std::string& text = messages.texts[0];
  EXPECT_TRUE(text.starts_with("The report server could not be reached.")) << text;
  EXPECT_EQ(text.find("Unable to log in"), std::string::npos) << text;
  EXPECT_EQ(server::LoginAttemptCount, 0);
  const std::string kRule = "Offline work is only possible for the teacher who last signed in on this computer.";
  EXPECT_NE(text.find(kRule), std::string::npos) << text;
}

// A teacher who closes the log-in window while the report server cannot be
// reached is told nothing of the update check the closing makes; a server
// that answers the check with an error is still heard.
TEST_F(SignInTest, ClosingTheLogInWindowTellsOfAFailedUpdateCheckOnlyWhenTheServerAnswered) {
  HeldPort held;
  ASSERT_GT(held.port(), 0);
  for (const bool reachable : {false, true}) {
    SCOPED_TRACE(reachable ? "the server answers 503" : "no server to answer");
    if (reachable) {
      PointAtLocalServer("veltrano");
      reportserver::Fault refusal = reportserver::Fault::Status(503);
      refusal.times = 0;  // every attempt
      server_->AddFault("version", refusal);
    } else {
      WriteBytes(DataFolder("veltrano") / "proxy.txt", "\xEF\xBB\xBF\r\nServerAddress = https://127.0.0.1:" +
                                                           std::to_string(held.port()) +
                                                           "\r\nCaFile = " + server_->CaFile().string() + "\r\n");
    }
    mainwindow_test::Messages messages;
    UserScript script;
    script.Then(LoginWindowIdle, [] { plat::test::CloseWindowBox(ids::kTeacherLoginWindow); });
    script.Start();
    messages.Start();
    EXPECT_EQ(mainwindow::StartUp(Options("veltrano")), StartUpEnd::kQuit);
    plat::test::CancelRunLater();
    EXPECT_TRUE(script.Finished());
    if (reachable) {
      EXPECT_FALSE(server_->RequestsFor("version").empty());
      ASSERT_EQ(messages.texts.size(), 1u);
      EXPECT_NE(messages.texts[0].find("Network system message:"), std::string::npos) << messages.texts[0];
    } else {
      EXPECT_EQ(messages.texts, std::vector<std::string>{});
    }
    Clean();
  }
}

TEST_F(SignInTest, TheFifthFailedLogInEndsTheProgram) {
  PointAtLocalServer("veltrano");
  WriteBytes(DataFolder("veltrano") / "licenses.txt",
             "\xEF\xBB\xBF\r\n[brookfield]\r\nLastUsed = 2099/01/01 00:00:00\r\n"
             "pmorgan = 1970/01/01 00:00:00|Patricia Morgan\r\n");
  UserScript script;
  for (int attempt = 0; attempt < 5; ++attempt) {
    script.Then(LoginWindowIdle, [] { plat::SetGadgetText(ids::kPasswordField, ""); });
    SelectUserAndLogIn(script, "pmorgan", "not-the-password");
    script.Then(MessageShown, [] { plat::test::ClickGadget(core::ids::kMessageOkButton); });
  }
  script.Start();
  EXPECT_EQ(mainwindow::StartUp(Options("veltrano", {"-licence", "brookfield"})), StartUpEnd::kEnded);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(server_->RequestsFor("validate").size(), 5u);
  EXPECT_FALSE(fs::exists(DataFolder("veltrano") / "brookfield" / "pmorgan"));
}

TEST_F(SignInTest, TheProgressAndMessageWindowsAreMadeWhenFirstShown) {
  PointAtLocalServer("veltrano");
  WriteBytes(DataFolder("veltrano") / "licenses.txt",
             "\xEF\xBB\xBF\r\n[brookfield]\r\nLastUsed = 2099/01/01 00:00:00\r\n"
             "pmorgan = 1970/01/01 00:00:00|Patricia Morgan\r\n");
  bool madeBeforeTheLogInWindow = true;
  bool progressMade = false;
  UserScript script;
  script.Then(LoginWindowIdle, [&] {
    madeBeforeTheLogInWindow =
        plat::IsWindow(core::ids::kInternetAccessWindow) || plat::IsWindow(core::ids::kRequesterWindow);
  });
  SelectUserAndLogIn(script, "pmorgan", "not-the-password");
  script
      .Then(MessageShown,
            [&] {
              progressMade = plat::IsWindow(core::ids::kInternetAccessWindow);
              plat::test::ClickGadget(core::ids::kMessageOkButton);
            })
      .Then(LoginWindowIdle, [] { plat::test::CloseWindowBox(ids::kTeacherLoginWindow); });
  script.Start();
  EXPECT_EQ(mainwindow::StartUp(Options("veltrano", {"-licence", "brookfield"})), StartUpEnd::kQuit);
  EXPECT_TRUE(script.Finished());
  EXPECT_FALSE(madeBeforeTheLogInWindow);
  EXPECT_TRUE(progressMade) << "the log-in's request showed its progress";
  EXPECT_EQ(server_->RequestsFor("validate").size(), 1u);
}

TEST_F(SignInTest, TheDictionaryIsIndexedWhileTheLogInWindowWaits) {
  PointAtLocalServer("veltrano");
  EXPECT_TRUE(ReadyWhileTheLogInWindowWaits([] { return writing::DictionaryReady(); }));
}

// The error report's disassembler is loaded by a worker once the log-in
// window is painted, not with the program.
TEST_F(SignInTest, TheDisassemblerIsLoadedWhileTheLogInWindowWaits) {
  PointAtLocalServer("veltrano");
  mainwindow::WithdrawDisassemblerForTesting();
  EXPECT_TRUE(ReadyWhileTheLogInWindowWaits([] { return mainwindow::PublishedDisassembler() != nullptr; }));
}

TEST_F(SignInTest, AnUnknownSwitchStopsTheCommandLine) {
  PointAtLocalServer("veltrano");
  UserScript script;
  script.Then(LoginWindowIdle, [] { plat::test::CloseWindowBox(ids::kTeacherLoginWindow); });
  script.Start();
  EXPECT_EQ(mainwindow::StartUp(Options("veltrano", {"-bogus", "-licence", "abc"})), StartUpEnd::kQuit);
  const auto log = plat::test::RequesterLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().title, "Unknown command:");
  EXPECT_EQ(log.front().text, "-bogus");
  EXPECT_TRUE(core::AccountCode.empty());
  EXPECT_TRUE(mainwindow_test::ReadBytes(DataFolder("veltrano") / "licenses.txt").empty());
}

// Started with -path (as scripts/run.sh starts it), the program makes nothing
// outside that folder: not the folder the folder rule would choose in the
// application-data folder, nor a "Documents" folder on the memory stick it
// runs from (whose kind the log-in window still names).
TEST_F(SignInTest, StartedWithAPathItMakesNothingOutsideThatFolder) {
  PointAtLocalServer("veltrano");
  fs::create_directories(root_ / "bin");
  EXPECT_EQ(MadeOutsideTheDataFolder(Options("veltrano")), std::vector<std::string>{});
  EXPECT_EQ(mainwindow::InstallKindText, "");
}

TEST_F(SignInTest, StartedWithAPathFromAMemoryStickItMakesNothingOutsideThatFolder) {
  PointAtLocalServer("veltrano");
  fs::create_directories(root_ / "bin");
  mainwindow::StartUpOptions options = Options("veltrano");
  options.folders->removableRoots = {root_ / "bin"};
  EXPECT_EQ(MadeOutsideTheDataFolder(options), std::vector<std::string>{});
  EXPECT_EQ(mainwindow::InstallKindText, "Memory stick install detected.");
}

TEST_F(SignInTest, ClosingAfterChangingAnOptionAsksWhetherToSave) {
  for (int answer : {core::MessageAnswer::kNo, core::MessageAnswer::kYes}) {
    SCOPED_TRACE(answer);
    PointAtLocalServer("veltrano");
    const std::string before = ReadBytes(DataFolder("veltrano") / "proxy.txt");
    UserScript script;
    script.Then(LoginWindowIdle, [] { plat::test::ClickGadget(ids::kOptionsToggle); })
        .Then(LoginWindowIdle, [] { plat::test::ChangeGadgetState(ids::kProxyPortSpin, 8080); })
        .Then(LoginWindowIdle, [] { plat::test::CloseWindowBox(ids::kTeacherLoginWindow); })
        .Then(MessageShown, [answer] {
          plat::test::ClickGadget(answer == core::MessageAnswer::kYes ? core::ids::kMessageYesButton
                                                                      : core::ids::kMessageNoButton);
        });
    script.Start();
    EXPECT_EQ(mainwindow::StartUp(Options("veltrano")), StartUpEnd::kQuit);
    EXPECT_TRUE(script.Finished());
    const std::string after = ReadBytes(DataFolder("veltrano") / "proxy.txt");
    if (answer == core::MessageAnswer::kNo) {
      EXPECT_EQ(after, before);
    } else {
      EXPECT_NE(after.find("Port = 8080"), std::string::npos) << after;
    }
    Clean();
  }
}

namespace {

// The connection options' gadgets as the settings in proxy.txt below say.
void ExpectOptionsShowTheSettings() {
  EXPECT_EQ(plat::GetGadgetState(ids::kBetaToggle), 1);
  EXPECT_EQ(plat::GetGadgetState(ids::kTunnelToggle), 1);
  EXPECT_EQ(plat::GetGadgetState(ids::kProxyToggle), core::Connection.ProxyEnabled != 0 ? 1 : 0);
  EXPECT_EQ(plat::GetGadgetState(ids::kProxyTypeCombo), 2);
  EXPECT_EQ(plat::GetGadgetItemText(ids::kProxyTypeCombo, 2), "SOCKS5");
  EXPECT_EQ(plat::CountGadgetItems(ids::kConnectionCombo), 4);
  EXPECT_EQ(plat::GetGadgetState(ids::kProxyPortSpin), 3128);
  EXPECT_EQ(plat::GetGadgetText(ids::kProxyHostField), "proxy.brookfield.sch.uk");
  EXPECT_EQ(plat::GetGadgetText(ids::kProxyUserField), "caretaker");
}

constexpr std::string_view kProxySettings =
    "GetBetas = 1\r\nProxy = proxy.brookfield.sch.uk\r\nPort = 3128\r\nTunnel = 1\r\nType = 2\r\n"
    "Username = caretaker\r\n";

}  // namespace

// Hidden until "Options" is pressed, the connection options are made once
// the window has first been painted: with the settings in force, hidden, and
// shown by "Options" as if made with the window; closing without a change
// asks nothing.
TEST_F(SignInTest, TheConnectionOptionsAreMadeOnceTheWindowIsPainted) {
  PointAtLocalServer("veltrano");
  WriteBytes(DataFolder("veltrano") / "proxy.txt",
             ReadBytes(DataFolder("veltrano") / "proxy.txt") + std::string(kProxySettings));
  bool madeBeforeThePicture = true;
  plat::test::WhenWindowPainted(ids::kTeacherLoginWindow,
                                [&] { madeBeforeThePicture = plat::IsGadget(ids::kProxyHostField); });
  bool asked = false;
  UserScript script;
  script
      .Then([] { return LoginWindowIdle() && plat::IsGadget(ids::kGdprExportButton); },
            [] {
              for (int gadget = ids::kUseSslToggle; gadget <= ids::kGdprExportButton; ++gadget)
                EXPECT_TRUE(plat::IsGadgetHidden(gadget)) << gadget;
              ExpectOptionsShowTheSettings();
              plat::test::ClickGadget(ids::kOptionsToggle);
            })
      .Then(LoginWindowIdle,
            [] {
              for (int gadget = ids::kUseSslToggle; gadget <= ids::kGdprExportButton; ++gadget)
                EXPECT_FALSE(plat::IsGadgetHidden(gadget)) << gadget;
              EXPECT_TRUE(plat::IsGadgetHidden(ids::kEmailSupportButton));
              EXPECT_EQ(plat::GadgetY(ids::kOptionsToggle), 632);
              plat::test::CloseWindowBox(ids::kTeacherLoginWindow);
            })
      .Then([] { return MessageShown() || !plat::IsWindow(ids::kTeacherLoginWindow) ||
                        plat::IsWindowHidden(ids::kTeacherLoginWindow); },
            [&] {
              asked = MessageShown();
              if (asked) plat::test::ClickGadget(core::ids::kMessageNoButton);
            });
  script.Start();
  EXPECT_EQ(mainwindow::StartUp(Options("veltrano")), StartUpEnd::kQuit);
  EXPECT_GE(script.StepsDone(), 2u);
  EXPECT_FALSE(madeBeforeThePicture);
  EXPECT_FALSE(asked) << "nothing was changed";
}

// Options pressed before the window's first picture: the connection options
// are made at once, shown with the settings in force.
TEST_F(SignInTest, TheConnectionOptionsAreMadeWhenShownFirst) {
  PointAtLocalServer("veltrano");
  WriteBytes(DataFolder("veltrano") / "proxy.txt",
             ReadBytes(DataFolder("veltrano") / "proxy.txt") + std::string(kProxySettings));
  core::SetServerDataFolder(DataFolder("veltrano"));
  core::ReadConnectionSettings();
  mainwindow::BuildTeacherLoginWindow();
  EXPECT_FALSE(plat::IsGadget(ids::kProxyHostField));
  EXPECT_TRUE(plat::IsWindowHidden(ids::kTeacherLoginWindow));

  server::LoginWindow().optionsPressed = true;
  server::RefreshLoginWindow("");
  mainwindow::ShowLoginWindowState();
  for (int gadget = ids::kUseSslToggle; gadget <= ids::kGdprExportButton; ++gadget) {
    ASSERT_TRUE(plat::IsGadget(gadget)) << gadget;
    EXPECT_FALSE(plat::IsGadgetHidden(gadget)) << gadget;
    EXPECT_EQ(plat::GadgetWindow(gadget), ids::kTeacherLoginWindow) << gadget;
  }
  ExpectOptionsShowTheSettings();
  mainwindow::FreeTeacherLoginWindow();
  EXPECT_FALSE(plat::IsGadget(ids::kProxyHostField));
}

// The picture of the log-in window in docs/ is made by this test.
TEST_F(SignInTest, Picture) {
  PointAtLocalServer("veltrano");
  WriteBytes(DataFolder("veltrano") / "licenses.txt",
             "\xEF\xBB\xBF\r\n[brookfield]\r\nLastUsed = 2099/01/01 00:00:00\r\n"
             "brookfield = 2025/06/30 08:10:00|School Office\r\n"
             "pmorgan = 2025/07/01 16:42:00|Patricia Morgan\r\n"
             "dokafor = 2025/07/02 09:15:00|Daniel Okafor\r\n"
             "hwright = 1970/01/01 00:00:00|Helen Wright\r\n"
             "tbrennan = 1970/01/01 00:00:00|Tom Brennan\r\n");
  const std::string picture = std::string(VELTRANO_BINARY_DIR) + "/login-window.png";
  UserScript script;
  script.Then(LoginWindowIdle, [] { plat::test::TypeText(ids::kPasswordField, "secret"); })
      .Then(LoginWindowIdle, [picture] {
        EXPECT_TRUE(plat::test::RenderWindowToPng(ids::kTeacherLoginWindow, picture));
        plat::test::CloseWindowBox(ids::kTeacherLoginWindow);
      });
  script.Start();
  EXPECT_EQ(mainwindow::StartUp(Options("veltrano", {"-licence", "brookfield", "-username", "dokafor"})),
            StartUpEnd::kQuit);
  EXPECT_TRUE(fs::file_size(picture) > 0);
}

// ---- Fatal failures ------------------------------------------------------------------

TEST_F(SignInTest, ADataFolderThatCannotBeMadeEndsTheStart) {
  WriteBytes(root_ / "a-file", "x");
  auto options = Options("veltrano");
  options.parameters = {"-path", (root_ / "a-file").string()};
  EXPECT_EQ(mainwindow::StartUp(options), StartUpEnd::kEnded);
  const auto log = plat::test::RequesterLog();
  ASSERT_EQ(log.size(), 1u);
  // Titled with the brand; the folder keeps the executable's name.
  EXPECT_EQ(log[0].title, "Veltrano");
  EXPECT_EQ(log[0].text, "Cannot create cache folder:\r" + (root_ / "a-file" / "veltrano").string());
}

TEST_F(SignInTest, MissingResourcesEndTheStart) {
  struct Case {
    std::vector<std::string> entries;
    std::string title;
    std::string text;
  } cases[] = {
      {{"names.dat"}, "", "Cannot load dictionary."},
      {{"dictionary.dat"}, "", "Cannot load names."},
      {{"dictionary.dat", "names.dat"}, "Error loading", "Unable to decompress 'icons\\shaded.png'."},
  };
  const core::PackedResourceStore program = core::ProgramResourceStore();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::uint8_t> store;
    packres::BeginPackStore(store);
    for (const std::string& name : c.entries) {
      const auto bytes = core::LoadPackEntry(program, name);
      ASSERT_TRUE(bytes);
      ASSERT_TRUE(packres::AppendPackEntry(store, name, *bytes, 1));
    }
    auto options = Options("veltrano");
    options.store = core::PackedResourceStore(store);
    plat::test::ClearRequesterLog();
    EXPECT_EQ(mainwindow::StartUp(options), StartUpEnd::kEnded);
    const auto log = plat::test::RequesterLog();
    ASSERT_EQ(log.size(), 1u);
    if (!c.title.empty()) {
      EXPECT_EQ(log[0].title, c.title);
    }
    EXPECT_NE(log[0].text.find(c.text), std::string::npos) << log[0].text;
  }
}

// The icons are unpacked on several threads; damaged ones are reported by the
// first of them in the icon list, as one after another would find them.
TEST_F(SignInTest, TheFirstDamagedIconInTheListIsReported) {
  const core::PackedResourceStore program = core::ProgramResourceStore();
  std::vector<std::uint8_t> store(program.begin(), program.end());
  const std::string later = mainwindow::IconEntryName(mainwindow::IconNameTable[200]);
  const std::string earlier = mainwindow::IconEntryName(mainwindow::IconNameTable[120]);
  for (const std::string& name : {later, earlier}) {
    // A later entry of the same name wins: bytes whose CRC-32 is not theirs.
    const std::string damaged = "not a picture";
    store.insert(store.end(), damaged.begin(), damaged.end());
    packres::WritePackEntryTrailer(store, name, static_cast<std::uint32_t>(damaged.size()), 0, 12345);
  }
  auto options = Options("veltrano");
  options.store = core::PackedResourceStore(store);
  plat::test::ClearRequesterLog();
  EXPECT_EQ(mainwindow::StartUp(options), StartUpEnd::kEnded);
  const auto log = plat::test::RequesterLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].title, "Error loading");
  EXPECT_NE(log[0].text.find("Unable to decompress '" + earlier + "'."), std::string::npos) << log[0].text;
}

// The dictionary is unpacked while the log-in window is up: damaged bytes are
// reported once the teacher has signed in, before anything is written, and
// end the program as a missing dictionary does.
TEST_F(SignInTest, ADamagedDictionaryEndsTheProgramAfterTheLogIn) {
  PointAtLocalServer("corvinel");
  const core::PackedResourceStore program = core::ProgramResourceStore();
  std::vector<std::uint8_t> store(program.begin(), program.end());
  // A later entry of the same name wins: bytes whose CRC-32 is not theirs.
  const std::string damaged = "not the word list";
  store.insert(store.end(), damaged.begin(), damaged.end());
  packres::WritePackEntryTrailer(store, "dictionary.dat", static_cast<std::uint32_t>(damaged.size()), 0, 12345);
  auto options = Options("corvinel", {"-licence", "brookfield", "-username", "hwright", "-password", "Blåbær-7A"});
  options.store = core::PackedResourceStore(store);
  const std::string shown = MessageOfAStartThatEnds(options);
  EXPECT_NE(shown.find("Cannot load dictionary."), std::string::npos) << shown;
  EXPECT_EQ(server_->RequestsFor("validate").size(), 1u);
  EXPECT_FALSE(writing::DictionaryReady());
}

}  // namespace
