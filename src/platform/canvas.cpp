// Canvas gadgets: a widget showing a backing image that drawing paints into,
// and the mouse and keyboard events of the canvas.

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QWheelEvent>
#include <QWidget>

#include <map>
#include <mutex>

#include "platform/qt_bridge.h"
#include "platform/ui_internal.h"

namespace plat {
namespace detail {
namespace {

class CanvasWidget;

// The keys held down, each with the canvas that took its press. A canvas
// takes a key's auto-repeats only when it took the key's press: a key that
// answered a message (or went to any other window) and is held on after the
// message is gone does not type into the canvas that has the keyboard then.
std::map<int, int>& KeysDown() {
  static std::map<int, int> keys;
  return keys;
}

// Drawing threads find a canvas's backing image here, not in the window
// registry (which only the window thread may touch).
struct CanvasTable {
  std::mutex mutex;
  std::map<int, CanvasWidget*> canvases;
};
CanvasTable& Canvases() {
  static CanvasTable table;
  return table;
}

class CanvasWidget : public QWidget {
 public:
  CanvasWidget(QWidget* parent, int gadget, unsigned flags) : QWidget(parent), gadget_(gadget) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy((flags & GadgetFlag::kKeyboard) ? Qt::StrongFocus : Qt::NoFocus);
    keyboard_ = flags & GadgetFlag::kKeyboard;
    std::lock_guard lock(Canvases().mutex);
    Canvases().canvases[gadget_] = this;
    CanvasPixelsChanged(gadget_, false);
  }
  ~CanvasWidget() override { Unlist(); }

  QImage* Backing() {
    if (backing_.size() != size()) Resize(size());
    return &backing_;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (Disposed(this)) return;  // hidden, its pixels given back
    QPainter painter(this);
    painter.drawImage(0, 0, *Backing());
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Resize(event->size());
  }
  bool event(QEvent* e) override {
    // A freed canvas leaves the table at once (its widget goes later) and
    // gives its pixels back then, so that the canvases made next (the next
    // report's boxes) take that memory rather than new pages.
    if (e->type() == QEvent::DynamicPropertyChange && Disposed(this)) {
      Unlist();
      if (!CanvasDrawingOpen(gadget_)) backing_ = QImage();
    }
    // A disposed canvas waits for deletion and reports nothing.
    if (Disposed(this) && e->type() != QEvent::DeferredDelete && e->type() != QEvent::Paint) return true;
    return QWidget::event(e);
  }
  void mousePressEvent(QMouseEvent* e) override { Raise(DownType(e->button()), e); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const bool inside = rect().contains(e->position().toPoint());
    switch (e->button()) {
      case Qt::LeftButton:
        Raise(GadgetEventType::kLeftButtonUp, e);
        if (inside) Raise(GadgetEventType::kLeftClick, e);
        break;
      case Qt::RightButton:
        Raise(GadgetEventType::kRightButtonUp, e);
        if (inside) Raise(GadgetEventType::kRightClick, e);
        break;
      case Qt::MiddleButton: Raise(GadgetEventType::kMiddleButtonUp, e); break;
      default: break;
    }
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // The second press of a double click: down, then the double click.
    Raise(DownType(e->button()), e);
    if (e->button() == Qt::LeftButton) Raise(GadgetEventType::kLeftDoubleClick, e);
    if (e->button() == Qt::RightButton) Raise(GadgetEventType::kRightDoubleClick, e);
  }
  void mouseMoveEvent(QMouseEvent* e) override { Raise(GadgetEventType::kMouseMove, e); }
  void wheelEvent(QWheelEvent* e) override {
    Event event = Snapshot(e->position().toPoint(), e->buttons(), e->modifiers());
    event.wheelDelta = e->angleDelta().y() / 120;
    if (event.wheelDelta == 0) event.wheelDelta = e->angleDelta().y() > 0 ? 1 : (e->angleDelta().y() < 0 ? -1 : 0);
    RaiseGadgetEvent(gadget_, GadgetEventType::kMouseWheel, event);
  }
  void enterEvent(QEnterEvent* e) override {
    RaiseGadgetEvent(gadget_, GadgetEventType::kMouseEnter,
                     Snapshot(e->position().toPoint(), e->buttons(), e->modifiers()));
  }
  void leaveEvent(QEvent*) override {
    RaiseGadgetEvent(gadget_, GadgetEventType::kMouseLeave,
                     Snapshot(mapFromGlobal(QCursor::pos()), Qt::NoButton, Qt::NoModifier));
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->isAutoRepeat()) {
      const auto down = KeysDown().find(e->key());
      if (down == KeysDown().end() || down->second != gadget_) return;
    } else {
      KeysDown()[e->key()] = gadget_;
    }
    Event event = Snapshot(mapFromGlobal(QCursor::pos()), Qt::NoButton, e->modifiers());
    event.key = VirtualKeyFromQt(e->key());
    RaiseGadgetEvent(gadget_, GadgetEventType::kKeyDown, event);
    const QString text = e->text();
    if (!text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127 &&
        !(e->modifiers() & Qt::ControlModifier)) {
      event.character = static_cast<int>(text.toUcs4().value(0));
      RaiseGadgetEvent(gadget_, GadgetEventType::kInput, event);
    }
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (e->isAutoRepeat()) return;
    KeysDown().erase(e->key());
    Event event = Snapshot(mapFromGlobal(QCursor::pos()), Qt::NoButton, e->modifiers());
    event.key = VirtualKeyFromQt(e->key());
    RaiseGadgetEvent(gadget_, GadgetEventType::kKeyUp, event);
  }
  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    RaiseGadgetEvent(gadget_, GadgetEventType::kFocus);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    RaiseGadgetEvent(gadget_, GadgetEventType::kLostFocus);
  }
  // A canvas that takes the keyboard gets Tab as a key, not as focus moves.
  bool focusNextPrevChild(bool next) override { return keyboard_ ? false : QWidget::focusNextPrevChild(next); }

 private:
  static GadgetEventType DownType(Qt::MouseButton button) {
    switch (button) {
      case Qt::RightButton: return GadgetEventType::kRightButtonDown;
      case Qt::MiddleButton: return GadgetEventType::kMiddleButtonDown;
      default: return GadgetEventType::kLeftButtonDown;
    }
  }
  static int Buttons(Qt::MouseButtons buttons) {
    int b = 0;
    if (buttons & Qt::LeftButton) b |= MouseButton::kLeft;
    if (buttons & Qt::RightButton) b |= MouseButton::kRight;
    if (buttons & Qt::MiddleButton) b |= MouseButton::kMiddle;
    return b;
  }
  static Event Snapshot(QPoint position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    Event e;
    e.x = position.x();
    e.y = position.y();
    e.buttons = Buttons(buttons);
    e.modifiers = ModifiersFromQt(modifiers);
    return e;
  }
  void Raise(GadgetEventType type, QMouseEvent* e) {
    RaiseGadgetEvent(gadget_, type, Snapshot(e->position().toPoint(), e->buttons(), e->modifiers()));
  }
  // A new size keeps the drawing; the new area is white.
  void Resize(QSize size) {
    if (backing_.size() == size) return;
    CanvasPixelsChanged(gadget_, false);
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    if (!backing_.isNull()) {
      QPainter painter(&image);
      painter.drawImage(0, 0, backing_);
    }
    backing_ = image;
  }

  void Unlist() {
    std::lock_guard lock(Canvases().mutex);
    auto it = Canvases().canvases.find(gadget_);
    if (it != Canvases().canvases.end() && it->second == this) {
      Canvases().canvases.erase(it);
      CanvasPixelsChanged(gadget_, true);
    }
  }

  int gadget_;
  bool keyboard_ = false;
  QImage backing_;
};

bool OnWindowThread() {
  auto* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

QWidget* NewCanvasWidget(QWidget* parent, int gadget, unsigned flags) {
  return new CanvasWidget(parent, gadget, flags);
}

void SetCanvasCursor(QWidget* widget, int cursor) {
  if (widget == nullptr) return;
  switch (static_cast<Cursor>(cursor)) {
    case Cursor::kDefault: widget->unsetCursor(); break;
    case Cursor::kCross: widget->setCursor(Qt::CrossCursor); break;
    case Cursor::kIBeam: widget->setCursor(Qt::IBeamCursor); break;
    case Cursor::kHand: widget->setCursor(Qt::PointingHandCursor); break;
    case Cursor::kBusy: widget->setCursor(Qt::WaitCursor); break;
    case Cursor::kLeftRight: widget->setCursor(Qt::SizeHorCursor); break;
    case Cursor::kUpDown: widget->setCursor(Qt::SizeVerCursor); break;
    case Cursor::kLeftUpRightDown: widget->setCursor(Qt::SizeFDiagCursor); break;
    case Cursor::kLeftDownRightUp: widget->setCursor(Qt::SizeBDiagCursor); break;
    case Cursor::kMove: widget->setCursor(Qt::SizeAllCursor); break;
    case Cursor::kInvisible: widget->setCursor(Qt::BlankCursor); break;
  }
}

QImage* CanvasBackingImage(int gadget) {
  if (!OnWindowThread()) {
    // A drawing thread: the program keeps the canvas (its size and life)
    // unchanged while the thread draws on it.
    std::lock_guard lock(Canvases().mutex);
    auto it = Canvases().canvases.find(gadget);
    return it != Canvases().canvases.end() ? it->second->Backing() : nullptr;
  }
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->kind != GadgetKind::kCanvas) return nullptr;
  return static_cast<CanvasWidget*>(g->widget.data())->Backing();
}

void CanvasChanged(int gadget) {
  if (!OnWindowThread()) {
    // Widgets are repainted on the window thread only.
    if (auto* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [gadget] { CanvasChanged(gadget); }, Qt::QueuedConnection);
    return;
  }
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->kind != GadgetKind::kCanvas) return;
  g->widget->update();
  RefreshWindowShape(g->window);
}

}  // namespace detail
}  // namespace plat
