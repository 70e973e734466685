/*
 * Drives list, tree and plain list gadgets in a window of their own, first by code and then by
 * simulated user clicks. Rows are addressed by position, so inserting or removing one renumbers
 * those after it, while data, colour and state stay with their row. GadgetItems reads a gadget
 * back as text for comparison, and the event queue shows what the user's actions reported.
 */
#include "ui_fixture.h"

using namespace plat;
using test::GadgetItems;

namespace {
constexpr int kListWin = 47;
constexpr int kList = 742;
constexpr int kTree = 745;

class ListTest : public UiTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first, since the window is opened on top of it.
    UiTest::SetUp();
    OpenWindow(kListWin, 0, 0, 900, 300, "lists", 0);
  }
};
}  // namespace

TEST_F(ListTest, ListIconColumnsAndItems) {
  // The gadget starts with one column, "Date", and returns its own number on success.
  ASSERT_EQ(ListIconGadget(kList, 0, 0, 600, 280, "Date", 120,
                           GadgetFlag::kFullRowSelect | GadgetFlag::kMultiSelect | GadgetFlag::kHeaderDragDrop),
            kList);
  AddGadgetColumn(kList, -1, "Student", 200);
  // "Student" moves from column 1 to 2, which the width check below relies on.
  AddGadgetColumn(kList, 1, "Subject", 100);  // inserted between
  EXPECT_EQ(CountGadgetColumns(kList), 3);
  EXPECT_EQ(GetGadgetColumnTitle(kList, 1), "Subject");
  EXPECT_EQ(GetGadgetColumnWidth(kList, 2), 200);

  AddGadgetItem(kList, -1, "2024-01-05\nMaths\nAda");
  // This row has two texts for three columns; the missing one reads back as empty, hence the
  // trailing newline in "Art\n" below.
  AddGadgetItem(kList, -1, "2024-01-06\nArt");
  AddGadgetItem(kList, 0, "2024-01-04\nMusic\nBen");  // at the top
  EXPECT_EQ(GadgetItems(kList),
            (std::vector<std::string>{"2024-01-04\nMusic\nBen", "2024-01-05\nMaths\nAda", "2024-01-06\nArt\n"}));

  // Columns added later shift the texts of the existing rows.
  AddGadgetColumn(kList, 0, "No.", 30);
  // The new column 0 moves "Maths" from column 1 to 2, and its own cells start empty.
  EXPECT_EQ(GetGadgetItemText(kList, 1, 2), "Maths");
  EXPECT_EQ(GetGadgetItemText(kList, 1, 0), "");
  SetGadgetItemText(kList, 1, "2", 0);
  SetGadgetColumnTitle(kList, 3, "Pupil");
  EXPECT_EQ(GetGadgetColumnTitle(kList, 3), "Pupil");
  // The "2" written into column 0 goes with the column, and the dates are in column 0 again.
  RemoveGadgetColumn(kList, 0);
  EXPECT_EQ(GetGadgetItemText(kList, 1, 0), "2024-01-05");

  SetGadgetItemData(kList, 2, 77);
  SetGadgetItemColour(kList, 2, ColourKind::kFront, RgbColour(0, 128, 0));
  EXPECT_EQ(GetGadgetItemColour(kList, 2, ColourKind::kFront), RgbColour(0, 128, 0));
  // Colours belong to single rows; one never given a colour answers kNoColour.
  EXPECT_EQ(GetGadgetItemColour(kList, 1, ColourKind::kFront), kNoColour);
  EXPECT_EQ(FindGadgetItemByData(kList, 77), 2);

  RemoveGadgetItem(kList, 0);
  EXPECT_EQ(CountGadgetItems(kList), 2);
  // The row with data 77 was at position 2 and moved up when row 0 was removed.
  EXPECT_EQ(GetGadgetItemData(kList, 1), 77);
  ClearGadgetItems(kList);
  EXPECT_EQ(CountGadgetItems(kList), 0);
  // -1 means that no row is selected.
  EXPECT_EQ(GetGadgetState(kList), -1);
  // All changes so far came from code, and those must not post gadget events.
  EXPECT_TRUE(GadgetEvents(Events()).empty());
}

TEST_F(ListTest, ItemStatesSelectionAndChecks) {
  ListIconGadget(kList, 0, 0, 600, 280, "Grade", 200, GadgetFlag::kCheckBoxes | GadgetFlag::kMultiSelect);
  for (const char* g : {"A", "B", "C", "D"}) AddGadgetItem(kList, -1, g);
  SetGadgetItemState(kList, 1, ItemState::kSelected);
  SetGadgetItemState(kList, 3, ItemState::kSelected | ItemState::kChecked);
  std::string mask;
  // One character per row, a space where the state is 0. Rows 1 and 3 have a state, so four rows
  // give " . .".
  for (int i = 0; i < CountGadgetItems(kList); ++i) mask += GetGadgetItemState(kList, i) ? "." : " ";
  EXPECT_EQ(mask, " . .");
  EXPECT_EQ(GetGadgetItemState(kList, 3), ItemState::kSelected | ItemState::kChecked);

  // The user: a click selects one row, Ctrl+click adds another, a tick changes.
  ASSERT_TRUE(test::ClickGadgetItem(kList, 0));
  // The plain click also ends the selection made by code: row 1 must lose it, as the next line
  // checks.
  EXPECT_EQ(GetGadgetState(kList), 0);
  EXPECT_EQ(GetGadgetItemState(kList, 1) & ItemState::kSelected, 0);
  // The last argument holds Ctrl, so row 0 stays selected beside row 2.
  ASSERT_TRUE(test::ClickGadgetItem(kList, 2, true));
  EXPECT_EQ(GetGadgetItemState(kList, 0) & ItemState::kSelected, ItemState::kSelected);
  EXPECT_EQ(GetGadgetItemState(kList, 2) & ItemState::kSelected, ItemState::kSelected);
  ASSERT_TRUE(test::ToggleGadgetItemCheck(kList, 0));
  EXPECT_EQ(GetGadgetItemState(kList, 0) & ItemState::kChecked, ItemState::kChecked);
  auto types = GadgetTypes(Events(), kList);
  EXPECT_NE(std::find(types.begin(), types.end(), GadgetEventType::kLeftClick), types.end());
  EXPECT_NE(std::find(types.begin(), types.end(), GadgetEventType::kChange), types.end());

  ASSERT_TRUE(test::RightClickGadgetItem(kList, 1));
  ASSERT_TRUE(test::DoubleClickGadgetItem(kList, 1));
  types = GadgetTypes(Events(), kList);
  EXPECT_NE(std::find(types.begin(), types.end(), GadgetEventType::kRightClick), types.end());
  EXPECT_NE(std::find(types.begin(), types.end(), GadgetEventType::kLeftDoubleClick), types.end());
}

TEST_F(ListTest, TreeLevelsAreInPreOrder) {
  ASSERT_EQ(TreeGadget(kTree, 610, 0, 280, 280, GadgetFlag::kLines | GadgetFlag::kExpandButtons |
                                                    GadgetFlag::kAlwaysShowSelection),
            kTree);
  // The last argument is the level. A row hangs under the nearest earlier row of a lower level, so
  // position and level together fix its place in the tree.
  AddGadgetItem(kTree, -1, "2024", -1, 0);
  AddGadgetItem(kTree, -1, "January", -1, 1);
  AddGadgetItem(kTree, -1, "05 10:00", -1, 2);
  AddGadgetItem(kTree, -1, "2023", -1, 0);
  AddGadgetItem(kTree, -1, "December", -1, 1);
  AddGadgetItem(kTree, 0, "Newest", -1, 0);  // inserted at the top
  // "Newest" has pushed the others down by one, so January is at 2 and "05 10:00" at 3. The new
  // row takes position 3 and shares January as parent.
  AddGadgetItem(kTree, 3, "06 11:00", -1, 2);  // before "05 10:00", under January
  EXPECT_EQ(GadgetItems(kTree), (std::vector<std::string>{"Newest", "2024", "January", "06 11:00", "05 10:00",
                                                          "2023", "December"}));
  std::vector<int> levels;
  for (int i = 0; i < CountGadgetItems(kTree); ++i) levels.push_back(GetGadgetItemLevel(kTree, i));
  EXPECT_EQ(levels, (std::vector<int>{0, 0, 1, 2, 2, 0, 1}));

  // Position 4 is "05 10:00", after the two insertions.
  SetGadgetItemData(kTree, 4, 501);
  SetGadgetItemColour(kTree, 4, ColourKind::kFront, RgbColour(255, 0, 0));
  ExpandAllGadgetItems(kTree);
  EXPECT_TRUE(GetGadgetItemState(kTree, 2) & ItemState::kExpanded);
  ASSERT_TRUE(test::DoubleClickGadgetItem(kTree, 4));
  // The double click also selects the row, so a handler can find its data through the gadget
  // state, as below.
  EXPECT_EQ(GetGadgetState(kTree), 4);
  EXPECT_EQ(GetGadgetItemData(kTree, GetGadgetState(kTree)), 501);
  EXPECT_EQ(GetGadgetText(kTree), "05 10:00");
  auto types = GadgetTypes(Events(), kTree);
  EXPECT_NE(std::find(types.begin(), types.end(), GadgetEventType::kLeftDoubleClick), types.end());

  // Positions 1 to 4 go: "2024", "January" and the two rows under it. The next row of level 0,
  // "2023", ends the branch.
  RemoveGadgetItem(kTree, 1);  // "2024" with its children
  EXPECT_EQ(GadgetItems(kTree), (std::vector<std::string>{"Newest", "2023", "December"}));
}

TEST_F(ListTest, PlainListViews) {
  const int list = ListViewGadget(49, 0, 0, 200, 200);
  for (const char* s : {"maths", "art", "music"}) AddGadgetItem(list, -1, s);
  RemoveGadgetItem(list, 1);
  EXPECT_EQ(GadgetItems(list), (std::vector<std::string>{"maths", "music"}));
  // Adding and removing rows by code selects none of them.
  EXPECT_EQ(GetGadgetState(list), -1);
  ASSERT_TRUE(test::ClickGadgetItem(list, 1));
  EXPECT_EQ(GetGadgetState(list), 1);
  EXPECT_EQ(GetGadgetText(list), "music");
  // Setting -1 takes the user's selection away again.
  SetGadgetState(list, -1);
  EXPECT_EQ(GetGadgetState(list), -1);
}
