// Numbered top-level windows, their shortcuts and callbacks.

#include <algorithm>

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/ui_internal.h"

namespace plat {
namespace detail {
namespace {

int g_lastActive = -1;  // the window that was active last

class WindowWidget : public QWidget {
 public:
  WindowWidget(int number, QWidget* owner, Qt::WindowFlags flags) : QWidget(owner, flags), number_(number) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The close box only asks; the program decides (hide, free or ignore).
    event->ignore();
    if (!Disposed(this)) RaiseWindowEvent(number_, EventKind::kClose);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (Disposed(this)) return;
    LayoutStatusBar(number_);
    RefreshWindowShape(number_);
    if (isVisible()) RaiseWindowEvent(number_, EventKind::kSize);
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    if (!isVisible() || Disposed(this)) return;
    RaiseWindowEvent(number_, EventKind::kMove);
    RunMoveCallbacks();
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (Disposed(this)) return;
    if (event->type() == QEvent::ActivationChange) {
      if (isActiveWindow()) g_lastActive = number_;
      RaiseWindowEvent(number_, isActiveWindow() ? EventKind::kActivate : EventKind::kDeactivate);
    } else if (event->type() == QEvent::WindowStateChange) {
      auto* change = static_cast<QWindowStateChangeEvent*>(event);
      if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
        RaiseWindowEvent(number_, EventKind::kRestore);
    }
  }

 private:
  void RunMoveCallbacks() {
    std::vector<std::function<void(int)>> callbacks;
    if (auto* w = FindWindow(number_); w && w->moveCallback) callbacks.push_back(w->moveCallback);
    auto& all = Ui().windows;
    if (auto it = all.find(kAnyWindow); it != all.end() && it->second.moveCallback)
      callbacks.push_back(it->second.moveCallback);
    for (auto& callback : callbacks) callback(number_);
  }
  int number_;
};

Qt::WindowFlags QtWindowFlags(unsigned flags) {
  Qt::WindowFlags f = (flags & WindowFlag::kToolWindow) ? Qt::Tool : Qt::Window;
  if (flags & WindowFlag::kBorderless) return f | Qt::FramelessWindowHint | ((flags & WindowFlag::kTopMost) ? Qt::WindowStaysOnTopHint : Qt::WindowFlags());
  f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (flags & (WindowFlag::kSystemMenu | WindowFlag::kCloseBox)) f |= Qt::WindowSystemMenuHint;
  if (flags & WindowFlag::kCloseBox) f |= Qt::WindowCloseButtonHint;
  if (flags & WindowFlag::kMinimizeBox) f |= Qt::WindowMinimizeButtonHint;
  if (flags & WindowFlag::kMaximizeBox) f |= Qt::WindowMaximizeButtonHint;
  if (flags & WindowFlag::kTopMost) f |= Qt::WindowStaysOnTopHint;
  if (flags & WindowFlag::kNoActivation) f |= Qt::WindowDoesNotAcceptFocus;
  return f;
}

// An owned window stays above its owner, as an owned window does on the
// teachers' desktops (above all while it keeps its owner disabled): the X11
// desktop keeps a dialog or a tool window above the window it belongs to,
// and not a plain one. A plain window becomes a dialog while it has an
// owner, and plain again without one.
Qt::WindowFlags OwnedFlags(Qt::WindowFlags f, bool owned) {
  const Qt::WindowFlags type = f & Qt::WindowType_Mask;
  if (owned && type == Qt::Window) return (f & ~Qt::WindowType_Mask) | Qt::Dialog;
  if (!owned && type == Qt::Dialog) return (f & ~Qt::WindowType_Mask) | Qt::Window;
  return f;
}

QRect ScreenArea(QWidget* near) {
  QScreen* screen = near != nullptr ? near->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The margins of the window system's frame around a window's client area:
// as the window system reports them once it has framed the window, else the
// style's title bar and frame, which a window not yet shown will get.
QMargins FrameMargins(QWidget* w) {
  const QRect frame = w->frameGeometry();
  const QRect inner = w->geometry();
  const QMargins reported(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                          frame.bottom() - inner.bottom());
  if (!reported.isNull() || (w->windowFlags() & Qt::FramelessWindowHint)) return reported;
  const int side = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
  return {side, w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w) + side, side, side};
}

// Keeps a framed window within the available area of its screen (the
// screen without its task bars): a resizable window larger than the area is
// made as large as the area, and a window is moved in so that its frame
// lies within it, its title bar first when it is still too large.
void KeepWithinScreen(WindowRecord& record) {
  QWidget* w = record.widget;
  if (w == nullptr || (w->windowFlags() & Qt::FramelessWindowHint) || (w->windowState() & Qt::WindowMaximized))
    return;
  QScreen* screen = QGuiApplication::screenAt(w->frameGeometry().center());
  if (screen == nullptr) screen = w->screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QMargins margins = FrameMargins(w);
  const int roomW = std::max(1, area.width() - margins.left() - margins.right());
  const int roomH = std::max(1, area.height() - margins.top() - margins.bottom());
  const bool resizable = (record.flags & (WindowFlag::kSizeBox | WindowFlag::kMaximizeBox)) != 0;
  if (resizable && (w->width() > roomW || w->height() > roomH)) {
    w->setMinimumSize(std::min(w->minimumWidth(), roomW), std::min(w->minimumHeight(), roomH));
    w->resize(std::min(w->width(), roomW), std::min(w->height(), roomH));
  }
  const int outerW = w->width() + margins.left() + margins.right();
  const int outerH = w->height() + margins.top() + margins.bottom();
  const QPoint at = w->frameGeometry().topLeft();
  const int x = std::max(area.left(), std::min(at.x(), area.left() + area.width() - outerW));
  const int y = std::max(area.top(), std::min(at.y(), area.top() + area.height() - outerH));
  if (x != at.x() || y != at.y()) w->move(x, y);
}

// Applies the size bounds; a window without a size box keeps its size.
void ApplySizeBounds(WindowRecord& w) {
  QWidget* widget = w.widget;
  if (!(w.flags & WindowFlag::kSizeBox) && !(w.flags & WindowFlag::kMaximizeBox)) {
    widget->setFixedSize(widget->size());
    return;
  }
  widget->setMinimumSize(w.minW == kLeaveUnchanged ? 0 : w.minW, w.minH == kLeaveUnchanged ? 0 : w.minH);
  widget->setMaximumSize(w.maxW == kLeaveUnchanged ? QWIDGETSIZE_MAX : w.maxW,
                         w.maxH == kLeaveUnchanged ? QWIDGETSIZE_MAX : w.maxH);
}

// Changing window flags or the parent hides a window in Qt; keep its place
// and visibility.
template <typename Change>
void ChangeKeepingPlace(QWidget* widget, Change change) {
  const bool visible = widget->isVisible();
  const QPoint position = widget->pos();
  const QSize size = widget->size();
  change();
  widget->move(position);
  widget->resize(size);
  if (visible) widget->show();
}

}  // namespace

namespace {

class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(int window, std::function<void()> action) : window_(window), action_(std::move(action)) {}

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Paint || !action_ || !object->isWidgetType()) return false;
    const WindowRecord* w = FindWindow(window_);
    if (w == nullptr || w->widget == nullptr || static_cast<QWidget*>(object)->window() != w->widget) return false;
    std::function<void()> action = std::move(action_);
    action_ = nullptr;
    deleteLater();
    action();
    return false;
  }

 private:
  int window_;
  std::function<void()> action_;
};

}  // namespace

void WatchFirstPaint(int window, std::function<void()> action) {
  auto* watch = new FirstPaintWatch(window, std::move(action));
  watch->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(watch);
}

void RefreshWindowShape(int window) {
  WindowRecord* w = FindWindow(window);
  // Grabbing a window that was never shown delivers its pending resize.
  static bool refreshing = false;
  if (w == nullptr || w->keyColour == kNoColour || refreshing) return;
  refreshing = true;
  QWidget* widget = w->widget;
  widget->clearMask();  // the picture is taken whole, then cut
  QImage shown = widget->grab().toImage();
  if (shown.size() != widget->size()) shown = shown.scaled(widget->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  widget->setMask(QPixmap::fromImage(shown).createMaskFromColor(QColourOf(w->keyColour), Qt::MaskInColor));
  refreshing = false;
}

}  // namespace detail

using namespace detail;

namespace {

bool TakesActivation(const QWidget* window) {
  return !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) &&
         !window->property("platActivationHeldOff").toBool();
}

// Notes the window that is active as a window is shown or activated: the
// one to give the activation back to when it goes.
void RememberActiveWindow(WindowRecord& record) {
  QWidget* active = QApplication::activeWindow();
  // None active for the moment (a desktop passing the activation between
  // two windows): the one active last, while it is still shown.
  if (active == nullptr) {
    const WindowRecord* last = FindWindow(g_lastActive);
    if (last != nullptr && last->widget != nullptr && last->widget->isVisible()) active = last->widget;
  }
  if (active != nullptr && active != record.widget) record.activeBefore = active;
}

// A window that holds the activation and is about to be hidden or freed
// gives it back to the window that had it, when that one is still shown,
// and does so while it is still shown itself: a desktop that sees the
// active window go takes the keyboard with it and chooses the next window
// itself (none, on X11 without a window manager; and it tells the program
// later, after any activation the program asked for meanwhile), so that
// the keys would reach nothing.
void GiveActivationBack(QPointer<QWidget> back) {
  if (!back || Disposed(back) || !back->isVisible() || !TakesActivation(back)) return;
  back->activateWindow();
  if (QApplication::activeWindow() != back) QApplication::setActiveWindow(back);
}

// A window that never takes the activation, activated all the same (a
// desktop may activate any window it shows), hands it back at once to the
// window that had it when it was shown.
void RefuseActivation(QWindow* activated) {
  if (activated == nullptr) return;
  for (auto& [number, record] : Ui().windows) {
    QWidget* widget = record.widget;
    if (widget == nullptr || widget->windowHandle() != activated || TakesActivation(widget)) continue;
    if (QApplication::activeWindow() == widget) GiveActivationBack(record.activeBefore);
    return;
  }
}

// A copy of a key event, of the type given.
QKeyEvent SameKey(QEvent::Type type, const QKeyEvent& key) {
  return QKeyEvent(type, key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                   key.nativeModifiers(), key.text(), key.isAutoRepeat(), static_cast<quint16>(key.count()));
}

// The keyboard shortcut of `window` that a key pressed in it would work,
// run as the key would run it there: a gadget that takes the key as its own
// edit (a field's undo) keeps it, as it does from Qt's shortcut map. The map
// itself goes by the active window, which is not yet `window` while the
// desktop hands the keys to another.
bool RunShortcutOf(QWidget* window, QWidget* target, const QKeyEvent& key) {
  QKeyEvent override = SameKey(QEvent::ShortcutOverride, key);
  QCoreApplication::sendEvent(target, &override);
  if (override.isAccepted() || !window->isEnabled()) return false;
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
  const QKeySequence pressed(QKeyCombination(modifiers, static_cast<Qt::Key>(key.key())));
  for (auto& [number, record] : Ui().windows) {
    if (record.widget != window) continue;
    for (auto& [keys, shortcuts] : record.shortcuts)
      for (QShortcut* shortcut : shortcuts)
        if (shortcut->isEnabled() && shortcut->key() == pressed) {
          Q_EMIT shortcut->activated();
          return true;
        }
  }
  return false;
}

// Keys that reach a window that does not take the activation go to the
// window it was shown over, and do there what they do pressed there, its
// keyboard shortcuts included: a desktop that activates each window it
// shows sends the keys to the new window until the program has handed the
// activation back, and a message waiting to take the keyboard must answer
// none of them (the space bar would press its Ok, Return its default).
class RefusedKeys : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    if (forwarding_ && type == QEvent::ShortcutOverride) {
      // A key passed on works no shortcut (RunShortcutOf found none of its
      // window's), nor one of the window the desktop made active meanwhile,
      // which Qt's shortcut map would go by.
      event->accept();
      return true;
    }
    QWidget* top = nullptr;
    if (auto* window = qobject_cast<QWindow*>(object)) {
      for (auto& [number, record] : Ui().windows)
        if (record.widget != nullptr && record.widget->windowHandle() == window) top = record.widget;
    } else if (object->isWidgetType()) {
      top = static_cast<QWidget*>(object)->window();
    }
    if (top == nullptr || TakesActivation(top)) return false;
    QPointer<QWidget> back;
    for (auto& [number, record] : Ui().windows)
      if (record.widget == top) back = record.activeBefore;
    if (!back || Disposed(back) || !back->isVisible() || !TakesActivation(back)) return false;
    if (type == QEvent::ShortcutOverride) {
      // Taken as a key: no shortcut of the refusing window answers it.
      event->accept();
      return true;
    }
    QWidget* target = back->focusWidget() != nullptr ? back->focusWidget() : back.data();
    const auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress && RunShortcutOf(back, target, *key)) return true;
    QKeyEvent copy = SameKey(type, *key);
    forwarding_ = true;
    QCoreApplication::sendEvent(target, &copy);
    forwarding_ = false;
    return true;
  }

 private:
  bool forwarding_ = false;  // a key is being passed on
};

void WatchRefusedActivations() {
  static QPointer<QObject> watch;
  if (watch) return;
  watch = new RefusedKeys(QCoreApplication::instance());
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watch, &RefuseActivation);
  QCoreApplication::instance()->installEventFilter(watch);
}

}  // namespace

void AfterWindowPainted(int window, std::function<void()> action) {
  detail::WatchFirstPaint(window, [action = std::move(action)]() mutable {
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(action));
  });
}

int OpenWindow(int window, int x, int y, int w, int h, std::string_view title, unsigned flags, int owner) {
  if (!QApplication::instance()) return -1;
  auto& ui = Ui();
  window = ClaimNumber(window, ui.windows, ui.nextFreeWindow);
  if (window < 0) return -1;
  if (ui.windows.count(window)) FreeWindow(window);
  QWidget* ownerWidget = WindowWidgetOf(owner);
  auto* widget = new WindowWidget(window, ownerWidget, OwnedFlags(QtWindowFlags(flags), ownerWidget != nullptr));
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  widget->setWindowTitle(Q(title));
  widget->resize(std::max(1, w), std::max(1, h));

  QRect area = ScreenArea(ownerWidget);
  if ((flags & WindowFlag::kCentreOwner) && ownerWidget != nullptr) {
    QRect o = ownerWidget->geometry();
    widget->move(o.x() + (o.width() - w) / 2, o.y() + (o.height() - h) / 2);
  } else if (flags & (WindowFlag::kCentreScreen | WindowFlag::kCentreOwner)) {
    widget->move(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2);
  } else {
    widget->move(x, y);
  }
  if ((flags & WindowFlag::kModal) && ownerWidget != nullptr) widget->setWindowModality(Qt::WindowModal);

  widget->setProperty("platWindow", window);  // its number, also once freed (the test driver's desktop watch)
  WindowRecord& record = ui.windows[window];
  record = WindowRecord{};
  record.widget = widget;
  record.flags = flags;
  record.owner = ownerWidget != nullptr ? owner : kNoOwner;
  KeepWithinScreen(record);
  ApplySizeBounds(record);

  if (!(flags & WindowFlag::kNoGadgetList)) {
    ui.current = GadgetList{window, -1, -1};
    ui.listStack.clear();
  }
  if (flags & WindowFlag::kNoActivation) {
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    WatchRefusedActivations();
  }
  if (flags & WindowFlag::kMaximized) widget->setWindowState(Qt::WindowMaximized);
  if (!(flags & WindowFlag::kHidden)) {
    RememberActiveWindow(record);
    widget->show();
    KeepWithinScreen(record);  // now with its frame as the window system made it
  }
  return window;
}

bool IsWindow(int window) { return FindWindow(window) != nullptr; }

void FreeWindow(int window) {
  auto& ui = Ui();
  auto it = ui.windows.find(window);
  if (it == ui.windows.end()) return;
  QPointer<QWidget> widget = it->second.widget;
  const QPointer<QWidget> activeBefore =
      widget && QApplication::activeWindow() == widget ? it->second.activeBefore : QPointer<QWidget>();
  // Gadgets of the window go with it.
  std::vector<int> gadgets;
  for (auto& [number, g] : ui.gadgets)
    if (g.window == window) gadgets.push_back(number);
  for (int g : gadgets) ui.gadgets.erase(g);
  ForgetStatusBarsOf(window);
  ui.windows.erase(it);
  // Windows it owned lose their owner record (Qt deletes owned windows with
  // their owner, so detach them first).
  for (auto& [number, w] : ui.windows) {
    if (w.owner == window && w.widget) {
      w.owner = kNoOwner;
      QWidget* child = w.widget;
      ChangeKeepingPlace(child, [child] { child->setParent(nullptr, OwnedFlags(child->windowFlags(), false)); });
    }
  }
  if (ui.current.window == window) ui.current = GadgetList{};
  std::erase_if(ui.listStack, [window](const GadgetList& l) { return l.window == window; });
  ForgetQueuedEvents(window, -1);
  GiveActivationBack(activeBefore);
  DisposeWidget(widget.data());
}

std::vector<int> WindowNumbers() {
  std::vector<int> numbers;
  for (auto& [number, w] : Ui().windows)
    if (w.widget) numbers.push_back(number);
  return numbers;
}

void HideWindow(int window, bool hide) {
  WindowRecord* record = FindWindow(window);
  QWidget* w = WindowWidgetOf(window);
  if (record == nullptr || w == nullptr) return;
  if (!hide) {
    const bool shown = w->isVisible();
    if (!shown) RememberActiveWindow(*record);
    w->setVisible(true);
    // The screen may have changed, or the owner it was centred on moved,
    // since it was opened; shown, a change of its size reaches its program.
    if (!shown) KeepWithinScreen(*record);
    return;
  }
  if (w->isVisible() && QApplication::activeWindow() == w) GiveActivationBack(record->activeBefore);
  w->setVisible(false);
}

bool IsWindowHidden(int window) {
  QWidget* w = WindowWidgetOf(window);
  return w == nullptr || !w->isVisible();
}

void DisableWindow(int window, bool disable) {
  WindowRecord* record = FindWindow(window);
  QWidget* w = WindowWidgetOf(window);
  if (record == nullptr || w == nullptr) return;
  // Qt takes the keyboard focus from a window it disables and leaves it
  // nowhere when the window is enabled again: the gadget that had it gets it
  // back, as after a message or a dialog on any desktop.
  if (disable && w->isEnabled()) {
    record->focusWhileDisabled = w->focusWidget();
    EndHeldPresses(window);
  }
  w->setEnabled(!disable);
  // Qt disables child windows with their parent; an owned window keeps its
  // own state (a dialog stays usable while it blocks its owner).
  if (disable)
    for (QWidget* owned : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (owned->isWindow() && !owned->testAttribute(Qt::WA_ForceDisabled)) owned->setEnabled(true);
  if (disable) return;
  QPointer<QWidget> focus = record->focusWhileDisabled;
  record->focusWhileDisabled = nullptr;
  if (focus && w->focusWidget() == nullptr && focus->window() == w && !Disposed(focus) && focus->isEnabled() &&
      focus->isVisibleTo(w))
    focus->setFocus(Qt::OtherFocusReason);
}

bool IsWindowDisabled(int window) {
  QWidget* w = WindowWidgetOf(window);
  return w != nullptr && !w->isEnabled();
}

void SetWindowTitle(int window, std::string_view title) {
  if (QWidget* w = WindowWidgetOf(window)) w->setWindowTitle(Q(title));
}

std::string GetWindowTitle(int window) {
  QWidget* w = WindowWidgetOf(window);
  return w != nullptr ? U(w->windowTitle()) : std::string();
}

void SetProgramName(std::string_view name) { QCoreApplication::setApplicationName(Q(name)); }

std::string ShownWindowTitle(int window) {
  QWidget* w = WindowWidgetOf(window);
  if (w == nullptr) return std::string();
  // The toolkit's own rule for a window without a title.
  return U(w->windowTitle().isEmpty() ? QCoreApplication::applicationName() : w->windowTitle());
}

void SetWindowOwner(int window, int owner) {
  WindowRecord* w = FindWindow(window);
  if (w == nullptr || owner == window) return;
  QWidget* ownerWidget = WindowWidgetOf(owner);
  QWidget* widget = w->widget;
  w->owner = ownerWidget != nullptr ? owner : kNoOwner;
  ChangeKeepingPlace(widget,
                     [&] { widget->setParent(ownerWidget, OwnedFlags(widget->windowFlags(), ownerWidget != nullptr)); });
}

int GetWindowOwner(int window) {
  WindowRecord* w = FindWindow(window);
  return w != nullptr ? w->owner : kNoOwner;
}

void SetWindowTopMost(int window, bool topMost) {
  WindowRecord* w = FindWindow(window);
  if (w == nullptr) return;
  QWidget* widget = w->widget;
  if (widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topMost) return;
  if (topMost) w->flags |= WindowFlag::kTopMost;
  else w->flags &= ~WindowFlag::kTopMost;
  if (QWindow* native = widget->windowHandle()) {
    // A window the system already has is told in place: changing a widget's
    // flags makes its window again, hidden, and showing it again maps it
    // anew (a flicker, and a wait for the system, each time).
    const Qt::WindowFlags flags = topMost ? widget->windowFlags() | Qt::WindowStaysOnTopHint
                                          : widget->windowFlags() & ~Qt::WindowStaysOnTopHint;
    widget->overrideWindowFlags(flags);
    native->setFlags(flags);
    return;
  }
  ChangeKeepingPlace(widget, [&] { widget->setWindowFlag(Qt::WindowStaysOnTopHint, topMost); });
}

void SetWindowColour(int window, int colour) {
  QWidget* w = WindowWidgetOf(window);
  if (w == nullptr) return;
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, colour == kNoColour ? QApplication::palette().color(QPalette::Window)
                                                          : QColourOf(colour));
  w->setPalette(palette);
  w->setAutoFillBackground(colour != kNoColour);
}

void SetWindowTransparentColour(int window, int colour) {
  WindowRecord* w = FindWindow(window);
  if (w == nullptr) return;
  w->keyColour = colour < 0 ? kNoColour : (colour & 0xFFFFFF);
  if (w->keyColour == kNoColour) w->widget->clearMask();
  else RefreshWindowShape(window);
}

int GetWindowTransparentColour(int window) {
  WindowRecord* w = FindWindow(window);
  return w != nullptr ? w->keyColour : kNoColour;
}

void SetWindowData(int window, int value) {
  if (WindowRecord* w = FindWindow(window)) w->data = value;
}

int GetWindowData(int window) {
  WindowRecord* w = FindWindow(window);
  return w != nullptr ? w->data : 0;
}

int WindowX(int window) { return Measure(WindowWidgetOf(window), [](QWidget* w) { return w->frameGeometry().x(); }); }
int WindowY(int window) { return Measure(WindowWidgetOf(window), [](QWidget* w) { return w->frameGeometry().y(); }); }
int WindowWidth(int window) { return Measure(WindowWidgetOf(window), [](QWidget* w) { return w->width(); }); }
int WindowHeight(int window) { return Measure(WindowWidgetOf(window), [](QWidget* w) { return w->height(); }); }
int WindowOuterWidth(int window) { return Measure(WindowWidgetOf(window), [](QWidget* w) { return w->frameGeometry().width(); }); }
int WindowOuterHeight(int window) { return Measure(WindowWidgetOf(window), [](QWidget* w) { return w->frameGeometry().height(); }); }
int WindowClientScreenX(int window) { return Measure(WindowWidgetOf(window), [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)).x(); }); }
int WindowClientScreenY(int window) { return Measure(WindowWidgetOf(window), [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)).y(); }); }

void ResizeWindow(int window, int x, int y, int w, int h) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr) return;
  QWidget* widget = record->widget;
  const QRect frame = widget->frameGeometry();
  if (x != kLeaveUnchanged || y != kLeaveUnchanged)
    widget->move(x == kLeaveUnchanged ? frame.x() : x, y == kLeaveUnchanged ? frame.y() : y);
  if (w != kLeaveUnchanged || h != kLeaveUnchanged) {
    QSize size(w == kLeaveUnchanged ? widget->width() : std::max(1, w),
               h == kLeaveUnchanged ? widget->height() : std::max(1, h));
    const bool fixed = !(record->flags & (WindowFlag::kSizeBox | WindowFlag::kMaximizeBox));
    if (fixed) widget->setFixedSize(size);
    else widget->resize(size);
  }
}

void SetWindowSizeBounds(int window, int minW, int minH, int maxW, int maxH) {
  WindowRecord* w = FindWindow(window);
  if (w == nullptr) return;
  w->minW = minW, w->minH = minH, w->maxW = maxW, w->maxH = maxH;
  ApplySizeBounds(*w);
}

void CentreWindowOnScreen(int window) {
  QWidget* w = WindowWidgetOf(window);
  if (w == nullptr) return;
  QRect area = ScreenArea(w);
  QRect frame = w->frameGeometry();
  w->move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
}

void CentreWindowOn(int window, int parent) {
  QWidget* w = WindowWidgetOf(window);
  QWidget* p = WindowWidgetOf(parent);
  if (w == nullptr) return;
  if (p == nullptr) return CentreWindowOnScreen(window);
  QRect o = p->frameGeometry();
  QRect frame = w->frameGeometry();
  w->move(o.x() + (o.width() - frame.width()) / 2, o.y() + (o.height() - frame.height()) / 2);
}

void ActivateWindow(int window) {
  QWidget* w = WindowWidgetOf(window);
  if (w == nullptr) return;
  w->raise();
  if (!TakesActivation(w)) return;
  if (WindowRecord* record = FindWindow(window)) RememberActiveWindow(*record);
  w->activateWindow();
  if (QApplication::activeWindow() != w && w->isVisible()) QApplication::setActiveWindow(w);
}

void HoldOffActivation(int window, bool hold) {
  WindowRecord* record = FindWindow(window);
  QWidget* w = WindowWidgetOf(window);
  if (record == nullptr || w == nullptr) return;
  w->setProperty("platActivationHeldOff", hold);
  w->setAttribute(Qt::WA_ShowWithoutActivating, hold || (record->flags & WindowFlag::kNoActivation) != 0);
  if (hold) WatchRefusedActivations();
}

int ActiveWindow() {
  QWidget* active = QApplication::activeWindow();
  if (active == nullptr) return -1;
  for (auto& [number, w] : Ui().windows)
    if (w.widget == active) return number;
  return -1;
}

int LastActiveWindow() {
  const int active = ActiveWindow();
  if (active >= 0) return active;
  const WindowRecord* w = FindWindow(detail::g_lastActive);
  return w != nullptr && w->widget != nullptr && w->widget->isVisible() ? detail::g_lastActive : -1;
}

void SetWindowMaximized(int window, bool maximized) {
  QWidget* w = WindowWidgetOf(window);
  if (w == nullptr) return;
  Qt::WindowStates state = w->windowState();
  w->setWindowState(maximized ? (state | Qt::WindowMaximized) : (state & ~Qt::WindowMaximized));
}

bool IsWindowMaximized(int window) {
  QWidget* w = WindowWidgetOf(window);
  return w != nullptr && (w->windowState() & Qt::WindowMaximized);
}

bool IsWindowMinimized(int window) {
  QWidget* w = WindowWidgetOf(window);
  return w != nullptr && (w->windowState() & Qt::WindowMinimized);
}

void AddKeyboardShortcut(int window, int key, int modifiers, int menu) {
  WindowRecord* w = FindWindow(window);
  if (w == nullptr) return;
  RemoveKeyboardShortcut(window, key, modifiers);
  const int combined = QtKeyFromVirtualKey(key) | static_cast<int>(QtModifiers(modifiers));
  auto post = [window, menu] { PostMenuEvent(window, menu); };
  auto make = [&](int sequence) {
    auto* shortcut = new QShortcut(QKeySequence(sequence), w->widget);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, post);
    QObject::connect(shortcut, &QShortcut::activatedAmbiguously, post);
    w->shortcuts[{key, modifiers}].push_back(shortcut);
  };
  make(combined);
  // The numeric keypad's Enter counts as Return.
  if (key == Key::kReturn) make(Qt::Key_Enter | static_cast<int>(QtModifiers(modifiers)));
}

void RemoveKeyboardShortcut(int window, int key, int modifiers) {
  WindowRecord* w = FindWindow(window);
  if (w == nullptr) return;
  auto it = w->shortcuts.find({key, modifiers});
  if (it == w->shortcuts.end()) return;
  for (QShortcut* shortcut : it->second) delete shortcut;
  w->shortcuts.erase(it);
}

void RemoveAllKeyboardShortcuts(int window) {
  WindowRecord* w = FindWindow(window);
  if (w == nullptr) return;
  for (auto& [key, list] : w->shortcuts)
    for (QShortcut* shortcut : list) delete shortcut;
  w->shortcuts.clear();
}

void BindWindowMoveCallback(int window, std::function<void(int)> callback) {
  if (window == kAnyWindow) {
    Ui().windows[kAnyWindow].moveCallback = std::move(callback);  // a record with no widget
    return;
  }
  if (WindowRecord* w = FindWindow(window)) w->moveCallback = std::move(callback);
}

void SetWindowMessageCallback(int window, std::function<void(const SystemNotification&)> callback) {
  if (WindowRecord* w = FindWindow(window)) w->messageCallback = std::move(callback);
}

}  // namespace plat
