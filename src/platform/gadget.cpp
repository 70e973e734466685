// Operations on any gadget: lists, geometry, text, state, data, attributes,
// focus, tooltips, colours, fonts. Setters never raise events.

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>

#include "platform/qt_bridge.h"
#include "platform/ui_internal.h"

namespace plat {
namespace detail {

// Gadget operations work by number: a call finds the GadgetRecord in the state that Ui() returns,
// switches on its kind and casts the widget to the Qt class used for that kind. What the widget
// cannot give back as it was set stays in the record, such as image numbers, a scroll bar's
// maximum and page, and a splitter's parts and minimums. Lists and trees share item numbering
// through TreeOrder and TreeItemOf. The gadget list functions keep a current list and a stack of
// outer lists, so opens and closes must pair. The fit functions near the end compare what a text
// needs with the room its widget has.
const std::vector<QTreeWidgetItem*>& TreeOrder(GadgetRecord& g) {
  // The order is built only while the cached vector is empty, so it stays right only if treeOrder
  // is emptied whenever items are added, removed or moved. Otherwise the numbers shift and
  // pointers to deleted items remain.
  if (g.treeOrder.empty()) {
    auto* tree = static_cast<QTreeWidget*>(g.widget.data());
    // Visits a parent before its children, so top items A (with children B and C) and D are
    // numbered A 0, B 1, C 2, D 3. Collapsed items count too. A std::function is used because the
    // lambda calls itself.
    std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* item) {
      g.treeOrder.push_back(item);
      for (int i = 0; i < item->childCount(); ++i) visit(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) visit(tree->topLevelItem(i));
  }
  return g.treeOrder;
}

// A list's rows are all top-level items, so their number is used directly; a tree's number is a
// position in TreeOrder. Either way a number out of range gives null, which callers must check.
QTreeWidgetItem* TreeItemOf(GadgetRecord& g, int item) {
  if (g.kind == GadgetKind::kListIcon) return static_cast<QTreeWidget*>(g.widget.data())->topLevelItem(item);
  const auto& order = TreeOrder(g);
  return item >= 0 && item < static_cast<int>(order.size()) ? order[static_cast<size_t>(item)] : nullptr;
}

namespace {

QTreeWidgetItem* CurrentTreeItem(GadgetRecord& g) {
  return static_cast<QTreeWidget*>(g.widget.data())->currentItem();
}

// The reverse of TreeItemOf for trees: a linear search through the same order, with -1 when there
// is no item or it is not in the order.
int IndexOfTreeItem(GadgetRecord& g, QTreeWidgetItem* item) {
  if (item == nullptr) return -1;
  const auto& order = TreeOrder(g);
  auto it = std::find(order.begin(), order.end(), item);
  return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

// Splitter minimum sizes apply along its orientation to whichever gadget is
// in the first and second place.
void ApplySplitterMinimums(GadgetRecord& g) {
  auto* splitter = static_cast<QSplitter*>(g.widget.data());
  const bool sideBySide = splitter->orientation() == Qt::Horizontal;
  auto apply = [&](int gadget, int minimum) {
    // A place whose gadget has no widget is skipped, so a splitter with one part missing still
    // gets the minimum of the other.
    if (QWidget* w = GadgetWidgetOf(gadget)) {
      if (sideBySide) w->setMinimumWidth(minimum);
      else w->setMinimumHeight(minimum);
    }
  };
  apply(g.splitFirst, g.firstMinimum);
  apply(g.splitSecond, g.secondMinimum);
}

// Puts another gadget in place 0 or 1 of a splitter. Nothing changes when the gadget has no
// widget, is already in that place, sits in the other place or is the splitter itself.
void ReplaceSplitterPart(GadgetRecord& g, int index, int gadget) {
  auto* splitter = static_cast<QSplitter*>(g.widget.data());
  QWidget* incoming = GadgetWidgetOf(gadget);
  // A reference into the record, so that the assignment to slot further down updates splitFirst or
  // splitSecond itself.
  int& slot = index == 0 ? g.splitFirst : g.splitSecond;
  if (incoming == nullptr || gadget == slot || gadget == g.number) return;
  // Read before the exchange and set again as the last step, because the new widget and its
  // minimum size can move the divider.
  const QList<int> sizes = splitter->sizes();
  // A gadget that sits in the other place cannot be in both.
  if (gadget == (index == 0 ? g.splitSecond : g.splitFirst)) return;
  QWidget* outgoing = GadgetWidgetOf(slot);
  splitter->replaceWidget(index, incoming);
  // Qt hands the visibility of the replaced widget on to the new one, and a gadget put out earlier
  // was hidden here, so it has to be shown explicitly.
  incoming->show();
  if (outgoing != nullptr) {
    // The gadget put out waits, hidden, in the splitter's parent.
    outgoing->hide();
    // replaceWidget leaves the widget it takes out without a parent. Without a new one it would be
    // a top-level widget of its own that no other widget owns.
    outgoing->setParent(splitter->parentWidget());
  }
  // Must come before the minimums are applied, since ApplySplitterMinimums finds the widgets
  // through the numbers in the record.
  slot = gadget;
  ApplySplitterMinimums(g);
  splitter->setSizes(sizes);
}

}  // namespace
}  // namespace detail

using namespace detail;

GadgetList CurrentGadgetList() { return Ui().current; }

// Makes the window itself the current list, with no container gadget and no tab (both -1). The
// previous list is returned even when the window does not exist and nothing changed, so a caller
// can always hand it back to the other overload.
GadgetList UseGadgetList(int window) {
  GadgetList previous = Ui().current;
  if (IsWindow(window)) Ui().current = GadgetList{window, -1, -1};
  return previous;
}

void UseGadgetList(const GadgetList& list) { Ui().current = list; }

// Makes a container gadget the current list and remembers the one before it. Each call that
// returns true needs one CloseGadgetList; a call that returns false has changed nothing and must
// not be closed.
bool OpenGadgetList(int gadget, int tab) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return false;
  // Only a panel has tabs: a negative tab becomes 0 there, while other kinds always carry -1,
  // whatever the caller passed.
  GadgetList list{g->window, gadget, g->kind == GadgetKind::kPanel ? std::max(0, tab) : -1};
  // Checked before the push, so that a gadget which cannot hold others leaves no entry on the
  // stack.
  if (ListWidget(list) == nullptr) return false;
  auto& ui = Ui();
  ui.listStack.push_back(ui.current);
  ui.current = list;
  // Cleared at each change of list, here and in CloseGadgetList, so that the option group begun in
  // one list is not carried on into another.
  ui.lastOptionGroup = nullptr;
  return true;
}

// Goes back to the list that was current at the matching OpenGadgetList. With nothing open it does
// nothing, so one close too many leaves the current list as it is.
void CloseGadgetList() {
  auto& ui = Ui();
  if (ui.listStack.empty()) return;
  ui.current = ui.listStack.back();
  ui.listStack.pop_back();
  ui.lastOptionGroup = nullptr;
}

std::size_t OpenGadgetListCount() { return Ui().listStack.size(); }

// Undoes whatever was opened since a mark taken with CurrentGadgetList and OpenGadgetListCount,
// for code that may leave without closing its lists. With a mark of 1 and 3 lists on the stack,
// the upper 2 are dropped. A stack already at or below the mark is left alone.
void RestoreGadgetList(const GadgetList& list, std::size_t opened) {
  auto& ui = Ui();
  if (ui.listStack.size() > opened) {
    ui.listStack.resize(opened);
    ui.lastOptionGroup = nullptr;
  }
  ui.current = list;
}

bool IsGadget(int gadget) { return FindGadget(gadget) != nullptr; }

GadgetKind GadgetType(int gadget) {
  GadgetRecord* g = FindGadget(gadget);
  return g != nullptr ? g->kind : GadgetKind::kNone;
}

int GadgetWindow(int gadget) {
  GadgetRecord* g = FindGadget(gadget);
  return g != nullptr ? g->window : -1;
}

// Frees a gadget together with the gadgets inside it. The records go first and the widget last,
// because finding the inner gadgets needs the living widget tree.
void FreeGadget(int gadget) {
  auto& ui = Ui();
  auto it = ui.gadgets.find(gadget);
  if (it == ui.gadgets.end()) return;
  // A copy of the pointer, needed because the record holding it is erased before the widget is
  // disposed of. It turns null by itself should the widget be deleted in between.
  QPointer<QWidget> widget = it->second.widget;
  // Gadgets inside it go too.
  std::vector<int> inside;
  if (widget) {
    // The numbers are collected first and erased in a second loop, since erasing entries while
    // iterating over the same container would break the iteration.
    for (auto& [number, g] : ui.gadgets)
      if (number != gadget && g.widget && widget->isAncestorOf(g.widget)) inside.push_back(number);
  }
  // The iterator to the outer gadget is used again after this loop, so the container must keep it
  // valid while other entries are erased, as the standard maps do.
  for (int number : inside) {
    PlaceHeldClicks(number);
    ui.gadgets.erase(number);
    ForgetQueuedEvents(-1, number);
  }
  PlaceHeldClicks(gadget);
  ui.gadgets.erase(it);
  ForgetQueuedEvents(-1, gadget);
  for (auto& [number, g] : ui.gadgets) {  // a splitter forgets a freed part
    if (g.splitFirst == gadget) g.splitFirst = -1;
    if (g.splitSecond == gadget) g.splitSecond = -1;
  }
  // Drops open lists that belonged to this gadget or for which ListWidget finds no widget any
  // more, so that CloseGadgetList cannot return to them.
  std::erase_if(ui.listStack, [&](const GadgetList& l) { return l.gadget == gadget || !ListWidget(l); });
  // New gadgets then go to the window itself instead of a container that is gone.
  if (ui.current.gadget == gadget) ui.current = GadgetList{ui.current.window, -1, -1};
  DisposeWidget(widget.data());
}

void HideGadget(int gadget, bool hide) {
  if (QWidget* w = GadgetWidgetOf(gadget)) w->setVisible(!hide);
}

// Asks for the gadget's own hidden state, so a gadget that was not hidden itself does not count as
// hidden merely because its window is. A gadget that does not exist counts as hidden.
bool IsGadgetHidden(int gadget) {
  QWidget* w = GadgetWidgetOf(gadget);
  return w == nullptr || w->isHidden();
}

void DisableGadget(int gadget, bool disable) {
  if (QWidget* w = GadgetWidgetOf(gadget)) w->setEnabled(!disable);
}

// Unlike the hidden state, this includes the parents: a gadget in a disabled container is reported
// as disabled. A gadget that does not exist is reported as not disabled.
bool IsGadgetDisabled(int gadget) {
  QWidget* w = GadgetWidgetOf(gadget);
  return w != nullptr && !w->isEnabled();
}

// Each value may be kLeaveUnchanged by itself: a gadget at 10, 20 of size 100 by 30, given only y
// 50 and width 80, ends at 10, 50 with size 80 by 30. Other negative widths and heights become 0,
// while negative positions are kept.
void ResizeGadget(int gadget, int x, int y, int w, int h) {
  QWidget* widget = GadgetWidgetOf(gadget);
  if (widget == nullptr) return;
  const QRect r = widget->geometry();
  widget->setGeometry(x == kLeaveUnchanged ? r.x() : x, y == kLeaveUnchanged ? r.y() : y,
                      w == kLeaveUnchanged ? r.width() : std::max(0, w),
                      h == kLeaveUnchanged ? r.height() : std::max(0, h));
  // A canvas's backing follows its size here, on the window thread, also
  // in a hidden window (whose resize events wait until it is shown).
  if (GadgetType(gadget) == GadgetKind::kCanvas) CanvasBackingImage(gadget);
}

// Positions are relative to the widget's parent, so for a gadget in a container they count from
// that container and not from the window. GadgetScreenX and GadgetScreenY give the place on the
// desktop.
int GadgetX(int gadget) { return Measure(GadgetWidgetOf(gadget), [](QWidget* w) { return w->x(); }); }
int GadgetY(int gadget) { return Measure(GadgetWidgetOf(gadget), [](QWidget* w) { return w->y(); }); }
int GadgetWidth(int gadget) { return Measure(GadgetWidgetOf(gadget), [](QWidget* w) { return w->width(); }); }
int GadgetHeight(int gadget) { return Measure(GadgetWidgetOf(gadget), [](QWidget* w) { return w->height(); }); }
// The size hint is what the widget asks for with its present text, font and style, whatever size
// it has now.
int GadgetRequiredWidth(int gadget) { return Measure(GadgetWidgetOf(gadget), [](QWidget* w) { return w->sizeHint().width(); }); }
int GadgetRequiredHeight(int gadget) { return Measure(GadgetWidgetOf(gadget), [](QWidget* w) { return w->sizeHint().height(); }); }
int GadgetScreenX(int gadget) { return Measure(GadgetWidgetOf(gadget), [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)).x(); }); }
int GadgetScreenY(int gadget) { return Measure(GadgetWidgetOf(gadget), [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)).y(); }); }

// Sets what counts as the text of each kind: a caption, a field's contents, the current tab's
// title or a combo box's choice. Kinds without a case, lists and trees among them, ignore the
// call.
void SetGadgetText(int gadget, std::string_view text) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  QWidget* w = g->widget;
  const QSignalBlocker block(w);
  const QString value = NormaliseLineBreaks(Q(text));
  switch (g->kind) {
    case GadgetKind::kButton:
    case GadgetKind::kCheckBox:
    case GadgetKind::kOption: static_cast<QAbstractButton*>(w)->setText(value); break;
    // A picture button shows no caption, so the text is kept as its accessible name, where
    // GetGadgetText reads it back.
    case GadgetKind::kButtonImage: w->setAccessibleName(value); break;
    case GadgetKind::kText: static_cast<QLabel*>(w)->setText(value); break;
    case GadgetKind::kString:
    case GadgetKind::kDate: {
      // A field filled by the program shows its text from the start, as a
      // desktop's edit box does; the caret the user is typing at stays put.
      auto* line = static_cast<QLineEdit*>(w);
      line->setText(value);
      if (!line->hasFocus()) line->setCursorPosition(0);
      break;
    }
    case GadgetKind::kEditor: static_cast<QPlainTextEdit*>(w)->setPlainText(value); break;
    case GadgetKind::kComboBox: {
      auto* combo = static_cast<QComboBox*>(w);
      if (combo->isEditable()) {
        // The edit field inside an editable combo box is an object of its own, so blocking the
        // combo box's signals does not block those of the field.
        const QSignalBlocker blockEdit(combo->lineEdit());
        combo->setEditText(value);
      } else {
        // The match takes the whole text but ignores case. With items Red and Blue, "blue" selects
        // index 1, and "Green" gives -1, which leaves nothing chosen.
        combo->setCurrentIndex(combo->findText(value, Qt::MatchFixedString));
      }
      break;
    }
    // Text that is not a whole number converts to 0, and the spin box then clamps it to its range:
    // "abc" in a range of 5 to 10 shows 5.
    case GadgetKind::kSpin: static_cast<QSpinBox*>(w)->setValue(value.toInt()); break;
    case GadgetKind::kPanel: {
      auto* tabs = static_cast<QTabWidget*>(w);
      if (tabs->currentIndex() >= 0) tabs->setTabText(tabs->currentIndex(), value);
      break;
    }
    case GadgetKind::kFrame: static_cast<QGroupBox*>(w)->setTitle(value); break;
    default: break;
  }
}

// For lists and trees the text is that of the current item, in its first column, and empty without
// a current item. These kinds can be read here but not set through SetGadgetText.
std::string GetGadgetText(int gadget) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return {};
  QWidget* w = g->widget;
  switch (g->kind) {
    case GadgetKind::kButton:
    case GadgetKind::kCheckBox:
    case GadgetKind::kOption: return U(static_cast<QAbstractButton*>(w)->text());
    case GadgetKind::kButtonImage: return U(w->accessibleName());
    case GadgetKind::kText: return U(static_cast<QLabel*>(w)->text());
    case GadgetKind::kString:
    case GadgetKind::kDate: return U(static_cast<QLineEdit*>(w)->text());
    case GadgetKind::kEditor: return U(static_cast<QPlainTextEdit*>(w)->toPlainText());
    case GadgetKind::kComboBox: return U(static_cast<QComboBox*>(w)->currentText());
    case GadgetKind::kSpin: return U(static_cast<QSpinBox*>(w)->text());
    case GadgetKind::kPanel: {
      auto* tabs = static_cast<QTabWidget*>(w);
      return tabs->currentIndex() >= 0 ? U(tabs->tabText(tabs->currentIndex())) : std::string();
    }
    case GadgetKind::kFrame: return U(static_cast<QGroupBox*>(w)->title());
    case GadgetKind::kListView: {
      auto* item = static_cast<QListWidget*>(w)->currentItem();
      return item != nullptr ? U(item->text()) : std::string();
    }
    case GadgetKind::kListIcon:
    case GadgetKind::kTree: {
      auto* item = CurrentTreeItem(*g);
      return item != nullptr ? U(item->text(0)) : std::string();
    }
    default: return {};
  }
}

// What the state means depends on the kind: checked or not, a selected index, a value, a divider
// position, an image number or a date. GetGadgetState reads the same meaning back.
void SetGadgetState(int gadget, int state) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  QWidget* w = g->widget;
  const QSignalBlocker block(w);
  switch (g->kind) {
    // Qt ignores setChecked on a button that is not checkable, so for an ordinary push button this
    // has no effect.
    case GadgetKind::kButton:
    case GadgetKind::kButtonImage:
    case GadgetKind::kCheckBox: static_cast<QAbstractButton*>(w)->setChecked(state != 0); break;
    case GadgetKind::kOption: {
      auto* option = static_cast<QAbstractButton*>(w);
      QButtonGroup* group = option->group();
      const bool exclusive = group != nullptr && group->exclusive();
      // An exclusive group refuses to uncheck its checked button. Exclusivity is lifted for the
      // one call, which lets the program leave a group with no option chosen.
      if (exclusive && state == 0) group->setExclusive(false);
      option->setChecked(state != 0);
      if (exclusive && state == 0) group->setExclusive(true);
      break;
    }
    case GadgetKind::kComboBox: static_cast<QComboBox*>(w)->setCurrentIndex(state); break;
    case GadgetKind::kListView: {
      auto* list = static_cast<QListWidget*>(w);
      list->clearSelection();
      list->setCurrentRow(state);
      if (state < 0) list->setCurrentItem(nullptr);
      break;
    }
    case GadgetKind::kListIcon:
    case GadgetKind::kTree: {
      auto* tree = static_cast<QTreeWidget*>(w);
      QTreeWidgetItem* item = TreeItemOf(*g, state);
      // A negative number and one past the last item both clear the selection, after which
      // GetGadgetState returns -1.
      if (state < 0 || item == nullptr) {
        tree->clearSelection();
        tree->setCurrentItem(nullptr);
      } else {
        tree->setCurrentItem(item);
        // Brings the item into view; in a tree this also opens collapsed parents above it.
        tree->scrollToItem(item);
      }
      break;
    }
    case GadgetKind::kPanel: static_cast<QTabWidget*>(w)->setCurrentIndex(state); break;
    case GadgetKind::kSpin: static_cast<QSpinBox*>(w)->setValue(state); break;
    case GadgetKind::kTrackBar:
    case GadgetKind::kScrollBar: static_cast<QAbstractSlider*>(w)->setValue(state); break;
    case GadgetKind::kProgressBar: static_cast<QProgressBar*>(w)->setValue(state); break;
    case GadgetKind::kSplitter: {
      auto* splitter = static_cast<QSplitter*>(w);
      // The length the two parts share is the splitter's size along its orientation less the
      // handle. At 400 wide with a handle of 6, state 150 asks for 150 and 244. A state beyond the
      // total asks for 0 for the second part, and Qt then fits the sizes to the space.
      const int total = (splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height()) -
                        splitter->handleWidth();
      splitter->setSizes({state, std::max(0, total - state)});
      break;
    }
    case GadgetKind::kImage: SetGadgetImage(gadget, state); break;
    case GadgetKind::kDate: SetGadgetDate(gadget, state); break;
    default: break;
  }
}

// Returns 0 for a gadget that does not exist, but -1 for a list, tree or combo box with nothing
// chosen. Since 0 is also the first item, callers who must tell these apart should ask IsGadget
// first.
int GetGadgetState(int gadget) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return 0;
  QWidget* w = g->widget;
  switch (g->kind) {
    case GadgetKind::kButton:
    case GadgetKind::kButtonImage:
    case GadgetKind::kCheckBox:
    case GadgetKind::kOption: return static_cast<QAbstractButton*>(w)->isChecked() ? 1 : 0;
    case GadgetKind::kComboBox: return static_cast<QComboBox*>(w)->currentIndex();
    case GadgetKind::kListView: {
      auto* list = static_cast<QListWidget*>(w);
      return list->currentItem() != nullptr ? list->currentRow() : -1;
    }
    case GadgetKind::kListIcon: {
      auto* tree = static_cast<QTreeWidget*>(w);
      return tree->currentItem() != nullptr ? tree->indexOfTopLevelItem(tree->currentItem()) : -1;
    }
    case GadgetKind::kTree: return IndexOfTreeItem(*g, CurrentTreeItem(*g));
    case GadgetKind::kPanel: return static_cast<QTabWidget*>(w)->currentIndex();
    case GadgetKind::kSpin: return static_cast<QSpinBox*>(w)->value();
    case GadgetKind::kTrackBar:
    case GadgetKind::kScrollBar: return static_cast<QAbstractSlider*>(w)->value();
    case GadgetKind::kProgressBar: return static_cast<QProgressBar*>(w)->value();
    case GadgetKind::kSplitter: {
      const QList<int> sizes = static_cast<QSplitter*>(w)->sizes();
      return sizes.isEmpty() ? 0 : sizes.front();
    }
    case GadgetKind::kImage: return g->image;
    // The state is an int, so the date is narrowed here; GetGadgetDate returns all 64 bits.
    case GadgetKind::kDate: return static_cast<int>(GetGadgetDate(gadget));
    default: return 0;
  }
}

void SetGadgetData(int gadget, std::int64_t value) {
  if (GadgetRecord* g = FindGadget(gadget)) g->data = value;
}

std::int64_t GetGadgetData(int gadget) {
  GadgetRecord* g = FindGadget(gadget);
  return g != nullptr ? g->data : 0;
}

// An attribute that the gadget's kind does not have is ignored. Signals stay blocked, so a value
// that Qt clamps to a new range is not reported as a change.
void SetGadgetAttribute(int gadget, GadgetAttribute attribute, int value) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  QWidget* w = g->widget;
  const QSignalBlocker block(w);
  using A = GadgetAttribute;
  switch (g->kind) {
    case GadgetKind::kSpin: {
      auto* spin = static_cast<QSpinBox*>(w);
      if (attribute == A::kMinimum) spin->setMinimum(value);
      if (attribute == A::kMaximum) spin->setMaximum(value);
      break;
    }
    case GadgetKind::kTrackBar:
    case GadgetKind::kProgressBar: {
      // A generic lambda, because QSlider and QProgressBar have no common base class with
      // setMinimum and setMaximum.
      auto apply = [&](auto* bar) {
        if (attribute == A::kMinimum) bar->setMinimum(value);
        if (attribute == A::kMaximum) bar->setMaximum(value);
      };
      if (g->kind == GadgetKind::kTrackBar) apply(static_cast<QSlider*>(w));
      else apply(static_cast<QProgressBar*>(w));
      break;
    }
    case GadgetKind::kScrollBar: {
      auto* bar = static_cast<QScrollBar*>(w);
      // The program's maximum is the last position shown, while Qt's is the highest value the bar
      // can take. Minimum 0, maximum 99 and page 10 give Qt a range of 0 to 90, where 90 shows 90
      // to 99. The program's maximum and page stay in the record so that the attributes can be set
      // in any order. A page larger than the whole range leaves the bar only its minimum.
      int minimum = bar->minimum();
      if (attribute == A::kMinimum) minimum = value;
      if (attribute == A::kMaximum) g->scrollMaximum = value;
      if (attribute == A::kPageLength) g->scrollPage = std::max(1, value);
      bar->setPageStep(g->scrollPage);
      bar->setRange(minimum, std::max(minimum, g->scrollMaximum - g->scrollPage + 1));
      break;
    }
    case GadgetKind::kScrollArea: {
      auto* area = static_cast<QScrollArea*>(w);
      // The scroll bars' signals move the view: a scroll area raises no
      // gadget events of its own, so nothing is kept from them here.
      QWidget* inner = area->widget();
      if (attribute == A::kInnerWidth) inner->resize(std::max(0, value), inner->height());
      if (attribute == A::kInnerHeight) inner->resize(inner->width(), std::max(0, value));
      if (attribute == A::kScrollStep) {
        area->horizontalScrollBar()->setSingleStep(std::max(1, value));
        area->verticalScrollBar()->setSingleStep(std::max(1, value));
      }
      if (attribute == A::kScrollX) area->horizontalScrollBar()->setValue(value);
      if (attribute == A::kScrollY) area->verticalScrollBar()->setValue(value);
      break;
    }
    case GadgetKind::kSplitter:
      if (attribute == A::kFirstMinimumSize) g->firstMinimum = std::max(0, value);
      if (attribute == A::kSecondMinimumSize) g->secondMinimum = std::max(0, value);
      if (attribute == A::kFirstMinimumSize || attribute == A::kSecondMinimumSize) ApplySplitterMinimums(*g);
      if (attribute == A::kFirstGadget) ReplaceSplitterPart(*g, 0, value);
      if (attribute == A::kSecondGadget) ReplaceSplitterPart(*g, 1, value);
      break;
    case GadgetKind::kButtonImage:
      if (attribute == A::kPressedImage) g->pressedImage = value;
      if (attribute == A::kFaceImage) g->image = value;
      RefreshButtonFace(gadget);
      break;
    default: break;
  }
}

// Gives 0 for an unknown gadget and for an attribute its kind does not have, so 0 alone does not
// show that an attribute is supported.
int GetGadgetAttribute(int gadget, GadgetAttribute attribute) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return 0;
  QWidget* w = g->widget;
  using A = GadgetAttribute;
  switch (g->kind) {
    case GadgetKind::kSpin:
      return attribute == A::kMinimum ? static_cast<QSpinBox*>(w)->minimum()
           : attribute == A::kMaximum ? static_cast<QSpinBox*>(w)->maximum() : 0;
    case GadgetKind::kTrackBar:
      return attribute == A::kMinimum ? static_cast<QSlider*>(w)->minimum()
           : attribute == A::kMaximum ? static_cast<QSlider*>(w)->maximum() : 0;
    case GadgetKind::kProgressBar:
      return attribute == A::kMinimum ? static_cast<QProgressBar*>(w)->minimum()
           : attribute == A::kMaximum ? static_cast<QProgressBar*>(w)->maximum() : 0;
    case GadgetKind::kScrollBar:
      // The maximum comes from the record and not from the bar, whose own maximum has been lowered
      // by the page length.
      return attribute == A::kMinimum ? static_cast<QScrollBar*>(w)->minimum()
           : attribute == A::kMaximum ? g->scrollMaximum
           : attribute == A::kPageLength ? g->scrollPage : 0;
    case GadgetKind::kScrollArea: {
      auto* area = static_cast<QScrollArea*>(w);
      switch (attribute) {
        case A::kInnerWidth: return area->widget()->width();
        case A::kInnerHeight: return area->widget()->height();
        case A::kScrollStep: return area->verticalScrollBar()->singleStep();
        case A::kScrollX: return area->horizontalScrollBar()->value();
        case A::kScrollY: return area->verticalScrollBar()->value();
        // The viewport is the part left for the contents, without the frame and the scroll bars in
        // view.
        case A::kVisibleWidth: return area->viewport()->width();
        case A::kVisibleHeight: return area->viewport()->height();
        default: return 0;
      }
    }
    case GadgetKind::kSplitter:
      return attribute == A::kFirstMinimumSize ? g->firstMinimum
           : attribute == A::kSecondMinimumSize ? g->secondMinimum
           : attribute == A::kFirstGadget ? g->splitFirst
           : attribute == A::kSecondGadget ? g->splitSecond : 0;
    case GadgetKind::kPanel:
      return attribute == A::kTabHeight ? static_cast<QTabWidget*>(w)->tabBar()->sizeHint().height() : 0;
    case GadgetKind::kButtonImage:
      return attribute == A::kPressedImage ? g->pressedImage : attribute == A::kFaceImage ? g->image : 0;
    default: return 0;
  }
}

void SetActiveGadget(int gadget) {
  if (QWidget* w = GadgetWidgetOf(gadget)) w->setFocus(Qt::OtherFocusReason);
}

// For a window, this is the gadget that has the focus there or would get it when the window
// becomes active. A negative window asks for the focus of the whole application, which has none
// while another program is active; the result is then -1.
int ActiveGadget(int window) {
  QWidget* focus = nullptr;
  if (window >= 0) {
    QWidget* w = WindowWidgetOf(window);
    focus = w != nullptr ? w->focusWidget() : nullptr;
  } else {
    focus = QApplication::focusWidget();
  }
  return focus != nullptr ? GadgetOfWidget(focus) : -1;
}

void SetGadgetToolTip(int gadget, std::string_view text) {
  if (QWidget* w = GadgetWidgetOf(gadget)) w->setToolTip(Q(text));
}

std::string GetGadgetToolTip(int gadget) {
  QWidget* w = GadgetWidgetOf(gadget);
  return w != nullptr ? U(w->toolTip()) : std::string();
}

// Sets three palette roles at once, because labels, fields and buttons paint with different ones.
// kNoColour puts back the colours the application's palette has for this kind of widget.
void SetGadgetColour(int gadget, ColourKind kind, int colour) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  QWidget* w = g->widget;
  const char* property = kind == ColourKind::kFront ? "platFront" : "platBack";
  QPalette palette = w->palette();
  const QPalette system = QApplication::palette(w);
  const auto roles = kind == ColourKind::kFront
                         ? std::vector<QPalette::ColorRole>{QPalette::WindowText, QPalette::Text, QPalette::ButtonText}
                         : std::vector<QPalette::ColorRole>{QPalette::Window, QPalette::Base, QPalette::Button};
  for (QPalette::ColorRole role : roles)
    palette.setColor(role, colour == kNoColour ? system.color(role) : QColourOf(colour));
  w->setPalette(palette);
  // A widget that does not fill its own background would show its parent through the new colour,
  // so filling is switched on with a colour and off without one.
  if (kind == ColourKind::kBack) w->setAutoFillBackground(colour != kNoColour);
  // Kept beside the palette so that GetGadgetColour returns the number as given and can tell a
  // colour that was set from one that came with the system.
  w->setProperty(property, colour);
}

int GetGadgetColour(int gadget, ColourKind kind) {
  QWidget* w = GadgetWidgetOf(gadget);
  if (w == nullptr) return kNoColour;
  QVariant v = w->property(kind == ColourKind::kFront ? "platFront" : "platBack");
  return v.isValid() ? v.toInt() : kNoColour;
}

// A negative slot returns the gadget to the application's font. FontForSlot gives that same font
// for an empty slot, so the gadget never depends on the slot being loaded.
void SetGadgetFont(int gadget, int fontSlot) {
  if (QWidget* w = GadgetWidgetOf(gadget)) w->setFont(fontSlot >= 0 ? FontForSlot(fontSlot) : QApplication::font());
}

// Only stores the slot; gadgets that exist already keep their font.
void SetDefaultGadgetFont(int fontSlot) { Ui().defaultFontSlot = fontSlot; }

namespace {

// The height and width a text needs laid out at `width`, broken only between
// words (a word wider than that stands out on its own line).
QSize WrappedTextSize(const QFont& font, const QString& text, int width) {
  const QFontMetrics metrics(font);
  // The box is 1048576 pixels high so that height never limits the layout, and at least 1 wide so
  // that a collapsed gadget still gives a valid rectangle.
  return metrics.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), Qt::TextWordWrap, text).size();
}

bool TextFitsIn(const QFont& font, const QString& text, const QRect& box, bool wrap) {
  if (text.isEmpty()) return true;
  if (!wrap) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    // Every line counts with full line spacing, the empty ones too: two line breaks make 3 lines,
    // which at 15 pixels need 45.
    return widest <= box.width() && metrics.lineSpacing() * (text.count(QLatin1Char('\n')) + 1) <= box.height();
  }
  const QSize needed = WrappedTextSize(font, text, box.width());
  // The width matters even with wrapping: a single word wider than the box makes the measured
  // rectangle wider than the box.
  return needed.width() <= box.width() && needed.height() <= box.height();
}

// A list's column headings show whole: each heading's text within its
// column, and every column in view or brought into it by the list's
// scrolling, inside the window the list lies in.
bool ColumnHeadingsFit(const QTreeWidget* tree) {
  if (tree->isHeaderHidden()) return true;
  const QHeaderView* header = tree->header();
  for (int c = 0; c < header->count(); ++c) {
    if (header->isSectionHidden(c) || tree->headerItem()->text(c).isEmpty()) continue;
    // The size hint covers the heading's text with the margins the style puts around it, so a
    // column just as wide as its bare text does not pass.
    if (header->sectionSizeHint(c) > header->sectionSize(c)) return false;
  }
  // Columns wider than the view are accepted as long as the list can scroll sideways to them.
  if (header->length() > tree->viewport()->width() &&
      tree->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
    return false;
  const QWidget* window = tree->window();
  const int left = tree->mapTo(window, QPoint(0, 0)).x();
  return left >= 0 && left + tree->width() <= window->width();
}

// A combo box's item, chosen, reads whole in the box beside its arrow: the
// width the box's style asks for the item's icon and text. (Its opened list
// is as wide as its widest item.)
bool ComboItemFits(const QComboBox* combo, int i) {
  if (i < 0 || combo->itemText(i).isEmpty()) return true;
  const QFontMetrics metrics(combo->font());
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  int contents = metrics.horizontalAdvance(combo->itemText(i));
  if (!combo->itemIcon(i).isNull()) contents += combo->iconSize().width() + 4;
  // The style turns the size of the contents into that of the whole box, adding its frame and
  // arrow, so the result follows the desktop's look.
  const QSize needed =
      combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(contents, metrics.height()), combo);
  return needed.width() <= combo->width();
}

bool ComboChoiceFits(const QComboBox* combo) { return ComboItemFits(combo, combo->currentIndex()); }

}  // namespace

// Checks every item in the opened list, while GadgetTextFits checks only the chosen item in the
// closed box. Kinds other than combo boxes always fit.
bool GadgetItemsFit(int gadget) {
  const GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->widget.isNull() || g->kind != GadgetKind::kComboBox) return true;
  const auto* combo = static_cast<const QComboBox*>(g->widget.data());
  // The opened list is as wide as the box, or as its widest item.
  const int listWidth = std::max(combo->width(), combo->view()->minimumWidth());
  for (int i = 0; i < combo->count(); ++i)
    if (!combo->itemText(i).isEmpty() && ComboListWidthFor(combo, i) > listWidth) return false;
  return true;
}

bool GadgetCellsFit(int gadget) {
  const GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->widget.isNull() || g->kind != GadgetKind::kListIcon) return true;
  const auto* tree = static_cast<const QTreeWidget*>(g->widget.data());
  if (tree->topLevelItemCount() == 0) return true;
  const QHeaderView* header = tree->header();
  for (int c = 0; c < tree->columnCount(); ++c) {
    if (header->isSectionHidden(c)) continue;
    // A cell that needs exactly the column's width still fits. Hidden columns were passed over
    // above.
    if (WidestCellOfColumn(tree, c) > header->sectionSize(c)) return false;
  }
  return true;
}


// Judges only kinds with a case here; for others, and for a gadget that does not exist, it returns
// true, so true does not prove that a text was measured.
bool GadgetTextFits(int gadget) {
  const GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->widget.isNull()) return true;
  QWidget* w = g->widget.data();
  switch (g->kind) {
    case GadgetKind::kText: {
      const auto* label = static_cast<QLabel*>(w);
      const int margin = label->margin();
      // The label's margin lies inside its contents rectangle on all four sides: 100 by 20 with a
      // margin of 2 leaves 96 by 16 for the text.
      return TextFitsIn(label->font(), label->text(), label->contentsRect().adjusted(margin, margin, -margin, -margin),
                        label->wordWrap());
    }
    case GadgetKind::kButton:
    case GadgetKind::kCheckBox:
    case GadgetKind::kOption: {
      const auto* button = static_cast<QAbstractButton*>(w);
      // Only the width is compared. The hint includes the frame, or the box or circle beside the
      // caption.
      return button->text().isEmpty() || button->sizeHint().width() <= button->width();
    }
    case GadgetKind::kListIcon:
      return ColumnHeadingsFit(static_cast<QTreeWidget*>(w));
    case GadgetKind::kComboBox:
      return ComboChoiceFits(static_cast<QComboBox*>(w));
    case GadgetKind::kEditor: {
      const auto* editor = static_cast<QPlainTextEdit*>(w);
      // Rounded up to whole pixels, so that a fractional margin never makes the room look larger
      // than it is.
      const int margin = static_cast<int>(std::ceil(editor->document()->documentMargin()));
      return TextFitsIn(editor->font(), editor->toPlainText(),
                        editor->contentsRect().adjusted(margin, margin, -margin, -margin),
                        editor->lineWrapMode() != QPlainTextEdit::NoWrap);
    }
    default:
      return true;
  }
}

// Editors are left out although GadgetTextFits can judge them, and so are gadgets hidden
// themselves. Gadgets in a container are included, since their record carries the window's number.
std::vector<int> GadgetsWithCutText(int window) {
  std::vector<int> cut;
  for (const auto& [number, g] : Ui().gadgets)
    if (g.window == window && g.kind != GadgetKind::kEditor && !g.widget.isNull() && !g.widget->isHidden() &&
        !GadgetTextFits(number))
      cut.push_back(number);
  return cut;
}

// Makes the font smaller in half-point steps until the text fits or 6 points are reached, and
// returns whether it fits then. The smaller font stays on the gadget even when the answer is
// false.
bool ShrinkGadgetTextToFit(int gadget) {
  QWidget* w = GadgetWidgetOf(gadget);
  if (w == nullptr) return true;
  // A list's headings are not made smaller: its columns scroll.
  if (GadgetType(gadget) == GadgetKind::kListIcon) return GadgetTextFits(gadget);
  constexpr double kSmallest = 6.0;
  QFont font = w->font();
  // The font is set on the widget in every round because GadgetTextFits measures with the widget's
  // own font. From 6.3 points the next step is 6 and not 5.8. A font sized in pixels reports -1
  // points, so it is never changed.
  while (!GadgetTextFits(gadget) && font.pointSizeF() > kSmallest) {
    font.setPointSizeF(std::max(kSmallest, font.pointSizeF() - 0.5));
    w->setFont(font);
  }
  return GadgetTextFits(gadget);
}

void SetGadgetImage(int gadget, int image) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  if (g->kind == GadgetKind::kImage) {
    g->image = image;
    static_cast<QLabel*>(g->widget.data())->setPixmap(PixmapOf(image));
  } else if (g->kind == GadgetKind::kButtonImage) {
    g->image = image;
    RefreshButtonFace(gadget);
  }
}

// Changes only how the field is displayed; GetGadgetText still returns the real text. The flag in
// the record is kept in step with the widget.
void SetGadgetPasswordStyle(int gadget, bool password) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->kind != GadgetKind::kString) return;
  static_cast<QLineEdit*>(g->widget.data())->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
  if (password) g->flags |= GadgetFlag::kPassword;
  else g->flags &= ~GadgetFlag::kPassword;
}

// Stops the user's typing only: SetGadgetText still changes a read-only field.
void SetGadgetReadOnly(int gadget, bool readOnly) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  if (g->kind == GadgetKind::kString || g->kind == GadgetKind::kDate)
    static_cast<QLineEdit*>(g->widget.data())->setReadOnly(readOnly);
  else if (g->kind == GadgetKind::kEditor)
    static_cast<QPlainTextEdit*>(g->widget.data())->setReadOnly(readOnly);
}

void SetGadgetDate(int gadget, std::int64_t date) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->kind != GadgetKind::kDate) return;
  auto* edit = static_cast<QLineEdit*>(g->widget.data());
  const QSignalBlocker block(edit);
  edit->setText(Q(FormatMaskedDate(g->dateMask, date)));
}

// The field's text is the only place the date is kept, so this reads what the user typed as well
// as what SetGadgetDate wrote, using the same mask.
std::int64_t GetGadgetDate(int gadget) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->kind != GadgetKind::kDate) return 0;
  return ParseMaskedDate(g->dateMask, U(static_cast<QLineEdit*>(g->widget.data())->text().trimmed()));
}

void SetGadgetCursor(int gadget, Cursor cursor) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  g->cursor = static_cast<int>(cursor);
  SetCanvasCursor(g->widget, g->cursor);
}

void EnableGadgetFileDrop(int gadget, bool enable) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  // Stored before the call, which receives only the gadget's number. The call is made for
  // switching off too, as in the two functions below that set a private type.
  g->dropFiles = enable;
  InstallDropHandling(gadget);
}

void EnableGadgetPrivateDrop(int gadget, int privateType) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  g->dropPrivateType = privateType;
  InstallDropHandling(gadget);
}

void EnableGadgetDragSource(int gadget, int privateType) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  g->dragType = privateType;
  InstallDragSource(gadget);
}

}  // namespace plat
