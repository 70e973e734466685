#pragma once
// The program's one event queue.
//
// Every window, gadget, menu, shortcut, timer and drop of the program puts its
// events into ONE queue, read in three ways: TakeEvent (no wait), WaitEvent
// (time-out in ms) and WaitEventForever. The reads are re-entrant: a handler
// may run a nested loop (a modal window, a request wait, a progress window)
// that reads the same queue. Each read consumes the event it returns.
//
// Changes made from code (SetGadgetText, SetGadgetState, item calls ...) raise
// no event; only the user (or the test driver acting as the user) does.
//
// Callbacks bound to a gadget run at once, from whichever loop is waiting,
// before the gadget's event is queued; the event is still queued afterwards.

#include <functional>
#include <string>
#include <vector>

namespace plat {

enum class EventKind {
  kNone,        // no event (TakeEvent found none, a wait timed out)
  kGadget,      // window, gadget, type (+ canvas input values)
  kMenu,        // window, menu (+ postedType, postedData when posted)
  kTimer,       // window, timer
  kClose,       // window: the user asked to close it; nothing is hidden
  kSize,        // window
  kMove,        // window
  kActivate,    // window became the active window
  kDeactivate,  // window stopped being the active window
  kRestore,     // window came back from the minimised state
  kDrop,        // window, gadget, dropType (+ dropFiles / privateType, dropSource)
};

enum class GadgetEventType {
  kLeftClick,
  kRightClick,
  kLeftDoubleClick,
  kRightDoubleClick,
  kChange,
  kFocus,
  kLostFocus,
  kDragStart,
  // Canvas input. A left click arrives as down, moves, up, then kLeftClick
  // (only when released over the canvas); a double click adds
  // kLeftDoubleClick after the second down.
  kMouseEnter,
  kMouseLeave,
  kMouseMove,
  kLeftButtonDown,
  kLeftButtonUp,
  kRightButtonDown,
  kRightButtonUp,
  kMiddleButtonDown,
  kMiddleButtonUp,
  kMouseWheel,
  kKeyDown,
  kKeyUp,
  kInput,  // a typed character (character >= 32)
  // Spin fields: the user stepped the value up or down (arrow buttons, arrow
  // keys, wheel), after the step's kChange. At the end of its range the
  // arrow that would leave it is disabled.
  kSpinUp,
  kSpinDown,
};

enum class DropType { kNone, kFiles, kPrivate };

struct Event {
  EventKind kind = EventKind::kNone;
  int window = -1;
  int gadget = -1;
  GadgetEventType type = GadgetEventType::kLeftClick;
  int menu = -1;
  int timer = -1;
  // Menu events posted by PostMenuEvent carry the poster's type and data
  // (toolbars post their modifier keys); menu items and shortcuts leave 0.
  int postedType = 0;
  int postedData = 0;
  // A list choice held through a wait: the item chosen (its text and data),
  // taken again wherever the list holds it once the wait is over, whatever
  // an earlier held choice refilled the list with meanwhile.
  bool choiceHeld = false;
  std::string chosenText;
  std::int64_t chosenData = 0;
  // Typing on a canvas held through a wait: taken by the program's loop, it
  // goes to the canvas that holds the keyboard then.
  bool toKeyboardHolder = false;
  // A click held through a wait: taken by the program's loop, it gives the
  // keyboard to its gadget first, as the click itself would have.
  bool givesKeyboard = false;
  // A click held while its canvas was freed (the report built anew): x and
  // y are a point of its window, and the program's loop gives it to the
  // canvas standing there when it takes it (none there: it is dropped).
  bool atWindowPoint = false;
  // Canvas input: position in the canvas, buttons held (MouseButton bits),
  // modifier keys (Modifier bits), wheel notches (positive away from the
  // user), key code (Key, Windows virtual-key numbers), typed character.
  int x = 0;
  int y = 0;
  int buttons = 0;
  int modifiers = 0;
  int wheelDelta = 0;
  int key = 0;
  int character = 0;
  // Drops: files as one text, paths separated by "\n"; private drops carry
  // their type number and the gadget they were dragged from.
  DropType dropType = DropType::kNone;
  std::string dropFiles;
  int privateType = 0;
  int dropSource = -1;

  explicit operator bool() const { return kind != EventKind::kNone; }
};

// Takes the next event without waiting (the toolkit first handles what is
// pending); kind kNone when there is none.
Event TakeEvent();
// Waits up to timeoutMs for an event; kind kNone after the time-out.
Event WaitEvent(int timeoutMs);
// Waits until an event comes.
Event WaitEventForever();
// Number of events waiting in the queue (without handling pending input).
int PendingEventCount();
// Drops every waiting event, held ones too.
void DiscardEvents();
// Drops the waiting (and held) events of one window (its gadgets' events,
// menu items, shortcuts and close requests included).
void DiscardWindowEvents(int window);

// Typing held for later. A loop that takes events for its own purpose (a
// wait that acts only on its Cancel buttons, a message's loop) holds the
// typing it takes instead of dropping it, and the program's own loop puts
// it back before it takes its next event: the keys a user types while a
// wait or a message is up are done in order once the loop that holds them
// is over. Freeing a gadget or window drops its held events as it drops its
// waiting ones; DiscardEvents drops them all.
//
// The keys typed on a canvas go, once taken by the program's loop
// (TakeEvent), to the canvas that holds the keyboard then: a click held
// with them gives the keyboard to what it clicked as it is taken, so that
// the keys typed after it go where it put the caret, as with no wait.
//
// The held typing is bounded (kMostHeldKeys keys pressed, several minutes of
// fast typing): past that HoldEvent refuses a key (returns false) and the
// loop tells the user, as a full box refuses its next key.
//
// Typing: a key down or up or a typed character on a canvas, the change
// that typing makes in a text field or editor, and the menu items that
// SetTypingMenuItems names (the editing keys: cut, copy, paste, undo, redo).
bool IsTypingEvent(const Event& event);
// What such a loop holds: typing, the choice of an entry of a combo box
// (the program follows it once the loop is over, as it would have at once),
// a press, release, click or double click of the left or right button on a
// canvas (a report box, the pupil list, a toolbar) or in a list (with the
// moves of a drag begun on a canvas and the pointer's entering a canvas that
// takes the keyboard before it), a command (a menu item or shortcut chosen,
// a click on a button, check box or option whose gadget has no callback: a
// wait's own Cancel acts through its callback at once), and a window's new
// size (the program's loop lays the window out for it; a size dropped would
// leave what the window holds laid out for its old size). A click held as
// its canvas is freed (the report's boxes built anew) goes, when the
// program's loop takes it, to the canvas standing where it was made, and is
// dropped when none stands there.
bool IsEventToHold(const Event& event);
// False when the event is a key refused past the bound.
bool HoldEvent(const Event& event);
// Puts the held events back at the head of the queue, oldest first.
void PutBackHeldEvents();
int HeldEventCount();
inline constexpr int kMostHeldKeys = 20000;
// While one lives, a loop holds the input it takes: a click the user makes
// leaves the keyboard where it is (the click, held, gives it when it is
// taken later), so that the keys typed after it are held in the same place
// as those typed before it.
class InputHold {
 public:
  InputHold();
  ~InputHold();
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;
};
// While one lives (the last made counts), Return or Escape pressed alone
// (with no modifier, after a pause of `pauseMs` with no key) reaches no
// window, whichever has the keyboard: it posts menu item `returnMenu` or
// `escapeMenu` of `window` instead. A key within a run of typing goes
// where it was typed.
class KeysAlone {
 public:
  KeysAlone(int window, int returnMenu, int escapeMenu, long long pauseMs);
  ~KeysAlone();
  KeysAlone(const KeysAlone&) = delete;
  KeysAlone& operator=(const KeysAlone&) = delete;
};
// The menu items of `window` whose events are typing (replaces the earlier
// list of the window; an empty list clears it).
void SetTypingMenuItems(int window, std::vector<int> menus);
// Milliseconds since the user last typed (a key down, a typed character or
// a typing menu item queued); a day when nothing has been typed.
long long MillisecondsSinceTyping();

// Posts a menu event as if menu item `menu` of `window` had been chosen, with
// the poster's type and data (a toolbar posts its modifier keys).
void PostMenuEvent(int window, int menu, int type = 0, int data = 0);

// Callbacks bound to one gadget: run for each of its events as it happens,
// also while a nested loop waits. Binding again replaces; an empty function
// unbinds. Freeing the gadget unbinds.
using GadgetCallback = std::function<void(const Event&)>;
void BindGadgetCallback(int gadget, GadgetCallback callback);

// Per-window timers, numbered per window: every `intervalMs` a kTimer event.
// A timer whose event is still waiting in the queue does not queue another.
// Adding an existing number restarts it with the new interval.
bool AddWindowTimer(int window, int timer, int intervalMs);
void RemoveWindowTimer(int window, int timer);

}  // namespace plat
