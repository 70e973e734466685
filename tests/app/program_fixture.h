#pragma once
// The program as it ships, run through RunProgram (the composition and the
// start-up of ProgramMain) against the local report server and signed in
// from the command line, with a script acting as the user; and what the
// user sees of it: whether the main window waits, which report is open, a
// click on a pupil's row.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/date_text.h"
#include "core/ids.h"
#include "core/records.h"
#include "files/pending_saves.h"
#include "kit/message_window.h"
#include "kit/window_banner.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/toolbars.h"
#include "platform/menu.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/server_globals.h"
#include "startup_fixture.h"
#include "writing/spelling.h"
#include "writing/student_document.h"
#include "writing/writer_box.h"

namespace mainwindow_test {

inline constexpr const char* kTutor = "hwright";
inline constexpr const char* kTutorPassword = "Bl\xC3\xA5" "b\xC3\xA6r-7A";
inline constexpr std::int32_t kTutorId = 4;

// The main window waits for the user: shown, nothing over it, nothing queued.
inline bool MainWindowIdle() {
  const bool progress = plat::IsWindow(core::ids::kInternetAccessWindow) &&
                        !plat::IsWindowHidden(core::ids::kInternetAccessWindow);
  return plat::PendingEventCount() == 0 && plat::IsWindow(mainwindow::ids::kMainWindow) &&
         !plat::IsWindowHidden(mainwindow::ids::kMainWindow) && !progress && !MessageShown();
}

// A pupil's report is open (any pupil's for 0): chosen, with every box drawn.
inline bool ReportShown(std::int32_t studentId = 0) {
  if (!MainWindowIdle() || writing::WriterBoxList.empty()) return false;
  if (studentId == 0 ? core::CurrentStudentId == 0 : core::CurrentStudentId != studentId) return false;
  for (const writing::WriterBox& box : writing::WriterBoxList)
    if (box.drawn == 0) return false;
  return true;
}

// A click on the pupil's row of the pupil list.
inline void ClickPupil(std::int32_t studentId) {
  int row = -1;
  for (int i = 0; i < core::StudentArrayCount; ++i)
    if (core::StudentArray[static_cast<std::size_t>(i)].id == studentId) row = i;
  ASSERT_GE(row, 0) << studentId;
  const int header = plat::GadgetWidth(mainwindow::ids::kStudentListCanvas) < mainwindow::ids::kStudentNarrowWidth
                         ? mainwindow::ids::kStudentHeaderHeightNarrow
                         : mainwindow::ids::kStudentHeaderHeight;
  const int y = header + mainwindow::ids::kStudentRowHeight * row + mainwindow::ids::kStudentRowHeight / 2;
  for (auto action : {plat::test::MouseAction::kMove, plat::test::MouseAction::kLeftDown,
                      plat::test::MouseAction::kLeftUp})
    ASSERT_TRUE(plat::test::CanvasMouse(mainwindow::ids::kStudentListCanvas, action, 60, y));
}

// The first title followed by a report text the tutor may change.
inline writing::WriterBox* FirstEditableTitle() {
  writing::WriterBox* heading = nullptr;
  for (writing::WriterBox& box : writing::WriterBoxList) {
    if (box.type == writing::BoxTitle) heading = &box;
    if (box.type == writing::BoxReportText && box.locked == 0 && heading != nullptr) return heading;
    if (box.type == writing::BoxSubjectEnd) heading = nullptr;
  }
  return nullptr;
}

inline void ClickMessageButton(int button) { plat::test::ClickGadget(button); }

// The title of the message shown (the message kind for a message without one).
inline std::string MessageCaption() { return core::WindowBannerTable[core::ids::kRequesterWindow].caption; }

class ProgramTest : public mainwindow_test::StartUpTest {
 protected:
  void SetUp() override {
    StartUpTest::SetUp();
    ForgetRun();
    PointAtLocalServer("veltrano");
    // The teacher has seen the terms and the news offer on this computer.
    WriteBytes(AccountFolder() / "personal.txt",
               "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\n");
  }
  void TearDown() override {
    ForgetRun();
    StartUpTest::TearDown();
  }

  std::filesystem::path AccountFolder(std::string_view login = kTutor) const {
    return DataFolder("veltrano") / "brookfield" / std::string(login);
  }

  // What a new process would not have: the windows, menus and handlers of
  // the last run, the list of unsent texts and the dictionary.
  static void ForgetRun() {
    Clean();
    mainwindow::ClearToolbars();
    for (int menu = 0; menu < 64; ++menu)
      if (plat::IsMenu(menu)) plat::FreeMenu(menu);
    mainwindow::ClearLoopHandlers();
    core::PendingSaveList.Clear();
    core::ParagraphStatusList.Clear();
    core::ParagraphMap.clear();
    core::DocumentMap.clear();
    writing::LastLoadedStudentId = -1;
    writing::ResetSpellingState();
    server::UpdateOnExit = 0;
  }

  // Runs the program signed in as the form tutor; `whileRunning` acts once
  // the main window waits, then the window is closed and every message of
  // the shutdown is answered Ok.
  int RunSignedIn(const std::function<void()>& whileRunning, std::function<bool()> ready = MainWindowIdle) {
    UserScript script;
    script.Then(std::move(ready), whileRunning)
        .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(mainwindow::ids::kMainWindow); });
    script.Start();
    AnswerShutdownMessages();
    const int code = mainwindow::RunProgram(
        Options("veltrano", {"-licence", "brookfield", "-username", kTutor, "-password", kTutorPassword}));
    plat::test::CancelRunLater();
    EXPECT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
    return code;
  }

  // Runs the program signed in as the form tutor (or another teacher) with
  // `script` acting as the user; the script's last step closes the main
  // window.
  void RunScript(UserScript& script, std::string login = kTutor, std::string password = kTutorPassword) {
    script.Start();
    AnswerShutdownMessages();
    mainwindow::RunProgram(Options("veltrano", {"-licence", "brookfield", "-username", std::move(login), "-password",
                                                std::move(password)}));
    plat::test::CancelRunLater();
    EXPECT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
  }

  // Answers Ok to the messages shown once the main loop has ended.
  void AnswerShutdownMessages() {
    shutdownWarnings_.clear();
    plat::test::RunLater(100, [this] { WatchShutdown(); });
  }
  void WatchShutdown() {
    // Each message is answered once, however slowly it closes.
    if (mainwindow::QuitRequested != 0 && MessageShown() && core::MessageNumberShown() != answered_) {
      answered_ = core::MessageNumberShown();
      shutdownWarnings_.push_back(MessageCaption());
      ClickMessageButton(core::ids::kMessageOkButton);
    }
    plat::test::RunLater(100, [this] { WatchShutdown(); });
  }

  // An unsent change of the tutor's English report on Isla Kowalczyk.
  static core::PendingSaveRecord UnsentChange() {
    core::PendingSaveRecord change;
    change.user = kTutorId;
    change.report = 2;
    change.student = 3;
    change.subject = 1;
    change.state = 2;
    change.words = 4;
    change.text = "Isla reads widely: \xE2\x80\x9Cgood\xE2\x80\x9D.";
    change.date = core::NowDateValue();
    return change;
  }

  std::vector<std::string> shutdownWarnings_;
  std::uint64_t answered_ = 0;
};

}  // namespace mainwindow_test
