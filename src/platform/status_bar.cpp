// Status bars along the bottom of a window's inner area.

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include "platform/status_bar.h"
#include "platform/ui_internal.h"

namespace plat {
namespace detail {
namespace {

// Creates numbered status bars as child frames of a window and fills them with fields, each a
// frame with a text label and a progress bar inside. The bar's record holds its window's number
// and the window's record holds the bar's; CreateStatusBar and FreeStatusBar keep the two in step.
// The other calls find their bar or field by number first, and without a match do nothing or
// return a neutral value. LayoutStatusBar places the bar by the window's size at the time of the
// call.
StatusBarRecord* FindBar(int bar) {
  auto& bars = Ui().statusBars;
  auto it = bars.find(bar);
  // A record whose widget is gone counts as no bar, so callers use b->widget without testing it.
  return it != bars.end() && it->second.widget ? &it->second : nullptr;
}

// Do not keep the pointer across AddStatusBarField, whose push_back may move the fields.
StatusField* FindField(int bar, int field) {
  StatusBarRecord* b = FindBar(bar);
  if (b == nullptr || field < 0 || field >= static_cast<int>(b->fields.size())) return nullptr;
  return &b->fields[static_cast<size_t>(field)];
}

// A font 20 pixels high gives 28; one 12 high would give 20 and is raised to 22.
int BarHeight(const QWidget* bar) { return std::max(22, bar->fontMetrics().height() + 8); }

}  // namespace

void LayoutStatusBar(int window) {
  WindowRecord* w = FindWindow(window);
  if (w == nullptr || w->statusBar < 0) return;
  StatusBarRecord* b = FindBar(w->statusBar);
  if (b == nullptr) return;
  QWidget* bar = b->widget;
  const int height = BarHeight(bar);
  bar->setGeometry(0, w->widget->height() - height, w->widget->width(), height);
  // Keeps the bar above gadgets that reach down to the window's bottom edge.
  bar->raise();
}

// Drops only the records. The frames are children of the window's widget and go with it, and the
// window's own statusBar number is not touched.
void ForgetStatusBarsOf(int window) {
  std::erase_if(Ui().statusBars, [window](const auto& entry) { return entry.second.window == window; });
}

}  // namespace detail

using namespace detail;

int CreateStatusBar(int bar, int window) {
  WindowRecord* w = FindWindow(window);
  if (w == nullptr) return -1;
  auto& ui = Ui();
  bar = ClaimNumber(bar, ui.statusBars, ui.nextFreeStatusBar);
  if (bar < 0) return -1;
  // Removes a bar already using this number, even on another window, and then the bar this window
  // had. If they are the same bar, the first call has set w->statusBar to -1 and the second is
  // skipped.
  FreeStatusBar(bar);
  if (w->statusBar >= 0) FreeStatusBar(w->statusBar);
  auto* widget = new QFrame(w->widget);
  widget->setObjectName(QStringLiteral("platStatusBar"));
  widget->setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(widget);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  StatusBarRecord& record = ui.statusBars[bar];
  record = StatusBarRecord{};
  record.window = window;
  record.widget = widget;
  // Must be set before LayoutStatusBar, which finds the bar through this number.
  w->statusBar = bar;
  LayoutStatusBar(window);
  // A child added to a window that is already showing stays hidden until it is shown itself.
  widget->show();
  return bar;
}

bool IsStatusBar(int bar) { return FindBar(bar) != nullptr; }

void FreeStatusBar(int bar) {
  auto& bars = Ui().statusBars;
  auto it = bars.find(bar);
  if (it == bars.end()) return;
  if (WindowRecord* w = FindWindow(it->second.window); w && w->statusBar == bar) w->statusBar = -1;
  DisposeWidget(it->second.widget.data());
  bars.erase(it);
}

int AddStatusBarField(int bar, int width) {
  StatusBarRecord* b = FindBar(bar);
  if (b == nullptr) return -1;
  auto* frame = new QFrame(b->widget);
  frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* inside = new QHBoxLayout(frame);
  inside->setContentsMargins(2, 0, 2, 0);
  inside->setSpacing(2);
  auto* label = new QLabel(frame);
  label->setTextFormat(Qt::PlainText);
  auto* progress = new QProgressBar(frame);
  progress->setTextVisible(false);
  progress->hide();  // until the field shows progress
  label->hide();     // until it shows text or an image
  inside->addWidget(label, 1);
  inside->addWidget(progress, 1);
  // The cast relies on CreateStatusBar having given the bar this kind of layout.
  auto* layout = static_cast<QHBoxLayout*>(b->widget->layout());
  // The stretch of 1 hands the field the width left over; several such fields share it.
  if (width == kStatusFieldRest) {
    layout->addWidget(frame, 1);
  } else {
    frame->setFixedWidth(std::max(0, width));
    layout->addWidget(frame, 0);
  }
  StatusField field;
  field.width = width;
  field.label = label;
  field.progress = progress;
  b->fields.push_back(field);
  return static_cast<int>(b->fields.size()) - 1;
}

void SetStatusBarText(int bar, int field, std::string_view text, unsigned flags) {
  StatusField* f = FindField(bar, field);
  if (f == nullptr) return;
  f->image = -1;
  // Setting a pixmap clears the label's text, so the new text has to come after it.
  f->label->setPixmap(QPixmap());
  f->label->setText(Q(text));
  // Empty text hides the label only beside a progress bar in use. isVisibleTo looks at the bar's
  // own state, so this also works while the window is hidden.
  f->label->setVisible(!text.empty() || !f->progress->isVisibleTo(f->progress->parentWidget()));
  Qt::Alignment align = Qt::AlignVCenter;
  // kCentre wins when both it and kRight are set.
  align |= (flags & StatusFieldFlag::kCentre) ? Qt::AlignHCenter : (flags & StatusFieldFlag::kRight) ? Qt::AlignRight : Qt::AlignLeft;
  f->label->setAlignment(align);
  if (auto* frame = qobject_cast<QFrame*>(f->label->parentWidget()))
    frame->setFrameStyle((flags & StatusFieldFlag::kNoBorder) ? QFrame::NoFrame : (QFrame::Panel | QFrame::Sunken));
}

void SetStatusBarImage(int bar, int field, int image) {
  StatusField* f = FindField(bar, field);
  if (f == nullptr) return;
  f->image = image;
  const QIcon icon = SmallIconOf(image);
  // The pixmap replaces the label's text; without an icon the label is left blank.
  f->label->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
  f->label->setAlignment(Qt::AlignCenter);
  f->label->setVisible(true);
}

void SetStatusBarProgress(int bar, int field, int value, int minimum, int maximum) {
  StatusField* f = FindField(bar, field);
  if (f == nullptr) return;
  f->progress->setRange(minimum, maximum);
  // clamp needs ordered bounds, so a maximum below the minimum is raised to it. With 0 to 100, a
  // value of 150 becomes 100.
  f->progress->setValue(std::clamp(value, minimum, std::max(minimum, maximum)));
  f->progress->show();
  // A blank label would take half the field, as both widgets have a stretch of 1.
  if (f->label->text().isEmpty() && f->image < 0) f->label->hide();
}

int StatusBarHeight(int bar) {
  StatusBarRecord* b = FindBar(bar);
  return b != nullptr ? BarHeight(b->widget) : 0;
}

namespace detail {
// For the test driver.
std::string StatusFieldText(int bar, int field) {
  StatusField* f = FindField(bar, field);
  return f != nullptr ? U(f->label->text()) : std::string();
}
int StatusFieldProgress(int bar, int field) {
  StatusField* f = FindField(bar, field);
  // -1 tells a field that shows no progress from one standing at 0.
  return f != nullptr && f->progress->isVisibleTo(f->progress->parentWidget()) ? f->progress->value() : -1;
}
}  // namespace detail

}  // namespace plat
