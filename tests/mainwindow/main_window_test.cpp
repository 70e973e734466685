// Building the main window: title, gadget tree, group slots, brand and
// terminology, toolbars and menus, and a picture of the result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/menus.h"
#include "mainwindow/toolbars.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/menu.h"
#include "platform/test_driver.h"
#include "platform/window.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;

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
  EXPECT_EQ(MakeMainWindowTitle("Veltrano", "2024.3.17", "jsmith", false),
            "Veltrano - 2024 Edition (release 3.17) - Logged in as jsmith");
  EXPECT_EQ(MakeMainWindowTitle("Corvinel", "2025.1", "a", true),
            "Corvinel - 2025 Edition (release 1) - Logged in as a (OFFLINE MODE)");
  EXPECT_EQ(MakeMainWindowTitle("Veltrano", "dev", "a", false), "Veltrano - dev Edition (release ) - Logged in as a");
}

TEST_F(MainWindowTest, GroupSlotCaptions) {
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
  services.prepareStudentPanel = [&] {
    ++prepared;
    EXPECT_TRUE(plat::IsGadget(kStudentListScrollBar));  // after the student side
    EXPECT_FALSE(plat::IsGadget(kEditorSide));
  };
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
  Look.terminology = [](std::string_view text) {
    std::string out(text);
    for (auto p = out.find("[form]"); p != std::string::npos; p = out.find("[form]")) out.replace(p, 6, "class");
    for (auto p = out.find("[Form]"); p != std::string::npos; p = out.find("[Form]")) out.replace(p, 6, "Class");
    return out;
  };
  ASSERT_TRUE(BuildMainWindow(setup_));
  EXPECT_FALSE(plat::IsGadget(kGroupAddUsingAiButton));
  EXPECT_TRUE(plat::IsGadget(kGroupAddStudentButton));
  const std::string title = plat::GetWindowTitle(kMainWindow);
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
  plat::ResizeGadget(kStudentListScrollBar, 175, 0, 25, 200);
  plat::test::ChangeGadgetState(kStudentListScrollBar, 10);
  plat::test::TakeAllEvents();
  EXPECT_GE(studentEvents, 1);
}

TEST_F(MainWindowTest, RenderToPng) {
  ASSERT_TRUE(BuildMainWindow(setup_));
  // Stand-in for the window's layout operations: the splitters fill the window.
  plat::ResizeGadget(kToolbarSplitter, 0, 0, kMainWindowWidth, kMainWindowHeight);
  plat::SetGadgetState(kToolbarSplitter, 70);
  plat::SetGadgetState(kPanelsSplitter, 420);
  plat::SetGadgetState(kSidesSplitter, 320);
  plat::SetGadgetState(kBankSplitter, 300);
  plat::test::Pump(50);
  HandleToolbarAreaResize();
  PaintStudentToolbar(0, true);
  PaintEditorToolbar(0, true);
  EXPECT_TRUE(plat::test::RenderWindowToPng(kMainWindow, std::string(VELTRANO_BINARY_DIR) + "/main_window.png"));
}

}  // namespace
