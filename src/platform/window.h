#pragma once
// Numbered top-level windows.
//
// Window numbers are fixed across the program (see each subsystem's ids.h),
// or kAnyNumber for a free one. Opening a window makes it the current gadget
// list (unless WindowFlag::kNoGadgetList), so the gadgets created next go
// into it. Closing a window by its close box only posts EventKind::kClose:
// the program decides whether to hide or free it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_types.h"

namespace plat {

struct WindowFlag {
  static constexpr unsigned kHidden = 1u << 0;          // created invisible
  static constexpr unsigned kCentreScreen = 1u << 1;    // centred on the screen
  static constexpr unsigned kCentreOwner = 1u << 2;     // centred on its owner
  static constexpr unsigned kToolWindow = 1u << 3;      // small caption
  static constexpr unsigned kSystemMenu = 1u << 4;      // caption with system menu
  static constexpr unsigned kCloseBox = 1u << 5;
  static constexpr unsigned kSizeBox = 1u << 6;         // resizable frame
  static constexpr unsigned kMinimizeBox = 1u << 7;
  static constexpr unsigned kMaximizeBox = 1u << 8;
  static constexpr unsigned kBorderless = 1u << 9;
  static constexpr unsigned kTopMost = 1u << 10;        // stays on top
  static constexpr unsigned kMaximized = 1u << 11;      // opened maximised
  static constexpr unsigned kNoGadgetList = 1u << 12;   // keep the current gadget list
  static constexpr unsigned kModal = 1u << 13;          // blocks input to its owner
  // Never takes the activation: shown, activated or clicked, it leaves the
  // keyboard with the window that has it (a progress window over the
  // window being worked in). ActivateWindow only raises it.
  static constexpr unsigned kNoActivation = 1u << 14;
};

inline constexpr int kNoOwner = -1;

// Opens window `window` (or a free number) with inner size w x h at x, y
// (ignored when centred). Opening a number that exists frees the old window
// first. Returns the window number, or -1 on failure.
int OpenWindow(int window, int x, int y, int w, int h, std::string_view title, unsigned flags,
               int owner = kNoOwner);
bool IsWindow(int window);
// Frees the window, its gadgets, status bar, timers and shortcuts.
void FreeWindow(int window);
// Every open window number, ascending.
std::vector<int> WindowNumbers();

void HideWindow(int window, bool hide);
bool IsWindowHidden(int window);
void DisableWindow(int window, bool disable);
bool IsWindowDisabled(int window);
void SetWindowTitle(int window, std::string_view title);
std::string GetWindowTitle(int window);
// The program's name as the desktop knows it: the title shown on a window
// whose own title is empty (the desktop never shows a bare title bar), and
// the name the desktop groups the program's windows under. Until it is set,
// the name of the executable file.
void SetProgramName(std::string_view name);
// The title the desktop shows on the window: its own, or the program's name
// when it has none. Empty for no window.
std::string ShownWindowTitle(int window);

// Owner: owned windows stay above their owner. kNoOwner detaches.
void SetWindowOwner(int window, int owner);
int GetWindowOwner(int window);
void SetWindowTopMost(int window, bool topMost);

// Background colour of the window's inner area (kNoColour: the system's).
void SetWindowColour(int window, int colour);

// A layered window with a transparent key colour: every pixel of the inner
// area that shows exactly `colour` (0x00BBGGRR) is left out of the window's
// shape, so the desktop shows through and the mouse passes. The shape follows
// what the window shows: it is taken again when a canvas in the window has
// been drawn on and when the window is resized. kNoColour makes the whole
// window solid again.
void SetWindowTransparentColour(int window, int colour);
int GetWindowTransparentColour(int window);  // kNoColour when none

// One integer of data per window (0 when never set).
void SetWindowData(int window, int value);
int GetWindowData(int window);

// Geometry. x, y are the outer frame's top-left on the screen; width and
// height are the inner (client) size, status bar included.
int WindowX(int window);
int WindowY(int window);
int WindowWidth(int window);
int WindowHeight(int window);
int WindowOuterWidth(int window);
int WindowOuterHeight(int window);
// Screen position of the client area's top-left corner.
int WindowClientScreenX(int window);
int WindowClientScreenY(int window);
// Moves/resizes; kLeaveUnchanged keeps a value. w, h are inner sizes.
void ResizeWindow(int window, int x, int y, int w, int h);
// Inner size bounds; kLeaveUnchanged for "no bound".
void SetWindowSizeBounds(int window, int minW, int minH, int maxW, int maxH);
void CentreWindowOnScreen(int window);
void CentreWindowOn(int window, int parent);

// Makes the window the active one, which the keyboard reaches. A window
// that has the activation gives it back, as it is hidden or freed, to the
// window that had it before, and does so before it goes: the desktop is
// never left to choose a window (or none) for the keys.
void ActivateWindow(int window);
// The active window's number, or -1.
int ActiveWindow();
// The window that was active last, also while none is (a desktop passing
// the activation between two windows); -1 when none has been, or it is
// gone or hidden.
int LastActiveWindow();
// While held off, the window does not take the activation: shown, it
// leaves the keyboard with the window that has it (a desktop that activates
// it all the same has it hand the activation back), and ActivateWindow only
// raises it. Ending the hold does not activate it.
void HoldOffActivation(int window, bool hold);
void SetWindowMaximized(int window, bool maximized);
bool IsWindowMaximized(int window);
bool IsWindowMinimized(int window);

// Keyboard shortcuts of one window: the key (Key / ASCII code) with the
// modifier bits posts a menu event of `menu` to the window.
void AddKeyboardShortcut(int window, int key, int modifiers, int menu);
void RemoveKeyboardShortcut(int window, int key, int modifiers);
void RemoveAllKeyboardShortcuts(int window);

// Runs `action` once from the event loop, after the window (or one of its
// gadgets) is first painted following this call; the window need not be
// open yet. Work that would hold the first picture up waits for it.
void AfterWindowPainted(int window, std::function<void()> action);

// Called after the window moved (also for kAnyWindow: every window).
inline constexpr int kAnyWindow = -2;
void BindWindowMoveCallback(int window, std::function<void(int window)> callback);

// System notifications a window can receive. This platform sends none (no
// touch gestures, no tablet mode), so a callback here is never called; the
// binding exists so the callers build unchanged.
struct SystemNotification {
  enum class Kind { kTabletModeChanged, kGestureBegin, kGestureEnd, kPan } kind;
  int dx = 0;
  int dy = 0;
};
void SetWindowMessageCallback(int window, std::function<void(const SystemNotification&)> callback);

}  // namespace plat
