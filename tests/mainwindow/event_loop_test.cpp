// The main loop's dispatch and close handling, the idle work's status bar
// texts and inactivity quit, the student list's click selection, and the
// shutdown's favourites tidying and update arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shutdown.h"
#include "core/date_text.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/student_list.h"
#include "platform/event.h"
#include "platform/status_bar.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/transport.h"
#include "writing/favourites.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;

// Calls the loop's dispatch, close, idle and click functions directly instead of running the loop,
// then reads the globals and windows they leave behind. Events are built by hand, as here, where a
// menu event for the main window needs only its kind, window and menu number. Handlers, services,
// settings and the student array are shared process-wide state, so the tests set what they depend
// on first and put much of it back afterwards. The favourites and update argument tests at the end
// are different: they pass values in and compare what comes back.
plat::Event MenuEvent(int menu) {
  plat::Event e;
  e.kind = plat::EventKind::kMenu;
  e.window = kMainWindow;
  e.menu = menu;
  return e;
}

TEST(MainLoopDispatch, MenuIdsReachTheirHandlersAndEveryMenuOrGadgetEventPushesTheDeadline) {
  ClearLoopHandlers();
  std::vector<int> seen;
  // Registering 90 below discards this whole range, not just the one number, so menu 86 runs no
  // handler and `seen` ends as -90 then -100.
  SetMenuHandler(86, 92, [&] { seen.push_back(CurrentEventMenu); });
  SetMenuHandler(0, [&] { seen.push_back(-100); });
  SetMenuHandler(90, [&] { seen.push_back(-90); });  // replaces the range it touches
  // Only 90 and 0 have a handler here; 86, 115, 130 and 595 have none and must still move the
  // deadline. It is zeroed before each event so that an earlier push cannot satisfy the check.
  for (int menu : {86, 90, 0, 115, 130, 595}) {
    InactivityDeadline = 0;
    DispatchEvent(MenuEvent(menu));
    // The minute of slack allows for time passing between the dispatch and this second reading of
    // the clock.
    EXPECT_GT(InactivityDeadline, MillisecondClock() + kInactivityMs - 60000) << menu;
  }
  EXPECT_EQ(seen, (std::vector<int>{-90, -100}));

  int gadgetCalls = 0, otherCalls = 0;
  SetGadgetHandler(kReportCombo, [&] { ++gadgetCalls; });
  SetDefaultGadgetHandler([&] { ++otherCalls; });
  plat::Event g;
  g.kind = plat::EventKind::kGadget;
  g.gadget = kReportCombo;
  g.type = plat::GadgetEventType::kChange;
  DispatchEvent(g);
  // No handler is registered for this number, so the event must fall through to the default one.
  // The first event must not reach the default as well, hence one call each.
  g.gadget = 123456;
  DispatchEvent(g);
  EXPECT_EQ(gadgetCalls, 1);
  EXPECT_EQ(otherCalls, 1);
  EXPECT_EQ(CurrentEventType, static_cast<int>(plat::GadgetEventType::kChange));

  // Timer and drop events leave the deadline alone.
  InactivityDeadline = 5;
  plat::Event t;
  t.kind = plat::EventKind::kTimer;
  t.timer = 3;
  DispatchEvent(t);
  plat::Event d;
  d.kind = plat::EventKind::kDrop;
  d.dropType = plat::DropType::kFiles;
  DispatchEvent(d);
  EXPECT_EQ(InactivityDeadline, 5);
  EXPECT_EQ(CurrentEventTimer, 3);
  EXPECT_EQ(CurrentDropType, static_cast<int>(plat::DropType::kFiles));
  ClearLoopHandlers();
}

class CloseHandlingTest : public testing::Test {
 protected:
  // Starts each test outside group writing with no services set. The windows have to exist because
  // closing works on their hidden, disabled and title state.
  void SetUp() override {
    QuitRequested = 0;
    core::GroupWritingMode = 0;
    Services() = {};
    for (int w : {kMainWindow, kSchoolDetailsWindow, kTeachersWindow, kSpellcheckerWindow, kStudentManagerWindow})
      ASSERT_GE(plat::OpenWindow(w, 0, 0, 300, 200, "Window " + std::to_string(w), plat::WindowFlag::kCloseBox), 0);
  }
  // The services are cleared because a test's callback captures its local variables by reference
  // and would dangle after the test returns.
  void TearDown() override {
    for (int w : plat::WindowNumbers()) plat::FreeWindow(w);
    Services() = {};
    core::GroupWritingMode = 0;
    QuitRequested = 0;
  }
};

TEST_F(CloseHandlingTest, MainWindowQuitsOutsideGroupWritingAndLeavesGroupWritingInsideIt) {
  int left = 0;
  // Clears the mode itself, so the second, identical close below meets mode 0 and asks to quit
  // instead of calling this again.
  Services().leaveGroupWritingMode = [&] {
    ++left;
    core::GroupWritingMode = 0;
  };
  core::GroupWritingMode = 1;
  HandleWindowClose(kMainWindow);
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_EQ(left, 1);
  HandleWindowClose(kMainWindow);
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_FALSE(plat::IsWindowHidden(kMainWindow));
}

TEST_F(CloseHandlingTest, DialogCloseGivesItsOwnerBackAndDisabledOwnersIgnoreTheirCloseBox) {
  // The dialog's window data holds the number of its owner. Closing the dialog reads it to find
  // which window to enable and retitle, then resets it to 0.
  plat::SetWindowData(kTeachersWindow, kSchoolDetailsWindow);
  // The title is blanked so that the later check for a non-empty one proves that closing the
  // dialog wrote it again.
  plat::SetWindowTitle(kSchoolDetailsWindow, "");
  plat::DisableWindow(kSchoolDetailsWindow, true);
  HandleWindowClose(kSchoolDetailsWindow);  // a disabled owner: ignored
  EXPECT_FALSE(plat::IsWindowHidden(kSchoolDetailsWindow));

  HandleWindowClose(kTeachersWindow);
  EXPECT_TRUE(plat::IsWindowHidden(kTeachersWindow));
  EXPECT_TRUE(plat::IsWindow(kTeachersWindow));  // hidden, never freed
  EXPECT_FALSE(plat::IsWindowDisabled(kSchoolDetailsWindow));
  EXPECT_FALSE(plat::GetWindowTitle(kSchoolDetailsWindow).empty());
  EXPECT_EQ(plat::GetWindowData(kTeachersWindow), 0);

  // No owner is stored for the spellchecker here, yet closing it must enable the student manager.
  // That has to come first, since a disabled window ignores its close box and
  // StudentManagerVisible would stay 1.
  plat::DisableWindow(kStudentManagerWindow, true);
  StudentManagerVisible = 1;
  HandleWindowClose(kSpellcheckerWindow);
  EXPECT_TRUE(plat::IsWindowHidden(kSpellcheckerWindow));
  EXPECT_FALSE(plat::IsWindowDisabled(kStudentManagerWindow));
  HandleWindowClose(kStudentManagerWindow);
  EXPECT_EQ(StudentManagerVisible, 0);
}

TEST(IdleWork, AutoSaveTextConnectionIndicatorAndInactivityQuit) {
  ASSERT_GE(plat::OpenWindow(kMainWindow, 0, 0, 600, 400, "Main", 0), 0);
  CreateMainStatusBar();
  Services() = {};
  core::OfflineMode.store(0);
  core::ServerUnreachable.store(0);
  server::ServerChoice.store(3);
  // The idle work compares against these remembered values and writes a field only on a change. An
  // empty text and -2, which matches no connection state used here, make the first pass write both
  // fields.
  ShownAutoSaveText.clear();
  ShownConnectionState = -2;
  AdminMessageShown = 1;
  QuitRequested = 0;
  // Puts the deadline well ahead, so the idle passes before the last one cannot ask to quit.
  InactivityDeadline = MillisecondClock() + kInactivityMs;

  core::Settings.AutoSaveChoice = 0;
  DoIdleWork();
  EXPECT_EQ(plat::test::StatusBarFieldText(kMainStatusBar, kStatusAutoSave), "Auto save: Off");
  EXPECT_EQ(plat::test::StatusBarFieldText(kMainStatusBar, kStatusConnectionText), "Server 2");
  // Changes the field behind the remembered text's back: a needless rewrite would replace these
  // words and show up in the next check.
  plat::SetStatusBarText(kMainStatusBar, kStatusAutoSave, "written elsewhere");
  DoIdleWork();  // unchanged texts are not written again
  EXPECT_EQ(plat::test::StatusBarFieldText(kMainStatusBar, kStatusAutoSave), "written elsewhere");

  core::Settings.AutoSaveChoice = 3;
  ScheduleAutoSave();
  // Choice 3 puts the next save 3600 after the present date value; the margin of 2 covers the
  // clock moving on between the two readings.
  EXPECT_NEAR(static_cast<double>(NextAutoSaveTime - core::NowDateValue()), 3600, 2);
  DoIdleWork();
  const std::string countdown = plat::test::StatusBarFieldText(kMainStatusBar, kStatusAutoSave);
  EXPECT_TRUE(countdown.starts_with("Auto save: ") && countdown.find("min") != std::string::npos) << countdown;

  // The server choice is still 3, so this shows that offline mode takes precedence over it in the
  // indicator.
  core::OfflineMode.store(1);
  DoIdleWork();
  EXPECT_EQ(plat::test::StatusBarFieldText(kMainStatusBar, kStatusConnectionText), "Offline");
  EXPECT_EQ(QuitRequested, 0);
  // One millisecond in the past is enough: the same idle call that left QuitRequested at 0 above
  // now sets it.
  InactivityDeadline = MillisecondClock() - 1;
  DoIdleWork();
  EXPECT_EQ(QuitRequested, 1);

  core::OfflineMode.store(0);
  server::ServerChoice.store(0);
  core::Settings = core::PersonalSettings{};
  QuitRequested = 0;
  plat::FreeWindow(kMainWindow);
}

TEST(IdleWork, ConnectionIndicatorByServerChoice) {
  struct Case {
    int choice;
    std::string text;
    int icon;
  };
  // Even choices read "Server 1" and odd ones "Server 2", while the icon changes with each pair.
  // Choice 9 lies beyond the pairs and gets the same result as 5.
  const Case cases[] = {{-1, "Offline", kImageAutopick}, {0, "Server 1", kImageDirect}, {1, "Server 2", kImageDirect},
                        {2, "Server 1", kImageCurl},     {3, "Server 2", kImageCurl},   {4, "Server 1", kImageWindows},
                        {5, "Server 2", kImageWindows},  {9, "Server 2", kImageWindows}};
  for (const Case& c : cases) {
    const ConnectionIndicator shown = ConnectionIndicatorOf(c.choice);
    EXPECT_EQ(shown.text, c.text) << c.choice;
    EXPECT_EQ(shown.icon, c.icon) << c.choice;
  }
}

// Five listed students 11 to 15; `selected` gives their marks afterwards.
class ListClickTest : public testing::Test {
 protected:
  // Each record is reset before it gets its id, so no mark survives from an earlier test. The id
  // is 11 plus the index: index 3 is student 14.
  void SetUp() override {
    core::StudentArrayCount = 5;
    for (int i = 0; i < 5; ++i) {
      core::StudentArray[static_cast<std::size_t>(i)] = core::StudentRecord{};
      core::StudentArray[static_cast<std::size_t>(i)].id = 11 + i;
    }
  }
  void TearDown() override {
    core::StudentArrayCount = 0;
    core::CurrentStudentId = 0;
  }
  // Writes one character per listed student, 'x' for selected and '.' for not; with 11 and 13
  // selected it gives "x.x..".
  static std::string Marks() {
    std::string marks;
    for (int i = 0; i < core::StudentArrayCount; ++i)
      marks += core::StudentArray[static_cast<std::size_t>(i)].selected != 0 ? 'x' : '.';
    return marks;
  }
  // The reverse of Marks(). It writes as many records as the text has characters, so pass one for
  // each listed student or old marks remain.
  static void Mark(const std::string& marks) {
    for (std::size_t i = 0; i < marks.size(); ++i) core::StudentArray[i].selected = marks[i] == 'x' ? 1 : 0;
  }
};

TEST_F(ListClickTest, PlainControlAndShiftClicks) {
  struct Case {
    const char* name;
    std::int32_t current;
    std::string before;
    std::int32_t clicked;
    bool shift, control;
    std::int32_t currentAfter;
    std::string after;
  };
  // A plain click marks just the clicked student and makes it current; clicking 0, below the rows,
  // clears the marks but keeps the current student. Control toggles one mark, except that the
  // current student's stays on. Shift leaves the current student in place and drops earlier marks:
  // from 12 to 15, the mark on 11 goes and 12 to 15 are set.
  const Case cases[] = {
      {"plain click", 12, "xx.x.", 14, false, false, 14, "...x."},
      {"plain click with no current student", 0, ".....", 13, false, false, 13, "..x.."},
      {"plain click below the rows", 12, ".xx..", 0, false, false, 12, "....."},
      {"control adds", 12, ".x...", 14, false, true, 12, ".x.x."},
      {"control removes", 12, ".x.x.", 14, false, true, 12, ".x..."},
      {"control on the current keeps it", 12, ".x...", 12, false, true, 12, ".x..."},
      {"shift forward", 12, "x....", 15, true, false, 12, ".xxxx"},
      {"shift backward", 14, "....x", 11, true, false, 14, "xxx.."},
      {"shift on the current", 13, "xx.xx", 13, true, false, 13, "..x.."},
  };
  for (const Case& c : cases) {
    core::CurrentStudentId = c.current;
    Mark(c.before);
    SelectStudentsByClick(c.clicked, c.shift, c.control);
    EXPECT_EQ(core::CurrentStudentId, c.currentAfter) << c.name;
    EXPECT_EQ(Marks(), c.after) << c.name;
  }
}

TEST_F(ListClickTest, GroupWritingKeepsTheCurrentStudentAndRewritesThePressedGroup) {
  Services() = {};
  GroupStartStudentId = 12;
  core::CurrentStudentId = 12;
  Mark(".x...");
  SelectStudentsInGroupWriting(12);  // the only selected one: nothing changes
  EXPECT_EQ(Marks(), ".x...");
  // Unlike a plain click in the list, this adds 14 to the marks and leaves 12 as the current
  // student.
  SelectStudentsInGroupWriting(14);
  EXPECT_EQ(Marks(), ".x.x.");
  EXPECT_EQ(core::CurrentStudentId, 12);
  // The fixture's TearDown does not reset this one, so the test does.
  GroupStartStudentId = 0;
}

TEST(Shutdown, EmptyFavouriteTopicsAreRemoved) {
  // Taken from the production constant, so the cases follow it if the default folders change.
  const std::string folders(writing::DefaultFavouriteFolders);
  const std::string full = "T\tMaths\rL\tGeneral\rS\tWorks hard.\r";
  struct Case {
    std::string text, expected;
  };
  // Lines end in a carriage return and start with a tag and a tab: T for a topic, L for a folder,
  // S for a statement. A topic with only default folders under it goes, including two in a row or
  // one at the end of the text; a single statement keeps it. Tags and folder names match in either
  // case.
  const Case cases[] = {
      {full, full},
      {full + "T\tEmpty\r" + folders + "T\tScience\rS\tKeen.\r", full + "T\tScience\rS\tKeen.\r"},
      {full + "T\tA\r" + folders + "t\tB\r" + folders + "T\tC\rS\tx\r", full + "T\tC\rS\tx\r"},
      {full + "T\tLast\r" + folders, full},
      {"T\tOnly\r" + folders, ""},
      {"T\tCase\rl\tgeneral\rL\tEXCELLENT\rL\tGood\rL\tSatisfactory\rL\tParagraphs\rL\tTargets\r", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(writing::RemoveEmptyFavouriteTopics(c.text), c.expected) << c.text;
}

TEST(Shutdown, UpdateProgramArgumentsNeverCarryThePassword) {
  using V = std::vector<std::string>;
  EXPECT_EQ(UpdateProgramArguments("/opt/v/veltrano", "brookfield", "hwright"),
            (V{"/opt/v/veltrano", "-licence", "brookfield", "-username", "hwright"}));
  // An empty username drops its switch as well as its value. In the last case an empty licence
  // drops both pairs, although a username is given.
  EXPECT_EQ(UpdateProgramArguments("/opt/v/veltrano", "brookfield", ""), (V{"/opt/v/veltrano", "-licence", "brookfield"}));
  EXPECT_EQ(UpdateProgramArguments("/opt/v/veltrano", "", "hwright"), (V{"/opt/v/veltrano"}));
}

}  // namespace
