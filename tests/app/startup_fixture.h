#pragma once
// Starting the program's logic in a test: a data folder of its own, the
// program under a brand's name, the local report server as its server, and a
// script that acts as the user from inside the program's own loops.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/wiring.h"
#include "core/ids.h"
#include "kit/message_window.h"
#include "mainwindow/ids.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/ui_fixture.h"
#include "platform/window.h"
#include "support/report_server.h"
#include "temp_folder.h"

namespace mainwindow_test {

// What the screen shows, for a failure message: the windows shown (number
// and title), the message waiting for an answer and the wait window's step.
inline std::string DescribeScreen() {
  std::string shown;
  for (int window = 0; window < 256; ++window) {
    if (!plat::IsWindow(window) || plat::IsWindowHidden(window)) continue;
    shown += (shown.empty() ? "windows " : ", ") + std::to_string(window) + " \"" + plat::GetWindowTitle(window) + "\"";
  }
  if (shown.empty()) shown = "no window";
  if (plat::IsWindow(core::ids::kRequesterWindow) && !plat::IsWindowHidden(core::ids::kRequesterWindow))
    shown += "; the message \"" + core::MessageTextShown() + "\"";
  if (plat::IsWindow(core::ids::kInternetAccessWindow) && !plat::IsWindowHidden(core::ids::kInternetAccessWindow))
    shown += "; the wait window \"" + plat::GetGadgetText(core::ids::kProgressStepText) + "\"";
  return shown + "; " + std::to_string(plat::PendingEventCount()) + " event(s) queued, " +
         std::to_string(plat::HeldEventCount()) + " held";
}

// Steps run one after another from whichever loop of the program is
// waiting: each waits until its condition holds, then acts. A step whose
// condition does not come within two minutes (ample for a step under the
// sanitizers on a loaded machine, far below CTest's time-out) fails the test,
// naming the step and what the screen shows, and ends the test program: the
// program under test would otherwise wait for ever inside its own loops.
class UserScript {
 public:
  UserScript& Then(std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(ready), std::move(act)});
    return *this;
  }
  void Start() {
    waitingSince_ = std::chrono::steady_clock::now();
    Schedule();
  }
  bool Finished() const { return next_ == steps_.size(); }
  std::size_t StepsDone() const { return next_; }
  // When the last step was taken (or the script started).
  std::chrono::steady_clock::time_point LastStepAt() const { return waitingSince_; }
  static constexpr std::chrono::seconds kDeadline{120};

 private:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  void Schedule() {
    plat::test::RunLater(25, [this] {
      if (next_ < steps_.size() && steps_[next_].ready()) {
        steps_[next_++].act();
        waitingSince_ = std::chrono::steady_clock::now();
      } else if (next_ < steps_.size() && std::chrono::steady_clock::now() - waitingSince_ > kDeadline) {
        ADD_FAILURE() << "step " << next_ + 1 << " of " << steps_.size() << " did not come within "
                      << kDeadline.count() << " s; the screen shows " << DescribeScreen();
        std::fflush(stdout);
        std::_Exit(1);
      }
      if (next_ < steps_.size()) Schedule();
    });
  }
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::chrono::steady_clock::time_point waitingSince_;
};

// The log-in window waits for the user: shown, with no progress window and
// no message over it.
inline bool LoginWindowIdle() {
  const bool progress = plat::IsWindow(core::ids::kInternetAccessWindow) &&
                        !plat::IsWindowHidden(core::ids::kInternetAccessWindow);
  const bool message = plat::IsWindow(core::ids::kRequesterWindow) && !plat::IsWindowHidden(core::ids::kRequesterWindow);
  return plat::PendingEventCount() == 0 && plat::IsWindow(mainwindow::ids::kTeacherLoginWindow) &&
         !plat::IsWindowHidden(mainwindow::ids::kTeacherLoginWindow) && !progress && !message;
}

// A message of the message window waits for an answer.
inline bool MessageShown() {
  return plat::IsWindow(core::ids::kRequesterWindow) && !plat::IsWindowHidden(core::ids::kRequesterWindow);
}

// A message answers Return: it has the keyboard, or it leaves the keyboard
// with the window the user types in and no key has come for the pause after
// which Return is an answer, not typing.
inline bool MessageTakesKeys() {
  if (!MessageShown()) return false;
  if (plat::ActiveWindow() == core::ids::kRequesterWindow) return true;
  return core::MessageLeavesKeyboardBelow() && plat::MillisecondsSinceTyping() >= core::kMessageAnswerPauseMs;
}

// The item of the user list showing a login, -1 when none.
inline int UserListItem(std::string_view login) {
  const int count = plat::CountGadgetItems(mainwindow::ids::kUserList);
  for (int i = 0; i < count; ++i)
    if (plat::GetGadgetItemText(mainwindow::ids::kUserList, i, 0) == login) return i;
  return -1;
}

class StartUpTest : public UiTest {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<reportserver::ReportServer>();
    std::string error;
    ASSERT_TRUE(server_->Start(reportserver::SeedSchoolOptions(), &error)) << error;
  }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    UiTest::SetUp();
    server_->ClearFaults();
    server_->ClearRequests();
    server_->RefuseConnections(false);
    // The program as it ships: its own services behind every hook.
    mainwindow::WireProgram();
  }

  // The data folder given with -path, and the program's own folder in it.
  std::filesystem::path DataBase() const { return root_ / "data"; }
  std::filesystem::path DataFolder(std::string_view title) const { return DataBase() / std::string(title); }

  // The connection settings that point the program at the local server.
  void PointAtLocalServer(std::string_view title) const {
    WriteBytes(DataFolder(title) / "proxy.txt", "\xEF\xBB\xBF\r\nServerAddress = " + server_->BaseUrl() +
                                                    "\r\nCaFile = " + server_->CaFile().string() + "\r\n");
  }

  mainwindow::StartUpOptions Options(std::string_view name, std::vector<std::string> parameters = {}) const {
    mainwindow::StartUpOptions options;
    options.programPath = root_ / "bin" / std::string(name);
    options.parameters = {"-path", DataBase().string()};
    options.parameters.insert(options.parameters.end(), parameters.begin(), parameters.end());
    mainwindow::FolderSystem system;
    system.folders.documents = root_ / "home/Documents";
    system.folders.app_data = root_ / "home/.local/share";
    system.folders.home = root_ / "home";
    system.folders.temp = root_ / "tmp";
    system.isMountPoint = [](const std::filesystem::path&) { return false; };
    options.folders = system;
    options.installErrorHandler = false;
    return options;
  }

  // Steps that sign a remembered or searched user in with a password.
  static void SelectUserAndLogIn(UserScript& script, std::string login, std::string password,
                                 int button = mainwindow::ids::kLoginButton) {
    script.Then([login] { return LoginWindowIdle() && UserListItem(login) >= 0; },
                [login] { plat::test::ClickGadgetItem(mainwindow::ids::kUserList, UserListItem(login)); })
        .Then(LoginWindowIdle,
              [password] { plat::test::TypeText(mainwindow::ids::kPasswordField, password); })
        .Then(LoginWindowIdle, [button] { plat::test::ClickGadget(button); });
  }

  static inline std::unique_ptr<reportserver::ReportServer> server_;
  TempFolder root_;
};

}  // namespace mainwindow_test
