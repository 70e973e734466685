// The canvas toolbars: buttons and their order, layout, hover, tooltips,
// clicks posting menu events or opening pop-up menus, greying and hiding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/terminology.h"
#include "mainwindow/ids.h"
#include "mainwindow/menus.h"
#include "mainwindow/toolbars.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/event.h"
#include "platform/font.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;
using plat::test::MouseAction;

constexpr int kWindowWidth = 900;

// Fixture holding a hidden window with the three toolbar canvases. The toolbars and Look are
// globals shared by all tests, so SetUp fills them and TearDown puts them back. Tests set
// conditions_, call BuildAll, then drive the canvases with simulated mouse events and read the
// queue through Handle and MenuEvents.
class ToolbarsTest : public testing::Test {
 protected:
  void SetUp() override {
    plat::LoadFont(kFontToolbarCaption, "Arial", 10, 0);
    // Stand-in icons: a coloured square per icon number.
    Look = {};
    // Each icon number gets one image, made on first request and kept in icons_, so TearDown can
    // free each one exactly once. The callback captures this and must not outlive the fixture,
    // which is why TearDown resets Look.
    Look.iconImage = [this](int n) {
      auto it = icons_.find(n);
      if (it != icons_.end()) return it->second;
      // The colour is worked out from the number: icon 3 gives red 111, green 273 % 200 = 73 and
      // blue 255 - 159 = 96.
      const int image = plat::CreateImage(plat::kAnyNumber, 32, 32, 32,
                                          plat::RGBA((n * 37) % 200, (n * 91) % 200, 255 - (n * 53) % 200, 255));
      icons_[n] = image;
      return image;
    };
    plat::OpenWindow(kMainWindow, 0, 0, kWindowWidth, 300, "Toolbars", plat::WindowFlag::kHidden);
    plat::CanvasGadget(kMainToolbar, 0, 0, kWindowWidth, 70, plat::GadgetFlag::kKeyboard);
    plat::CanvasGadget(kStudentToolbar, 0, 80, 300, kToolbarHeight, plat::GadgetFlag::kKeyboard);
    plat::CanvasGadget(kEditorToolbar, 0, 120, 700, kToolbarHeight, plat::GadgetFlag::kKeyboard);
    conditions_.programTitle = "Veltrano";
  }
  // The toolbars are cleared while their canvases and images still exist. The queue is emptied
  // last, so that no event from this test reaches the next one.
  void TearDown() override {
    ClearToolbars();
    plat::FreeWindow(kMainWindow);
    for (const auto& [n, image] : icons_) plat::FreeImage(image);
    Look = {};
    plat::test::TakeAllEvents();
    plat::DiscardEvents();
  }

  // Rebuilds and repaints all three toolbars from the present conditions_; call it again after
  // changing them. The first version is the one running and the second the latest, so the equal
  // defaults give no Update button. In the paint calls 0 means no button is hovered, and true
  // forces the painting.
  void BuildAll(const VersionTexts& versions = {"2024.1", "2024.1"}) {
    ClearToolbars();
    BuildMainToolbar(conditions_, versions);
    BuildStudentToolbar();
    SetEditorToolbarTips(conditions_);
    PaintMainToolbar(0, true);
    PaintStudentToolbar(0, true);
    PaintEditorToolbar(0, true);
  }

  static std::vector<std::string> Names(const Toolbar& bar, bool shownOnly = true) {
    std::vector<std::string> names;
    // Separators have no name and come out as "|", so an expected list shows their places and a
    // count includes them.
    for (const auto& b : bar.buttons)
      if (!shownOnly || b.shown) names.push_back(b.name.empty() ? "|" : b.name);
    return names;
  }
  static const ToolbarButton& Button(const Toolbar& bar, std::string_view name) {
    for (const auto& b : bar.buttons)
      if (b.name == name) return b;
    // ADD_FAILURE does not stop the test, so a reference must still be returned; the first button
    // serves, which needs a bar that is not empty.
    ADD_FAILURE() << "no button " << name;
    return bar.buttons.front();
  }
  static int Middle(const ToolbarButton& b) { return (b.left + b.right) / 2; }

  // Clicks at x on the canvas and hands the canvas's events to the toolbar code.
  static std::vector<ToolbarAction> Click(int canvas, int x, int modifiers = 0) {
    // The pointer moves onto the spot before the press, as with a real mouse. Height 10 lies
    // inside all three canvases.
    plat::test::CanvasMouse(canvas, MouseAction::kMove, x, 10, modifiers);
    plat::test::CanvasMouse(canvas, MouseAction::kLeftDown, x, 10, modifiers);
    plat::test::CanvasMouse(canvas, MouseAction::kLeftUp, x, 10, modifiers);
    return Handle();
  }
  static std::vector<ToolbarAction> Handle() {
    std::vector<ToolbarAction> actions;
    // The queue is taken once, before any handling. Menu events posted by HandleToolbarEvent
    // therefore stay queued for a later MenuEvents call, while menu events already waiting are
    // dropped here.
    for (const auto& e : plat::test::TakeAllEvents()) {
      if (e.kind != plat::EventKind::kGadget) continue;
      const ToolbarAction a = HandleToolbarEvent(e);
      // Events that lead to nothing, such as a plain move, leave both fields negative and are not
      // reported.
      if (a.menuEvent >= 0 || a.popupMenu >= 0) actions.push_back(a);
    }
    return actions;
  }
  // The menu events now waiting for the main window.
  static std::vector<plat::Event> MenuEvents() {
    // Empties the whole queue and keeps just the menu events, so a second call in a row returns
    // nothing. Some tests call it purely to clear the queue.
    std::vector<plat::Event> out;
    for (const auto& e : plat::test::TakeAllEvents())
      if (e.kind == plat::EventKind::kMenu) out.push_back(e);
    return out;
  }

  // The defaults mean an ordinary user, online, with the main brand; SetUp adds the program title
  // that the tooltips quote.
  MenuConditions conditions_;
  std::map<int, int> icons_;
};

// The conditions build up from stage to stage: administrator stays true once set, so the offline
// stage shows that being offline outweighs it.
TEST_F(ToolbarsTest, ButtonsFollowTheConditions) {
  BuildAll();
  EXPECT_EQ(Names(MainToolbarButtons), (std::vector<std::string>{"Manager", "Assessment", "Tandemloom", "Save",
                                                                 "Print", "Spellchecker", "|", "Backups", "View",
                                                                 "Help", "Quit"}));
  // 11 shown buttons plus "Advanced" make 12, so without their conditions Update and Admin are not
  // in the list at all, not even hidden.
  EXPECT_EQ(Names(MainToolbarButtons, false).size(), 12u);  // "Advanced" is there, hidden
  EXPECT_EQ(Names(StudentToolbarButtons),
            (std::vector<std::string>{"Previous", "Next", "|", "Add", "Edit", "|", "Sort"}));
  EXPECT_EQ(Names(EditorToolbarButtons).size(), 20u);
  EXPECT_EQ(Button(EditorToolbarButtons, "Paste from Word").tooltip, "Paste from Word");
  EXPECT_EQ(Button(EditorToolbarButtons, "AI").tooltip, "AI");
  EXPECT_EQ(Button(EditorToolbarButtons, "Favourite").image, kImageFavouriteMain);
  EXPECT_EQ(Button(MainToolbarButtons, "Quit").tooltip, "Save any changes and exit Veltrano");

  conditions_.administrator = true;
  BuildAll({"2024.1", "2024.2"});
  EXPECT_EQ(Names(MainToolbarButtons), (std::vector<std::string>{"Manager", "Assessment", "Tandemloom", "Save",
                                                                 "Print", "Spellchecker", "|", "Backups", "Update",
                                                                 "Admin", "View", "Help", "Quit"}));
  EXPECT_EQ(Button(MainToolbarButtons, "Update").tooltip,
            "An update is available, it is advised you update to the latest version of Veltrano");

  // Offline: no Update, Admin or Help, whatever the versions.
  conditions_.offline = true;
  BuildAll({"2024.1", "2024.2"});
  EXPECT_EQ(Names(MainToolbarButtons), (std::vector<std::string>{"Manager", "Assessment", "Tandemloom", "Save",
                                                                 "Print", "Spellchecker", "|", "Backups", "View",
                                                                 "Quit"}));
  // Second brand: no AI button, the second favourites icon.
  conditions_.offline = false;
  conditions_.mainBrand = false;
  BuildAll({"2024.2", "2024.1"});  // an older latest version shows no Update
  // One fewer than the 20 of the main brand, because the AI button is gone.
  EXPECT_EQ(Names(EditorToolbarButtons).size(), 19u);
  EXPECT_EQ(Button(EditorToolbarButtons, "Favourite").image, kImageFavouriteSecond);
  const auto names = Names(MainToolbarButtons);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Update"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Admin"), 1);
}

TEST_F(ToolbarsTest, LayoutWidensCaptionsOnlyOnTheMainToolbar) {
  BuildAll();
  // Student and editor toolbars: 33 high, icons 25, separators 12, from x 5.
  const auto& prev = StudentToolbarButtons.buttons[0];
  EXPECT_EQ(prev.left, 5);
  // 5 + 25 = 30: without a caption the button is just as wide as its icon.
  EXPECT_EQ(prev.right, 30);
  EXPECT_EQ(prev.iconSize, 25);
  EXPECT_EQ(StudentToolbarButtons.buttons[2].right - StudentToolbarButtons.buttons[2].left, 12);
  EXPECT_EQ(Button(EditorToolbarButtons, "Paste from Word").right - Button(EditorToolbarButtons, "Paste from Word").left,
            25);
  // Main toolbar: a caption wider than the icon widens its button.
  const auto& spell = Button(MainToolbarButtons, "Spellchecker");
  const auto& save = Button(MainToolbarButtons, "Save");
  // "Spellchecker" is long enough to need more than the icon's width, hence the strict comparison;
  // the short "Save" may fit within it.
  EXPECT_GT(spell.right - spell.left, spell.iconSize);
  EXPECT_GE(save.right - save.left, save.iconSize);
  EXPECT_EQ(MainToolbarButtons.buttons[0].left, 4);
  for (std::size_t i = 1; i < MainToolbarButtons.buttons.size(); ++i) {
    const auto& b = MainToolbarButtons.buttons[i];
    if (!b.shown) continue;
    // The gap is at least 4 pixels. A hidden button is skipped here because its left edge is no
    // real position.
    EXPECT_GE(b.left, MainToolbarButtons.buttons[i - 1].right + 4);
  }
}

TEST_F(ToolbarsTest, ClicksPostMenuEventsOrOpenPopupMenus) {
  BuildAll();
  auto actions = Click(kMainToolbar, Middle(Button(MainToolbarButtons, "Save")));
  // ASSERT rather than EXPECT, since the next line reads the first element.
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].menuEvent, kMenuSave);
  auto events = MenuEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].window, kMainWindow);
  EXPECT_EQ(events[0].menu, kMenuSave);

  actions = Click(kMainToolbar, Middle(Button(MainToolbarButtons, "Quit")));
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].menuEvent, kMenuQuit);
  MenuEvents();

  // Pop-up under the button: 4 pixels left of it on the main and student toolbars.
  BuildPopupMenus(conditions_);
  const auto& print = Button(MainToolbarButtons, "Print");
  actions = Click(kMainToolbar, Middle(print));
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].popupMenu, kPrintMenu);
  EXPECT_EQ(actions[0].popupX, plat::GadgetScreenX(kMainToolbar) + print.left - 4);
  // The menu opens at the canvas's bottom edge, whichever button was clicked.
  EXPECT_EQ(actions[0].popupY, plat::GadgetScreenY(kMainToolbar) + plat::GadgetHeight(kMainToolbar));
  const auto& more = Button(EditorToolbarButtons, "More");
  actions = Click(kEditorToolbar, Middle(more));
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].popupMenu, kEditorMoreMenu);
  // On the editor toolbar the pop-up lines up with the button itself, without the 4 pixel shift.
  EXPECT_EQ(actions[0].popupX, plat::GadgetScreenX(kEditorToolbar) + more.left);
  // Choosing an item posts its menu event to the main window, the same route a plain toolbar
  // button takes.
  EXPECT_TRUE(plat::test::ChooseMenuItem(kEditorMoreMenu, kMenuClearFormatting, kMainWindow));
  events = MenuEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].menu, kMenuClearFormatting);
  // TearDown frees no menus, so the pop-ups are freed here by number.
  for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 10, 17, 19}) plat::FreeMenu(m);

  // The student toolbar posts plain menu events.
  Click(kStudentToolbar, Middle(Button(StudentToolbarButtons, "Next")));
  events = MenuEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].menu, kMenuNextStudent);
  EXPECT_EQ(events[0].postedType, 0);

  // The editor toolbar carries its type and the shift and control keys.
  Click(kEditorToolbar, Middle(Button(EditorToolbarButtons, "Larger")),
        plat::Modifier::kShift | plat::Modifier::kControl | plat::Modifier::kAlt);
  events = MenuEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].menu, kMenuTextLarger);
  EXPECT_EQ(events[0].postedType, kEditorToolbarEventType);
  // Alt was held during the click too, but it is left out of the posted data.
  EXPECT_EQ(events[0].postedData, plat::Modifier::kShift | plat::Modifier::kControl);
}

TEST_F(ToolbarsTest, SeparatorsEdgesGreyedAndHiddenButtonsDoNothing) {
  BuildAll();
  // A separator is never highlighted and a click on it does nothing.
  const auto& separator = StudentToolbarButtons.buttons[2];
  EXPECT_TRUE(Click(kStudentToolbar, Middle(separator)).empty());
  // Exactly on an edge: no button.
  const auto& next = Button(StudentToolbarButtons, "Next");
  EXPECT_EQ(ToolbarButtonAt(StudentToolbarButtons, next.left), 0);
  EXPECT_EQ(ToolbarButtonAt(StudentToolbarButtons, next.right), 0);
  // Both edges are excluded and positions count from 1, with 0 for no button: "Next" is second, so
  // one pixel inside its left edge gives 2.
  EXPECT_EQ(ToolbarButtonAt(StudentToolbarButtons, next.left + 1), 2);

  // Greyed: still highlighted with its tooltip, but the click does nothing.
  SetToolbarButtonsEnabled(1);
  // Despite the function's name, 1 greys the buttons and 0 makes them usable again. Some, such as
  // "View", are left alone.
  EXPECT_EQ(Button(StudentToolbarButtons, "Next").greyed, 1);
  EXPECT_EQ(Button(MainToolbarButtons, "Save").greyed, 1);
  EXPECT_EQ(Button(MainToolbarButtons, "View").greyed, 0);
  EXPECT_TRUE(Click(kStudentToolbar, Middle(next)).empty());
  EXPECT_TRUE(MenuEvents().empty());
  EXPECT_EQ(StudentToolbarButtons.lastHovered, 2);
  // The expected text goes through ApplyTerminology as well, so the check holds whatever word
  // stands for [student].
  EXPECT_EQ(plat::GetGadgetToolTip(kStudentToolbar), core::ApplyTerminology("Next [student]"));
  // The greyed icon's pixels are grey.
  plat::StartDrawing(plat::CanvasOutput(kStudentToolbar));
  // 12 pixels in from each side is the middle of a 25 pixel icon.
  const plat::Colour c = plat::Point(next.iconX + 12, next.iconY + 12);
  plat::StopDrawing();
  EXPECT_EQ(plat::Red(c), plat::Green(c));
  EXPECT_EQ(plat::Green(c), plat::Blue(c));
  SetToolbarButtonsEnabled(0);
  EXPECT_EQ(Click(kStudentToolbar, Middle(next)).size(), 1u);
  MenuEvents();

  // Hidden: takes no room and cannot be clicked; showing it moves Quit along.
  const int quitLeft = Button(MainToolbarButtons, "Quit").left;
  EXPECT_EQ(Button(MainToolbarButtons, "Advanced").left, -1);
  // The name matches whatever its case; 1 shows the button and 0 hides it. Each call lays the
  // toolbar out again, so Quit ends exactly where it began.
  SetMainToolbarButtonState("ADVANCED", 1);
  EXPECT_GT(Button(MainToolbarButtons, "Advanced").left, 0);
  EXPECT_GT(Button(MainToolbarButtons, "Quit").left, quitLeft);
  SetMainToolbarButtonState("advanced", 0);
  EXPECT_EQ(Button(MainToolbarButtons, "Quit").left, quitLeft);
}

TEST_F(ToolbarsTest, RepaintOnlyWhenSomethingChanged) {
  BuildAll();
  const auto& save = Button(MainToolbarButtons, "Save");
  // Draw a marker, then repaint with nothing changed: the marker stays.
  plat::StartDrawing(plat::CanvasOutput(kMainToolbar));
  // The marker sits in the button's top left corner, outside the painting code's knowledge, so it
  // survives only if nothing is redrawn.
  plat::Box(save.left, 1, 2, 2, plat::RGB(255, 0, 0));
  plat::StopDrawing();
  // Without force, -1 counts as no change from the 0 that BuildAll painted.
  PaintMainToolbar(-1, false);
  plat::StartDrawing(plat::CanvasOutput(kMainToolbar));
  // The mask keeps the 24 colour bits and ignores alpha, which may differ between a pixel read
  // back and an RGB value.
  EXPECT_EQ(plat::Point(save.left, 1) & 0xFFFFFF, plat::RGB(255, 0, 0) & 0xFFFFFF);
  plat::StopDrawing();
  // A new hovered button repaints (and highlights it).
  PaintMainToolbar(4, false);
  plat::StartDrawing(plat::CanvasOutput(kMainToolbar));
  EXPECT_EQ(plat::Point(save.left, 1) & 0xFFFFFF, plat::RGB(224, 224, 224) & 0xFFFFFF);
  plat::StopDrawing();
}

TEST_F(ToolbarsTest, SettingAnIconNeedsALoadedImage) {
  BuildAll();
  const int before = Button(MainToolbarButtons, "Save").image;
  // The new callback holds a copy of the old one and passes every number on to it except 999, for
  // which it answers -1 as for a missing image.
  Look.iconImage = [old = Look.iconImage](int n) { return n == 999 ? -1 : old(n); };
  SetMainToolbarButton("save", 999, -1);  // not a loaded image
  EXPECT_EQ(Button(MainToolbarButtons, "Save").image, before);
  SetMainToolbarButton("save", kImageDownload, -1);
  EXPECT_EQ(Button(MainToolbarButtons, "Save").image, kImageDownload);
  // There is no check after this call; the test just has to get through it with an unknown name.
  SetMainToolbarButton("no such button", kImageDownload, 1);  // nothing happens
}

TEST_F(ToolbarsTest, ClueAnchorsAreButtonCentres) {
  BuildAll();
  const auto& sort = Button(StudentToolbarButtons, "Sort");
  // The name is found despite the spaces around it and the different case. The result is in window
  // coordinates, so the canvas's own position is added.
  EXPECT_EQ(StudentToolbarTipX(" SORT "), (sort.left + sort.right) / 2 + plat::GadgetX(kStudentToolbar));
  EXPECT_EQ(StudentToolbarTipY(), kToolbarHeight / 2 + plat::GadgetY(kStudentToolbar));
  // An unknown name falls back to the canvas's left edge.
  EXPECT_EQ(EditorToolbarTipX("nothing"), plat::GadgetX(kEditorToolbar));
}

TEST_F(ToolbarsTest, RenderToPng) {
  conditions_.administrator = true;
  BuildAll({"1", "2"});
  // Hovering position 3, "Tandemloom", puts a highlight in the picture. The versions "1" and "2"
  // and the administrator flag bring in Update and Admin.
  PaintMainToolbar(3, true);
  const std::string dir = std::string(VELTRANO_BINARY_DIR) + "/";
  // The pictures go to the build folder for viewing by eye; the test checks that rendering
  // succeeds, not what the pictures show.
  EXPECT_TRUE(plat::test::RenderGadgetToPng(kMainToolbar, dir + "main_toolbar.png"));
  EXPECT_TRUE(plat::test::RenderGadgetToPng(kStudentToolbar, dir + "student_toolbar.png"));
  EXPECT_TRUE(plat::test::RenderGadgetToPng(kEditorToolbar, dir + "editor_toolbar.png"));
}

}  // namespace
