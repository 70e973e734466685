// Creation of every gadget kind, and the signals that become gadget events.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>

#include "platform/qt_bridge.h"
#include "platform/ui_internal.h"

namespace plat {
namespace detail {
namespace {

// Focus and lost-focus events of one gadget.
class FocusFilter : public QObject {
 public:
  FocusFilter(QObject* parent, int gadget) : QObject(parent), gadget_(gadget) {}
  // Qt runs an event filter before the widget handles the event, so the gadget event is raised
  // first. Returning false on every path lets the widget go on to handle the focus change itself,
  // such as showing its caret.
  bool eventFilter(QObject* object, QEvent* event) override {
    // This test comes before the event is looked at, so nothing is raised for an object that
    // Disposed reports.
    if (Disposed(object)) return false;
    if (event->type() == QEvent::FocusIn) RaiseGadgetEvent(gadget_, GadgetEventType::kFocus);
    else if (event->type() == QEvent::FocusOut) RaiseGadgetEvent(gadget_, GadgetEventType::kLostFocus);
    return false;
  }

 private:
  // The number is kept rather than a pointer to the record. The filter is made as a child of the
  // widget it watches, so Qt deletes it with that widget.
  int gadget_;
};

// Clicks of list views, list icons and trees, watched on their viewport.
class ItemViewFilter : public QObject {
 public:
  ItemViewFilter(QObject* parent, int gadget) : QObject(parent), gadget_(gadget) {}
  // A left click is reported on release, a right click on press. Qt delivers a left double click
  // as press, release, double click, release, so it raises kLeftClick, kLeftDoubleClick and
  // kLeftClick again, in that order.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (Disposed(object)) return false;
    switch (event->type()) {
      // The view has already handled the press by now, so when the press made another item
      // current, its kChange was raised before this kLeftClick.
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
          RaiseGadgetEvent(gadget_, GadgetEventType::kLeftClick);
        break;
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
          RaiseGadgetEvent(gadget_, GadgetEventType::kRightClick);
        break;
      case QEvent::MouseButtonDblClick:
        RaiseGadgetEvent(gadget_, static_cast<QMouseEvent*>(event)->button() == Qt::RightButton
                                      ? GadgetEventType::kRightDoubleClick
                                      : GadgetEventType::kLeftDoubleClick);
        break;
      default: break;
    }
    // The view still needs the event, to move its selection and to tick check boxes.
    return false;
  }

 private:
  int gadget_;
};

// A spin field that also reports the steps of its arrows.
class SpinWidget : public QSpinBox {
 public:
  SpinWidget(QWidget* parent, int gadget) : QSpinBox(parent), gadget_(gadget) {}
  // Called for the user's steps only (arrows, keys, wheel), never for setValue.
  void stepBy(int steps) override {
    // The base class steps first, so the kChange that SpinGadget ties to valueChanged is raised
    // before kSpinUp or kSpinDown, and the new value is in place for both. The direction comes
    // from the sign of steps, not from comparing values.
    QSpinBox::stepBy(steps);
    if (steps != 0 && !Disposed(this))
      RaiseGadgetEvent(gadget_, steps > 0 ? GadgetEventType::kSpinUp : GadgetEventType::kSpinDown);
  }

 private:
  int gadget_;
};

// A line edit lays its empty text out as it is made, in the application's
// font (before it takes its own), and that loads the application's font, a
// font the log-in window never shows (a fontconfig look-up of its fallbacks,
// a match and a face: a tenth of the start-up's own work on the main thread).
// While a window's gadgets have a font of their own, their line edits are made
// with that font standing in for the application's. The application's font is
// given back at once; Qt then counts it as set by the program, so the program
// keeps the system's font it started with for the rest of the session.
class GadgetFontAsApplicationFont {
 public:
  // Without a font slot the object stays inactive: nothing is saved, and the destructor leaves the
  // application's font alone.
  GadgetFontAsApplicationFont() {
    if (Ui().defaultFontSlot < 0) return;
    // The old font must be read before it is replaced, as the destructor puts back exactly this
    // one.
    saved_ = QGuiApplication::font();
    QGuiApplication::setFont(FontForSlot(Ui().defaultFontSlot));
    active_ = true;
  }
  // Restoring in the destructor ties the swap to a C++ block, so users keep that block as small as
  // the one call that creates the line edit.
  ~GadgetFontAsApplicationFont() {
    if (active_) QGuiApplication::setFont(saved_);
  }
  // A copy would restore the saved font a second time, at the end of its own life, so copying is
  // ruled out.
  GadgetFontAsApplicationFont(const GadgetFontAsApplicationFont&) = delete;
  GadgetFontAsApplicationFont& operator=(const GadgetFontAsApplicationFont&) = delete;

 private:
  QFont saved_;
  bool active_ = false;
};

// Resolves kAnyNumber and frees a gadget that has the number already.
int ClaimGadgetNumber(int gadget) {
  auto& ui = Ui();
  // ClaimNumber turns the asked number into the one to use. A negative result means that no gadget
  // can be made, and callers then return -1.
  gadget = ClaimNumber(gadget, ui.gadgets, ui.nextFreeGadget);
  // The old gadget has to go before the new widget is registered, because Register writes its
  // record under the same number.
  if (gadget >= 0 && ui.gadgets.count(gadget)) FreeGadget(gadget);
  return gadget;
}

// Where the next gadget goes; nullptr when there is no gadget list.
QWidget* CurrentParent() { return ListWidget(Ui().current); }

// The common last part of each creation: it files the widget under its number, places it, gives it
// the gadgets' font and shows it. It returns the stored record so that callers can add what
// belongs to their kind, such as images or scroll limits.
GadgetRecord& Register(int number, GadgetKind kind, QWidget* widget, int x, int y, int w, int h,
                       unsigned flags) {
  auto& ui = Ui();
  GadgetRecord& g = ui.gadgets[number];
  // The record is reset first, so no image, mask or splitter value of an earlier gadget with this
  // number can remain.
  g = GadgetRecord{};
  g.number = number;
  g.kind = kind;
  g.window = ui.current.window;
  g.flags = flags;
  g.widget = widget;
  // The number is also put on the widget as a property, so it can be read back from the widget
  // alone.
  widget->setProperty("platGadget", number);
  // Negative sizes become 0, so a width of -5 gives an empty widget at the asked place.
  widget->setGeometry(x, y, std::max(0, w), std::max(0, h));
  if (ui.defaultFontSlot >= 0) widget->setFont(FontForSlot(ui.defaultFontSlot));
  // Text-like gadgets report the focus (canvases do it themselves); buttons,
  // lists and the rest report only their use.
  const bool reportsFocus = kind == GadgetKind::kString || kind == GadgetKind::kEditor ||
                            kind == GadgetKind::kSpin || kind == GadgetKind::kDate ||
                            (kind == GadgetKind::kComboBox && (flags & GadgetFlag::kEditable));
  // The widget is both the watched object and the parent of the filter, so the filter needs no
  // separate clean-up. A combo box without kEditable gets none.
  if (reportsFocus) widget->installEventFilter(new FocusFilter(widget, number));
  // Qt keeps a child hidden when it is added to a parent that is already visible, until it is
  // shown explicitly.
  widget->show();
  // A gadget of another kind ends the current run of options, so the next OptionGadget starts a
  // new group.
  if (kind != GadgetKind::kOption) ui.lastOptionGroup = nullptr;
  // OptionGadget reads this before it calls Register, while it still names the gadget made just
  // before.
  ui.lastCreatedGadget = number;
  return g;
}

QString CaptionText(std::string_view text) { return NormaliseLineBreaks(Q(text)); }

// Uses clicked rather than toggled: setChecked from code emits no clicked, and an option that
// loses its mark to another one reports nothing. The lambda holds just the number, and the
// connection ends with the button.
void ConnectClick(QAbstractButton* button, int number) {
  QObject::connect(button, &QAbstractButton::clicked,
                   [number] { RaiseGadgetEvent(number, GadgetEventType::kLeftClick); });
}

// Mouse events of an item view go to its viewport, not to the view itself, so the filter is
// installed there. The view is its parent and so owns it.
void WatchItemView(QAbstractItemView* view, int number) {
  view->viewport()->installEventFilter(new ItemViewFilter(view, number));
}

// Sets up the icon of an image button for its state.
void ShowButtonFace(GadgetRecord& g) {
  // The cast is unchecked: callers must pass a record whose widget is a QPushButton. Both callers
  // see to that, one by having just made the button, the other by testing the kind.
  auto* button = static_cast<QPushButton*>(g.widget.data());
  // The pressed image counts only while the button is checked and only if one was given. With
  // image 4 and pressedImage -1, a checked toggle button goes on showing image 4.
  const int image = (button->isChecked() && g.pressedImage >= 0) ? g.pressedImage : g.image;
  QPixmap pixmap = PixmapOf(image);
  // A null pixmap clears the icon, and the icon size then stays as it was.
  button->setIcon(pixmap.isNull() ? QIcon() : QIcon(pixmap));
  // The icon takes the picture's own size; otherwise a large picture would be scaled down to the
  // style's icon size.
  if (!pixmap.isNull()) button->setIconSize(pixmap.size());
}

}  // namespace

// Looks the gadget up by number at each call, so it does nothing when the number is unknown or
// belongs to another kind. It is the target of the toggled signal of ButtonImageGadget.
void RefreshButtonFace(int gadget) {
  if (GadgetRecord* g = FindGadget(gadget); g && g->kind == GadgetKind::kButtonImage) ShowButtonFace(*g);
}

}  // namespace detail

using namespace detail;

// Declares parent and number in the calling function, which is why it is not wrapped in a block,
// and it expects a parameter called gadget. The parent is tested before the number is claimed: a
// call without a gadget list returns -1 without freeing the gadget that holds the number.
#define PLAT_BEGIN_GADGET()                  \
  QWidget* parent = CurrentParent();         \
  if (parent == nullptr) return -1;          \
  const int number = ClaimGadgetNumber(gadget);    \
  if (number < 0) return -1;

int ButtonGadget(int gadget, int x, int y, int w, int h, std::string_view text, unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* button = new QPushButton(CaptionText(text), parent);
  button->setCheckable(flags & GadgetFlag::kToggle);
  // Push buttons in a dialog are auto-default in Qt, so Enter could press one of them; this turns
  // that off.
  button->setAutoDefault(false);
  Register(number, GadgetKind::kButton, button, x, y, w, h, flags);
  ConnectClick(button, number);
  return number;
}

int ButtonImageGadget(int gadget, int x, int y, int w, int h, int image, unsigned flags, int pressedImage) {
  PLAT_BEGIN_GADGET();
  auto* button = new QPushButton(parent);
  button->setCheckable(flags & GadgetFlag::kToggle);
  button->setAutoDefault(false);
  GadgetRecord& g = Register(number, GadgetKind::kButtonImage, button, x, y, w, h, flags);
  // Both images must be in the record before ShowButtonFace runs, since it reads them from there.
  g.image = image;
  g.pressedImage = pressedImage;
  ShowButtonFace(g);
  // Qt emits toggled before clicked, so the button shows its new face by the time kLeftClick is
  // raised.
  QObject::connect(button, &QAbstractButton::toggled, [number] { RefreshButtonFace(number); });
  ConnectClick(button, number);
  return number;
}

int TextGadget(int gadget, int x, int y, int w, int h, std::string_view text, unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* label = new QLabel(CaptionText(text), parent);
  Qt::Alignment align = Qt::AlignTop;
  // Centre wins over right when both flags are given, and left is the default. The text keeps to
  // the top of the gadget in each case.
  align |= (flags & GadgetFlag::kCentre) ? Qt::AlignHCenter : (flags & GadgetFlag::kRight) ? Qt::AlignRight : Qt::AlignLeft;
  label->setAlignment(align);
  label->setWordWrap(true);
  // A label guesses the format of its text by default and would render markup; with plain text, a
  // caption such as <b>x</b> appears as written.
  label->setTextFormat(Qt::PlainText);
  if (flags & GadgetFlag::kBorder) label->setFrameStyle(QFrame::Box | QFrame::Plain);
  Register(number, GadgetKind::kText, label, x, y, w, h, flags);
  return number;
}

int StringGadget(int gadget, int x, int y, int w, int h, std::string_view text, unsigned flags) {
  PLAT_BEGIN_GADGET();
  // A line edit lays its text out as it is made: it is made in the gadgets'
  // font (on a stand-in parent of that font, with that font as the
  // application's) before it joins its window, so that it loads no font the
  // window never shows.
  QLineEdit* edit = nullptr;
  if (Ui().defaultFontSlot >= 0) {
    QWidget standIn;
    const QFont font = FontForSlot(Ui().defaultFontSlot);
    standIn.setFont(font);
    {
      GadgetFontAsApplicationFont madeInGadgetFont;
      edit = new QLineEdit(Q(text), &standIn);
    }
    // The font is set on the edit itself, because a merely inherited one would be replaced by the
    // new parent's font in the next step.
    edit->setFont(font);
    // This must happen before standIn goes out of scope, as a widget deletes its children with it.
    // Changing the parent also hides the edit, and Register shows it again.
    edit->setParent(parent);
  } else {
    edit = new QLineEdit(Q(text), parent);
  }
  if (flags & GadgetFlag::kPassword) edit->setEchoMode(QLineEdit::Password);
  // Digits alone are accepted while typing or pasting, so a minus sign or a decimal point is
  // refused, and the star lets the field be emptied. Text set from code is not checked by a
  // validator.
  if (flags & GadgetFlag::kNumeric)
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  if (flags & GadgetFlag::kReadOnly) edit->setReadOnly(true);
  if (flags & GadgetFlag::kRight) edit->setAlignment(Qt::AlignRight);
  Register(number, GadgetKind::kString, edit, x, y, w, h, flags);
  // textEdited reports the user's edits and not setText, so filling the field from code raises no
  // kChange.
  QObject::connect(edit, &QLineEdit::textEdited, [number] { RaiseGadgetEvent(number, GadgetEventType::kChange); });
  return number;
}

int EditorGadget(int gadget, int x, int y, int w, int h, unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* editor = new QPlainTextEdit(parent);
  editor->setLineWrapMode((flags & GadgetFlag::kWordWrap) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  editor->setReadOnly(flags & GadgetFlag::kReadOnly);
  // Tab moves on to the next gadget instead of putting a tab character into the text.
  editor->setTabChangesFocus(true);
  Register(number, GadgetKind::kEditor, editor, x, y, w, h, flags);
  // Unlike textEdited of a line edit, textChanged also fires for changes from code, so code that
  // sets the text without an event has to block the editor's signals.
  QObject::connect(editor, &QPlainTextEdit::textChanged,
                   [number] { RaiseGadgetEvent(number, GadgetEventType::kChange); });
  return number;
}

int ComboBoxGadget(int gadget, int x, int y, int w, int h, unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* combo = new QComboBox(parent);
  // The line edit of an editable box lays its text out as it is made: with
  // the gadgets' font set first it loads no font the box never shows.
  if (Ui().defaultFontSlot >= 0) combo->setFont(FontForSlot(Ui().defaultFontSlot));
  if (flags & GadgetFlag::kEditable) {
    // setEditable creates the inner line edit, so the font swap surrounds just this call.
    GadgetFontAsApplicationFont madeInGadgetFont;
    combo->setEditable(true);
  }
  // By default Enter would add the typed text to the list as a new item; here it stays in the
  // field alone.
  if (combo->isEditable()) combo->setInsertPolicy(QComboBox::NoInsert);
  // Setting the size makes the pop-up list at once; the style's size is
  // usually this one already.
  if (combo->iconSize() != QSize(16, 16)) combo->setIconSize(QSize(16, 16));
  combo->setMaxVisibleItems(20);
  Register(number, GadgetKind::kComboBox, combo, x, y, w, h, flags);
  // activated reports a choice by the user, even of the item already shown, and is silent for
  // setCurrentIndex. Typing is covered by the line edit's own signal below, which exists just for
  // an editable box.
  QObject::connect(combo, &QComboBox::activated, [number] { RaiseGadgetEvent(number, GadgetEventType::kChange); });
  if (QLineEdit* edit = combo->lineEdit())
    QObject::connect(edit, &QLineEdit::textEdited, [number] { RaiseGadgetEvent(number, GadgetEventType::kChange); });
  return number;
}

int CheckBoxGadget(int gadget, int x, int y, int w, int h, std::string_view text, unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* box = new QCheckBox(CaptionText(text), parent);
  Register(number, GadgetKind::kCheckBox, box, x, y, w, h, flags);
  ConnectClick(box, number);
  return number;
}

int OptionGadget(int gadget, int x, int y, int w, int h, std::string_view text) {
  PLAT_BEGIN_GADGET();
  auto& ui = Ui();
  QButtonGroup* group = ui.lastOptionGroup;
  GadgetRecord* last = FindGadget(ui.lastCreatedGadget);
  // An option joins the previous group only if the gadget made just before is an option that still
  // exists and has the same parent. Three options in a row share one group; options, a text and
  // another option make two groups.
  if (group == nullptr || last == nullptr || last->kind != GadgetKind::kOption || last->widget->parentWidget() != parent) {
    // The parent widget owns the group, so the group lasts as long as the place that holds its
    // options.
    group = new QButtonGroup(parent);
    group->setExclusive(true);
  }
  auto* option = new QRadioButton(CaptionText(text), parent);
  group->addButton(option);
  Register(number, GadgetKind::kOption, option, x, y, w, h, 0);
  ui.lastOptionGroup = group;
  ConnectClick(option, number);
  return number;
}

int SpinGadget(int gadget, int x, int y, int w, int h, int minimum, int maximum, unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* spin = new SpinWidget(parent, number);
  // The range is set before valueChanged is connected. A minimum of 5 moves the initial value 0 up
  // to 5, and that must not count as a change.
  spin->setRange(minimum, maximum);
  Register(number, GadgetKind::kSpin, spin, x, y, w, h, flags);
  QObject::connect(spin, &QSpinBox::valueChanged, [number] { RaiseGadgetEvent(number, GadgetEventType::kChange); });
  return number;
}

int TrackBarGadget(int gadget, int x, int y, int w, int h, int minimum, int maximum, unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* slider = new QSlider((flags & GadgetFlag::kVertical) ? Qt::Vertical : Qt::Horizontal, parent);
  slider->setRange(minimum, maximum);
  if (flags & GadgetFlag::kTicks) {
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
  }
  Register(number, GadgetKind::kTrackBar, slider, x, y, w, h, flags);
  QObject::connect(slider, &QSlider::valueChanged, [number] { RaiseGadgetEvent(number, GadgetEventType::kChange); });
  return number;
}

int ScrollBarGadget(int gadget, int x, int y, int w, int h, int minimum, int maximum, int pageLength,
                    unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* bar = new QScrollBar((flags & GadgetFlag::kVertical) ? Qt::Vertical : Qt::Horizontal, parent);
  // A page of at least 1 keeps the arithmetic of the next line and the page step valid for 0 or
  // negative input.
  pageLength = std::max(1, pageLength);
  // The bar's value is the first visible position, so it stops one page before the end. For 0 to
  // 99 with a page of 10 the top value is 90, which shows 90 to 99. A page longer than the range
  // leaves just the minimum.
  bar->setRange(minimum, std::max(minimum, maximum - pageLength + 1));
  bar->setPageStep(pageLength);
  GadgetRecord& g = Register(number, GadgetKind::kScrollBar, bar, x, y, w, h, flags);
  // The asked maximum and page are kept because the bar's own maximum is already reduced by the
  // page: 99 cannot be read from a bar that ends at 90.
  g.scrollMaximum = maximum;
  g.scrollPage = pageLength;
  QObject::connect(bar, &QScrollBar::valueChanged, [number] { RaiseGadgetEvent(number, GadgetEventType::kChange); });
  return number;
}

int ProgressBarGadget(int gadget, int x, int y, int w, int h, int minimum, int maximum) {
  PLAT_BEGIN_GADGET();
  auto* bar = new QProgressBar(parent);
  bar->setRange(minimum, maximum);
  // A new progress bar has no valid value yet, so it is put at the start of its range.
  bar->setValue(minimum);
  bar->setTextVisible(false);
  Register(number, GadgetKind::kProgressBar, bar, x, y, w, h, 0);
  return number;
}

int ScrollAreaGadget(int gadget, int x, int y, int w, int h, int innerWidth, int innerHeight, int scrollStep,
                     unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* area = new QScrollArea(parent);
  auto* inner = new QWidget;
  inner->resize(std::max(0, innerWidth), std::max(0, innerHeight));
  // The area takes ownership of the inner widget, which was made without a parent for that reason.
  area->setWidget(inner);
  // The inner widget keeps the asked size instead of following the area, and scroll bars appear
  // where it is larger than the visible part.
  area->setWidgetResizable(false);
  if (flags & GadgetFlag::kFlat) area->setFrameStyle(QFrame::Box | QFrame::Plain);
  if (flags & GadgetFlag::kCentred) area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  if (flags & GadgetFlag::kNoKeyboard) area->setFocusPolicy(Qt::NoFocus);
  area->horizontalScrollBar()->setSingleStep(std::max(1, scrollStep));
  area->verticalScrollBar()->setSingleStep(std::max(1, scrollStep));
  Register(number, GadgetKind::kScrollArea, area, x, y, w, h, flags);
  return number;
}

int ContainerGadget(int gadget, int x, int y, int w, int h, unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* frame = new QFrame(parent);
  frame->setFrameStyle((flags & (GadgetFlag::kBorder | GadgetFlag::kFlat)) ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
  Register(number, GadgetKind::kContainer, frame, x, y, w, h, flags);
  return number;
}

int FrameGadget(int gadget, int x, int y, int w, int h, std::string_view text, unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* box = new QGroupBox(Q(text), parent);
  if (flags & GadgetFlag::kFlat) box->setFlat(true);
  Register(number, GadgetKind::kFrame, box, x, y, w, h, flags);
  box->setFocusPolicy(Qt::NoFocus);
  return number;
}

int SplitterGadget(int gadget, int x, int y, int w, int h, int first, int second, unsigned flags) {
  QWidget* parent = CurrentParent();
  // The macro is not used here because both children must be known to exist before a number is
  // claimed; a call with a missing child then frees nothing.
  if (parent == nullptr || FindGadget(first) == nullptr || FindGadget(second) == nullptr || first == second)
    return -1;
  const int number = ClaimGadgetNumber(gadget);
  if (number < 0 || number == first || number == second) return -1;
  // Side by side when the separator is vertical.
  auto* splitter = new QSplitter((flags & GadgetFlag::kVertical) ? Qt::Horizontal : Qt::Vertical, parent);
  // Dragging the separator cannot shrink a side to nothing.
  splitter->setChildrenCollapsible(false);
  // The children are resized while the separator is being dragged, so kChange comes repeatedly
  // during one drag.
  splitter->setOpaqueResize(true);
  // addWidget moves the gadget's widget out of its old parent into the splitter, in the order
  // first, second. The stretch factors below rely on this order: 0 is first, 1 is second.
  splitter->addWidget(GadgetWidgetOf(first));
  splitter->addWidget(GadgetWidgetOf(second));
  GadgetWidgetOf(first)->show();
  GadgetWidgetOf(second)->show();
  // A factor of 0 against 1 keeps that side's size when the splitter is resized. With kFirstFixed,
  // a splitter made 100 pixels wider gives them to the second side.
  splitter->setStretchFactor(0, (flags & GadgetFlag::kFirstFixed) ? 0 : 1);
  splitter->setStretchFactor(1, (flags & GadgetFlag::kSecondFixed) ? 0 : 1);
  GadgetRecord& g = Register(number, GadgetKind::kSplitter, splitter, x, y, w, h, flags);
  g.splitFirst = first;
  g.splitSecond = second;
  QObject::connect(splitter, &QSplitter::splitterMoved,
                   [number] { RaiseGadgetEvent(number, GadgetEventType::kChange); });
  return number;
}

int PanelGadget(int gadget, int x, int y, int w, int h) {
  PLAT_BEGIN_GADGET();
  auto* tabs = new QTabWidget(parent);
  Register(number, GadgetKind::kPanel, tabs, x, y, w, h, 0);
  // The first page put into an empty panel also changes the current tab. AddGadgetItem blocks the
  // panel's signals, so that raises no kChange.
  QObject::connect(tabs, &QTabWidget::currentChanged,
                   [number] { RaiseGadgetEvent(number, GadgetEventType::kChange); });
  return number;
}

int CanvasGadget(int gadget, int x, int y, int w, int h, unsigned flags) {
  PLAT_BEGIN_GADGET();
  QWidget* canvas = NewCanvasWidget(parent, number, flags);
  Register(number, GadgetKind::kCanvas, canvas, x, y, w, h, flags);
  // Called by number, so it has to follow Register, which creates the record for that number.
  CanvasBackingImage(number);  // made here, so a drawing thread finds it ready
  return number;
}

int ImageGadget(int gadget, int x, int y, int w, int h, int image, unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  if (flags & GadgetFlag::kBorder) label->setFrameStyle(QFrame::Box | QFrame::Plain);
  GadgetRecord& g = Register(number, GadgetKind::kImage, label, x, y, w, h, flags);
  g.image = image;
  label->setPixmap(PixmapOf(image));
  return number;
}

int ListViewGadget(int gadget, int x, int y, int w, int h, unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* list = new QListWidget(parent);
  list->setSelectionMode((flags & GadgetFlag::kMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                            : QAbstractItemView::SingleSelection);
  list->setIconSize(QSize(16, 16));
  Register(number, GadgetKind::kListView, list, x, y, w, h, flags);
  WatchItemView(list, number);
  // Also fires when code moves the current row, which is why the item functions block the list's
  // signals while they work.
  QObject::connect(list, &QListWidget::currentRowChanged,
                   [number] { RaiseGadgetEvent(number, GadgetEventType::kChange); });
  return number;
}

namespace {
QTreeWidget* NewItemTree(QWidget* parent, unsigned flags) {
  auto* tree = new QTreeWidget(parent);
  // The header measures its labels in the tree's font as they are set.
  if (Ui().defaultFontSlot >= 0) tree->setFont(FontForSlot(Ui().defaultFontSlot));
  tree->setSelectionMode((flags & GadgetFlag::kMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                            : QAbstractItemView::SingleSelection);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setIconSize(QSize(16, 16));
  // Qt may take one row's height for all rows, which spares it measuring each item of a long list.
  tree->setUniformRowHeights(true);
  // Cells cannot be edited in place, so the itemChanged signal connected below comes from ticking
  // a check box or from code, not from typed text.
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return tree;
}

void ConnectItemTree(QTreeWidget* tree, int number) {
  WatchItemView(tree, number);
  QObject::connect(tree, &QTreeWidget::currentItemChanged,
                   [number] { RaiseGadgetEvent(number, GadgetEventType::kChange); });
  QObject::connect(tree, &QTreeWidget::itemChanged, [number] { RaiseGadgetEvent(number, GadgetEventType::kChange); });
}
}  // namespace

int ListIconGadget(int gadget, int x, int y, int w, int h, std::string_view firstTitle, int firstWidth,
                   unsigned flags) {
  PLAT_BEGIN_GADGET();
  QTreeWidget* tree = NewItemTree(parent, flags);
  // These two settings make the tree a flat table: no expand marks and no folding, with each row a
  // top-level item.
  tree->setRootIsDecorated(false);
  tree->setItemsExpandable(false);
  tree->setAllColumnsShowFocus(true);
  tree->setColumnCount(1);
  tree->setHeaderLabels({Q(firstTitle)});
  tree->setColumnWidth(0, firstWidth);
  // The last column would otherwise stretch to fill the view and ignore the width it was given.
  tree->header()->setStretchLastSection(false);
  // A tree's header lets the user drag columns unless told not to. Dragging changes the visual
  // order alone; the column numbers used by the column functions stay the same.
  tree->header()->setSectionsMovable(flags & GadgetFlag::kHeaderDragDrop);
  tree->setHeaderHidden(flags & GadgetFlag::kNoHeader);
  Register(number, GadgetKind::kListIcon, tree, x, y, w, h, flags);
  ConnectItemTree(tree, number);
  return number;
}

int TreeGadget(int gadget, int x, int y, int w, int h, unsigned flags) {
  PLAT_BEGIN_GADGET();
  QTreeWidget* tree = NewItemTree(parent, flags);
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  // Either flag turns on the marks and branches in front of the top-level items.
  tree->setRootIsDecorated(flags & (GadgetFlag::kExpandButtons | GadgetFlag::kLines));
  Register(number, GadgetKind::kTree, tree, x, y, w, h, flags);
  ConnectItemTree(tree, number);
  return number;
}

int DateGadget(int gadget, int x, int y, int w, int h, std::string_view mask, unsigned flags) {
  PLAT_BEGIN_GADGET();
  auto* edit = new QLineEdit(parent);
  QString hint = Q(mask);
  // The mask without its percent signs serves as the grey hint: %dd.%mm.%yyyy appears as
  // dd.mm.yyyy. The record keeps the mask with the signs.
  hint.remove(QLatin1Char('%'));
  edit->setPlaceholderText(hint);
  GadgetRecord& g = Register(number, GadgetKind::kDate, edit, x, y, w, h, flags);
  g.dateMask = std::string(mask);
  QObject::connect(edit, &QLineEdit::textEdited, [number] { RaiseGadgetEvent(number, GadgetEventType::kChange); });
  return number;
}

#undef PLAT_BEGIN_GADGET

}  // namespace plat
