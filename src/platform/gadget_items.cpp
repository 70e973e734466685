// Items of combo boxes, list views, list icons, trees and panels; list icon
// columns. Changes from code raise no event.

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

#include "platform/gadget_items.h"
#include "platform/ui_internal.h"

namespace plat {
namespace detail {
namespace {

// Item data has a role of its own, away from the text, icon, colour and check roles. Setting and
// reading must both name it, because a combo box would otherwise use Qt::UserRole.
constexpr int kDataRole = Qt::UserRole + 1;

// The cast is unchecked, so callers must have made sure that the gadget is a list icon or a tree.
QTreeWidget* TreeOf(GadgetRecord* g) { return static_cast<QTreeWidget*>(g->widget.data()); }

bool IsItemTree(const GadgetRecord* g) {
  return g != nullptr && (g->kind == GadgetKind::kListIcon || g->kind == GadgetKind::kTree);
}

// Callers test the result for null, which stands for an item number that leads to no item.
QTreeWidgetItem* ItemOf(GadgetRecord* g, int item) { return TreeItemOf(*g, item); }

// Counts the steps up to the top, so a top-level item has level 0 and its child level 1.
int LevelOf(const QTreeWidgetItem* item) {
  int level = 0;
  for (const QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent()) ++level;
  return level;
}

// One line of text per column: "a\nb" in three columns gives a, b and an empty cell. Lines beyond
// the last column are dropped.
void SetColumns(QTreeWidgetItem* item, const QString& text, int columns) {
  const QStringList parts = text.split(QLatin1Char('\n'));
  for (int c = 0; c < columns; ++c) item->setText(c, c < parts.size() ? parts[c] : QString());
}

// Adds a tree item at pre-order position `position` with `level`: its
// parent is the nearest item before it one level up.
int AddTreeItem(GadgetRecord* g, int position, QTreeWidgetItem* item, int level) {
  QTreeWidget* tree = TreeOf(g);
  // This is a copy, so it still describes the tree before the insertion while the new item is
  // being placed.
  std::vector<QTreeWidgetItem*> order = TreeOrder(*g);
  const int count = static_cast<int>(order.size());
  if (position < 0 || position > count) position = count;
  // Levels outside 0 to 3 are brought to the nearest end instead of being refused.
  level = std::clamp(level, 0, 3);
  QTreeWidgetItem* parent = nullptr;
  // Walks back from the position. With A, its child B, and C, level 1 at position 2 passes B and
  // finds A as the parent. Meeting an item more than one level higher ends the search without a
  // parent, and the new item then goes to the top level.
  for (int i = position - 1; i >= 0 && level > 0; --i) {
    int l = LevelOf(order[static_cast<size_t>(i)]);
    if (l == level - 1) {
      parent = order[static_cast<size_t>(i)];
      break;
    }
    if (l < level - 1) break;
  }
  // Children of the parent (or top-level items) that come before `position`.
  int index = 0;
  const int siblings = parent != nullptr ? parent->childCount() : tree->topLevelItemCount();
  // Turns the pre-order position into an index among the siblings. In the example above, B stands
  // at 1, which is before 2, so the new item becomes A's second child.
  for (; index < siblings; ++index) {
    QTreeWidgetItem* sibling = parent != nullptr ? parent->child(index) : tree->topLevelItem(index);
    auto it = std::find(order.begin(), order.end(), sibling);
    if (it - order.begin() >= position) break;
  }
  if (parent != nullptr) parent->insertChild(index, item);
  else tree->insertTopLevelItem(index, item);
  // The stored order lacks the new item, so it is dropped before TreeOrder is asked again.
  g->treeOrder.clear();
  auto& fresh = TreeOrder(*g);
  // The real position can differ from the asked one. With A, its child B, and C, level 0 at
  // position 1 goes behind A's whole branch and returns 2.
  return static_cast<int>(std::find(fresh.begin(), fresh.end(), item) - fresh.begin());
}

// A combo box's opened list is as wide as its widest item (a list as wide
// as the box would cut a longer one): the list is made wide enough for the
// item just put in.
void WidenComboList(QComboBox* combo, int item) {
  QAbstractItemView* view = combo->view();
  int width = ComboListWidthFor(combo, item);
  // The item that brings the list its scroll bar widens it for every item.
  if (combo->count() == combo->maxVisibleItems() + 1)
    for (int i = 0; i < combo->count(); ++i) width = std::max(width, ComboListWidthFor(combo, i));
  // The minimum width only grows here: a shorter text or a removed item leaves it as it is, and
  // ClearGadgetItems sets it back to 0.
  if (width > view->minimumWidth()) view->setMinimumWidth(width);
}

}  // namespace
}  // namespace detail

using namespace detail;

// Returns the position where the item ended up, or -1 for an unknown gadget or a kind without
// items. A negative or too large position means the end. treeLevel matters for trees alone.
int AddGadgetItem(int gadget, int position, std::string_view text, int image, int treeLevel) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return -1;
  QWidget* w = g->widget;
  // Blocks the gadget's own signals until the function returns, so the kChange connections stay
  // quiet whichever branch is taken.
  const QSignalBlocker block(w);
  const QString value = Q(text);
  switch (g->kind) {
    case GadgetKind::kComboBox: {
      auto* combo = static_cast<QComboBox*>(w);
      if (position < 0 || position > combo->count()) position = combo->count();
      // A new item selects nothing and keeps the typed text.
      const int selected = combo->currentIndex();
      const QString typed = combo->currentText();
      combo->insertItem(position, SmallIconOf(image), value);
      WidenComboList(combo, position);
      // Qt selects the first item put into an empty box by itself, and this undoes it. An existing
      // selection needs no help: Qt moves its index along when an item is put in before it.
      if (selected < 0) combo->setCurrentIndex(-1);
      if (combo->isEditable()) {
        // The line edit is an object of its own, so the blocker on the box does not cover it.
        const QSignalBlocker blockEdit(combo->lineEdit());
        combo->setEditText(typed);
      }
      return position;
    }
    case GadgetKind::kListView: {
      auto* list = static_cast<QListWidget*>(w);
      if (position < 0 || position > list->count()) position = list->count();
      auto* item = new QListWidgetItem(SmallIconOf(image), value);
      list->insertItem(position, item);
      return position;
    }
    case GadgetKind::kListIcon: {
      QTreeWidget* tree = TreeOf(g);
      auto* item = new QTreeWidgetItem;
      SetColumns(item, value, tree->columnCount());
      if (image >= 0) item->setIcon(0, SmallIconOf(image));
      // An item shows a check box once it has a check state, so an unticked state must be set
      // explicitly.
      if (g->flags & GadgetFlag::kCheckBoxes) item->setCheckState(0, Qt::Unchecked);
      if (position < 0 || position > tree->topLevelItemCount()) position = tree->topLevelItemCount();
      tree->insertTopLevelItem(position, item);
      return position;
    }
    case GadgetKind::kTree: {
      auto* item = new QTreeWidgetItem;
      item->setText(0, value);
      if (image >= 0) item->setIcon(0, SmallIconOf(image));
      if (g->flags & GadgetFlag::kCheckBoxes) item->setCheckState(0, Qt::Unchecked);
      return AddTreeItem(g, position, item, treeLevel);
    }
    case GadgetKind::kPanel: {
      auto* tabs = static_cast<QTabWidget*>(w);
      if (position < 0 || position > tabs->count()) position = tabs->count();
      // Each tab gets an empty page to hold gadgets, and the tab widget takes ownership of it.
      auto* page = new QWidget;
      return tabs->insertTab(position, page, SmallIconOf(image), value);
    }
    default: return -1;
  }
}

void RemoveGadgetItem(int gadget, int item) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  QWidget* w = g->widget;
  const QSignalBlocker block(w);
  switch (g->kind) {
    case GadgetKind::kComboBox: static_cast<QComboBox*>(w)->removeItem(item); break;
    // takeItem hands the item over to the caller, so it has to be deleted here. For a row that
    // does not exist it returns null, and deleting null does nothing.
    case GadgetKind::kListView: delete static_cast<QListWidget*>(w)->takeItem(item); break;
    case GadgetKind::kListIcon:
    case GadgetKind::kTree: {
      QTreeWidgetItem* it = ItemOf(g, item);
      // The stored order holds pointers to items, so it is dropped together with them. The item
      // must be looked up first. Removing an item with two children moves the later positions down
      // by three.
      g->treeOrder.clear();
      delete it;  // children go with it
      break;
    }
    case GadgetKind::kPanel: {
      auto* tabs = static_cast<QTabWidget*>(w);
      QWidget* page = tabs->widget(item);
      if (page == nullptr) break;
      // Gadgets on the page are freed with it.
      std::vector<int> inside;
      // The numbers are collected first because FreeGadget changes the gadget table, which must
      // not happen while the loop walks it.
      for (auto& [number, rec] : Ui().gadgets)
        if (rec.widget && page->isAncestorOf(rec.widget)) inside.push_back(number);
      for (int number : inside) FreeGadget(number);
      tabs->removeTab(item);
      // removeTab takes the page out without deleting it, so it is deleted here, after its gadgets
      // have been freed.
      delete page;
      break;
    }
    default: break;
  }
}

void ClearGadgetItems(int gadget) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  QWidget* w = g->widget;
  const QSignalBlocker block(w);
  switch (g->kind) {
    case GadgetKind::kComboBox:
      static_cast<QComboBox*>(w)->clear();
      // WidenComboList never narrows the list, so an emptied box would otherwise keep the width of
      // its old items.
      static_cast<QComboBox*>(w)->view()->setMinimumWidth(0);
      break;
    case GadgetKind::kListView: static_cast<QListWidget*>(w)->clear(); break;
    case GadgetKind::kListIcon:
    case GadgetKind::kTree:
      TreeOf(g)->clear();
      // The stored order still points at the items just deleted.
      g->treeOrder.clear();
      break;
    case GadgetKind::kPanel:
      // Goes from the last page to the first so that the remaining numbers stay valid, and through
      // RemoveGadgetItem so that the gadgets on each page are freed. Its nested signal blocker
      // restores the blocked state it found, so the outer one stays in force.
      for (int i = static_cast<QTabWidget*>(w)->count() - 1; i >= 0; --i) RemoveGadgetItem(gadget, i);
      break;
    default: break;
  }
}

int CountGadgetItems(int gadget) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return 0;
  QWidget* w = g->widget;
  switch (g->kind) {
    case GadgetKind::kComboBox: return static_cast<QComboBox*>(w)->count();
    case GadgetKind::kListView: return static_cast<QListWidget*>(w)->count();
    case GadgetKind::kListIcon: return TreeOf(g)->topLevelItemCount();
    // A tree counts its items on all levels, folded ones included, while a list icon counts rows.
    // These are the ranges of item numbers for each kind.
    case GadgetKind::kTree: return static_cast<int>(TreeOrder(*g).size());
    case GadgetKind::kPanel: return static_cast<QTabWidget*>(w)->count();
    default: return 0;
  }
}

void SetGadgetItemText(int gadget, int item, std::string_view text, int column) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  QWidget* w = g->widget;
  const QSignalBlocker block(w);
  switch (g->kind) {
    case GadgetKind::kComboBox: {
      auto* combo = static_cast<QComboBox*>(w);
      combo->setItemText(item, Q(text));
      // A longer text may need a wider opened list, just as a new item does.
      WidenComboList(combo, item);
      break;
    }
    case GadgetKind::kListView:
      if (auto* it = static_cast<QListWidget*>(w)->item(item)) it->setText(Q(text));
      break;
    case GadgetKind::kListIcon:
    case GadgetKind::kTree:
      // The column is checked because an item would accept a text for a column that the tree does
      // not have. Line breaks are not split here as they are when an item is added.
      if (QTreeWidgetItem* it = ItemOf(g, item); it && column >= 0 && column < TreeOf(g)->columnCount())
        it->setText(column, Q(text));
      break;
    case GadgetKind::kPanel: static_cast<QTabWidget*>(w)->setTabText(item, Q(text)); break;
    default: break;
  }
}

std::string GetGadgetItemText(int gadget, int item, int column) {
  GadgetRecord* g = FindGadget(gadget);
  // An empty string is the answer both for a missing item and for an item without text, so it does
  // not tell the two apart.
  if (g == nullptr || item < 0) return {};
  QWidget* w = g->widget;
  switch (g->kind) {
    case GadgetKind::kComboBox: return U(static_cast<QComboBox*>(w)->itemText(item));
    case GadgetKind::kListView: {
      auto* it = static_cast<QListWidget*>(w)->item(item);
      return it != nullptr ? U(it->text()) : std::string();
    }
    case GadgetKind::kListIcon:
    case GadgetKind::kTree: {
      QTreeWidgetItem* it = ItemOf(g, item);
      return it != nullptr ? U(it->text(column)) : std::string();
    }
    case GadgetKind::kPanel: return U(static_cast<QTabWidget*>(w)->tabText(item));
    default: return {};
  }
}

void SetGadgetItemData(int gadget, int item, std::int64_t value) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  QWidget* w = g->widget;
  const QSignalBlocker block(w);
  // Stored as a 64-bit integer, so toLongLong in GetGadgetItemData gives back the full value.
  const QVariant data = QVariant::fromValue<qint64>(value);
  switch (g->kind) {
    case GadgetKind::kComboBox: static_cast<QComboBox*>(w)->setItemData(item, data, kDataRole); break;
    case GadgetKind::kListView:
      if (auto* it = static_cast<QListWidget*>(w)->item(item)) it->setData(kDataRole, data);
      break;
    case GadgetKind::kListIcon:
    case GadgetKind::kTree:
      if (QTreeWidgetItem* it = ItemOf(g, item)) it->setData(0, kDataRole, data);
      break;
    case GadgetKind::kPanel:
      // Tab pages have no item roles, so the value becomes a property of the page widget and moves
      // along with it when other pages are added or removed.
      if (QWidget* page = static_cast<QTabWidget*>(w)->widget(item)) page->setProperty("platItemData", data);
      break;
    default: break;
  }
}

// Returns 0 when there is no such gadget or item, and also for an item that never got a value.
std::int64_t GetGadgetItemData(int gadget, int item) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || item < 0) return 0;
  QWidget* w = g->widget;
  switch (g->kind) {
    case GadgetKind::kComboBox: return static_cast<QComboBox*>(w)->itemData(item, kDataRole).toLongLong();
    case GadgetKind::kListView: {
      auto* it = static_cast<QListWidget*>(w)->item(item);
      return it != nullptr ? it->data(kDataRole).toLongLong() : 0;
    }
    case GadgetKind::kListIcon:
    case GadgetKind::kTree: {
      QTreeWidgetItem* it = ItemOf(g, item);
      return it != nullptr ? it->data(0, kDataRole).toLongLong() : 0;
    }
    case GadgetKind::kPanel: {
      QWidget* page = static_cast<QTabWidget*>(w)->widget(item);
      return page != nullptr ? page->property("platItemData").toLongLong() : 0;
    }
    default: return 0;
  }
}

// The state replaces the old one: a bit that is not given is cleared. Passing kSelected alone to a
// ticked, open tree item with a check box selects it, unticks it and folds it.
void SetGadgetItemState(int gadget, int item, int state) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  QWidget* w = g->widget;
  const QSignalBlocker block(w);
  if (g->kind == GadgetKind::kListView) {
    if (auto* it = static_cast<QListWidget*>(w)->item(item)) it->setSelected(state & ItemState::kSelected);
    return;
  }
  if (!IsItemTree(g)) return;
  QTreeWidgetItem* it = ItemOf(g, item);
  if (it == nullptr) return;
  it->setSelected(state & ItemState::kSelected);
  // Setting a check state gives an item a check box, so without the kCheckBoxes flag this happens
  // only when kChecked is asked for.
  if ((g->flags & GadgetFlag::kCheckBoxes) || (state & ItemState::kChecked))
    it->setCheckState(0, (state & ItemState::kChecked) ? Qt::Checked : Qt::Unchecked);
  if (g->kind == GadgetKind::kTree) it->setExpanded(state & ItemState::kExpanded);
}

int GetGadgetItemState(int gadget, int item) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return 0;
  if (g->kind == GadgetKind::kListView) {
    auto* it = static_cast<QListWidget*>(g->widget.data())->item(item);
    return it != nullptr && it->isSelected() ? ItemState::kSelected : 0;
  }
  if (!IsItemTree(g)) return 0;
  QTreeWidgetItem* it = ItemOf(g, item);
  if (it == nullptr) return 0;
  int state = 0;
  if (it->isSelected()) state |= ItemState::kSelected;
  // An item without a check box has no data under this role. A partly ticked one does not count as
  // checked.
  if (it->data(0, Qt::CheckStateRole).isValid() && it->checkState(0) == Qt::Checked) state |= ItemState::kChecked;
  if (it->isExpanded()) state |= ItemState::kExpanded;
  return state;
}

void SetGadgetItemColour(int gadget, int item, ColourKind kind, int colour, int column) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  const QSignalBlocker block(g->widget.data());
  // An invalid variant removes the item's own colour, so the view's normal one shows again.
  const QVariant value = colour == kNoColour ? QVariant() : QVariant(QBrush(QColourOf(colour)));
  const int role = kind == ColourKind::kFront ? Qt::ForegroundRole : Qt::BackgroundRole;
  if (g->kind == GadgetKind::kListView) {
    if (auto* it = static_cast<QListWidget*>(g->widget.data())->item(item)) it->setData(role, value);
    return;
  }
  if (!IsItemTree(g)) return;
  QTreeWidgetItem* it = ItemOf(g, item);
  if (it == nullptr) return;
  const int columns = TreeOf(g)->columnCount();
  // A negative column colours the whole row; otherwise one column changes, and a number past the
  // last one changes nothing. List views ignore the column.
  for (int c = 0; c < columns; ++c)
    if (column < 0 || c == column) it->setData(c, role, value);
}

int GetGadgetItemColour(int gadget, int item, ColourKind kind, int column) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return kNoColour;
  const int role = kind == ColourKind::kFront ? Qt::ForegroundRole : Qt::BackgroundRole;
  QVariant value;
  if (g->kind == GadgetKind::kListView) {
    if (auto* it = static_cast<QListWidget*>(g->widget.data())->item(item)) value = it->data(role);
  } else if (IsItemTree(g)) {
    if (QTreeWidgetItem* it = ItemOf(g, item)) value = it->data(column, role);
  }
  // An item without a colour of its own gives kNoColour, the value that SetGadgetItemColour takes
  // to remove one.
  return value.isValid() ? ColourOf(value.value<QBrush>().color()) : kNoColour;
}

void SetGadgetItemImage(int gadget, int item, int image) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr) return;
  QWidget* w = g->widget;
  const QSignalBlocker block(w);
  switch (g->kind) {
    case GadgetKind::kComboBox: static_cast<QComboBox*>(w)->setItemIcon(item, SmallIconOf(image)); break;
    case GadgetKind::kListView:
      if (auto* it = static_cast<QListWidget*>(w)->item(item)) it->setIcon(SmallIconOf(image));
      break;
    case GadgetKind::kListIcon:
    case GadgetKind::kTree:
      // The picture belongs to the first column, as it does when AddGadgetItem creates the item.
      if (QTreeWidgetItem* it = ItemOf(g, item)) it->setIcon(0, SmallIconOf(image));
      break;
    default: break;
  }
}

int GetGadgetItemLevel(int gadget, int item) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->kind != GadgetKind::kTree) return 0;
  QTreeWidgetItem* it = ItemOf(g, item);
  return it != nullptr ? LevelOf(it) : 0;
}

void ExpandAllGadgetItems(int gadget, bool expand) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->kind != GadgetKind::kTree) return;
  // Folding does not alter the pre-order of the items, so the stored order is kept.
  const QSignalBlocker block(g->widget.data());
  if (expand) TreeOf(g)->expandAll();
  else TreeOf(g)->collapseAll();
}

void AddGadgetColumn(int gadget, int position, std::string_view title, int width) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->kind != GadgetKind::kListIcon) return;
  QTreeWidget* tree = TreeOf(g);
  const QSignalBlocker block(tree);
  const int count = tree->columnCount();
  if (position < 0 || position > count) position = count;
  // Titles and widths are read before the column count changes, since Qt adds a new column at the
  // right end and not at the asked position.
  QStringList titles;
  for (int c = 0; c < count; ++c) titles << tree->headerItem()->text(c);
  std::vector<int> widths;
  for (int c = 0; c < count; ++c) widths.push_back(tree->columnWidth(c));
  titles.insert(position, Q(title));
  widths.insert(widths.begin() + position, width);
  tree->setColumnCount(count + 1);
  // Shift the item texts of the columns after the new one.
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree->topLevelItem(i);
    // Works from right to left so that no text is overwritten before it has been moved. With two
    // columns and position 1, column 2 takes the text and text colour of column 1, and then column
    // 1 is emptied for the new cells. At the right end nothing moves.
    for (int c = count; c > position; --c) {
      item->setText(c, item->text(c - 1));
      item->setData(c, Qt::ForegroundRole, item->data(c - 1, Qt::ForegroundRole));
    }
    if (position < count) item->setText(position, QString());
  }
  tree->setHeaderLabels(titles);
  // All widths are set again, because the columns after the new one have moved one place to the
  // right.
  for (int c = 0; c <= count; ++c) tree->setColumnWidth(c, widths[static_cast<size_t>(c)]);
}

void RemoveGadgetColumn(int gadget, int column) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->kind != GadgetKind::kListIcon) return;
  QTreeWidget* tree = TreeOf(g);
  const int count = tree->columnCount();
  // The last remaining column cannot be removed, so a list icon keeps at least one.
  if (column < 0 || column >= count || count == 1) return;
  const QSignalBlocker block(tree);
  QStringList titles;
  std::vector<int> widths;
  for (int c = 0; c < count; ++c) {
    if (c == column) continue;
    titles << tree->headerItem()->text(c);
    widths.push_back(tree->columnWidth(c));
  }
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree->topLevelItem(i);
    // Works from left to right, each cell taking its right neighbour's text. Removing column 1 of
    // A, B, C leaves A, C, C for a moment, and the smaller column count then cuts off the last
    // one. Shrinking first would lose C.
    for (int c = column; c < count - 1; ++c) item->setText(c, item->text(c + 1));
  }
  tree->setColumnCount(count - 1);
  tree->setHeaderLabels(titles);
  for (int c = 0; c < count - 1; ++c) tree->setColumnWidth(c, widths[static_cast<size_t>(c)]);
}

int CountGadgetColumns(int gadget) {
  GadgetRecord* g = FindGadget(gadget);
  return g != nullptr && g->kind == GadgetKind::kListIcon ? TreeOf(g)->columnCount() : 0;
}

void SetGadgetColumnTitle(int gadget, int column, std::string_view title) {
  GadgetRecord* g = FindGadget(gadget);
  // The upper limit matters because Qt would add columns for a header text written past the last
  // one.
  if (g == nullptr || g->kind != GadgetKind::kListIcon || column < 0 || column >= TreeOf(g)->columnCount()) return;
  TreeOf(g)->headerItem()->setText(column, Q(title));
}

std::string GetGadgetColumnTitle(int gadget, int column) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->kind != GadgetKind::kListIcon || column < 0 || column >= TreeOf(g)->columnCount()) return {};
  return U(TreeOf(g)->headerItem()->text(column));
}

void SetGadgetColumnWidth(int gadget, int column, int width) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->kind != GadgetKind::kListIcon) return;
  TreeOf(g)->setColumnWidth(column, std::max(0, width));
}

int GetGadgetColumnWidth(int gadget, int column) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->kind != GadgetKind::kListIcon) return 0;
  return TreeOf(g)->columnWidth(column);
}

int detail::ComboListWidthFor(const QComboBox* combo, int item) {
  const QAbstractItemView* view = combo->view();
  // Asks the view for the item's size, so the icon, the font and the style's margins are included.
  int width = view->sizeHintForIndex(combo->model()->index(item, combo->modelColumn())).width();
  if (const auto* frame = qobject_cast<const QFrame*>(view)) width += 2 * frame->frameWidth();
  // Example: an item of 100 pixels in a frame of 1 needs 102. Once the box has more items than it
  // shows at once, a scroll bar of 16 makes that 118.
  if (combo->count() > combo->maxVisibleItems())
    width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  return width;
}

int detail::WidestCellOfColumn(const QTreeWidget* tree, int column) {
  const QAbstractItemModel* model = tree->model();
  int widest = 0;
  // Measures each top-level row, so the time grows with the length of the list. Nested items are
  // not looked at, and an empty list gives 0.
  for (int row = 0; row < model->rowCount(); ++row)
    widest = std::max(widest, tree->sizeHintForIndex(model->index(row, column)).width());
  // The first column of a decorated tree starts behind the expand marks, so its cells need that
  // much more room. List icons are made undecorated and add nothing here.
  if (widest > 0 && column == 0 && tree->rootIsDecorated()) widest += tree->indentation();
  return widest;
}

// Fits the columns to their cells and titles and returns the width the gadget needs to show them
// all with a vertical scroll bar. Unless narrower is set, columns only grow: one of 80 pixels that
// needs 60 stays at 80.
int FitGadgetColumns(int gadget, bool narrower) {
  GadgetRecord* g = FindGadget(gadget);
  if (g == nullptr || g->kind != GadgetKind::kListIcon) return 0;
  QTreeWidget* tree = TreeOf(g);
  QHeaderView* header = tree->header();
  for (int c = 0; c < tree->columnCount(); ++c) {
    if (header->isSectionHidden(c)) continue;
    const int asked = std::max(WidestCellOfColumn(tree, c), tree->isHeaderHidden() ? 0 : header->sectionSizeHint(c));
    if (narrower || asked > tree->columnWidth(c)) tree->setColumnWidth(c, asked);
  }
  // A visible scroll bar is taken out here and one is added below in every case, so the result is
  // the same with or without it. Width 300, viewport 282 and a bar of 16 leave a frame of 2;
  // columns of 250 then give 268.
  const int frame = tree->width() - tree->viewport()->width() -
                    (tree->verticalScrollBar()->isVisible() ? tree->verticalScrollBar()->width() : 0);
  return header->length() + frame + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
}

int FindGadgetItemByData(int gadget, std::int64_t value) {
  const int count = CountGadgetItems(gadget);
  // The first match wins. Items without data read as 0, so searching for 0 can find an item that
  // never got a value. Other gadget kinds count no items and give -1.
  for (int i = 0; i < count; ++i)
    if (GetGadgetItemData(gadget, i) == value) return i;
  return -1;
}

}  // namespace plat
