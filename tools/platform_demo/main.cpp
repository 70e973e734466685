// Opens a window with a few gadgets, a pop-up menu and a status bar, and
// reports in its status bar what the event queue delivers.
//   platform_demo                       runs until the window is closed
//   platform_demo --screenshot out.png  opens, renders to out.png and ends

#include <string>

#include "platform/application.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/event.h"
#include "platform/font.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/menu.h"
#include "platform/status_bar.h"
#include "platform/test_driver.h"
#include "platform/window.h"

namespace {

// Numbers that tie the two halves of the program together: BuildWindow creates each window,
// gadget, menu item and font under one of them, and the event loop in main compares incoming
// events with the same numbers. Values need to differ only within a kind, so kDemoWindow and
// kPopupMenu are both 1, and kNameField and kCanvasFont are both 100. kMenuGreet is reached from
// the menu, a shortcut and a button, which is why the greeting is written in one place.
enum : int {
  kDemoWindow = 1,
  kStatusBar = 0,
  kPopupMenu = 1,
  kMenuGreet = 10,
  kMenuShowCommands = 11,
  kMenuQuit = 12,
  kNameField = 100,
  kGreetButton = 101,
  kMenuButton = 102,
  kStudentList = 103,
  kCanvas = 104,
  kOptionsToggle = 105,
  kSeasonCombo = 106,
  kProgress = 107,
  kCanvasFont = 100,
};

// Vector drawing on the canvas: a gradient, a circle and a line of text.
void PaintCanvas() {
  // Both early returns come before drawing has started, so neither needs StopDrawing; any return
  // added further down would have to call it.
  if (!plat::LoadFont(kCanvasFont, "Arial", 11, plat::kFontBold | plat::kFontHighQuality).loaded) return;
  if (!plat::StartDrawing(plat::CanvasOutput(kCanvas))) return;
  const int w = plat::OutputWidth(), h = plat::OutputHeight();
  // The gradient line runs from (0, 0) to (0, h), so the colour changes only downwards, from white
  // to pale blue.
  plat::GradientBox(0, 0, w, h, {0, 0, 0, static_cast<double>(h), {{0, plat::RGB(255, 255, 255)}, {1, plat::RGB(200, 220, 245)}}});
  plat::VectorSourceColour(plat::RGBA(50, 150, 200, 255));
  // The circle covers x from 12 to 48, which leaves 8 units before the text that starts at 56.
  plat::AddPathCircle(30, h / 2.0, 18);
  plat::FillPath();
  plat::VectorSourceColour(plat::RGBA(160, 0, 0, 255));
  // The half-unit offset puts a stroke of width 1 between 4 and 5 rather than across two pixel
  // columns. With a width of 194 the box runs from 4.5 to 189.5, the same margin on both sides.
  plat::AddPathBox(4.5, 4.5, w - 9, h - 9);
  plat::StrokePath(1);
  plat::VectorFont(kCanvasFont, 15);
  plat::VectorSourceColour(plat::RGBA(0, 0, 0, 255));
  // Half the line height is taken off the middle so that the text is centred vertically.
  plat::MovePathCursor(56, h / 2.0 - plat::VectorTextHeight("|") / 2);
  plat::DrawVectorText("Click or type");
  plat::StopDrawing();
}

void BuildWindow() {
  // Created hidden, so the gadgets are filled in before anything appears; main shows the window in
  // both of its modes.
  plat::OpenWindow(kDemoWindow, 0, 0, 560, 360, "Platform demo",
                   plat::WindowFlag::kCentreScreen | plat::WindowFlag::kCloseBox | plat::WindowFlag::kSizeBox |
                       plat::WindowFlag::kHidden);
  plat::TextGadget(plat::kAnyNumber, 10, 14, 80, 22, "Name:", plat::GadgetFlag::kRight);
  plat::StringGadget(kNameField, 96, 10, 250, 25, "Ada Lovelace");
  plat::ButtonGadget(kGreetButton, 352, 10, 90, 25, "Greet");
  plat::ButtonGadget(kMenuButton, 446, 10, 100, 25, "Menu...");

  plat::ListIconGadget(kStudentList, 10, 45, 336, 200, "Student", 180,
                       plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kAlwaysShowSelection);
  plat::AddGadgetColumn(kStudentList, -1, "Form", 120);
  // The line break separates the columns: "Ada Lovelace\n7A" gives Student and Form.
  const char* rows[] = {"Ada Lovelace\n7A", "Alan Turing\n7B", "Grace Hopper\n8A", "Edsger Dijkstra\n8C"};
  for (const char* row : rows) plat::AddGadgetItem(kStudentList, -1, row);
  plat::SetGadgetItemColour(kStudentList, 2, plat::ColourKind::kFront, plat::RgbColour(0, 110, 0));
  plat::SetGadgetState(kStudentList, 0);

  plat::ComboBoxGadget(kSeasonCombo, 352, 45, 194, 25);
  for (const char* season : {"Summer", "Spring", "Winter"}) plat::AddGadgetItem(kSeasonCombo, -1, season);
  plat::SetGadgetState(kSeasonCombo, 1);
  plat::ButtonGadget(kOptionsToggle, 352, 76, 194, 25, "Options", plat::GadgetFlag::kToggle);
  plat::CanvasGadget(kCanvas, 352, 107, 194, 108, plat::GadgetFlag::kKeyboard);
  plat::SetGadgetToolTip(kCanvas, "Click or type here");
  plat::ProgressBarGadget(kProgress, 352, 221, 194, 24, 0, 100);
  plat::SetGadgetState(kProgress, 65);

  plat::CreateStatusBar(kStatusBar, kDemoWindow);
  plat::AddStatusBarField(kStatusBar, 120);
  plat::AddStatusBarField(kStatusBar, plat::kStatusFieldRest);
  plat::AddStatusBarField(kStatusBar, 90);
  // Fixed text, not a count of the list, so it has to be changed along with the rows above.
  plat::SetStatusBarText(kStatusBar, 0, "4 students", plat::StatusFieldFlag::kCentre);
  plat::SetStatusBarText(kStatusBar, 1, "Ready");
  plat::SetStatusBarProgress(kStatusBar, 2, 40);

  plat::CreatePopupMenu(kPopupMenu);
  plat::AddMenuItem(kMenuGreet, "Greet");
  plat::AddMenuItem(kMenuShowCommands, "Show commands");
  plat::AddMenuSeparator();
  plat::AddMenuItem(kMenuQuit, "Quit");
  plat::SetMenuItemChecked(kPopupMenu, kMenuShowCommands, true);

  // Shortcuts carry the same numbers as the menu items, so main handles both in its kMenu case.
  plat::AddKeyboardShortcut(kDemoWindow, 'G', plat::Modifier::kControl, kMenuGreet);
  plat::AddKeyboardShortcut(kDemoWindow, 'Q', plat::Modifier::kControl, kMenuQuit);
  // Comes after CanvasGadget because the drawing needs the canvas to exist.
  PaintCanvas();
}

// Replaces the text of field 1, the one that takes the remaining width and first reads "Ready".
void Say(const std::string& text) { plat::SetStatusBarText(kStatusBar, 1, text); }

}  // namespace

int main(int argc, char** argv) {
  // Constructed before the first window call and alive until main returns.
  plat::Application app(argc, argv);
  BuildWindow();

  // Needs exactly two arguments; "--screenshot" without a path gives argc 2 and the demo runs
  // interactively.
  if (argc == 3 && std::string(argv[1]) == "--screenshot") {
    plat::HideWindow(kDemoWindow, false);
    // This branch never reaches the event loop below, so events are pumped here before the picture
    // is taken.
    plat::test::Pump(200);
    const bool ok = plat::test::RenderWindowToPng(kDemoWindow, argv[2]);
    return ok ? 0 : 1;
  }

  plat::HideWindow(kDemoWindow, false);
  for (;;) {
    const plat::Event e = plat::WaitEventForever();
    switch (e.kind) {
      case plat::EventKind::kClose: return 0;
      case plat::EventKind::kMenu:
        if (e.menu == kMenuQuit) return 0;
        if (e.menu == kMenuGreet) Say("Hello, " + plat::GetGadgetText(kNameField) + "!");
        // Choosing the item only flips its tick. It starts ticked, so the first choice clears it.
        if (e.menu == kMenuShowCommands)
          plat::SetMenuItemChecked(kPopupMenu, e.menu, !plat::IsMenuItemChecked(kPopupMenu, e.menu));
        break;
      case plat::EventKind::kGadget:
        // Posts the menu event instead of greeting directly; a later pass of the loop takes it
        // through the kMenu case.
        if (e.gadget == kGreetButton) plat::PostMenuEvent(kDemoWindow, kMenuGreet);
        if (e.gadget == kMenuButton) plat::ShowPopupMenuUnderGadget(kPopupMenu, kMenuButton);
        if (e.gadget == kStudentList && e.type == plat::GadgetEventType::kChange)
          Say("Selected: " + plat::GetGadgetItemText(kStudentList, plat::GetGadgetState(kStudentList)));
        if (e.gadget == kCanvas && e.type == plat::GadgetEventType::kLeftClick)
          Say("Canvas clicked at " + std::to_string(e.x) + ", " + std::to_string(e.y));
        // The character is shown as its number, so typing "A" reports 65.
        if (e.gadget == kCanvas && e.type == plat::GadgetEventType::kInput)
          Say(std::string("Typed character ") + std::to_string(e.character));
        break;
      default: break;
    }
  }
}
