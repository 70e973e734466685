// The program's one event queue and its three reads.

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_internal.h"

namespace plat {
namespace detail {
namespace {

constexpr long long kNoKeyBefore = 24LL * 60 * 60 * 1000;  // a day: no key has been pressed

struct QueueState {
  std::deque<Event> events;
  std::vector<Event> held;           // typing taken by a loop that does not serve it, oldest first
  std::vector<QEventLoop*> waiting;  // loops of WaitEvent calls, innermost last
  int waitCalls = 0;                 // WaitEvent calls under way, each for its whole length
  int callbackDepth = 0;             // bound callbacks running
  std::map<int, std::set<int>> typingMenus;  // per window, the menu items that are typing
  std::chrono::steady_clock::time_point lastTyped{};
  bool typed = false;
  int inputHolds = 0;        // InputHold objects alive
  int heldKeys = 0;          // keys pressed among the held events
  bool refusingKeys = false; // the bound was reached: the keys that follow are refused until one is held
  bool keepingFocus = false; // a click's focus change is being undone
  struct Alone {
    int window;
    int returnMenu;
    int escapeMenu;
    long long pauseMs;
  };
  // Events at the head of the queue that PutBackHeldEvents put there and
  // that are not taken yet, and the menu events posted ahead of them by the
  // handler of the one taken last (a toolbar's command for its held click).
  std::size_t putBack = 0;
  std::size_t postedAhead = 0;
  std::vector<Alone> keysAlone;  // KeysAlone objects alive, innermost last
  int swallowedKey = 0;          // the Qt key taken as an answer, whose release goes nowhere either
};

QueueState& Queue() {
  static QueueState state;
  return state;
}

bool SameCoalescedEvent(const Event& a, const Event& b) {
  if (a.kind != b.kind || a.window != b.window) return false;
  switch (a.kind) {
    case EventKind::kTimer: return a.timer == b.timer;
    case EventKind::kSize:
    case EventKind::kMove: return true;
    default: return false;
  }
}

// A list choice held through a wait: the list shows the item chosen again,
// where it now holds it (an earlier held choice may have refilled it); a
// list that no longer holds it is left as it is.
void ShowHeldChoice(const Event& e) {
  const int count = CountGadgetItems(e.gadget);
  for (int row = 0; row < count; ++row) {
    if (GetGadgetItemData(e.gadget, row) != e.chosenData || GetGadgetItemText(e.gadget, row, 0) != e.chosenText)
      continue;
    if (GetGadgetState(e.gadget) != row) SetGadgetState(e.gadget, row);
    return;
  }
}

Event Pop() {
  auto& state = Queue();
  auto& q = state.events;
  if (q.empty()) return {};
  if (state.postedAhead > 0) --state.postedAhead;
  else if (state.putBack > 0) --state.putBack;
  Event e = std::move(q.front());
  q.pop_front();
  if (e.choiceHeld) ShowHeldChoice(e);
  return e;
}

}  // namespace

bool InsideEventWait() { return Queue().waitCalls > 0; }

namespace {
// A key the user pressed: a key down, a typed character, a typing menu item.
bool IsKeyPressed(const Event& event) {
  if (event.kind == EventKind::kMenu) return IsTypingEvent(event);
  return event.kind == EventKind::kGadget &&
         (event.type == GadgetEventType::kKeyDown || event.type == GadgetEventType::kInput);
}
}  // namespace

void PushEvent(const Event& event) {
  auto& state = Queue();
  if (IsKeyPressed(event)) {
    state.lastTyped = std::chrono::steady_clock::now();
    state.typed = true;
  }
  // A timer, size or move event already waiting stands for the new one too.
  if (event.kind == EventKind::kTimer || event.kind == EventKind::kSize || event.kind == EventKind::kMove) {
    for (const Event& e : state.events)
      if (SameCoalescedEvent(e, event)) return;
  }
  state.events.push_back(event);
  for (QEventLoop* loop : state.waiting) loop->quit();
}

void RaiseGadgetEvent(int gadget, GadgetEventType type, Event event) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  event.kind = EventKind::kGadget;
  event.gadget = gadget;
  event.window = g->window;
  event.type = type;
  if (g->callback) {
    GadgetCallback callback = g->callback;  // the callback may free the gadget
    ++Queue().callbackDepth;
    callback(event);
    --Queue().callbackDepth;
  }
  PushEvent(event);
}

void DisposeWidget(QWidget* widget) {
  if (widget == nullptr) return;
  widget->setProperty("platDisposed", true);
  widget->hide();
  if (!widget->isWindow()) widget->setParent(nullptr);
  widget->deleteLater();
}

// Deletes the widgets of freed gadgets and windows, unless a callback (and so
// possibly a signal of one of them) is running.
void DeleteDisposedWidgets() {
  if (Queue().callbackDepth == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void RaiseWindowEvent(int window, EventKind kind) {
  Event e;
  e.kind = kind;
  e.window = window;
  PushEvent(e);
}

void ForgetTypingTime() { Queue().typed = false; }

namespace {
// A canvas that takes the keyboard (a report box, the pupil list).
bool IsKeyboardCanvas(int gadget) {
  const GadgetRecord* g = FindGadget(gadget);
  return g != nullptr && g->kind == GadgetKind::kCanvas && (g->flags & GadgetFlag::kKeyboard) != 0;
}

bool IsList(int gadget) {
  const GadgetRecord* g = FindGadget(gadget);
  return g != nullptr && (g->kind == GadgetKind::kListIcon || g->kind == GadgetKind::kListView ||
                          g->kind == GadgetKind::kTree);
}

// A key pressed, as the bound of the held typing counts it: a key down, a
// typing menu item, a change typed into a field (not a key's release, nor
// the character that comes with its key down).
bool CountsAsKey(const Event& event) {
  if (event.kind == EventKind::kMenu) return IsTypingEvent(event);
  if (event.kind != EventKind::kGadget) return false;
  return event.type == GadgetEventType::kKeyDown || (event.type == GadgetEventType::kChange && IsTypingEvent(event));
}

// The canvas of `window` that holds the keyboard; -1 when none does.
int KeyboardHolder(int window) {
  QWidget* top = WindowWidgetOf(window);
  if (top == nullptr) return -1;
  QWidget* focus = top->focusWidget();
  if (focus == nullptr) return -1;
  const int gadget = GadgetOfWidget(focus);
  const GadgetRecord* g = FindGadget(gadget);
  return g != nullptr && g->window == window && IsKeyboardCanvas(gadget) ? gadget : -1;
}

bool IsCanvas(int gadget) {
  const GadgetRecord* g = FindGadget(gadget);
  return g != nullptr && g->kind == GadgetKind::kCanvas;
}

// A click while input is held: Qt gives the keyboard to what was clicked as
// the button goes down. A field or editor clicked keeps it, as with nothing
// waiting: the keys typed after the click go into it. A report box, the
// pupil list or a list clicked keeps it too unless a report box or the pupil
// list had it: the keys typed after the click reach it, held, and go on to
// the box that holds the keyboard once the held click has given it (not to
// the field or list the keyboard was in, which would take them at once).
// Where a canvas had it, it goes back there at once: the keys held from it
// go, when taken, to the canvas holding the keyboard then, before the held
// click or after it, each in its turn. Anything else clicked leaves the
// keyboard where it was.
void KeepFocusThroughClick(QWidget* old, QWidget* now) {
  auto& state = Queue();
  if (state.inputHolds == 0 || state.keepingFocus || old == nullptr || now == nullptr) return;
  if (QGuiApplication::mouseButtons() == Qt::NoButton) return;
  if (now->testAttribute(Qt::WA_InputMethodEnabled)) return;
  if (old->window() != now->window() || !old->isVisible() || Disposed(old)) return;
  const int clicked = GadgetOfWidget(now);
  if ((IsKeyboardCanvas(clicked) || IsList(clicked)) && !IsKeyboardCanvas(GadgetOfWidget(old))) return;
  state.keepingFocus = true;
  old->setFocus(Qt::OtherFocusReason);
  state.keepingFocus = false;
}
}  // namespace

void TakeKeyboardFromField(int gadget) {
  QWidget* clicked = GadgetWidgetOf(gadget);
  QWidget* top = WindowWidgetOf(FindGadget(gadget) != nullptr ? FindGadget(gadget)->window : -1);
  if (clicked == nullptr || top == nullptr || !clicked->isVisible()) return;
  QWidget* focus = top->focusWidget();
  if (focus == nullptr || focus == clicked || IsKeyboardCanvas(GadgetOfWidget(focus))) return;
  auto& state = Queue();
  state.keepingFocus = true;
  clicked->setFocus(Qt::MouseFocusReason);
  state.keepingFocus = false;
}

void EndHeldPresses(int window) {
  auto& state = Queue();
  auto& held = state.held;
  // Per gadget, the press not yet released, held or queued, with the drag
  // moves after it: the event it was last at, and, once it goes on in the
  // queue, the place of that event there. A release already queued behind
  // the press ends it itself.
  struct Open {
    Event last;
    bool queued = false;
    std::size_t at = 0;
  };
  std::map<int, Open> pressed;
  const auto follow = [&](const Event& e, bool queued, std::size_t at) {
    if (e.kind != EventKind::kGadget || e.window != window) return;
    if (e.type == GadgetEventType::kLeftButtonDown) {
      pressed[e.gadget] = {e, queued, at};
    } else if (e.type == GadgetEventType::kLeftButtonUp) {
      pressed.erase(e.gadget);
    } else if (e.type == GadgetEventType::kMouseMove && pressed.count(e.gadget) != 0) {
      Open& open = pressed[e.gadget];
      open.last = e;
      if (queued) open = {e, true, at};
    }
  };
  for (const Event& e : held) follow(e, false, 0);
  for (std::size_t i = 0; i < state.events.size(); ++i) follow(state.events[i], true, i);
  // The release (and its click, on the gadget) right after the press's last
  // event: among the held events, or in the queue, where its loop takes it.
  std::vector<std::pair<std::size_t, std::vector<Event>>> queuedEnds;
  for (auto& [gadget, open] : pressed) {
    std::vector<Event> ends;
    Event up = open.last;
    up.givesKeyboard = false;
    up.buttons &= ~MouseButton::kLeft;
    up.type = GadgetEventType::kLeftButtonUp;
    ends.push_back(up);
    const QWidget* widget = GadgetWidgetOf(gadget);
    if (widget != nullptr && widget->rect().contains(up.x, up.y)) {
      up.type = GadgetEventType::kLeftClick;
      ends.push_back(up);
    }
    if (!open.queued) held.insert(held.end(), ends.begin(), ends.end());
    else queuedEnds.emplace_back(open.at + 1, std::move(ends));
  }
  std::sort(queuedEnds.begin(), queuedEnds.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [at, ends] : queuedEnds) {
    if (at <= state.postedAhead + state.putBack && state.putBack > 0) state.putBack += ends.size();
    state.events.insert(state.events.begin() + static_cast<std::ptrdiff_t>(at), ends.begin(), ends.end());
  }
}

void RecountHeldKeys() {
  auto& state = Queue();
  state.heldKeys = static_cast<int>(std::count_if(state.held.begin(), state.held.end(), CountsAsKey));
}

void ForgetQueuedEvents(int window, int gadget) {
  // Held typing goes to the canvas holding the keyboard when it is taken:
  // the canvas it was typed on may go meanwhile (the report boxes of the
  // pupil a held click opened in their place).
  const auto gone = [&](const Event& e) {
    if (gadget >= 0) return e.gadget == gadget && !e.toKeyboardHolder;
    return e.window == window && e.kind != EventKind::kMenu;
  };
  auto& q = Queue().events;
  q.erase(std::remove_if(q.begin(), q.end(), gone), q.end());
  std::erase_if(Queue().held, gone);
  RecountHeldKeys();
}

}  // namespace detail

using detail::Queue;

namespace detail {
namespace {
bool GiveToCanvasThere(Event& event);
}  // namespace
}  // namespace detail

Event TakeEvent() {
  if (Queue().events.empty() && QCoreApplication::instance() != nullptr) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    detail::DeleteDisposedWidgets();
  }
  Event event = detail::Pop();
  while (event.atWindowPoint && !detail::GiveToCanvasThere(event)) event = detail::Pop();
  if (event.givesKeyboard) {
    if (QWidget* clicked = detail::GadgetWidgetOf(event.gadget); clicked != nullptr && clicked->isVisible())
      clicked->setFocus(Qt::MouseFocusReason);
  }
  if (event.toKeyboardHolder) {
    if (const int holder = detail::KeyboardHolder(event.window); holder >= 0) event.gadget = holder;
  }
  return event;
}

namespace {
// Waits until an event is queued or the deadline passes.
Event WaitUntil(QDeadlineTimer deadline) {
  auto& state = Queue();
  if (QCoreApplication::instance() == nullptr) return detail::Pop();
  ++state.waitCalls;
  struct Leave {
    int& calls;
    ~Leave() { --calls; }
  } leave{state.waitCalls};
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  detail::DeleteDisposedWidgets();
  while (state.events.empty() && !deadline.hasExpired()) {
    QEventLoop loop;
    QTimer timer;
    if (!deadline.isForever()) {
      timer.setSingleShot(true);
      QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
      timer.start(std::max<qint64>(0, deadline.remainingTime()));
    }
    state.waiting.push_back(&loop);
    loop.exec();
    state.waiting.erase(std::find(state.waiting.begin(), state.waiting.end(), &loop));
  }
  return detail::Pop();
}
}  // namespace

Event WaitEvent(int timeoutMs) { return WaitUntil(QDeadlineTimer(std::max(0, timeoutMs))); }

Event WaitEventForever() { return WaitUntil(QDeadlineTimer(QDeadlineTimer::Forever)); }

int PendingEventCount() { return static_cast<int>(Queue().events.size()); }

void DiscardEvents() {
  Queue().events.clear();
  Queue().putBack = 0;
  Queue().postedAhead = 0;
  Queue().held.clear();
  detail::RecountHeldKeys();
}

void DiscardWindowEvents(int window) {
  const auto ofWindow = [window](const Event& e) { return e.window == window; };
  auto& q = Queue().events;
  q.erase(std::remove_if(q.begin(), q.end(), ofWindow), q.end());
  std::erase_if(Queue().held, ofWindow);
  detail::RecountHeldKeys();
}

bool IsTypingEvent(const Event& event) {
  if (event.kind == EventKind::kMenu) {
    const auto& menus = Queue().typingMenus;
    const auto it = menus.find(event.window);
    return it != menus.end() && it->second.count(event.menu) != 0;
  }
  if (event.kind != EventKind::kGadget) return false;
  switch (event.type) {
    case GadgetEventType::kKeyDown:
    case GadgetEventType::kKeyUp:
    case GadgetEventType::kInput:
      return true;
    case GadgetEventType::kChange: {
      const detail::GadgetRecord* g = detail::FindGadget(event.gadget);
      return g != nullptr && (g->kind == GadgetKind::kString || g->kind == GadgetKind::kEditor);
    }
    default:
      return false;
  }
}

namespace {
bool IsComboBoxChoice(const Event& event) {
  if (event.kind != EventKind::kGadget || event.type != GadgetEventType::kChange) return false;
  const detail::GadgetRecord* g = detail::FindGadget(event.gadget);
  return g != nullptr && g->kind == GadgetKind::kComboBox;
}
}  // namespace

namespace {
// A press, release, click or double click of the left or right button on
// a canvas (a report box, the pupil list, a toolbar and its pupil arrows)
// or in a list, the moves of a drag begun on a canvas, and the pointer's
// entering a canvas that takes the keyboard.
bool IsClickToHold(const Event& event) {
  if (event.kind != EventKind::kGadget) return false;
  if (event.atWindowPoint) return true;
  switch (event.type) {
    case GadgetEventType::kMouseEnter:  // the box under the pointer lays out its words for the click
      return detail::IsKeyboardCanvas(event.gadget);
    case GadgetEventType::kLeftButtonDown:
    case GadgetEventType::kLeftButtonUp:
    case GadgetEventType::kRightButtonDown:
    case GadgetEventType::kRightButtonUp:
      return detail::IsCanvas(event.gadget);
    case GadgetEventType::kMouseMove:
      return (event.buttons & (MouseButton::kLeft | MouseButton::kRight)) != 0 && detail::IsCanvas(event.gadget);
    case GadgetEventType::kLeftClick:
    case GadgetEventType::kLeftDoubleClick:
    case GadgetEventType::kRightClick:
    case GadgetEventType::kRightDoubleClick:
      return detail::IsCanvas(event.gadget) || detail::IsList(event.gadget);
    default:
      return false;
  }
}
// A command: a menu item or shortcut chosen, a click on a button, check box
// or option. A button whose callback acted at once (a wait's own Cancel) is
// none.
bool IsCommandToHold(const Event& event) {
  if (event.kind == EventKind::kMenu) return true;
  if (event.kind != EventKind::kGadget || event.type != GadgetEventType::kLeftClick) return false;
  const detail::GadgetRecord* g = detail::FindGadget(event.gadget);
  if (g == nullptr || g->callback) return false;
  return g->kind == GadgetKind::kButton || g->kind == GadgetKind::kButtonImage || g->kind == GadgetKind::kCheckBox ||
         g->kind == GadgetKind::kOption;
}
}  // namespace

namespace detail {
void PlaceHeldClicks(int gadget) {
  const QWidget* widget = GadgetWidgetOf(gadget);
  if (widget == nullptr || !IsCanvas(gadget)) return;
  const QWidget* top = widget->window();
  const bool shown = widget->isVisible();
  const auto place = [&](Event& e) {
    if (e.kind != EventKind::kGadget || e.gadget != gadget || !IsClickToHold(e)) return;
    if (!shown) return;  // left as it is: forgotten with the canvas
    const QPoint at = widget->mapTo(top, QPoint(e.x, e.y));
    e.atWindowPoint = true;
    e.gadget = -1;
    e.givesKeyboard = false;
    e.x = at.x();
    e.y = at.y();
  };
  std::for_each(Queue().events.begin(), Queue().events.end(), place);
  std::for_each(Queue().held.begin(), Queue().held.end(), place);
}

namespace {
// A click placed at a point of its window: it goes to the canvas that stands
// there now, which it gives the keyboard as a press there would. False when
// no canvas of the window is there.
bool GiveToCanvasThere(Event& event) {
  QWidget* top = WindowWidgetOf(event.window);
  if (top == nullptr) return false;
  const QPoint at(event.x, event.y);
  const int gadget = GadgetOfWidget(top->childAt(at));
  const GadgetRecord* g = FindGadget(gadget);
  QWidget* widget = GadgetWidgetOf(gadget);
  if (g == nullptr || widget == nullptr || g->window != event.window || !IsCanvas(gadget) || Disposed(widget))
    return false;
  const QPoint local = widget->mapFrom(top, at);
  event.atWindowPoint = false;
  event.gadget = gadget;
  event.x = local.x();
  event.y = local.y();
  const bool press = event.type == GadgetEventType::kLeftButtonDown || event.type == GadgetEventType::kRightButtonDown;
  event.givesKeyboard = press && IsKeyboardCanvas(gadget);
  return true;
}
}  // namespace
}  // namespace detail

bool IsEventToHold(const Event& event) {
  return event.kind == EventKind::kSize || IsTypingEvent(event) || IsComboBoxChoice(event) || IsClickToHold(event) ||
         IsCommandToHold(event);
}

bool HoldEvent(const Event& event) {
  auto& state = Queue();
  if (IsTypingEvent(event)) {
    const bool key = detail::CountsAsKey(event);
    // Past the bound a key is refused with what comes with it (its
    // character, its release); a key held again ends the refusal.
    if (key) state.refusingKeys = state.heldKeys >= kMostHeldKeys;
    if (state.refusingKeys) return false;
    if (key) ++state.heldKeys;
  }
  state.held.push_back(event);
  Event& held = state.held.back();
  if (event.kind == EventKind::kGadget && detail::IsKeyboardCanvas(event.gadget)) {
    const bool typing = event.type == GadgetEventType::kKeyDown || event.type == GadgetEventType::kKeyUp ||
                        event.type == GadgetEventType::kInput;
    if (typing) held.toKeyboardHolder = true;
    if (event.type == GadgetEventType::kLeftButtonDown || event.type == GadgetEventType::kRightButtonDown)
      held.givesKeyboard = true;
  }
  if (detail::IsList(event.gadget) && IsClickToHold(event)) held.givesKeyboard = true;
  if (held.givesKeyboard) detail::TakeKeyboardFromField(held.gadget);
  // A choice held again (the wait its turn began ended in another) keeps
  // the item recorded when it was first held.
  if (IsComboBoxChoice(event) && !event.choiceHeld) {
    const int row = GetGadgetState(held.gadget);
    if (row >= 0) {
      held.choiceHeld = true;
      held.chosenText = GetGadgetItemText(held.gadget, row, 0);
      held.chosenData = GetGadgetItemData(held.gadget, row);
    }
  }
  return true;
}

void PutBackHeldEvents() {
  auto& state = Queue();
  if (state.held.empty()) return;
  state.events.insert(state.events.begin(), state.held.begin(), state.held.end());
  state.putBack = std::min(state.putBack + state.postedAhead, state.events.size() - state.held.size()) +
                  state.held.size();
  state.postedAhead = 0;
  state.held.clear();
  state.heldKeys = 0;
  state.refusingKeys = false;
}

InputHold::InputHold() {
  auto& state = Queue();
  ++state.inputHolds;
  static QPointer<QObject> watch;
  if (watch || qApp == nullptr) return;
  watch = new QObject(qApp);
  QObject::connect(qApp, &QApplication::focusChanged, watch, &detail::KeepFocusThroughClick);
}

InputHold::~InputHold() { --Queue().inputHolds; }

namespace {
// Watches every key the application gets (while a KeysAlone lives): notes
// its time, and takes Return or Escape pressed alone as the answer.
class KeysAloneWatch : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    auto& state = Queue();
    const auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyRelease) {
      if (state.swallowedKey == 0 || key->key() != state.swallowedKey) return false;
      if (!key->isAutoRepeat()) state.swallowedKey = 0;
      return true;
    }
    if (!object->isWidgetType() && qobject_cast<QWindow*>(object) == nullptr) return false;
    if (state.swallowedKey != 0 && key->key() == state.swallowedKey) {
      event->accept();  // the answer's key, shown again, or held down: it goes nowhere either
      return true;
    }
    // Qt shows each key to several objects (its window, the gadget, and
    // first as a shortcut's key): the first decides, and notes the time.
    const bool answerKey = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                            key->key() == Qt::Key_Escape) &&
                           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool alone = !state.keysAlone.empty() && answerKey && !key->isAutoRepeat() &&
                       MillisecondsSinceTyping() >= state.keysAlone.back().pauseMs;
    state.lastTyped = std::chrono::steady_clock::now();
    state.typed = true;
    if (!alone) return false;
    const auto& taker = state.keysAlone.back();
    state.swallowedKey = key->key();
    PostMenuEvent(taker.window, key->key() == Qt::Key_Escape ? taker.escapeMenu : taker.returnMenu);
    event->accept();
    return true;
  }
};
}  // namespace

KeysAlone::KeysAlone(int window, int returnMenu, int escapeMenu, long long pauseMs) {
  auto& state = Queue();
  state.keysAlone.push_back({window, returnMenu, escapeMenu, pauseMs});
  static QPointer<QObject> watch;
  if (watch || qApp == nullptr) return;
  watch = new KeysAloneWatch(qApp);
  qApp->installEventFilter(watch);
}

KeysAlone::~KeysAlone() { Queue().keysAlone.pop_back(); }

int HeldEventCount() { return static_cast<int>(Queue().held.size()); }

void SetTypingMenuItems(int window, std::vector<int> menus) {
  auto& typing = Queue().typingMenus;
  if (menus.empty()) typing.erase(window);
  else typing[window] = std::set<int>(menus.begin(), menus.end());
}

long long MillisecondsSinceTyping() {
  const auto& state = Queue();
  if (!state.typed) return detail::kNoKeyBefore;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - state.lastTyped)
      .count();
}

void PostMenuEvent(int window, int menu, int type, int data) {
  Event e;
  e.kind = EventKind::kMenu;
  e.window = window;
  e.menu = menu;
  e.postedType = type;
  e.postedData = data;
  // Posted while held events put back wait to be taken (a held click on a
  // toolbar posts its command): it comes next, as it would have with no
  // wait, before the keys and clicks made after that click.
  auto& state = Queue();
  if (state.putBack > 0 && state.waitCalls == 0 && state.postedAhead + state.putBack <= state.events.size()) {
    state.events.insert(state.events.begin() + static_cast<std::ptrdiff_t>(state.postedAhead), e);
    ++state.postedAhead;
    for (QEventLoop* loop : state.waiting) loop->quit();
    return;
  }
  state.putBack = 0;
  state.postedAhead = 0;
  detail::PushEvent(e);
}

void BindGadgetCallback(int gadget, GadgetCallback callback) {
  if (auto* g = detail::FindGadget(gadget)) g->callback = std::move(callback);
}

bool AddWindowTimer(int window, int timer, int intervalMs) {
  auto* w = detail::FindWindow(window);
  if (w == nullptr || intervalMs <= 0) return false;
  QTimer*& t = w->timers[timer];
  if (t == nullptr) {
    t = new QTimer(w->widget);
    QObject::connect(t, &QTimer::timeout, [window, timer] {
      Event e;
      e.kind = EventKind::kTimer;
      e.window = window;
      e.timer = timer;
      detail::PushEvent(e);
    });
  }
  t->start(intervalMs);
  return true;
}

void RemoveWindowTimer(int window, int timer) {
  auto* w = detail::FindWindow(window);
  if (w == nullptr) return;
  auto it = w->timers.find(timer);
  if (it == w->timers.end()) return;
  delete it->second;
  w->timers.erase(it);
  auto& q = Queue().events;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [&](const Event& e) {
                           return e.kind == EventKind::kTimer && e.window == window && e.timer == timer;
                         }),
          q.end());
}

}  // namespace plat
