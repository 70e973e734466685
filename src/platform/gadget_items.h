#pragma once
// Items of combo boxes, list views, list icons (lists with columns), trees
// and panels (tabs). Items are addressed by index from 0; a tree's index is
// the item's place in the expanded order (parents before their children).
// Item changes from code raise no event.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui_types.h"

namespace plat {

// Item state bits (list icon, tree).
struct ItemState {
  static constexpr int kSelected = 1;
  static constexpr int kChecked = 2;
  static constexpr int kExpanded = 4;  // tree
};

// Adds an item at `position` (-1 or past the end: append). List icons take the
// column texts separated by "\n". `image` is an image number shown 16x16 (-1
// none). Trees take the item's level (0-3) in `treeLevel`. Panels get a new
// tab. Returns the new item's index, or -1.
int AddGadgetItem(int gadget, int position, std::string_view text, int image = -1, int treeLevel = 0);
void RemoveGadgetItem(int gadget, int item);
void ClearGadgetItems(int gadget);
int CountGadgetItems(int gadget);

// Item text of one column (list icon) or of the item.
void SetGadgetItemText(int gadget, int item, std::string_view text, int column = 0);
std::string GetGadgetItemText(int gadget, int item, int column = 0);

void SetGadgetItemData(int gadget, int item, std::int64_t value);
std::int64_t GetGadgetItemData(int gadget, int item);

void SetGadgetItemState(int gadget, int item, int state);
int GetGadgetItemState(int gadget, int item);

// Front (text) or back colour of a row, or of one cell when column >= 0.
void SetGadgetItemColour(int gadget, int item, ColourKind kind, int colour, int column = -1);
int GetGadgetItemColour(int gadget, int item, ColourKind kind, int column = 0);

void SetGadgetItemImage(int gadget, int item, int image);

// Trees: the item's level.
int GetGadgetItemLevel(int gadget, int item);
// Trees: expands or collapses every item.
void ExpandAllGadgetItems(int gadget, bool expand = true);

// List icon columns. Adding at a position (-1 append); width in pixels.
void AddGadgetColumn(int gadget, int position, std::string_view title, int width);
void RemoveGadgetColumn(int gadget, int column);
int CountGadgetColumns(int gadget);
void SetGadgetColumnTitle(int gadget, int column, std::string_view title);
std::string GetGadgetColumnTitle(int gadget, int column);
void SetGadgetColumnWidth(int gadget, int column, int width);
int GetGadgetColumnWidth(int gadget, int column);
// Sizes each column of a list icon to what its heading and its rows' cells
// ask, so that each reads whole; with `narrower` false a column is only
// widened. Returns the width the list needs to show every column without
// scrolling sideways (its frame and vertical scroll bar included), 0 for
// no list icon.
int FitGadgetColumns(int gadget, bool narrower);

// The index of the first item whose data is `value`, or -1.
int FindGadgetItemByData(int gadget, std::int64_t value);

}  // namespace plat
