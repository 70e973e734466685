// Building the main window: title, gadget tree, group slots, brand and
// terminology, toolbars and menus, and a picture of the result.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/personal_settings.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/menus.h"
#include "mainwindow/toolbars.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/menu.h"
#include "platform/status_bar.h"
#include "platform/ui_types.h"
#include "platform/test_driver.h"
#include "platform/window.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;

// Builds the main window from a setup record and checks what it produced: captions, gadgets,
// menus, toolbars, shortcuts, splitter positions and timers. The fixture only fills in the setup;
// a test that needs the window calls BuildMainWindow itself, so it can first change the brand, the
// offline flag or the services. Later steps such as shortcuts, the status bar, splitter positions
// and timers are separate calls made after the build. TearDown removes the window, menus and
// toolbars and empties the event queue, since these are shared by the whole process.
class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    Look = {};
    setup_.programTitle = "Veltrano";
    setup_.programVersion = "2024.3.17";
    setup_.latestVersion = "2024.3.17";
    setup_.loginUsername = "jsmith";
    setup_.userGroups = "Owls,1,2|Hawks,3|Eagles";
    setup_.conditions.programTitle = "Veltrano";
  }
  // Also runs after tests that built no window. Look is global, so it is reset here or one test's
  // terminology function would alter the next one's captions.
  void TearDown() override {
    ClearToolbars();
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 10, 17, 19}) plat::FreeMenu(m);
    plat::FreeWindow(kMainWindow);
    plat::test::TakeAllEvents();
    plat::DiscardEvents();
    Look = {};
  }

  MainWindowSetup setup_;
};

TEST_F(MainWindowTest, Title) {
  // The version is split at its first dot: "2024.3.17" gives edition 2024 and release 3.17. With
  // no dot, as in "dev", the whole text is the edition and the release is empty.
  EXPECT_EQ(MakeMainWindowTitle("Veltrano", "2024.3.17", "jsmith", false),
            "Veltrano - 2024 Edition (release 3.17) - Logged in as jsmith");
  EXPECT_EQ(MakeMainWindowTitle("Corvinel", "2025.1", "a", true),
            "Corvinel - 2025 Edition (release 1) - Logged in as a (OFFLINE MODE)");
  EXPECT_EQ(MakeMainWindowTitle("Veltrano", "dev", "a", false), "Veltrano - dev Edition (release ) - Logged in as a");
}

TEST_F(MainWindowTest, GroupSlotCaptions) {
  // The last entry has neither ids nor a closing bar, and its name must still be found. An index
  // past the last entry gives an empty caption.
  const std::string groups = "Owls,1,2|Hawks,3|Eagles";
  EXPECT_EQ(GroupSlotCaption(groups, 0), "Owls");
  EXPECT_EQ(GroupSlotCaption(groups, 1), "Hawks");
  EXPECT_EQ(GroupSlotCaption(groups, 2), "Eagles");
  EXPECT_EQ(GroupSlotCaption(groups, 3), "");
  EXPECT_EQ(GroupSlotCaption("", 0), "");
}

TEST_F(MainWindowTest, EveryGadgetOfTheTreeExists) {
  int prepared = 0, laidOut = 0;
  MainWindowServices services;
  // The two callbacks check when they are called as well as how often. This one must run once the
  // student side is complete and before the editor side exists.
  services.prepareStudentPanel = [&] {
    ++prepared;
    EXPECT_TRUE(plat::IsGadget(kStudentListScrollBar));  // after the student side
    EXPECT_FALSE(plat::IsGadget(kEditorSide));
  };
  // Runs between the creation of the bank splitter and that of the panels splitter, so the layout
  // code called here cannot rely on the outer splitter.
  services.layoutStatementPanels = [&] {
    ++laidOut;
    EXPECT_TRUE(plat::IsGadget(kBankSplitter));
    EXPECT_FALSE(plat::IsGadget(kPanelsSplitter));
  };
  ASSERT_TRUE(BuildMainWindow(setup_, services));
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(laidOut, 1);
  EXPECT_EQ(plat::GetWindowTitle(kMainWindow), "Veltrano - 2024 Edition (release 3.17) - Logged in as jsmith");
  EXPECT_EQ(MainWindowTitle, plat::GetWindowTitle(kMainWindow));
  // Relies on the gadget ids running in sequence from the first to the last constant; a new id
  // inside this range must belong to a gadget of this window or be skipped as 40 is.
  for (int g = kToolbarSplitter; g <= kStatementsScrollBar; ++g) {
    if (g == 40) continue;  // not a gadget of this window
    EXPECT_TRUE(plat::IsGadget(g)) << g;
  }
  // Group slots: the teacher's three groups, then empty captions.
  EXPECT_EQ(plat::GetGadgetText(kFirstGroupSlotButton), "Owls");
  EXPECT_EQ(plat::GetGadgetText(kFirstGroupSlotButton + 2), "Eagles");
  for (int i = 3; i < kGroupSlotCount; ++i) EXPECT_EQ(plat::GetGadgetText(kFirstGroupSlotButton + i), "") << i;
  EXPECT_EQ(plat::GetGadgetState(kFavouritesToggle), 1);
  EXPECT_EQ(plat::GetGadgetToolTip(kReportCombo), "Change the current reporting period / view a past report.");
  EXPECT_EQ(plat::GetGadgetToolTip(kSearchButton), "Click to start the search.");
  // Toolbars and menus are there.
  EXPECT_FALSE(MainToolbarButtons.buttons.empty());
  EXPECT_FALSE(StudentToolbarButtons.buttons.empty());
  EXPECT_FALSE(EditorToolbarButtons.buttons.empty());
  for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 10, 17, 19}) EXPECT_TRUE(plat::IsMenu(m)) << m;
}

TEST_F(MainWindowTest, SecondBrandOfflineAndSchoolWords) {
  setup_.conditions.mainBrand = false;
  setup_.conditions.offline = true;
  // Replaces the bracketed words in each text it is given. Searching again from the start ends
  // because the replacements contain no brackets.
  Look.terminology = [](std::string_view text) {
    std::string out(text);
    for (auto p = out.find("[form]"); p != std::string::npos; p = out.find("[form]")) out.replace(p, 6, "class");
    for (auto p = out.find("[Form]"); p != std::string::npos; p = out.find("[Form]")) out.replace(p, 6, "Class");
    return out;
  };
  ASSERT_TRUE(BuildMainWindow(setup_));
  // The second brand leaves out only this button of the two checked; the one for adding a student
  // stays.
  EXPECT_FALSE(plat::IsGadget(kGroupAddUsingAiButton));
  EXPECT_TRUE(plat::IsGadget(kGroupAddStudentButton));
  const std::string title = plat::GetWindowTitle(kMainWindow);
  // The suffix, with its leading space and brackets, is 15 characters long.
  EXPECT_EQ(title.substr(title.size() - 15), " (OFFLINE MODE)");
  EXPECT_EQ(plat::GetGadgetText(kFormLabel), "Class");
  EXPECT_EQ(plat::GetGadgetToolTip(kFormCombo), "Change the current class.");
}

TEST_F(MainWindowTest, ScrollBarProceduresAreBound) {
  int studentEvents = 0;
  MainWindowServices services;
  services.studentListScrolled = [&](const plat::Event&) { ++studentEvents; };
  ASSERT_TRUE(BuildMainWindow(setup_, services));
  plat::HideWindow(kMainWindow, false);
  // The window is shown and the bar given a size of its own before its state is changed, as no
  // layout has run in this test.
  plat::ResizeGadget(kStudentListScrollBar, 175, 0, 25, 200);
  plat::test::ChangeGadgetState(kStudentListScrollBar, 10);
  plat::test::TakeAllEvents();
  // Asks for at least one call, since a single change may be reported more than once.
  EXPECT_GE(studentEvents, 1);
}

TEST_F(MainWindowTest, RenderToPng) {
  ASSERT_TRUE(BuildMainWindow(setup_));
  // Stand-in for the window's layout operations: the splitters fill the window.
  plat::ResizeGadget(kToolbarSplitter, 0, 0, kMainWindowWidth, kMainWindowHeight);
  // The splitters are set from the outermost inwards, because each one's position decides how much
  // room the next has.
  plat::SetGadgetState(kToolbarSplitter, 70);
  plat::SetGadgetState(kPanelsSplitter, 420);
  plat::SetGadgetState(kSidesSplitter, 320);
  plat::SetGadgetState(kBankSplitter, 300);
  // Lets the resizing settle before the toolbar area is fitted and both toolbars are painted at
  // their final size.
  plat::test::Pump(50);
  HandleToolbarAreaResize();
  PaintStudentToolbar(0, true);
  PaintEditorToolbar(0, true);
  // Checks only that the picture could be written; its content is not compared with anything.
  EXPECT_TRUE(plat::test::RenderWindowToPng(kMainWindow, std::string(VELTRANO_BINARY_DIR) + "/main_window.png"));
}

}  // namespace

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;

// Shares the fixture's setup and cleanup under a second suite name, for the steps that follow the
// build.
class MainWindowFinishTest : public MainWindowTest {};

TEST_F(MainWindowFinishTest, ShortcutsPostTheirMenuEvents) {
  ASSERT_TRUE(BuildMainWindow(setup_));
  plat::HideWindow(kMainWindow, false);
  // Set before the table is installed, to show that AddMainWindowShortcuts clears earlier
  // shortcuts and does not merely add to them. The check is at the end of the test.
  plat::AddKeyboardShortcut(kMainWindow, 'Q', plat::Modifier::kControl, 9999);  // removed by the table
  AddMainWindowShortcuts();
  plat::SetActiveGadget(kMainToolbar);  // the focus on a canvas: editing keys reach the window too
  // Drops the events caused by building and showing the window, so that the loop below sees only
  // those of its own key presses.
  plat::test::TakeAllEvents();
  const struct {
    int key, modifiers, menu;
  } cases[] = {
      {'D', plat::Modifier::kControl, 138}, {'L', plat::Modifier::kControl, 150}, {plat::Key::kF1, 0, 601},
      {plat::Key::kF5, 0, 32},              {'V', plat::Modifier::kAlt, 188},     {'X', plat::Modifier::kControl, 184},
      {'C', plat::Modifier::kControl, 185}, {'V', plat::Modifier::kControl, 187}, {'Z', plat::Modifier::kControl, 202},
      {'Y', plat::Modifier::kControl, 203}, {'A', plat::Modifier::kControl, 182},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(plat::test::PressKey(kMainWindow, c.key, c.modifiers));
    std::vector<int> menus;
    for (const auto& e : plat::test::TakeAllEvents())
      if (e.kind == plat::EventKind::kMenu) menus.push_back(e.menu);
    // Comparing whole lists also catches a key that posts its menu event twice or posts a second
    // one.
    EXPECT_EQ(menus, std::vector<int>{c.menu}) << "key " << c.key;
  }
  EXPECT_TRUE(plat::test::PressKey(kMainWindow, 'Q', plat::Modifier::kControl));
  for (const auto& e : plat::test::TakeAllEvents()) EXPECT_NE(e.kind, plat::EventKind::kMenu);
}

TEST_F(MainWindowFinishTest, StatusBarSplittersRadioMarksAndTimers) {
  // The settings are global and several are changed below, so a copy is kept and put back on the
  // last line.
  auto saved = core::Settings;
  ASSERT_TRUE(BuildMainWindow(setup_));
  CreateMainStatusBar();
  EXPECT_TRUE(plat::IsStatusBar(kMainStatusBar));
  EXPECT_EQ(plat::test::StatusBarFieldProgress(kMainStatusBar, kStatusProgress), 0);

  // The outer splitter needs its full size first, or the starting positions would have no room to
  // take effect.
  plat::ResizeGadget(kToolbarSplitter, 0, 0, kMainWindowWidth, kMainWindowHeight);
  core::Settings.ToolbarHeightSetting = 66;
  SetStartingSplitterPositions();
  EXPECT_EQ(plat::GetGadgetState(kToolbarSplitter), 66);
  // The lower panels get a fixed 290 of height, so this position follows the window's height,
  // while the side and bank splitters start at 286.
  EXPECT_EQ(plat::GetGadgetState(kPanelsSplitter), plat::WindowHeight(kMainWindow) - 290);
  EXPECT_EQ(plat::GetGadgetState(kSidesSplitter), 286);
  EXPECT_EQ(plat::GetGadgetState(kBankSplitter), 286);

  // Each setting marks one item of its own set: preview on marks 101 and not 100, and PDF off
  // marks 102 and neither 103 nor 104.
  core::Settings.HighQualityPreviewEnabled = 1;
  core::Settings.HighQualityPdfEnabled = 0;
  SetQualityRadioMarks();
  EXPECT_FALSE(plat::IsMenuItemChecked(kPrintMenu, 100));
  EXPECT_TRUE(plat::IsMenuItemChecked(kPrintMenu, 101));
  EXPECT_TRUE(plat::IsMenuItemChecked(kBackupMenu, 102));
  EXPECT_FALSE(plat::IsMenuItemChecked(kBackupMenu, 103));
  EXPECT_FALSE(plat::IsMenuItemChecked(kBackupMenu, 104));

  // Intervals this short let both timers fire within the pump below.
  core::Settings.RenderUpdateInterval = 5;
  core::Settings.ToolbarUpdateInterval = 5;
  StartMainWindowTimers();
  plat::test::Pump(60);
  // A set, because each timer may fire many times and only its presence matters.
  std::set<int> timers;
  for (const auto& e : plat::test::TakeAllEvents())
    if (e.kind == plat::EventKind::kTimer && e.window == kMainWindow) timers.insert(e.timer);
  EXPECT_TRUE(timers.count(kRenderTimer));
  EXPECT_TRUE(timers.count(kToolbarTimer));
  core::Settings = saved;
}

}  // namespace
