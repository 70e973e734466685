// The test driver: acts as the user through the toolkit's own input paths.

#include <climits>
#include <cstdlib>

#include <QAbstractButton>
#include <QRegion>
#include <QScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QEventLoop>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVariant>
#include <QWheelEvent>
#include <QWindow>

#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/ui_internal.h"

// Real key presses go through the shortcut map before reaching a widget;
// QtGui exports the step that does so.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);
// And the step that takes a mouse event in as the window system gives it.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace plat {
namespace detail {
// Plays the user's part in tests by sending mouse, key, wheel, drop and close events to the
// widgets behind gadget and window numbers, and reads back what those widgets show. Clicks and
// typing aimed at a gadget go through Reachable first and then through small helpers such as Click
// and SendKey; a few actions set the widget's state and send the matching signal themselves.
// Events are sent directly, so their handlers have run when a call returns, and TakeAllEvents
// collects what the program queued. Held canvas buttons, click times, the watch for hidden windows
// and the holder of delayed actions last between calls.
QMenu* MenuOf(int menu);
std::string ShownMenuText(const QString& text);
bool TriggerMenuItem(int menu, int item, int window);
bool DeliverDrop(int gadget, QMimeData* mime);
QMimeData* PrivateDragData(int privateType, int source);
std::string StatusFieldText(int bar, int field);
int StatusFieldProgress(int bar, int field);
}  // namespace detail

namespace test {
using namespace detail;

namespace {

// A gadget the user can reach: it exists, is not hidden inside its window
// and is enabled.
QWidget* Reachable(int gadget) {
  QWidget* w = GadgetWidgetOf(gadget);
  // isVisibleTo asks whether the gadget would show if its window did, so gadgets of a window not
  // yet shown count as reachable. isEnabled is also false when a parent is disabled.
  if (w == nullptr || !w->isVisibleTo(w->window()) || !w->isEnabled()) return nullptr;
  return w;
}

// `at` is in the target's own coordinates. `button` is the one that changed and `held` the ones
// down after the change, so a left press has the left button in both and its release has no button
// in `held`.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, modifiers);
  QApplication::sendEvent(target, &event);
}

void Click(QWidget* target, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  SendMouse(target, QEvent::MouseButtonPress, at, button, button, modifiers);
  SendMouse(target, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

// Sends one key press and release as the platform would: shortcuts first.
void SendKey(QWidget* target, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  // True means that a shortcut has used the key, so the widget must get neither the press nor the
  // release.
  if (qt_sendShortcutOverrideEvent(target, 0, qtKey, modifiers, text, false, 1)) return;
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
  QApplication::sendEvent(target, &release);
}

void MakeActive(QWidget* window) {
  if (window == nullptr) return;
  // A user could not give the keyboard to a hidden window or to one that refuses focus, so neither
  // is made active.
  if (!window->isVisible() || window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) return;
  window->activateWindow();
  // activateWindow only asks the window system, which may answer late or not at all, so the
  // activation is then set inside Qt.
  if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
}

// The rectangle of an item of a list, list icon or tree, in its viewport.
std::optional<QRect> ItemRect(GadgetRecord* g, int item) {
  if (g->kind == GadgetKind::kListView) {
    auto* list = static_cast<QListWidget*>(g->widget.data());
    QListWidgetItem* it = list->item(item);
    if (it == nullptr) return std::nullopt;
    // The rectangle is relative to the viewport, so an item scrolled out of sight would give a
    // point outside it.
    list->scrollToItem(it);
    return list->visualItemRect(it);
  }
  if (g->kind == GadgetKind::kListIcon || g->kind == GadgetKind::kTree) {
    auto* tree = static_cast<QTreeWidget*>(g->widget.data());
    QTreeWidgetItem* it = TreeItemOf(*g, item);
    if (it == nullptr) return std::nullopt;
    // An item in a closed branch has no rectangle, so all its parents are opened. They stay open
    // afterwards.
    for (QTreeWidgetItem* p = it->parent(); p != nullptr; p = p->parent()) p->setExpanded(true);
    tree->scrollToItem(it);
    return tree->visualItemRect(it);
  }
  return std::nullopt;
}

// Only for lists, list icons and trees: the cast does not check the kind. Item views take their
// mouse events in the viewport and not in the outer widget.
QWidget* ViewportOf(GadgetRecord* g) { return static_cast<QAbstractItemView*>(g->widget.data())->viewport(); }

// Lays out a hidden window by showing it off screen for the moment.
template <typename Action>
auto WithLayout(QWidget* window, Action action) {
  const bool hidden = !window->isVisible();
  if (hidden) {
    // Set before show, so that the window is laid out without appearing, and cleared only after
    // hide, so that a later show puts it on the screen.
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    window->show();
  }
  // The action must return a value, which is held while the window is hidden again.
  auto result = action();
  if (hidden) {
    window->hide();
    window->setAttribute(Qt::WA_DontShowOnScreen, false);
  }
  return result;
}

}  // namespace

bool ClickGadget(int gadget) {
  QWidget* w = Reachable(gadget);
  if (w == nullptr) return false;
  if (GadgetType(gadget) == GadgetKind::kComboBox) return false;  // use ClickGadgetItem
  // The point is in the gadget's own coordinates: one of 100 by 20 is clicked at (49, 9).
  Click(w, w->rect().center(), Qt::LeftButton);
  return true;
}

bool DesktopClick(int gadget) {
  const QWidget* w = Reachable(gadget);
  return w != nullptr && DesktopClickAt(gadget, w->rect().center().x(), w->rect().center().y());
}

// Hands the click to the native window, so that Qt itself picks the widget under the point. If
// another widget covers the gadget, that one gets the click, unlike in ClickGadget.
bool DesktopClickAt(int gadget, int x, int y) {
  QWidget* w = Reachable(gadget);
  // The window has no native handle until it has been created for the screen, and the click cannot
  // be delivered without one.
  if (w == nullptr || w->window()->windowHandle() == nullptr) return false;
  QWidget* top = w->window();
  const QPointF at(w->mapTo(top, QPoint(x, y)));
  const QPointF global(top->mapToGlobal(at.toPoint()));
  static int stamp = 0;
  // The times run on over all gadgets: 1000 and 1050 for the first press and release, then 2000
  // and 2050.
  stamp += 1000;  // apart enough to be no double click
  qt_handleMouseEvent(top->windowHandle(), at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                      Qt::NoModifier, stamp);
  qt_handleMouseEvent(top->windowHandle(), at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                      Qt::NoModifier, stamp + 50);
  return true;
}

bool RightClickGadget(int gadget) {
  QWidget* w = Reachable(gadget);
  if (w == nullptr) return false;
  GadgetRecord* g = FindGadget(gadget);
  // The click lands on whatever lies at the centre of the viewport, a row or the empty space below
  // the rows.
  if (g->kind == GadgetKind::kListView || g->kind == GadgetKind::kListIcon || g->kind == GadgetKind::kTree) w = ViewportOf(g);
  Click(w, w->rect().center(), Qt::RightButton);
  return true;
}

bool ClickGadgetItem(int gadget, int item, bool control) {
  if (Reachable(gadget) == nullptr) return false;
  GadgetRecord* g = FindGadget(gadget);
  if (g->kind == GadgetKind::kComboBox) {
    auto* combo = static_cast<QComboBox*>(g->widget.data());
    if (item < 0 || item >= combo->count()) return false;
    combo->setCurrentIndex(item);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so it is
    // sent by hand, also when the item was already the current one.
    emit combo->activated(item);
    return true;
  }
  // A panel's items are its tabs, so the item number is the tab to switch to.
  if (g->kind == GadgetKind::kPanel) return ChangeGadgetState(gadget, item);
  // ItemRect gives a rectangle only for the kinds that ViewportOf can cast, so this test also
  // turns away the other gadgets.
  auto rect = ItemRect(g, item);
  if (!rect) return false;
  // With Control held, a view that allows several selected rows adds or removes this one and keeps
  // the others.
  Click(ViewportOf(g), rect->center(), Qt::LeftButton, control ? Qt::ControlModifier : Qt::NoModifier);
  return true;
}

namespace {

bool DoubleClickItemWith(int gadget, int item, Qt::MouseButton button) {
  if (Reachable(gadget) == nullptr) return false;
  GadgetRecord* g = FindGadget(gadget);
  auto rect = ItemRect(g, item);
  if (!rect) return false;
  QWidget* viewport = ViewportOf(g);
  const QPoint at = rect->center();
  Click(viewport, at, button);
  // Qt reports the second press of a double click as this event in place of a press. The full
  // click before it is part of the sequence, so the handlers for a single click run too.
  SendMouse(viewport, QEvent::MouseButtonDblClick, at, button, button);
  SendMouse(viewport, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
  return true;
}

}  // namespace

bool DoubleClickGadgetItem(int gadget, int item) { return DoubleClickItemWith(gadget, item, Qt::LeftButton); }

bool RightDoubleClickGadgetItem(int gadget, int item) { return DoubleClickItemWith(gadget, item, Qt::RightButton); }

bool RightClickGadgetItem(int gadget, int item) {
  if (Reachable(gadget) == nullptr) return false;
  GadgetRecord* g = FindGadget(gadget);
  auto rect = ItemRect(g, item);
  if (!rect) return false;
  Click(ViewportOf(g), rect->center(), Qt::RightButton);
  return true;
}

bool ToggleGadgetItemCheck(int gadget, int item) {
  if (Reachable(gadget) == nullptr) return false;
  GadgetRecord* g = FindGadget(gadget);
  if (g->kind != GadgetKind::kListIcon && g->kind != GadgetKind::kTree) return false;
  QTreeWidgetItem* it = TreeItemOf(*g, item);
  // An item without a check box has no valid check state, and setting one would give it a box.
  if (it == nullptr || !it->data(0, Qt::CheckStateRole).isValid()) return false;
  // The check box toggles through the view's own signal path.
  it->setCheckState(0, it->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  return true;
}

std::vector<std::pair<int, int>> BeepLog() { return detail::BeepRecord(); }
void ClearBeepLog() { detail::BeepRecord().clear(); }

bool TypeText(int gadget, std::string_view text) {
  QWidget* w = Reachable(gadget);
  if (w == nullptr) return false;
  MakeActive(w->window());
  // A gadget may hand its focus to an inner widget. Events sent directly are not passed on, so the
  // keys have to be aimed at that widget.
  QWidget* target = w->focusProxy() != nullptr ? w->focusProxy() : w;
  // An editable combo box takes typing in its line edit; a plain one has none and gets the keys
  // itself.
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) target = combo->lineEdit();
  // Asked before setFocus, which would make the answer true in either case and leave the caret
  // where it was.
  const bool focused = target->hasFocus();
  w->setFocus(Qt::OtherFocusReason);
  // A field the user clicks into after its text takes the typing at its end;
  // one already being typed into keeps its caret.
  if (auto* line = qobject_cast<QLineEdit*>(target); line != nullptr && !focused) line->end(false);
  // Goes by code points, so a character that takes two UTF-16 units is still typed with one key
  // press.
  for (const uint code : Q(text).toUcs4()) {
    const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
    if (code == '\n' || code == '\r') {
      SendKey(target, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    } else {
      // Qt's key codes for letters are those of the capitals: 'a' is 97, and 97 - 97 + 65 gives
      // 65, Qt::Key_A. The case typed is carried by `character`. Other characters below 128 use
      // their own code as the key.
      const int key = (code >= 'a' && code <= 'z') ? static_cast<int>(code - 'a' + 'A')
                      : code < 128 ? static_cast<int>(code) : Qt::Key_unknown;
      SendKey(target, key, Qt::NoModifier, character);
    }
  }
  return true;
}

bool FieldShowsWholeText(int gadget) {
  // The cast also gives null for a null widget, so an unknown gadget and one that is not a line
  // edit both end in false.
  auto* line = qobject_cast<QLineEdit*>(detail::GadgetWidgetOf(gadget));
  if (line == nullptr) return false;
  QStyleOptionFrame option;
  option.initFrom(line);
  // The style takes the frame off the contents rectangle by this width, so a field without a frame
  // has to report 0.
  option.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line) : 0;
  const QRect contents = line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line);
  const QMargins margins = line->textMargins();
  constexpr int kLineEditSideMargins = 2 * 2;  // QLineEdit's own horizontal margin on each side
  // A contents width of 100 with text margins of 3 on each side leaves 100 - 3 - 3 - 4 = 90
  // pixels.
  const int room = contents.width() - margins.left() - margins.right() - kLineEditSideMargins;
  // The text must be narrower than the room: 89 pixels fit into 90, while 90 count as cut off.
  return line->fontMetrics().horizontalAdvance(line->text()) < room;
}

namespace {

// One key press at a widget: letters, digits and the space bar type a
// character; other keys none.
void PressKeyAt(QWidget* target, int key, int modifiers) {
  const int qtKey = QtKeyFromVirtualKey(key);
  QString text;
  // A letter's key is the code of its capital, so 'A' alone types "a" and with Shift "A". With
  // Control or Alt held the key carries no text and acts as a command.
  const bool typing = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == Key::kSpace;
  if (typing && !(modifiers & (Modifier::kControl | Modifier::kAlt)))
    text = QString(QChar((modifiers & Modifier::kShift) ? key : QChar(key).toLower().unicode()));
  if (key == Key::kReturn) text = QStringLiteral("\r");
  SendKey(target, qtKey, QtModifiers(modifiers), text);
}

}  // namespace

bool PressKey(int window, int key, int modifiers) {
  QWidget* w = WindowWidgetOf(window);
  if (w == nullptr || !w->isEnabled()) return false;
  MakeActive(w);
  // Goes to the widget that has the focus within this window, or to the window itself when none
  // has.
  PressKeyAt(w->focusWidget() != nullptr ? w->focusWidget() : w, key, modifiers);
  return true;
}

// Unlike PressKey this activates nothing: the key goes to whichever window is active at the
// moment, and with none active it returns false.
bool PressKeyboardKey(int key, int modifiers) {
  QWidget* active = QApplication::activeWindow();
  if (active == nullptr || !active->isEnabled()) return false;
  PressKeyAt(active->focusWidget() != nullptr ? active->focusWidget() : active, key, modifiers);
  return true;
}

bool HoldKeyboardKey(int key, int repeats, bool pressed) {
  // Looked up again for each event, because handling one may close a window or move the focus.
  const auto target = [] {
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr || !active->isEnabled()) return static_cast<QWidget*>(nullptr);
    return active->focusWidget() != nullptr ? active->focusWidget() : active;
  };
  const int qtKey = QtKeyFromVirtualKey(key);
  const QString text = key == Key::kReturn ? QStringLiteral("\r") : key == Key::kSpace ? QStringLiteral(" ") : QString();
  const auto send = [&](QEvent::Type type, bool repeat) {
    QWidget* to = target();
    if (to == nullptr) return false;
    // Sent straight to the widget, without the step through the shortcut map that SendKey takes.
    QKeyEvent e(type, qtKey, Qt::NoModifier, text, repeat);
    QApplication::sendEvent(to, &e);
    return true;
  };
  bool reached = true;
  // With `pressed` false the key counts as already down, and the sequence starts with the first
  // repeat.
  if (pressed) reached = send(QEvent::KeyPress, false) && reached;
  for (int i = 0; i < repeats; ++i) {
    // A repeat arrives as a release and a press, both marked as repeats. With `pressed` set and
    // two repeats, six events are sent, of which the first and the last are unmarked. `send`
    // stands before `reached`, so an earlier miss does not stop the later events.
    reached = send(QEvent::KeyRelease, true) && reached;
    reached = send(QEvent::KeyPress, true) && reached;
  }
  return send(QEvent::KeyRelease, false) && reached;
}

void ForgetTyping() { ForgetTypingTime(); }

bool ChangeGadgetState(int gadget, int state) {
  if (Reachable(gadget) == nullptr) return false;
  GadgetRecord* g = FindGadget(gadget);
  QWidget* w = g->widget;
  switch (g->kind) {
    case GadgetKind::kSpin:
    case GadgetKind::kTrackBar:
    case GadgetKind::kScrollBar:
      // Track bars and scroll bars are sliders. Other widgets are set through their "value"
      // property, which calls the property's own setter without the class being named here.
      if (auto* slider = qobject_cast<QAbstractSlider*>(w)) slider->setValue(state);
      else w->setProperty("value", state);
      return true;
    case GadgetKind::kPanel: static_cast<QTabWidget*>(w)->setCurrentIndex(state); return true;
    // The two functions call each other for different kinds only, combo boxes this way and panels
    // the other, so they do not go round in a circle.
    case GadgetKind::kComboBox: return ClickGadgetItem(gadget, state);
    case GadgetKind::kSplitter: {
      auto* splitter = static_cast<QSplitter*>(w);
      // The length the two panes share: a splitter 300 wide with a handle of 6 has 294, so a state
      // of 100 gives panes of 100 and 194.
      const int total = (splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height()) -
                        splitter->handleWidth();
      splitter->setSizes({state, std::max(0, total - state)});
      // setSizes does not send this signal, which Qt keeps for a dragged handle. Index 1 is the
      // handle between the first and the second pane.
      emit splitter->splitterMoved(state, 1);
      return true;
    }
    default: return false;
  }
}

bool StepSpinGadget(int gadget, int steps) {
  QWidget* w = Reachable(gadget);
  if (w == nullptr || GadgetType(gadget) != GadgetKind::kSpin) return false;
  w->setFocus(Qt::OtherFocusReason);
  // Steps of -3 press the down key three times and 2 the up key twice; 0 only moves the focus.
  for (int i = 0; i < std::abs(steps); ++i) SendKey(w, steps > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier, {});
  return true;
}

bool CanvasMouse(int gadget, MouseAction action, int x, int y, int modifiers) {
  QWidget* w = Reachable(gadget);
  if (w == nullptr || GadgetType(gadget) != GadgetKind::kCanvas) return false;
  const QPoint at(x, y);
  const Qt::KeyboardModifiers mods = QtModifiers(modifiers);
  // Kept between calls, so that moves between a down and an up report the button as held. All
  // canvases share it, and a down without its up stays in force for the next call.
  static Qt::MouseButtons held;
  switch (action) {
    case MouseAction::kMove: SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, held, mods); break;
    case MouseAction::kLeftDown:
      // Changed before the event is sent, because a press counts its own button as held and a
      // release no longer does.
      held |= Qt::LeftButton;
      SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, held, mods);
      break;
    case MouseAction::kLeftUp:
      held &= ~Qt::LeftButton;
      SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, held, mods);
      break;
    case MouseAction::kRightDown:
      held |= Qt::RightButton;
      SendMouse(w, QEvent::MouseButtonPress, at, Qt::RightButton, held, mods);
      break;
    case MouseAction::kRightUp:
      held &= ~Qt::RightButton;
      SendMouse(w, QEvent::MouseButtonRelease, at, Qt::RightButton, held, mods);
      break;
    // Spells out the button states of its four events and leaves `held` as it was.
    case MouseAction::kLeftDoubleClick:
      SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
      SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
      SendMouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, mods);
      SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
      break;
    case MouseAction::kEnter: {
      QEnterEvent event{QPointF(at), QPointF(at), QPointF(w->mapToGlobal(at))};
      QApplication::sendEvent(w, &event);
      break;
    }
    case MouseAction::kLeave: {
      QEvent event(QEvent::Leave);
      QApplication::sendEvent(w, &event);
      break;
    }
  }
  return true;
}

bool DragOnCanvas(int gadget, int x0, int y0, int x1, int y1, int steps) {
  if (!CanvasMouse(gadget, MouseAction::kLeftDown, x0, y0)) return false;
  // At least one move is sent, which also keeps the division below from dividing by 0.
  steps = std::max(1, steps);
  // Starts at 1, since the press was at the starting point. From x 10 to 20 in 4 steps the moves
  // go to 12, 15, 17 and 20; multiplying before dividing makes the last one land exactly on the
  // end.
  for (int i = 1; i <= steps; ++i)
    CanvasMouse(gadget, MouseAction::kMove, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  return CanvasMouse(gadget, MouseAction::kLeftUp, x1, y1);
}

bool CanvasWheel(int gadget, int x, int y, int notches) {
  QWidget* w = Reachable(gadget);
  if (w == nullptr || GadgetType(gadget) != GadgetKind::kCanvas) return false;
  const QPointF at(x, y);
  // Qt counts wheel turns in eighths of a degree, 120 to a usual notch, so 2 notches give 240 and
  // -1 gives -120.
  QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &event);
  return true;
}

bool ChooseMenuItem(int menu, int item, int window) { return TriggerMenuItem(menu, item, window); }

bool CloseWindowBox(int window) {
  QWidget* w = WindowWidgetOf(window);
  if (w == nullptr) return false;
  QCloseEvent event;
  // The event only reaches the window's handler. Unlike a call to close, sending it does not hide
  // the window afterwards, so what happens is up to that handler.
  QApplication::sendEvent(w, &event);
  return true;
}

bool ShutPopupMenu() {
  // This is the popup opened last, so with a submenu open the Escape goes to the submenu.
  QWidget* popup = QApplication::activePopupWidget();
  if (popup == nullptr) return false;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(popup, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(popup, &release);
  return true;
}

bool DragWindowCorner(int window, int w, int h) {
  QWidget* widget = WindowWidgetOf(window);
  if (widget == nullptr || !widget->isVisible() || w <= 0 || h <= 0) return false;
  // The window's smallest and largest sizes still hold, so the new size can differ from the one
  // asked for.
  widget->resize(w, h);
  return true;
}

bool WindowTimerRunning(int window, int timer) {
  const WindowRecord* w = FindWindow(window);
  if (w == nullptr) return false;
  const auto it = w->timers.find(timer);
  // An entry in the map is not enough: a timer that is gone or has stopped counts as not running.
  return it != w->timers.end() && it->second != nullptr && it->second->isActive();
}

bool DropFiles(int gadget, const std::vector<std::string>& paths) {
  QMimeData mime;
  QList<QUrl> urls;
  // fromLocalFile escapes characters such as "#" that would mean something else inside a URL.
  for (const std::string& p : paths) urls << QUrl::fromLocalFile(Q(p));
  mime.setUrls(urls);
  return DeliverDrop(gadget, &mime);
}

bool DropPrivate(int target, int privateType, int source) {
  // The drag data belongs to this function and is deleted after the drop.
  std::unique_ptr<QMimeData> mime(PrivateDragData(privateType, source));
  return DeliverDrop(target, mime.get());
}

std::vector<std::string> GadgetItems(int gadget) {
  std::vector<std::string> out;
  const int count = CountGadgetItems(gadget);
  // A gadget that reports no columns is still read once per item, at column 0.
  const int columns = std::max(1, CountGadgetColumns(gadget));
  for (int i = 0; i < count; ++i) {
    std::string row;
    for (int c = 0; c < columns; ++c) {
      // Puts a line break between columns and none at the end, so a row of three reads "a\nb\nc".
      if (c > 0) row += '\n';
      row += GetGadgetItemText(gadget, i, c);
    }
    out.push_back(row);
  }
  return out;
}

std::string StatusBarFieldText(int bar, int field) { return StatusFieldText(bar, field); }
int StatusBarFieldProgress(int bar, int field) { return StatusFieldProgress(bar, field); }

std::vector<MenuItemInfo> MenuItems(int menu) {
  std::vector<MenuItemInfo> out;
  // A named std::function, because the function has to call itself for submenus.
  std::function<void(QMenu*, int)> visit = [&](QMenu* m, int depth) {
    for (QAction* action : m->actions()) {
      MenuItemInfo info;
      info.depth = depth;
      info.text = ShownMenuText(action->text());
      info.checked = action->isChecked();
      info.disabled = !action->isEnabled();
      // Separators, submenu titles and actions without a number keep the default value of `item`.
      if (!action->isSeparator() && action->menu() == nullptr && action->data().isValid())
        info.item = action->data().toInt();
      // Added before going down, so a submenu's entries follow its title directly, one level
      // deeper.
      out.push_back(info);
      if (action->menu() != nullptr) visit(action->menu(), depth + 1);
    }
  };
  if (QMenu* m = MenuOf(menu)) visit(m, 0);
  return out;
}

bool IsGadgetShown(int gadget) {
  QWidget* w = GadgetWidgetOf(gadget);
  // Unlike Reachable, this needs the window itself to be showing.
  return w != nullptr && w->isVisible();
}

bool IsGadgetClickable(int gadget) {
  QWidget* w = GadgetWidgetOf(gadget);
  if (w == nullptr || !w->isVisible()) return false;
  QWidget* top = w->window();
  // Finds the innermost child at the gadget's centre, which may be a part of the gadget such as
  // its viewport. The climb below therefore goes up through the parents, and ends at null when
  // something else covers that point.
  QWidget* hit = top->childAt(w->mapTo(top, w->rect().center()));
  while (hit != nullptr && hit != w) hit = hit->parentWidget();
  return hit == w;
}

int GadgetTopInView(int gadget, int scrollArea) {
  QWidget* w = GadgetWidgetOf(gadget);
  auto* area = qobject_cast<QScrollArea*>(GadgetWidgetOf(scrollArea));
  // INT_MIN stands for no position, since negative numbers are real ones: a gadget scrolled 30
  // pixels above the top edge gives -30.
  if (w == nullptr || area == nullptr || !area->viewport()->isAncestorOf(w)) return INT_MIN;
  return w->mapTo(area->viewport(), QPoint(0, 0)).y();
}

int MouseCursorOf(int gadget) {
  GadgetRecord* g = FindGadget(gadget);
  return g != nullptr ? g->cursor : 0;
}

std::string GadgetFontFamily(int gadget) {
  QWidget* w = GadgetWidgetOf(gadget);
  return w != nullptr ? w->font().family().toStdString() : std::string();
}

bool IsWindowPixelShown(int window, int x, int y) {
  QWidget* w = WindowWidgetOf(window);
  if (w == nullptr || !w->rect().contains(x, y)) return false;
  // An empty mask means that the window has no special shape, and each point inside its rectangle
  // shows.
  return w->mask().isEmpty() || w->mask().contains(QPoint(x, y));
}

bool KeptAboveOwner(int window) {
  const WindowRecord* w = FindWindow(window);
  QWidget* owner = w != nullptr ? WindowWidgetOf(w->owner) : nullptr;
  if (owner == nullptr || w->widget == nullptr) return false;
  const Qt::WindowType type = w->widget->windowType();
  // Both parts are needed: a dialog or tool window, and the owner as its parent in Qt. The owner
  // number in the record alone does not count.
  return (type == Qt::Dialog || type == Qt::Tool) && w->widget->parentWidget() == owner;
}

bool RenderWindowToPng(int window, const std::string& path) {
  QWidget* w = WindowWidgetOf(window);
  if (w == nullptr) return false;
  // grab draws the window and its children into an image, and save gives false when the file
  // cannot be written.
  return WithLayout(w, [&] { return w->grab().save(Q(path), "PNG"); });
}

std::vector<int> WindowGadgets(int window) {
  std::vector<int> gadgets;
  QWidget* holder = WindowWidgetOf(window);
  if (holder == nullptr) return gadgets;
  // Takes the gadgets placed directly on the window; those inside a container have another parent
  // and are left out.
  for (const auto& [number, g] : Ui().gadgets)
    if (g.window == window && g.widget != nullptr && g.widget->parentWidget() == holder) gadgets.push_back(number);
  return gadgets;
}

bool RenderGadgetToPng(int gadget, const std::string& path) {
  QWidget* w = GadgetWidgetOf(gadget);
  if (w == nullptr) return false;
  // The whole window is laid out and not the gadget alone, because the gadget's size can depend on
  // it.
  return WithLayout(w->window(), [&] { return w->grab().save(Q(path), "PNG"); });
}

namespace {

// Notes the windows hidden while they are the active one: the toolkit then
// takes the activation from them as they go and leaves no window active.
class ActiveWindowHiddenWatch : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::WindowDeactivate || !object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    // An activation that moved on to another window is not noted, because some window is then
    // active.
    if (widget->isWindow() && widget->testAttribute(Qt::WA_WState_Hidden) && QApplication::activeWindow() == nullptr) {
      const QVariant number = widget->property("platWindow");
      // -1 marks a window that does not carry one of the program's numbers.
      hidden.push_back(number.isValid() ? number.toInt() : -1);
    }
    // The event goes on to its window; the watch only looks.
    return false;
  }
  std::vector<int> hidden;
};

// Turns null by itself when the application object deletes the watch as its child, so a later call
// can make a new one.
QPointer<ActiveWindowHiddenWatch>& HiddenWatch() {
  static QPointer<ActiveWindowHiddenWatch> watch;
  return watch;
}

}  // namespace

void TakeActivationAway() { QApplication::setActiveWindow(nullptr); }

void WatchActiveWindowsHidden() {
  if (HiddenWatch().isNull()) {
    HiddenWatch() = new ActiveWindowHiddenWatch;
    HiddenWatch()->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(HiddenWatch().data());
  }
  // The filter is installed once, but each call starts with an empty list.
  HiddenWatch()->hidden.clear();
}

std::vector<int> ActiveWindowsHidden() {
  return HiddenWatch().isNull() ? std::vector<int>() : HiddenWatch()->hidden;
}

namespace {
QPointer<QObject>& LaterActions() {
  static QPointer<QObject> holder;
  // Serves as the context of the timers started by RunLater: when it is deleted, the actions still
  // waiting are dropped.
  if (holder.isNull()) holder = new QObject(QCoreApplication::instance());
  return holder;
}
}  // namespace

void RunLater(int ms, std::function<void()> action) {
  QTimer::singleShot(std::max(0, ms), LaterActions().data(), std::move(action));
}

// The pointer turns null with the deletion, so the next RunLater gets a new holder and is not
// affected.
void CancelRunLater() { delete LaterActions().data(); }

// Without the qualifier the name would find this function itself and call it without end.
bool InsideEventWait() { return detail::InsideEventWait(); }

void WhenWindowPainted(int window, std::function<void()> action) { detail::WatchFirstPaint(window, std::move(action)); }

void Pump(int ms) {
  // Handles events in a loop of its own until the timer ends it, so handlers and RunLater actions
  // can run before this returns.
  QEventLoop loop;
  QTimer::singleShot(std::max(0, ms), &loop, &QEventLoop::quit);
  loop.exec();
}

std::vector<Event> TakeAllEvents() {
  // Lets waiting Qt events be handled first, so that the program events they cause are in the
  // queue before it is emptied.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  std::vector<Event> out;
  while (PendingEventCount() > 0) out.push_back(TakeEvent());
  return out;
}

}  // namespace test
}  // namespace plat
