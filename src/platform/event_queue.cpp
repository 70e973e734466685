// The program's one event queue and its three reads.

#include <QCoreApplication>
#include <QDeadlineTimer>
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

struct QueueState {
  std::deque<Event> events;
  std::vector<Event> held;           // typing taken by a loop that does not serve it, oldest first
  std::vector<QEventLoop*> waiting;  // loops of WaitEvent calls, innermost last
  int waitCalls = 0;                 // WaitEvent calls under way, each for its whole length
  int callbackDepth = 0;             // bound callbacks running
  std::map<int, std::set<int>> typingMenus;  // per window, the menu items that are typing
  std::chrono::steady_clock::time_point lastTyped{};
  bool typed = false;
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
  auto& q = Queue().events;
  if (q.empty()) return {};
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

void ForgetQueuedEvents(int window, int gadget) {
  const auto gone = [&](const Event& e) {
    if (gadget >= 0) return e.gadget == gadget;
    return e.window == window && e.kind != EventKind::kMenu;
  };
  auto& q = Queue().events;
  q.erase(std::remove_if(q.begin(), q.end(), gone), q.end());
  std::erase_if(Queue().held, gone);
}

}  // namespace detail

using detail::Queue;

Event TakeEvent() {
  if (Queue().events.empty() && QCoreApplication::instance() != nullptr) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    detail::DeleteDisposedWidgets();
  }
  return detail::Pop();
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
  Queue().held.clear();
}

void DiscardWindowEvents(int window) {
  const auto ofWindow = [window](const Event& e) { return e.window == window; };
  auto& q = Queue().events;
  q.erase(std::remove_if(q.begin(), q.end(), ofWindow), q.end());
  std::erase_if(Queue().held, ofWindow);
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

bool IsEventToHold(const Event& event) {
  return event.kind == EventKind::kSize || IsTypingEvent(event) || IsComboBoxChoice(event);
}

void HoldEvent(const Event& event) {
  auto& held = Queue().held;
  if (static_cast<int>(held.size()) >= kMostHeldEvents) {
    // A key stuck on auto-repeat through a long wait: its oldest repeats go
    // first; the sizes and choices held among them stay, in order.
    auto oldest = std::find_if(held.begin(), held.end(), IsTypingEvent);
    held.erase(oldest != held.end() ? oldest : held.begin());
  }
  held.push_back(event);
  if (IsComboBoxChoice(event)) {
    Event& choice = held.back();
    const int row = GetGadgetState(choice.gadget);
    if (row >= 0) {
      choice.choiceHeld = true;
      choice.chosenText = GetGadgetItemText(choice.gadget, row, 0);
      choice.chosenData = GetGadgetItemData(choice.gadget, row);
    }
  }
}

void PutBackHeldEvents() {
  auto& state = Queue();
  if (state.held.empty()) return;
  state.events.insert(state.events.begin(), state.held.begin(), state.held.end());
  state.held.clear();
}

int HeldEventCount() { return static_cast<int>(Queue().held.size()); }

void SetTypingMenuItems(int window, std::vector<int> menus) {
  auto& typing = Queue().typingMenus;
  if (menus.empty()) typing.erase(window);
  else typing[window] = std::set<int>(menus.begin(), menus.end());
}

long long MillisecondsSinceTyping() {
  const auto& state = Queue();
  if (!state.typed) return 24LL * 60 * 60 * 1000;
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
