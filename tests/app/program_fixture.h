#pragma once
// The program as it ships, run through RunProgram (the composition and the
// start-up of ProgramMain) against the local report server and signed in
// from the command line, with a script acting as the user; and what the
// user sees of it: whether the main window waits, which report is open, a
// click on a pupil's row.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/date_text.h"
#include "core/ids.h"
#include "core/file_util.h"
#include "core/records.h"
#include "editor/report_editor_events.h"
#include "files/pending_saves.h"
#include "kit/message_window.h"
#include "kit/window_banner.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/student_list.h"
#include "mainwindow/toolbars.h"
#include "platform/font.h"
#include "platform/gadget.h"
#include "platform/menu.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/ids.h"
#include "server/server_globals.h"
#include "startup_fixture.h"
#include "support/protocol_values.h"
#include "support/test_requests.h"
#include "writing/spelling.h"
#include "writing/student_document.h"
#include "writing/writer_box.h"

namespace mainwindow_test {

inline constexpr const char* kTutor = "hwright";
inline constexpr const char* kTutorPassword = "Bl\xC3\xA5" "b\xC3\xA6r-7A";
inline constexpr std::int32_t kTutorId = 4;

// The main window waits for the user: shown, nothing over it, nothing queued
// or held, and no wait under way (a short request shows no wait window, and
// a click on the close box during it is a click during a wait).
inline bool MainWindowIdle() {
  const bool progress = plat::IsWindow(core::ids::kInternetAccessWindow) &&
                        !plat::IsWindowHidden(core::ids::kInternetAccessWindow);
  return plat::PendingEventCount() == 0 && plat::HeldEventCount() == 0 && !plat::test::InsideEventWait() &&
         plat::IsWindow(mainwindow::ids::kMainWindow) && !plat::IsWindowHidden(mainwindow::ids::kMainWindow) &&
         !progress && !MessageShown();
}

// The wait window "Internet access" is up: a request is on its way.
inline bool WaitWindowShown() {
  return plat::IsWindow(core::ids::kInternetAccessWindow) && !plat::IsWindowHidden(core::ids::kInternetAccessWindow);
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
  // A row out of sight is scrolled into it first, as with the bar.
  const int header = mainwindow::StudentListHeader;
  const int bar = mainwindow::ids::kStudentListScrollBar;
  const int shown =
      std::max((plat::GadgetHeight(mainwindow::ids::kStudentListCanvas) - header) / mainwindow::ids::kStudentRowHeight, 1);
  int first = plat::IsGadget(bar) ? std::max(plat::GetGadgetState(bar), 0) : 0;
  if (row < first || row >= first + shown) {
    first = row < first ? row : row - shown + 1;
    ASSERT_TRUE(plat::test::ChangeGadgetState(bar, first));
  }
  const int y = header + mainwindow::ids::kStudentRowHeight * (row - first) + mainwindow::ids::kStudentRowHeight / 2;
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

// A click on the first editable title: its report text takes the caret.
inline void ClickFirstEditableTitle() {
  writing::WriterBox* title = FirstEditableTitle();
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(plat::test::ClickGadget(title->canvas));
}

// The main window waits with a report text holding the caret.
inline bool Editing() { return MainWindowIdle() && mainwindow::ActiveWriterBox() != nullptr; }

inline void ClickMessageButton(int button) { plat::test::ClickGadget(button); }

// The title of the message shown (the message kind for a message without one).
inline std::string MessageCaption() { return core::WindowBannerTable[core::ids::kRequesterWindow].caption; }

// The text of the report box that a click on the first editable title
// made active.
inline std::string ActiveText() {
  return mainwindow::ActiveWriterBox() != nullptr ? mainwindow::ActiveWriterBox()->text : std::string();
}

// A click on the main toolbar's Save button.
inline void ClickSaveButton() {
  int saveX = -1;
  for (const mainwindow::ToolbarButton& b : mainwindow::MainToolbarButtons.buttons)
    if (b.name == "Save") saveX = (b.left + b.right) / 2;
  ASSERT_GT(saveX, 0);
  const int y = plat::GadgetHeight(mainwindow::ids::kMainToolbar) / 2;
  for (auto action : {plat::test::MouseAction::kMove, plat::test::MouseAction::kLeftDown,
                      plat::test::MouseAction::kLeftUp})
    ASSERT_TRUE(plat::test::CanvasMouse(mainwindow::ids::kMainToolbar, action, saveX, y));
}

// What is amiss with the statement panel's three source buttons
// (Favourites, Curriculum, General) at the panel's present size; empty when
// they share its width between them, inside it, and each takes a click.
inline std::string SourceButtonsOutOfPlace() {
  namespace ids = mainwindow::ids;
  const int panel = plat::GadgetWidth(ids::kSearchPanel);
  std::string amiss;
  for (const int button : {ids::kFavouritesToggle, ids::kCurriculumToggle, ids::kGeneralToggle}) {
    const int left = plat::GadgetX(button);
    const int right = left + plat::GadgetWidth(button);
    const std::string where = "button " + std::to_string(button) + " (" + std::to_string(left) + " to " +
                              std::to_string(right) + " of " + std::to_string(panel) + ")";
    if (plat::GadgetWidth(button) <= 0 || left < 0 || right > panel) amiss += where + " lies outside the panel; ";
    else if (!plat::test::IsGadgetClickable(button)) amiss += where + " takes no click; ";
  }
  const int end = plat::GadgetX(ids::kGeneralToggle) + plat::GadgetWidth(ids::kGeneralToggle);
  if (end < panel - 16) amiss += "the buttons end at " + std::to_string(end) + " of " + std::to_string(panel);
  return amiss;
}

// A button of the main toolbar has its place: the toolbar's timer painted
// it (a step that comes before that would click on nothing).
inline bool ToolbarButtonPlaced(std::string_view name) {
  for (const mainwindow::ToolbarButton& b : mainwindow::MainToolbarButtons.buttons)
    if (b.name == name) return b.right > b.left && b.left > 0;
  return false;
}

// A click on a button of the main toolbar, found by its name.
inline void ClickToolbarButton(std::string_view name) {
  int x = -1;
  for (const mainwindow::ToolbarButton& b : mainwindow::MainToolbarButtons.buttons)
    if (b.name == name) x = (b.left + b.right) / 2;
  ASSERT_GT(x, 0) << name;
  const int y = plat::GadgetHeight(mainwindow::ids::kMainToolbar) / 2;
  for (auto action : {plat::test::MouseAction::kMove, plat::test::MouseAction::kLeftDown,
                      plat::test::MouseAction::kLeftUp})
    ASSERT_TRUE(plat::test::CanvasMouse(mainwindow::ids::kMainToolbar, action, x, y));
}

// Names the folders of the case that starts the test program again for a
// first run of its own.
inline constexpr const char* kCutSaveRootVariable = "VELTRANO_TEST_CUT_SAVE_ROOT";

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
    AnswerShutdownMessages(&script);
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
    AnswerShutdownMessages(&script);
    mainwindow::RunProgram(Options("veltrano", {"-licence", "brookfield", "-username", std::move(login), "-password",
                                                std::move(password)}));
    plat::test::CancelRunLater();
    EXPECT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
  }

  // Answers Ok to the messages shown once the main loop has ended. With a
  // script, a program still running long after its last step (which was to
  // end it) fails the test and ends the test program, as a step that never
  // comes does.
  void AnswerShutdownMessages(const UserScript* script = nullptr) {
    shutdownWarnings_.clear();
    plat::test::RunLater(100, [this, script] { WatchShutdown(script); });
  }
  void WatchShutdown(const UserScript* script) {
    // Each message is answered once, however slowly it closes.
    if (mainwindow::QuitRequested != 0 && MessageShown() && core::MessageNumberShown() != answered_) {
      answered_ = core::MessageNumberShown();
      shutdownWarnings_.push_back(MessageCaption());
      ClickMessageButton(core::ids::kMessageOkButton);
    }
    if (script != nullptr && script->Finished() &&
        std::chrono::steady_clock::now() - script->LastStepAt() > UserScript::kDeadline) {
      ADD_FAILURE() << "the program did not end within " << UserScript::kDeadline.count()
                    << " s of the script's last step; the screen shows " << DescribeScreen();
      std::fflush(stdout);
      std::_Exit(1);
    }
    plat::test::RunLater(100, [this, script] { WatchShutdown(script); });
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

  // Options whose folders under `from` are moved under `to`.
  static mainwindow::StartUpOptions RebasedOptions(mainwindow::StartUpOptions options, const std::filesystem::path& from,
                                                   const std::filesystem::path& to) {
    const auto rebase = [&](std::filesystem::path& p) { p = to / p.lexically_relative(from); };
    rebase(options.programPath);
    for (std::size_t i = 0; i + 1 < options.parameters.size(); ++i)
      if (options.parameters[i] == "-path")
        options.parameters[i + 1] = (to / std::filesystem::path(options.parameters[i + 1]).lexically_relative(from)).string();
    rebase(options.folders->folders.documents);
    rebase(options.folders->folders.app_data);
    rebase(options.folders->folders.home);
    rebase(options.folders->folders.temp);
    return options;
  }

  // The first run, in a process of its own, types into the first pupil's
  // first report text and saves; the server holds its reply back, and the
  // run is killed meanwhile (the server then stores the text). The restart
  // types on in the same report and saves (with `cannotConnectFirst`, a
  // save while the server cannot be reached comes first); an edit-conflict
  // window would get `conflictAnswer`.
  void SaveCutByTheProgramsEndThenTypeOn(int conflictAnswer, bool cannotConnectFirst = false) {
    const std::string kBeforeTheEnd = " She reads aloud with expression.";
    const std::string kAfterTheRestart = " She writes neatly.";

    // The first run is a process of its own (the test program started
    // again for this case alone), using this case's folders and server.
    if (const char* parentRoot = std::getenv(kCutSaveRootVariable)) {
      UserScript script;
      script.Then([] { return ReportShown(); }, ClickFirstEditableTitle)
          .Then(Editing,
                [&] { ASSERT_TRUE(plat::test::TypeText(mainwindow::ActiveWriterBox()->canvas, kBeforeTheEnd)); })
          .Then(MainWindowIdle, [] { ClickSaveButton(); });
      script.Start();
      AnswerShutdownMessages();
      mainwindow::RunProgram(RebasedOptions(
          Options("veltrano", {"-licence", "brookfield", "-username", kTutor, "-password", kTutorPassword}),
          root_.path(), parentRoot));
      ::_exit(1);  // the save ended: the run was not killed in time
    }
    server_->AddFault("saveparagraph", reportserver::Fault::Delay(3000));
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const std::string rootVariable = std::string(kCutSaveRootVariable) + "=" + root_.path().string();
    std::vector<char*> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.push_back(*e);
    environment.push_back(const_cast<char*>(rootVariable.c_str()));
    environment.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char* arguments[] = {program, const_cast<char*>(filter.c_str()), nullptr};
    pid_t child = -1;
    ASSERT_EQ(::posix_spawn(&child, program, nullptr, nullptr, arguments, environment.data()), 0);
    const auto start = std::chrono::steady_clock::now();
    while (server_->RequestsFor("saveparagraph").empty() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(90))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the first run ended by itself: " << status;
    const std::vector<reportserver::LoggedRequest> cut = server_->RequestsFor("saveparagraph");
    ASSERT_EQ(cut.size(), 1u);
    const std::string report = cut[0].body.value("report", "");
    const std::string student = cut[0].body.value("student", "");
    const std::string subject = cut[0].body.value("subject", "");
    const std::string sentBeforeTheEnd = reportserver::DecodeServerValue(cut[0].body.value("body", "")).value_or("");
    ASSERT_TRUE(sentBeforeTheEnd.ends_with(kBeforeTheEnd)) << sentBeforeTheEnd;
    // The server stores the text once its delay is over (a new paragraph
    // when the pupil had none).
    const auto storedText = [&] {
      for (const reportserver::Json& record : server_->Records("paragraphs"))
        if (std::to_string(record.value("report_id", 0LL)) == report &&
            std::to_string(record.value("student_id", 0LL)) == student &&
            std::to_string(record.value("subject_id", 0LL)) == subject)
          return reportserver::DecodeServerValue(record.value("body", std::string())).value_or("");
      return std::string();
    };
    while (storedText() != sentBeforeTheEnd && std::chrono::steady_clock::now() - start < std::chrono::seconds(100))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(storedText(), sentBeforeTheEnd);
    ForgetRun();
    server_->ClearRequests();

    AnswerConflicts(conflictAnswer);
    std::string shownAtTheRestart;
    std::string typed;
    std::string failureShown;
    const std::size_t refusedBefore = server_->ConnectionsRefused();
    UserScript script;
    script.Then([] { return ReportShown(); }, ClickFirstEditableTitle)
        .Then(Editing, [&] {
          shownAtTheRestart = ActiveText();
          ASSERT_TRUE(plat::test::TypeText(mainwindow::ActiveWriterBox()->canvas, kAfterTheRestart));
        });
    if (cannotConnectFirst) {
      script
          .Then(Editing,
                [&] {
                  server_->RefuseConnections(true);
                  ClickSaveButton();
                })
          .Then(MessageShown, [&] {
            failureShown = MessageCaption();
            server_->RefuseConnections(false);
            ClickMessageButton(core::ids::kMessageOkButton);
          });
    }
    script
        .Then(Editing,
              [&] {
                typed = ActiveText();
                ClickSaveButton();
              })
        .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(mainwindow::ids::kMainWindow); });
    RunScript(script);

    if (cannotConnectFirst) {
      EXPECT_EQ(failureShown, "Network system message:");
      EXPECT_GT(server_->ConnectionsRefused(), refusedBefore);
    }
    EXPECT_EQ(conflictShown_, "");
    EXPECT_EQ(shownAtTheRestart, sentBeforeTheEnd);
    EXPECT_EQ(typed, sentBeforeTheEnd + kAfterTheRestart);
    const std::vector<reportserver::LoggedRequest> saves = server_->RequestsFor("saveparagraph");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].body.value("student", ""), student);
    EXPECT_EQ(saves[0].body.value("subject", ""), subject);
    EXPECT_EQ(reportserver::DecodeServerValue(saves[0].body.value("body", "")), typed);
    EXPECT_EQ(storedText(), typed);
    const auto stack = core::ReadWholeFile(AccountFolder() / "istack.txt");
    ASSERT_TRUE(stack);
    EXPECT_EQ(core::ReadPendingSavesFile(*stack).entries.size(), 0u);
    EXPECT_TRUE(shutdownWarnings_.empty()) << shutdownWarnings_.front();
  }

  // While the program runs, an edit-conflict window that comes gets
  // `answer`; what it showed of the other teacher and her text is kept in
  // conflictShown_.
  void AnswerConflicts(int answer) {
    conflictShown_.clear();
    watchConflicts_ = [this, answer] {
      if (plat::IsWindow(server::kEditConflictWindow) && !plat::IsWindowHidden(server::kEditConflictWindow)) {
        conflictShown_ = plat::GetGadgetText(server::kConflictOtherLabel) + " " +
                         plat::GetGadgetText(server::kConflictOtherText);
        plat::test::ClickGadget(answer);
      }
      plat::test::RunLater(50, watchConflicts_);
    };
    plat::test::RunLater(50, watchConflicts_);
  }

  std::vector<std::string> shutdownWarnings_;
  std::uint64_t answered_ = 0;
  std::string conflictShown_;
  std::function<void()> watchConflicts_;
};


// The cases that edit Amelia Hartley's English (the tutor's paragraph of
// pupil 1): its text and writer on the server as they were before each case
// are put back after it.
class AmeliasEnglishTest : public ProgramTest {
 protected:
  static constexpr long long kAmeliasEnglish = 1;

  void SetUp() override {
    ProgramTest::SetUp();
    const reportserver::Json stored = server_->Record("paragraphs", kAmeliasEnglish);
    storedText_ = reportserver::DecodeServerValue(stored.value("body", std::string())).value_or("");
    storedBy_ = stored.value("user_id", 0LL);
  }
  void TearDown() override {
    RestoreAmeliasEnglish();
    ProgramTest::TearDown();
  }
  void RestoreAmeliasEnglish() {
    server_->Mutate([&](reportserver::School& school) {
      reportserver::testing::StoreParagraphText(school, kAmeliasEnglish, storedText_, storedBy_);
    });
  }
  // Amelia's English as the server holds it now.
  std::string ServerText() const {
    const reportserver::Json stored = server_->Record("paragraphs", kAmeliasEnglish);
    return reportserver::DecodeServerValue(stored.value("body", std::string())).value_or("");
  }

  // The teacher clicks Amelia in the pupil list and then the title of her
  // English: the caret stands at the end of its text.
  static UserScript& OpenAmeliasEnglish(UserScript& script) {
    return script.Then(MainWindowIdle, [] { ClickPupil(1); })
        .Then([] { return ReportShown(1); }, [] {
          writing::WriterBox* title = FirstEditableTitle();
          ASSERT_NE(title, nullptr);
          ASSERT_TRUE(plat::test::ClickGadget(title->canvas));
        });
  }

  std::string storedText_;
  long long storedBy_ = 0;
};

}  // namespace mainwindow_test
