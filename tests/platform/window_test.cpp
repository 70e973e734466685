#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/status_bar.h"
#include "platform/system.h"
#include "test_screen.h"
#include "ui_fixture.h"

using namespace plat;

namespace {
constexpr int kMainWin = 7;
constexpr int kDialog = 24;
}  // namespace

TEST_F(UiTest, WindowsAreNumberedAndEnumerated) {
  EXPECT_EQ(OpenWindow(kMainWin, 10, 20, 300, 200, "Main", WindowFlag::kHidden), kMainWin);
  const int free = OpenWindow(kAnyNumber, 0, 0, 100, 100, "Any", WindowFlag::kHidden);
  EXPECT_GE(free, kFirstFreeNumber);
  EXPECT_EQ(WindowNumbers(), (std::vector<int>{kMainWin, free}));
  EXPECT_TRUE(IsWindowHidden(kMainWin));
  EXPECT_EQ(WindowWidth(kMainWin), 300);
  EXPECT_EQ(WindowHeight(kMainWin), 200);
  EXPECT_EQ(GetWindowTitle(kMainWin), "Main");
  SetWindowTitle(kMainWin, "");
  EXPECT_EQ(GetWindowTitle(kMainWin), "");

  // Re-opening a number replaces the window and its gadgets.
  const int button = ButtonGadget(kAnyNumber, 0, 0, 10, 10, "b");
  OpenWindow(free, 0, 0, 50, 50, "Again", WindowFlag::kHidden);
  EXPECT_FALSE(IsGadget(button));
  FreeWindow(free);
  EXPECT_FALSE(IsWindow(free));
  EXPECT_EQ(WindowNumbers(), (std::vector<int>{kMainWin}));
  EXPECT_EQ(WindowWidth(free), 0);  // queries of a missing window are harmless
}

TEST_F(UiTest, WindowStateDataOwnerAndGeometry) {
  OpenWindow(kMainWin, 0, 0, 600, 400, "Main", WindowFlag::kSizeBox);
  OpenWindow(kDialog, 0, 0, 200, 100, "Dialog", WindowFlag::kCentreOwner, kMainWin);
  EXPECT_EQ(GetWindowOwner(kDialog), kMainWin);
  SetWindowData(kDialog, kMainWin);
  EXPECT_EQ(GetWindowData(kDialog), kMainWin);
  EXPECT_EQ(GetWindowData(kMainWin), 0);

  DisableWindow(kMainWin, true);
  EXPECT_TRUE(IsWindowDisabled(kMainWin));
  EXPECT_FALSE(IsWindowDisabled(kDialog));  // an owned window keeps its own state
  DisableWindow(kMainWin, false);
  EXPECT_FALSE(IsWindowDisabled(kMainWin));
  DisableWindow(kDialog, true);
  DisableWindow(kMainWin, true);
  DisableWindow(kMainWin, false);
  EXPECT_TRUE(IsWindowDisabled(kDialog));
  DisableWindow(kDialog, false);

  SetWindowOwner(kDialog, kNoOwner);
  EXPECT_EQ(GetWindowOwner(kDialog), kNoOwner);
  EXPECT_FALSE(IsWindowHidden(kDialog));  // a new owner keeps it shown
  EXPECT_EQ(WindowWidth(kDialog), 200);

  ResizeWindow(kMainWin, kLeaveUnchanged, kLeaveUnchanged, kLeaveUnchanged, 300);
  EXPECT_EQ(WindowWidth(kMainWin), 600);
  EXPECT_EQ(WindowHeight(kMainWin), 300);
  SetWindowSizeBounds(kMainWin, 500, 250, 800, kLeaveUnchanged);
  ResizeWindow(kMainWin, kLeaveUnchanged, kLeaveUnchanged, 100, 100);
  EXPECT_EQ(WindowWidth(kMainWin), 500);
  EXPECT_EQ(WindowHeight(kMainWin), 250);

  // A fixed-size window still follows ResizeWindow.
  ResizeWindow(kDialog, 5, 6, 250, 120);
  EXPECT_EQ(WindowWidth(kDialog), 250);
  EXPECT_EQ(WindowHeight(kDialog), 120);

  // Shown, the window is told in place, on and off, and keeps its size.
  for (const bool topMost : {true, false, true}) {
    SetWindowTopMost(kDialog, topMost);
    EXPECT_FALSE(IsWindowHidden(kDialog));
    EXPECT_EQ(WindowWidth(kDialog), 250);
    EXPECT_EQ(WindowHeight(kDialog), 120);
  }
  ActivateWindow(kDialog);
  EXPECT_EQ(ActiveWindow(), kDialog);
}

// Windows open, and show again, within the screen's free area (the tests'
// screen is 1600 x 1000): a window that fits keeps its place and size; one
// that reaches past an edge moves in; a resizable one taller or wider than
// the area is made to fit; a fixed-size one keeps its size with its title
// bar on the screen.
TEST_F(UiTest, WindowsOpenWithinTheScreen) {
  const std::vector<ScreenInfo> screens = Screens();
  ASSERT_EQ(screens.size(), 1u);
  ASSERT_EQ(screens[0].width, test_screen::kWidth);
  ASSERT_EQ(screens[0].height, test_screen::kHeight);
  struct Case {
    const char* what;
    int x, y, w, h;
    unsigned flags;
    int w_after, h_after;  // -1: less than asked, to fit
  };
  for (const Case& c : {Case{"fits", 100, 50, 600, 400, 0, 600, 400},
                        Case{"past the bottom right", 1400, 900, 600, 400, WindowFlag::kSizeBox, 600, 400},
                        Case{"above and left of the screen", -300, -200, 600, 400, 0, 600, 400},
                        Case{"taller than the screen", 0, 0, 600, 1200, WindowFlag::kSizeBox, 600, -1},
                        Case{"wider than the screen", 0, 0, 1800, 400, WindowFlag::kSizeBox, -1, 400},
                        Case{"fixed and taller", 0, 300, 600, 1200, 0, 600, 1200}}) {
    SCOPED_TRACE(c.what);
    for (const bool hidden : {false, true}) {
      OpenWindow(kMainWin, c.x, c.y, c.w, c.h, "Main", c.flags | (hidden ? WindowFlag::kHidden : 0u));
      if (hidden) HideWindow(kMainWin, false);
      Events();
      if (c.w_after < 0) EXPECT_LT(WindowOuterWidth(kMainWin), c.w);
      else EXPECT_EQ(WindowWidth(kMainWin), c.w_after);
      if (c.h_after < 0) EXPECT_LT(WindowOuterHeight(kMainWin), c.h);
      else EXPECT_EQ(WindowHeight(kMainWin), c.h_after);
      EXPECT_GE(WindowX(kMainWin), 0);
      EXPECT_GE(WindowY(kMainWin), 0);
      EXPECT_LE(WindowX(kMainWin) + WindowOuterWidth(kMainWin), test_screen::kWidth);
      if (c.h_after == c.h && c.h > test_screen::kHeight) EXPECT_EQ(WindowY(kMainWin), 0);
      else EXPECT_LE(WindowY(kMainWin) + WindowOuterHeight(kMainWin), test_screen::kHeight);
      if (std::string(c.what) == "fits") {
        EXPECT_EQ(WindowX(kMainWin), c.x);
        EXPECT_EQ(WindowY(kMainWin), c.y);
      }
      FreeWindow(kMainWin);
    }
  }
}

TEST_F(UiTest, FreeingAnOwnerKeepsItsOwnedWindows) {
  OpenWindow(kMainWin, 0, 0, 300, 200, "Main", 0);
  OpenWindow(kDialog, 0, 0, 100, 100, "Dialog", 0, kMainWin);
  FreeWindow(kMainWin);
  EXPECT_TRUE(IsWindow(kDialog));
  EXPECT_EQ(GetWindowOwner(kDialog), kNoOwner);
}

// A window blocked while a message or dialog is up, then enabled again,
// gives its keys to the gadget that had them; one that was freed or
// disabled meanwhile is not given them.
TEST_F(UiTest, AWindowEnabledAgainKeepsItsKeyboardFocus) {
  OpenWindow(kMainWin, 0, 0, 300, 200, "Main", 0);
  const int first = StringGadget(kAnyNumber, 0, 0, 100, 20, "");
  const int second = StringGadget(kAnyNumber, 0, 30, 100, 20, "");
  SetActiveGadget(second);
  DisableWindow(kMainWin, true);
  DisableWindow(kMainWin, false);
  EXPECT_EQ(ActiveGadget(kMainWin), second);
  ASSERT_TRUE(test::PressKey(kMainWin, 'A'));
  EXPECT_EQ(GetGadgetText(second), "a");

  DisableWindow(kMainWin, true);
  DisableGadget(second, true);
  DisableWindow(kMainWin, false);
  EXPECT_NE(ActiveGadget(kMainWin), second);
  DisableGadget(second, false);

  SetActiveGadget(first);
  DisableWindow(kMainWin, true);
  FreeGadget(first);
  DisableWindow(kMainWin, false);
  EXPECT_EQ(ActiveGadget(kMainWin), -1);

  SetActiveGadget(second);
  DisableWindow(kMainWin, true);
  DisableWindow(kMainWin, false);
  DisableWindow(kMainWin, false);  // enabling twice changes nothing
  EXPECT_EQ(ActiveGadget(kMainWin), second);
}

TEST_F(UiTest, ShortcutsPostMenuEventsToTheirWindow) {
  OpenWindow(kMainWin, 0, 0, 300, 200, "Main", 0);
  const int field = StringGadget(kAnyNumber, 0, 0, 100, 20, "");
  AddKeyboardShortcut(kMainWin, 'L', Modifier::kControl, 150);
  AddKeyboardShortcut(kMainWin, Key::kF5, 0, 32);
  AddKeyboardShortcut(kMainWin, Key::kReturn, 0, 3);
  SetActiveGadget(field);

  ASSERT_TRUE(test::PressKey(kMainWin, 'L', Modifier::kControl));
  ASSERT_TRUE(test::PressKey(kMainWin, Key::kF5));
  ASSERT_TRUE(test::PressKey(kMainWin, Key::kReturn));
  ASSERT_TRUE(test::PressKey(kMainWin, 'Q', Modifier::kControl));  // no shortcut
  std::vector<int> menus;
  for (auto& e : Events())
    if (e.kind == EventKind::kMenu) {
      EXPECT_EQ(e.window, kMainWin);
      EXPECT_EQ(e.postedType, 0);
      menus.push_back(e.menu);
    }
  EXPECT_EQ(menus, (std::vector<int>{150, 32, 3}));

  RemoveKeyboardShortcut(kMainWin, Key::kReturn, 0);
  test::PressKey(kMainWin, Key::kReturn);
  RemoveAllKeyboardShortcuts(kMainWin);
  test::PressKey(kMainWin, 'L', Modifier::kControl);
  for (auto& e : Events()) EXPECT_NE(e.kind, EventKind::kMenu);
}

TEST_F(UiTest, MoveCallbacksRunForOneOrEveryWindow) {
  OpenWindow(kMainWin, 0, 0, 300, 200, "Main", 0);
  OpenWindow(kDialog, 0, 0, 100, 100, "Dialog", 0);
  std::vector<int> moved, movedAny;
  BindWindowMoveCallback(kMainWin, [&](int w) { moved.push_back(w); });
  BindWindowMoveCallback(kAnyWindow, [&](int w) { movedAny.push_back(w); });
  ResizeWindow(kMainWin, 40, 50, kLeaveUnchanged, kLeaveUnchanged);
  ResizeWindow(kDialog, 60, 70, kLeaveUnchanged, kLeaveUnchanged);
  EXPECT_EQ(moved, (std::vector<int>{kMainWin}));
  EXPECT_EQ(movedAny, (std::vector<int>{kMainWin, kDialog}));
  BindWindowMoveCallback(kAnyWindow, nullptr);
  SetWindowMessageCallback(kMainWin, [](const SystemNotification&) { FAIL() << "no notifications here"; });
}

TEST_F(UiTest, StatusBarFieldsTextProgressAndHeight) {
  OpenWindow(kMainWin, 0, 0, 400, 300, "Main", 0);
  ASSERT_EQ(CreateStatusBar(0, kMainWin), 0);
  EXPECT_EQ(AddStatusBarField(0, 100), 0);
  EXPECT_EQ(AddStatusBarField(0, kStatusFieldRest), 1);
  EXPECT_EQ(AddStatusBarField(0, 80), 2);
  SetStatusBarText(0, 0, "123 words", StatusFieldFlag::kCentre);
  SetStatusBarProgress(0, 2, 40);
  SetStatusBarText(0, 1, "Offline");
  EXPECT_EQ(test::StatusBarFieldText(0, 0), "123 words");
  EXPECT_EQ(test::StatusBarFieldText(0, 1), "Offline");
  EXPECT_EQ(test::StatusBarFieldProgress(0, 2), 40);
  EXPECT_EQ(test::StatusBarFieldProgress(0, 0), -1);
  EXPECT_GT(StatusBarHeight(0), 15);
  EXPECT_LT(StatusBarHeight(0), 40);
  FreeWindow(kMainWin);
  EXPECT_FALSE(IsStatusBar(0));
}

TEST_F(UiTest, ShownWindowsReportSizeMoveAndActivation) {
  OpenWindow(kMainWin, 0, 0, 300, 200, "Main", WindowFlag::kSizeBox);
  OpenWindow(kDialog, 0, 0, 100, 100, "Dialog", 0);
  Events();
  ResizeWindow(kMainWin, kLeaveUnchanged, kLeaveUnchanged, 320, 220);
  ResizeWindow(kMainWin, kLeaveUnchanged, kLeaveUnchanged, 340, 240);
  ResizeWindow(kMainWin, 30, 40, kLeaveUnchanged, kLeaveUnchanged);
  ActivateWindow(kMainWin);
  int sizes = 0, moves = 0, activations = 0;
  for (auto& e : Events()) {
    if (e.window != kMainWin) continue;
    sizes += e.kind == EventKind::kSize;
    moves += e.kind == EventKind::kMove;
    activations += e.kind == EventKind::kActivate;
  }
  EXPECT_EQ(sizes, 1);  // one waiting size event stands for both
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(ActiveWindow(), kMainWin);
  // Hidden windows report nothing.
  HideWindow(kDialog, true);
  Events();
  ResizeWindow(kDialog, 5, 5, kLeaveUnchanged, kLeaveUnchanged);
  for (auto& e : Events()) EXPECT_NE(e.window, kDialog);
}

// A window that took the activation (a message window) and is hidden or
// freed gives it back to the window that had it: the keyboard goes on
// reaching that window's focused gadget. It does so while it is still shown
// itself: the desktop never sees the active window go, so it never chooses
// the next one itself (late, and perhaps none).
TEST_F(UiTest, AHiddenOrFreedWindowGivesTheActivationBack) {
  OpenWindow(kMainWin, 0, 0, 300, 200, "Main", 0);
  const int field = StringGadget(kAnyNumber, 0, 0, 100, 20, "");
  SetActiveGadget(field);
  ActivateWindow(kMainWin);
  test::WatchActiveWindowsHidden();
  for (const bool freed : {false, true}) {
    SCOPED_TRACE(freed);
    OpenWindow(kDialog, 0, 0, 100, 100, "Progress", WindowFlag::kHidden);
    HideWindow(kDialog, false);
    ActivateWindow(kDialog);
    test::Pump(20);
    ASSERT_EQ(ActiveWindow(), kDialog);
    if (freed) FreeWindow(kDialog);
    else HideWindow(kDialog, true);
    test::Pump(20);
    EXPECT_EQ(ActiveWindow(), kMainWin);
    EXPECT_EQ(ActiveGadget(), field);
  }
  EXPECT_EQ(test::ActiveWindowsHidden(), std::vector<int>{});
  // A window hidden while another is active leaves the activation alone.
  OpenWindow(kDialog, 0, 0, 100, 100, "Other", 0);
  ActivateWindow(kMainWin);
  HideWindow(kDialog, true);
  test::Pump(20);
  EXPECT_EQ(ActiveWindow(), kMainWin);
  // With no window to give it to, the desktop sees the active one go.
  OpenWindow(kDialog, 0, 0, 100, 100, "Alone", 0);
  ActivateWindow(kDialog);
  FreeWindow(kMainWin);
  HideWindow(kDialog, true);
  EXPECT_EQ(test::ActiveWindowsHidden(), std::vector<int>{kDialog});
}

// A window that never takes the activation (a progress window) is shown,
// activated and hidden over the window being worked in, whose focused
// gadget keeps the keys throughout.
TEST_F(UiTest, AWindowWithoutActivationLeavesTheKeysWhereTheyGo) {
  OpenWindow(kMainWin, 0, 0, 300, 200, "Main", 0);
  const int field = StringGadget(kAnyNumber, 0, 0, 100, 20, "");
  SetActiveGadget(field);
  ActivateWindow(kMainWin);
  test::Pump(20);
  OpenWindow(kDialog, 0, 0, 100, 100, "Progress", WindowFlag::kHidden | WindowFlag::kNoActivation);
  const int button = ButtonGadget(kAnyNumber, 0, 0, 90, 25, "Cancel");
  HideWindow(kDialog, false);
  ActivateWindow(kDialog);
  test::Pump(20);
  EXPECT_EQ(ActiveWindow(), kMainWin);
  ASSERT_TRUE(test::PressKeyboardKey('A'));
  EXPECT_TRUE(test::ClickGadget(button));  // it still takes clicks
  test::Pump(20);
  EXPECT_EQ(ActiveWindow(), kMainWin);
  HideWindow(kDialog, true);
  test::Pump(20);
  EXPECT_EQ(ActiveWindow(), kMainWin);
  EXPECT_EQ(ActiveGadget(), field);
  ASSERT_TRUE(test::PressKeyboardKey('B'));
  EXPECT_EQ(GetGadgetText(field), "ab");
}

// A window held off the activation (a message waiting to take the keyboard)
// that the desktop activates all the same: the keys that reach it do what
// they do pressed in the window it was shown over, that window's keyboard
// shortcuts included (and none of the held-off window's), in order with the
// typing around them; a field there that takes a shortcut's key as its own
// edit still gets it.
TEST_F(UiTest, KeysReachingAWindowHeldOffTheActivationDoWhatTheyDoInTheWindowBelow) {
  OpenWindow(kMainWin, 0, 0, 300, 200, "Main", 0);
  const int canvas = CanvasGadget(kAnyNumber, 0, 0, 100, 50, GadgetFlag::kKeyboard);
  const int field = StringGadget(kAnyNumber, 0, 60, 100, 20, "");
  constexpr int kUndo = 70;
  constexpr int kSelectAll = 71;
  constexpr int kAnswer = 72;
  AddKeyboardShortcut(kMainWin, 'Z', Modifier::kControl, kUndo);
  AddKeyboardShortcut(kMainWin, 'A', Modifier::kControl, kSelectAll);
  ActivateWindow(kMainWin);
  test::Pump(20);
  struct Press {
    int key;
    int modifiers = 0;
  };
  const std::vector<Press> keys = {{'Q'},
                                   {'Z', Modifier::kControl},
                                   {'W'},
                                   {'A', Modifier::kControl},
                                   {Key::kReturn},
                                   {'Z', Modifier::kControl | Modifier::kShift},
                                   {'E'}};
  // What the program gets from the keys pressed in `window`: the canvas's
  // key downs and characters and the menu events, in order (a key's release
  // reaches the canvas also after its press ran a shortcut, on a desktop;
  // the test driver's press sends none then).
  const auto pressedIn = [&](int window) {
    for (const Press& p : keys) EXPECT_TRUE(test::PressKey(window, p.key, p.modifiers));
    std::vector<std::string> got;
    for (const Event& e : Events()) {
      if (e.kind == EventKind::kMenu)
        got.push_back("menu " + std::to_string(e.window) + "/" + std::to_string(e.menu));
      else if (e.kind == EventKind::kGadget && e.gadget == canvas &&
               (e.type == GadgetEventType::kKeyDown || e.type == GadgetEventType::kInput))
        got.push_back("canvas " + std::to_string(static_cast<int>(e.type)) + " key " + std::to_string(e.key) + " mod " +
                      std::to_string(e.modifiers) + " char " + std::to_string(e.character));
    }
    return got;
  };
  SetActiveGadget(canvas);
  const std::vector<std::string> plain = pressedIn(kMainWin);
  ASSERT_EQ(std::count(plain.begin(), plain.end(), "menu " + std::to_string(kMainWin) + "/" + std::to_string(kUndo)), 1)
      << testing::PrintToString(plain);
  // A window of its own, a tool window of the main one (a message), a
  // window that never takes the activation (a wait's progress).
  for (const unsigned flags : {0u, WindowFlag::kToolWindow, WindowFlag::kNoActivation}) {
    SCOPED_TRACE(flags);
    OpenWindow(kDialog, 0, 0, 100, 100, "Message", WindowFlag::kHidden | flags,
               flags == WindowFlag::kToolWindow ? kMainWin : kNoOwner);
    AddKeyboardShortcut(kDialog, Key::kReturn, 0, kAnswer);
    HoldOffActivation(kDialog, flags != WindowFlag::kNoActivation);
    ActivateWindow(kMainWin);
    HideWindow(kDialog, false);
    test::Pump(20);
    EXPECT_EQ(pressedIn(kDialog), plain);
  }

  // The field's own undo takes Ctrl+Z there, as when pressed in its window.
  HideWindow(kDialog, true);
  SetActiveGadget(field);
  ASSERT_TRUE(test::TypeText(field, "ab"));
  ASSERT_TRUE(test::PressKey(kMainWin, 'Z', Modifier::kControl));
  const std::string undone = GetGadgetText(field);
  ASSERT_NE(undone, "ab");
  ASSERT_TRUE(test::TypeText(field, "cd"));
  Events();
  HideWindow(kDialog, false);
  test::Pump(20);
  ASSERT_TRUE(test::PressKey(kDialog, 'Z', Modifier::kControl));
  EXPECT_EQ(GetGadgetText(field), undone);
  for (const Event& e : Events()) EXPECT_NE(e.kind, EventKind::kMenu) << e.menu;
}

// A click while a loop holds the input (a wait): a canvas that takes the
// keyboard, or a command button, leaves it where it was (a held click gives
// it later), but a text field takes it as with nothing waiting, and the keys
// typed after the click go into the field, not to the canvas that had the
// keyboard.
TEST_F(UiTest, AClickIntoAFieldWhileInputIsHeldTakesTheKeysTypedAfterIt) {
  OpenWindow(kMainWin, 0, 0, 300, 200, "Main", 0);
  const int canvas = CanvasGadget(kAnyNumber, 0, 0, 100, 50, GadgetFlag::kKeyboard);
  const int other = CanvasGadget(kAnyNumber, 120, 0, 100, 50, GadgetFlag::kKeyboard);
  const int field = StringGadget(kAnyNumber, 0, 60, 100, 20, "");
  const int button = ButtonGadget(kAnyNumber, 120, 60, 100, 20, "Command");
  ActivateWindow(kMainWin);
  test::Pump(20);
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "input held" : "nothing waiting");
    SetActiveGadget(canvas);
    SetGadgetText(field, "");
    test::Pump(20);
    std::optional<InputHold> hold;
    if (held) hold.emplace();
    ASSERT_TRUE(test::DesktopClick(other));
    EXPECT_EQ(ActiveGadget(), held ? canvas : other);
    SetActiveGadget(canvas);
    ASSERT_TRUE(test::DesktopClick(button));
    EXPECT_EQ(ActiveGadget(), held ? canvas : button);
    SetActiveGadget(canvas);
    ASSERT_TRUE(test::DesktopClick(field));
    EXPECT_EQ(ActiveGadget(), field);
    ASSERT_TRUE(test::PressKeyboardKey('A'));
    hold.reset();
    EXPECT_EQ(GetGadgetText(field), "a");
    DiscardEvents();
  }
  FreeWindow(kMainWin);
}

// A window held off the activation, shown while the desktop passes the
// activation between windows (none active for the moment), and activated by
// the desktop all the same: the keys that reach it go to the window that was
// active last, as they do when it is shown over an active one, and not to
// the held-off window (an earlier showing over a window since gone leaves
// nothing to hand them to).
TEST_F(UiTest, KeysReachingAWindowHeldOffWhileNoneWasActiveGoToTheWindowActiveLast) {
  constexpr int kOther = 25;
  OpenWindow(kMainWin, 0, 0, 300, 200, "Main", 0);
  const int canvas = CanvasGadget(kAnyNumber, 0, 0, 100, 50, GadgetFlag::kKeyboard);
  OpenWindow(kOther, 0, 0, 200, 100, "Other", 0);
  OpenWindow(kDialog, 0, 0, 100, 100, "Message", WindowFlag::kHidden | WindowFlag::kToolWindow, kMainWin);
  ActivateWindow(kOther);
  HideWindow(kDialog, false);
  HideWindow(kDialog, true);
  FreeWindow(kOther);
  ActivateWindow(kMainWin);
  SetActiveGadget(canvas);
  test::Pump(20);
  Events();
  test::TakeActivationAway();
  test::Pump(20);
  HoldOffActivation(kDialog, true);
  HideWindow(kDialog, false);
  test::Pump(20);
  ASSERT_TRUE(test::PressKey(kDialog, 'Q'));
  std::vector<int> keys;
  for (const Event& e : Events())
    if (e.kind == EventKind::kGadget && e.gadget == canvas && e.type == GadgetEventType::kKeyDown) keys.push_back(e.key);
  EXPECT_EQ(keys, std::vector<int>{'Q'});
  FreeWindow(kDialog);
  FreeWindow(kMainWin);
}
