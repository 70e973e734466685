/*
 * Builds popup menus by number, picks entries as a user would and checks the events and texts that
 * result. The building calls name no menu: they add to the one created last, at the depth set by
 * OpenSubMenu and CloseSubMenu, so their order matters. Later changes name both the menu and the
 * item.
 */
#include "platform/menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "ui_fixture.h"

namespace plat::detail {
// Declared by hand so that the last test can look at the QMenu behind a number; the signature must
// match the definition or the tests won't link.
QMenu* MenuOf(int menu);
}  // namespace plat::detail

using namespace plat;

namespace {
constexpr int kMain = 7;
constexpr int kViewMenu = 3;
constexpr int kShowCommands = 4;
constexpr int kSortByName = 11;
constexpr int kQuickStart = 176;
constexpr int kGradeA = 435;
}  // namespace

TEST_F(UiTest, PopupMenuItemsReachTheQueue) {
  OpenWindow(kMain, 0, 0, 400, 300, "Main", 0);
  ASSERT_EQ(CreatePopupMenu(kViewMenu), kViewMenu);
  AddMenuItem(kShowCommands, "Show commands");
  AddMenuSeparator();
  OpenSubMenu("Sort", 12);
  AddMenuItem(kSortByName, "By name", 13);
  // Without this the next item would land inside "Sort" instead of at the top level.
  CloseSubMenu();
  AddMenuItem(kQuickStart, "Quickstart wizard");
  SetMenuItemChecked(kViewMenu, kShowCommands, true);
  DisableMenuItem(kViewMenu, kQuickStart, true);

  auto items = test::MenuItems(kViewMenu);
  // The list is flat: command, separator, "Sort", its child at depth 1, then the wizard.
  // Separators and submenus count as entries.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].text, "Show commands");
  EXPECT_TRUE(items[0].checked);
  EXPECT_EQ(items[2].text, "Sort");
  EXPECT_EQ(items[3].item, kSortByName);
  EXPECT_EQ(items[3].depth, 1);
  EXPECT_TRUE(items[4].disabled);

  // The window given here is the one the menu events carry.
  ShowPopupMenu(kViewMenu, kMain);
  ASSERT_TRUE(test::ChooseMenuItem(kViewMenu, kSortByName));
  ASSERT_TRUE(test::ChooseMenuItem(kViewMenu, kShowCommands));
  EXPECT_FALSE(test::ChooseMenuItem(kViewMenu, kQuickStart));  // disabled
  std::vector<int> chosen;
  for (auto& e : Events()) {
    ASSERT_EQ(e.kind, EventKind::kMenu);
    EXPECT_EQ(e.window, kMain);
    chosen.push_back(e.menu);
  }
  // Events come in the order of choosing, and the refused choice of the disabled item leaves none.
  EXPECT_EQ(chosen, (std::vector<int>{kSortByName, kShowCommands}));
  // Check marks change only by code.
  EXPECT_TRUE(IsMenuItemChecked(kViewMenu, kShowCommands));

  SetMenuItemText(kViewMenu, kQuickStart, "New set of reports wizard");
  EXPECT_EQ(GetMenuItemText(kViewMenu, kQuickStart), "New set of reports wizard");
  DisableMenuItem(kViewMenu, kQuickStart, false);
  EXPECT_FALSE(IsMenuItemDisabled(kViewMenu, kQuickStart));
  FreeMenu(kViewMenu);
  EXPECT_FALSE(IsMenu(kViewMenu));
  // The item was enabled and could be chosen before; it fails now because the menu is gone.
  EXPECT_FALSE(test::ChooseMenuItem(kViewMenu, kShowCommands));
}

TEST_F(UiTest, MenusRebuiltOnTheFlyAndShownUnderGadgets) {
  OpenWindow(kMain, 0, 0, 400, 300, "Main", 0);
  const int toolbar = CanvasGadget(kAnyNumber, 0, 0, 400, 40);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(CreatePopupMenu(13), 13);  // re-created empty each time
    OpenSubMenu("Grades");
    AddMenuItem(kGradeA, "A");
    CloseSubMenu();
  }
  // The submenu and its one item. If the second round had added to the old menu, there would be
  // four.
  EXPECT_EQ(test::MenuItems(13).size(), 2u);
  ShowPopupMenuUnderGadget(13, toolbar);
  ASSERT_TRUE(test::ChooseMenuItem(13, kGradeA));
  auto events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].menu, kGradeA);
  // Only the gadget was named when showing the menu, so the window comes from the gadget.
  EXPECT_EQ(events[0].window, kMain);
  const int free = CreatePopupMenu(kAnyNumber);
  EXPECT_GE(free, kFirstFreeNumber);
}

// An "&" in a menu text is shown as written ("Symbols & marks"), never taken
// as the mark of a shortcut letter that hides it and underlines the next.
TEST_F(UiTest, AnAmpersandInAMenuTextIsShownAsWritten) {
  OpenWindow(kMain, 0, 0, 400, 300, "Main", 0);
  ASSERT_EQ(CreatePopupMenu(kViewMenu), kViewMenu);
  OpenSubMenu("Symbols & marks", 0);
  AddMenuItem(kSortByName, "Fish & chips");
  CloseSubMenu();
  AddMenuItem(kQuickStart, "Q&A");
  // A doubled "&" must also come back unchanged, not shortened to one.
  SetMenuItemText(kViewMenu, kQuickStart, "R&D && more");
  EXPECT_EQ(GetMenuItemText(kViewMenu, kQuickStart), "R&D && more");
  EXPECT_EQ(GetMenuItemText(kViewMenu, kSortByName), "Fish & chips");
  std::vector<std::string> texts;
  for (const auto& item : test::MenuItems(kViewMenu)) texts.push_back(item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Symbols & marks", "Fish & chips", "R&D && more"}));
  // The texts read back above can't show how Qt treats them, so the Qt actions themselves are
  // checked.
  QMenu* menu = detail::MenuOf(kViewMenu);
  ASSERT_NE(menu, nullptr);
  QList<QAction*> actions = menu->actions();
  // actions() lists the top level only, so "Fish & chips" is fetched from the submenu.
  actions.push_back(menu->actions().front()->menu()->actions().front());
  // Qt takes a single "&" before a character as a shortcut mark and "&&" as a literal one; an
  // empty mnemonic means no mark is left.
  for (QAction* action : actions) EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();
  FreeMenu(kViewMenu);
}
