// Drop targets (files from the system, the program's private drags) and
// private drag sources.

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include "platform/ui_internal.h"

namespace plat::detail {
namespace {

// The widget that receives the drag events of a gadget.
QWidget* DropReceiver(QWidget* widget) {
  // Scroll areas, item views among them, get their mouse and drag events on the viewport, so
  // filters and the accept flag belong there.
  if (auto* view = qobject_cast<QAbstractScrollArea*>(widget)) return view->viewport();
  return widget;
}

// Reads the first field of the "type:source" payload, so "7:12" gives 7. The result is 0 when the
// format is absent or the field is no number, and callers take 0 as "not a private drag".
int PrivateTypeOf(const QMimeData* mime) {
  if (!mime->hasFormat(QLatin1String(kPrivateMime))) return 0;
  return QString::fromUtf8(mime->data(QLatin1String(kPrivateMime))).section(QLatin1Char(':'), 0, 0).toInt();
}

// Reads the second field, the gadget number of the source: 12 for "7:12". Call it once
// PrivateTypeOf has returned a nonzero type.
int PrivateSourceOf(const QMimeData* mime) {
  return QString::fromUtf8(mime->data(QLatin1String(kPrivateMime))).section(QLatin1Char(':'), 1, 1).toInt();
}

// Turns toolkit drags over one gadget into a kDrop event. It keeps the gadget's number and looks
// the record up for each event, so changed drop settings apply at once and a gadget that is gone
// refuses drops.
class DropFilter : public QObject {
 public:
  DropFilter(QObject* parent, int gadget) : QObject(parent), gadget_(gadget) {}
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (Accepts(drag->mimeData())) {
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        } else {
          drag->ignore();
        }
        // Consumed whether accepted or not, so the widget's own drag handling cannot overrule the
        // answer.
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* mime = drop->mimeData();
        // Tested again at the drop, as the gadget's settings may have changed since the last move.
        if (!Accepts(mime)) {
          drop->ignore();
          return true;
        }
        Event e;
        e.kind = EventKind::kDrop;
        e.gadget = gadget_;
        e.window = GadgetWindow(gadget_);
        e.x = drop->position().toPoint().x();
        e.y = drop->position().toPoint().y();
        // A private type takes precedence: a drag that also carries URLs is reported as private,
        // without its file list.
        if (const int type = PrivateTypeOf(mime); type != 0) {
          e.dropType = DropType::kPrivate;
          e.privateType = type;
          e.dropSource = PrivateSourceOf(mime);
        } else {
          e.dropType = DropType::kFiles;
          QStringList paths;
          // Remote URLs are left out; Accepts has made sure that at least one local file remains.
          for (const QUrl& url : mime->urls())
            if (url.isLocalFile()) paths << url.toLocalFile();
          e.dropFiles = U(paths.join(QLatin1Char('\n')));
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        PushEvent(e);
        return true;
      }
      default: return false;
    }
  }

 private:
  bool Accepts(const QMimeData* mime) const {
    GadgetRecord* g = FindGadget(gadget_);
    if (g == nullptr || mime == nullptr) return false;
    // Types must match exactly, and a private drag never falls through to the file test.
    if (const int type = PrivateTypeOf(mime); type != 0) return g->dropPrivateType == type;
    if (!g->dropFiles || !mime->hasUrls()) return false;
    for (const QUrl& url : mime->urls())
      if (url.isLocalFile()) return true;
    return false;
  }
  int gadget_;
};

// Watches the mouse on a gadget and starts a private drag once the pointer, with the left button
// held, has moved far enough from the press.
class DragSourceFilter : public QObject {
 public:
  DragSourceFilter(QObject* parent, int gadget) : QObject(parent), gadget_(gadget) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton) pressAt_ = e->position().toPoint(), pressed_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      pressed_ = false;
    } else if (event->type() == QEvent::MouseMove && pressed_) {
      auto* e = static_cast<QMouseEvent*>(event);
      // The release may have gone to another widget; without this test a later move would start a
      // drag with no button down.
      if (!(e->buttons() & Qt::LeftButton)) {
        pressed_ = false;
      } else if ((e->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared first because StartDrag blocks until the drag ends, and one press must start one
        // drag only.
        pressed_ = false;
        StartDrag();
        return true;
      }
    }
    return false;
  }

 private:
  void StartDrag() {
    GadgetRecord* g = FindGadget(gadget_);
    if (g == nullptr || g->dragType == 0) return;
    RaiseGadgetEvent(gadget_, GadgetEventType::kDragStart);
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(kPrivateMime), QStringLiteral("%1:%2").arg(g->dragType).arg(gadget_).toUtf8());
    auto* drag = new QDrag(g->widget);
    // The drag takes ownership of the mime data.
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
  }
  int gadget_;
  QPoint pressAt_;
  bool pressed_ = false;
};

}  // namespace

// Call again after changing a gadget's drop settings: the accept flags are recomputed each time,
// while the property keeps a second filter from reporting every drop twice.
void InstallDropHandling(int gadget) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  QWidget* receiver = DropReceiver(g->widget);
  const bool accept = g->dropFiles || g->dropPrivateType != 0;
  g->widget->setAcceptDrops(accept);
  receiver->setAcceptDrops(accept);
  if (!receiver->property("platDropFilter").toBool()) {
    // The receiver is the filter's parent and deletes it along with itself.
    receiver->installEventFilter(new DropFilter(receiver, gadget));
    receiver->setProperty("platDropFilter", true);
  }
}

void InstallDragSource(int gadget) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  QWidget* receiver = DropReceiver(g->widget);
  if (!receiver->property("platDragFilter").toBool()) {
    receiver->installEventFilter(new DragSourceFilter(receiver, gadget));
    receiver->setProperty("platDragFilter", true);
  }
}

// For the test driver: delivers a drop as the toolkit would.
bool DeliverDrop(int gadget, QMimeData* mime) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return false;
  QWidget* receiver = DropReceiver(g->widget);
  const QPoint centre = receiver->rect().center();
  QDragEnterEvent enter(centre, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(receiver, &enter);
  // As in a real drag, a refused enter means that no drop follows.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(centre), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(receiver, &drop);
  return drop.isAccepted();
}

// Builds the payload StartDrag would send. The caller owns the result.
QMimeData* PrivateDragData(int privateType, int source) {
  auto* mime = new QMimeData;
  mime->setData(QLatin1String(kPrivateMime), QStringLiteral("%1:%2").arg(privateType).arg(source).toUtf8());
  return mime;
}

}  // namespace plat::detail
