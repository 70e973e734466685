// The student panel and statement search panel layouts and the group buttons.
#include <gtest/gtest.h>

#include <string>

#include "core/records.h"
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

// Builds the real main window for each test, then resizes a container gadget or edits the group
// list and calls the matching layout or refresh function. Results are read back from the gadgets
// as exact pixel positions, captions and pressed states. The group list is a global text of
// entries ended by '|', each a name followed by comma-separated ids, so it is saved before the
// window is built and restored afterwards.
class PanelsTest : public testing::Test {
 protected:
  void SetUp() override {
    savedGroups_ = core::CurrentUserGroups;
    MainWindowSetup setup;
    setup.programTitle = "Veltrano";
    setup.programVersion = "2024.1";
    ASSERT_TRUE(BuildMainWindow(setup));
  }
  // The event queue is emptied last, after the window is freed, so that nothing queued by this
  // test reaches the next one.
  void TearDown() override {
    core::CurrentUserGroups = savedGroups_;
    ClearToolbars();
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 10, 17, 19}) plat::FreeMenu(m);
    plat::FreeWindow(kMainWindow);
    plat::test::TakeAllEvents();
    plat::DiscardEvents();
  }
  static void Expect(int gadget, int x, int y, int w, int h) {
    EXPECT_EQ(plat::GadgetX(gadget), x) << gadget;
    EXPECT_EQ(plat::GadgetY(gadget), y) << gadget;
    EXPECT_EQ(plat::GadgetWidth(gadget), w) << gadget;
    EXPECT_EQ(plat::GadgetHeight(gadget), h) << gadget;
  }
  std::string savedGroups_;
};

TEST_F(PanelsTest, StudentPanelPutsTheFormChoiceOnASecondRowWhenNarrow) {
  int redrawn = 0;
  // At 600 wide the form choice fits beside the rest of the first row. The toolbar takes 33 of the
  // 500 high side, leaving 467, and that row another 33, leaving 434 for the list.
  plat::ResizeGadget(kStudentSide, 0, 0, 600, 500);
  LayoutStudentPanel([&] { ++redrawn; });
  EXPECT_EQ(redrawn, 1);
  Expect(kStudentToolbar, 0, 0, 600, 33);
  Expect(kStudentPanel, 0, 33, 600, 467);
  EXPECT_EQ(plat::GadgetX(kFormLabel), 286);
  EXPECT_EQ(plat::GadgetX(kFormCombo), 355);
  Expect(kStudentListArea, 0, 33, 600, 434);
  Expect(kStudentListCanvas, 0, 0, 575, 434);
  Expect(kStudentListScrollBar, 575, 0, 25, 434);

  // At 563 the form label and combo drop to a second row, so the list starts at 62 instead of 33
  // and keeps 467 - 62 = 405 of height.
  plat::ResizeGadget(kStudentSide, 0, 0, 563, 500);
  LayoutStudentPanel();
  EXPECT_EQ(plat::GadgetX(kFormLabel), 4);
  EXPECT_EQ(plat::GadgetY(kFormLabel), 37);
  EXPECT_EQ(plat::GadgetX(kFormCombo), 73);
  EXPECT_EQ(plat::GadgetY(kFormCombo), 33);
  Expect(kStudentListArea, 0, 62, 563, 405);
  Expect(kStudentListScrollBar, 538, 0, 25, 405);
}

TEST_F(PanelsTest, SearchPanelFillsItsWidth) {
  plat::ResizeGadget(kSearchPanel, 0, 0, 400, 300);
  LayoutStatementSearchPanel();
  // With c = 128 the three toggles span 4 to 152, 156 to 284 and 288 to 396, leaving gaps and
  // margins of 4.
  const int c = (400 - 16) / 3;  // 128
  EXPECT_EQ(plat::GadgetWidth(kBankCombo), 392);
  Expect(kFavouritesToggle, 4, 33, 400 - 2 * c + 4, 25);
  Expect(kCurriculumToggle, 400 - 2 * c + 12, 33, c, 25);
  Expect(kGeneralToggle, 400 - c + 16, 33, c - 20, 25);
  EXPECT_EQ(plat::GadgetWidth(kSearchField), 298);
  EXPECT_EQ(plat::GadgetX(kSearchButton), 306);
  Expect(kSearchHistoryList, 4, 91, 392, 205);
}

TEST_F(PanelsTest, GroupButtonsCloseUpOverEmptyEntries) {
  // The middle entry is a single space, which counts as empty: it is removed from the list and
  // Eagles moves from the third button to the second.
  core::CurrentUserGroups = "Owls,1,2| |Eagles,5|";
  plat::SetGadgetState(kFirstGroupSlotButton + 1, 1);
  RefreshGroupButtons(1, 1);
  EXPECT_EQ(core::CurrentUserGroups, "Owls,1,2|Eagles,5|");
  EXPECT_EQ(plat::GetGadgetText(kFirstGroupSlotButton), "Owls");
  EXPECT_EQ(plat::GetGadgetText(kFirstGroupSlotButton + 1), "Eagles");
  EXPECT_EQ(plat::GetGadgetState(kFirstGroupSlotButton + 1), 1);
  EXPECT_EQ(PressedGroupButtonIndex(), 1);
  for (int k = 2; k < kGroupSlotCount; ++k) {
    EXPECT_TRUE(plat::IsGadgetHidden(kFirstGroupSlotButton + k)) << k;
    EXPECT_EQ(plat::GetGadgetState(kFirstGroupSlotButton + k), 0) << k;
  }
  // press 0 leaves the named button as it is; the others are released.
  plat::SetGadgetState(kFirstGroupSlotButton, 1);
  RefreshGroupButtons(1, 0);
  EXPECT_EQ(plat::GetGadgetState(kFirstGroupSlotButton), 0);
  EXPECT_EQ(plat::GetGadgetState(kFirstGroupSlotButton + 1), 1);
  // An index of -1 names no button, so all are released.
  RefreshGroupButtons(-1, 0);
  EXPECT_EQ(PressedGroupButtonIndex(), -1);
}

TEST_F(PanelsTest, SetGroupListEntryKeepsTenEntries) {
  core::CurrentUserGroups = "Owls,1|Hawks,2|";
  // Index 3 lies past the two existing entries, so index 2 is filled in as empty and the list is
  // padded to ten bars.
  SetGroupListEntry(3, "Robins,9");
  EXPECT_EQ(core::CurrentUserGroups, "Owls,1|Hawks,2||Robins,9|||||||");
  // Emptying an entry keeps its bar, so the entries after it hold their positions, unlike in
  // RefreshGroupButtons.
  SetGroupListEntry(0, "");
  EXPECT_EQ(core::CurrentUserGroups, "|Hawks,2||Robins,9|||||||");
}

}  // namespace
