#pragma once
// Test driver: acts as the user on real windows (through the same toolkit
// paths as real input, so the same events reach the queue), answers
// requesters without showing them, reads what a window shows, and renders
// windows to PNG files. Used by every window test; not by the program.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/event.h"
#include "platform/requester.h"

namespace plat::test {

// --- Acting as the user -------------------------------------------------
// Left click in the middle of a gadget (buttons, toggles, check boxes,
// options, canvases ...). Returns false when the gadget does not exist, is
// hidden or disabled (a user could not click it).
bool ClickGadget(int gadget);
// The same click as the desktop delivers it, through the window system: the
// mouse buttons' state and the keyboard focus follow it as on a screen.
bool DesktopClick(int gadget);
// The same at a point of the gadget (its own pixels): it reaches whatever
// the window shows there (a gadget inside it, or its own background).
bool DesktopClickAt(int gadget, int x, int y);
bool RightClickGadget(int gadget);
// Clicks item `item` of a list view, list icon, tree or combo box
// (selecting it as the user would); with `control` held for multi-select.
bool ClickGadgetItem(int gadget, int item, bool control = false);
bool DoubleClickGadgetItem(int gadget, int item);
bool RightDoubleClickGadgetItem(int gadget, int item);
bool RightClickGadgetItem(int gadget, int item);
// Toggles the check box of a list icon or tree item.
bool ToggleGadgetItemCheck(int gadget, int item);
// Gives the gadget the focus and types the text (UTF-8) into it: into a
// one-line field not yet focused at the end of its text (as after a click
// past it), into a focused one at its caret.
bool TypeText(int gadget, std::string_view text);
// Whether a one-line field's box is wide enough to show its whole text.
bool FieldShowsWholeText(int gadget);
// Presses a key with modifiers in the focused gadget of `window` (or the
// window itself); keyboard shortcuts of the window react as to real keys.
bool PressKey(int window, int key, int modifiers = 0);
// Presses a key on the keyboard, without choosing a window: it reaches the
// focused gadget of the active window, as a real key does. False when no
// window is active or the active one is disabled (the key reaches nothing).
bool PressKeyboardKey(int key, int modifiers = 0);
// A key held down on the keyboard: its press (unless `pressed` is false: it
// was pressed before, and went where it went), `repeats` presses of the
// keyboard's auto-repeat, and its release, each reaching the focused gadget
// of the window then active.
bool HoldKeyboardKey(int key, int repeats, bool pressed = true);
// Nothing has been typed yet (the time of the last key is forgotten).
void ForgetTyping();
// Spin, track bar, scroll bar, panel, combo box, splitter: the user moves it
// to `state` (the gadget's change event follows).
bool ChangeGadgetState(int gadget, int state);
// Spin field: the user steps it up (steps > 0) or down with the arrow keys,
// once per step (kChange and kSpinUp/kSpinDown follow).
bool StepSpinGadget(int gadget, int steps);

// Canvas mouse input at canvas coordinates. kEnter and kLeave: the pointer
// comes onto the canvas from outside, or goes off it.
enum class MouseAction { kMove, kLeftDown, kLeftUp, kRightDown, kRightUp, kLeftDoubleClick, kEnter, kLeave };
bool CanvasMouse(int gadget, MouseAction action, int x, int y, int modifiers = 0);
// Down, moves along the line, up: the events of a real drag.
bool DragOnCanvas(int gadget, int x0, int y0, int x1, int y1, int steps = 4);
bool CanvasWheel(int gadget, int x, int y, int notches);

// Chooses an item of a pop-up menu (shown or not) over `window` (-1: the
// window the menu was shown over last).
bool ChooseMenuItem(int menu, int item, int window = -1);
// The user clicks a window's close box.
bool CloseWindowBox(int window);
// Escape pressed on the popup menu shown, as a person shuts it; false when none is shown.
bool ShutPopupMenu();
// The user drags a window's lower right corner until its inside measures w
// by h: the desktop sizes the window, which then tells the program.
bool DragWindowCorner(int window, int w, int h);
// Whether a timer of the window runs (added and not removed).
bool WindowTimerRunning(int window, int timer);
// Drops files (paths) on a gadget that accepts file drops.
bool DropFiles(int gadget, const std::vector<std::string>& paths);
// Drops a private drag of `privateType` from `source` on `target`.
bool DropPrivate(int target, int privateType, int source);

// --- The desktop ----------------------------------------------------------
// A window hidden or freed while it is the active one leaves a real desktop
// to choose the next active window itself (none, on X11 without a window
// manager), and to tell the program so later than the program's own choice:
// the keys then reach nothing, or a window no longer shown. From
// WatchActiveWindowsHidden on (which forgets the earlier ones), each such
// window is noted; ActiveWindowsHidden tells them, in order.
void WatchActiveWindowsHidden();
// The desktop takes the activation from every window of the program, as
// while it passes it from one window to the next.
void TakeActivationAway();
std::vector<int> ActiveWindowsHidden();

// --- Requesters ---------------------------------------------------------
// Queues the answer of the next requester of that kind; it then returns the
// answer at once without showing anything. Without a queued answer under the
// offscreen display, a requester returns "cancelled".
void AnswerNextMessage(int answer);
void AnswerNextOpenFile(std::string path, int patternIndex = 0);
void AnswerNextSaveFile(std::string path, int patternIndex = 0);
void AnswerNextPath(std::string folder);
void AnswerNextInput(std::string text);  // "" answers "cancelled"
void AnswerNextColour(int colour);       // -1 answers "cancelled"
void AnswerNextFont(std::optional<FontChoice> font);
// Drops every queued answer; returns how many were left unused.
int ClearRequesterAnswers();

// What the requesters asked, in order, since the last ClearRequesterLog.
struct RequesterRecord {
  std::string kind;  // "message", "openfile", "savefile", "path", "input", "colour", "font"
  std::string title;
  std::string text;  // message text, prompt, default file or folder
  unsigned flags = 0;
  bool answered = false;  // false: no answer was queued
  std::vector<std::string> types;  // a file chooser's file types, as it shows them
};
std::vector<RequesterRecord> RequesterLog();
void ClearRequesterLog();

// --- Sounds -----------------------------------------------------------------
// The beeps sounded since the last ClearBeepLog: frequency (Hz) and length (ms).
std::vector<std::pair<int, int>> BeepLog();
void ClearBeepLog();

// --- Reading what is shown ------------------------------------------------
// Every item of a gadget; list icon columns joined by "\n".
std::vector<std::string> GadgetItems(int gadget);
std::string StatusBarFieldText(int bar, int field);
int StatusBarFieldProgress(int bar, int field);
struct MenuItemInfo {
  int item = -1;  // -1 for separators and sub-menu titles
  std::string text;
  bool checked = false;
  bool disabled = false;
  int depth = 0;  // 0 top level, 1 inside a sub-menu ...
};
std::vector<MenuItemInfo> MenuItems(int menu);
// The gadget is shown: it and every parent up to its window are visible and
// the window is shown.
bool IsGadgetShown(int gadget);
int MouseCursorOf(int gadget);  // as plat::Cursor
// The family a gadget's font asks for ("" without the gadget).
std::string GadgetFontFamily(int gadget);
// The gadget is what a click on its middle reaches: shown and not covered by
// another gadget drawn over it.
bool IsGadgetClickable(int gadget);
// Where a gadget inside a scroll area shows: the y of its top in the
// area's visible part (negative above it, at or past the visible height
// below it); INT_MIN when the gadget does not lie in that area.
int GadgetTopInView(int gadget, int scrollArea);
// The gadgets placed in a window itself (not inside another gadget), hidden
// ones too, in number order.
std::vector<int> WindowGadgets(int window);
// Whether pixel (x, y) of a window's inner area is part of its shape: false
// where a window with a transparent key colour shows that colour.
bool IsWindowPixelShown(int window, int x, int y);

// Whether the desktop is told to keep a window above its owner: the window
// has an owner and is of a kind (a dialog, a tool window) that an X11
// window manager keeps above the window it belongs to.
bool KeptAboveOwner(int window);

// --- Pictures -----------------------------------------------------------
// Renders a window (inner area) or a gadget to a PNG file, also when hidden.
bool RenderWindowToPng(int window, const std::string& path);
bool RenderGadgetToPng(int gadget, const std::string& path);

// --- Loops --------------------------------------------------------------
// Runs `action` after `ms` milliseconds, from whichever loop is then waiting
// (to act as the user while the code under test runs its own loop).
void RunLater(int ms, std::function<void()> action);
// Drops the actions that have not run yet.
void CancelRunLater();
// Whether the loop now running the actions is a wait of the code under test
// (WaitEvent, however short) rather than an idle loop taking events.
bool InsideEventWait();
// Runs `action` once, at the first paint of the window or of one of its
// gadgets after this call (the window need not exist yet).
void WhenWindowPainted(int window, std::function<void()> action);
// Lets the toolkit run for `ms` milliseconds (timers fire, input is
// handled) without taking any event from the queue.
void Pump(int ms);
// Lets the toolkit handle what is pending, then takes every queued event.
std::vector<Event> TakeAllEvents();

}  // namespace plat::test
