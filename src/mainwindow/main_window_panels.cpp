/*
 * Lays out the student and statement search panels and keeps the group buttons in step with
 * core::CurrentUserGroups. The layout functions work from the current size of their container, so
 * they have to run again whenever it changes. The group functions treat the shared text as ten
 * entries ended by "|"; RefreshGroupButtons compacts it, while SetGroupListEntry keeps empty
 * places.
 */
#include <string>

#include "core/records.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/toolbars.h"
#include "platform/gadget.h"
#include "platform/ui_types.h"

namespace mainwindow {

using namespace ids;

namespace {

// The right edge of the form combo in the wide arrangement: 355 + 209.
constexpr int kNarrowPanelWidth = 564;  // below it the form choice takes a second row
constexpr int kListScrollBarWidth = 25;
constexpr int kMaxGroups = 10;
constexpr int kPanelKeep = plat::kLeaveUnchanged;

void ReleaseAndHide(int button, bool hide) {
  if (!plat::IsGadget(button)) return;
  plat::SetGadgetState(button, 0);
  plat::HideGadget(button, hide);
}

}  // namespace

void LayoutStudentPanel(const std::function<void()>& redrawList) {
  const int w = plat::GadgetWidth(kStudentSide);
  const int h = plat::GadgetHeight(kStudentSide);
  const int a = kToolbarHeight;
  plat::ResizeGadget(kStudentToolbar, kPanelKeep, kPanelKeep, w, a);
  PaintStudentToolbar(-1, false);
  plat::ResizeGadget(kStudentPanel, kPanelKeep, a, w, h - a);
  // A row takes 33 pixels: a 4 pixel margin, a 25 pixel combo and 4 below. The list therefore
  // starts at 33, or at 62 when a second combo follows at 33.
  if (w < kNarrowPanelWidth) {
    plat::ResizeGadget(kFormLabel, 4, 37, kPanelKeep, kPanelKeep);
    plat::ResizeGadget(kFormCombo, 73, 33, kPanelKeep, kPanelKeep);
    plat::ResizeGadget(kStudentListArea, kPanelKeep, 62, w, h - a - 62);
  } else {
    plat::ResizeGadget(kFormLabel, 286, 8, kPanelKeep, kPanelKeep);
    plat::ResizeGadget(kFormCombo, 355, 4, kPanelKeep, kPanelKeep);
    plat::ResizeGadget(kStudentListArea, kPanelKeep, 33, w, h - a - 33);
  }
  // Read back only after the list area has been resized; earlier values would size the canvas and
  // the bars for the old panel.
  const int listW = plat::GadgetWidth(kStudentListArea);
  const int listH = plat::GadgetHeight(kStudentListArea);
  // The sideways scroll bar, while shown, takes the foot of the list.
  const bool sideways = plat::IsGadget(kStudentListSideScrollBar) && !plat::IsGadgetHidden(kStudentListSideScrollBar);
  // With a list height of 400, the visible sideways bar leaves 375 for the rows and the vertical
  // bar.
  const int rowsH = sideways ? listH - kListScrollBarWidth : listH;
  plat::ResizeGadget(kStudentListCanvas, kPanelKeep, kPanelKeep, listW - kListScrollBarWidth, rowsH);
  plat::ResizeGadget(kStudentListScrollBar, listW - kListScrollBarWidth, kPanelKeep, kPanelKeep, rowsH);
  if (sideways)
    plat::ResizeGadget(kStudentListSideScrollBar, 0, rowsH, listW - kListScrollBarWidth, kListScrollBarWidth);
  if (redrawList) redrawList();
}

void LayoutStatementSearchPanel() {
  const int w = plat::GadgetWidth(kSearchPanel);
  const int h = plat::GadgetHeight(kSearchPanel);
  // Everything is measured from the right edge with gaps of 4. For w = 286, c is 90: Favourites
  // spans 4 to 114, Curriculum 118 to 208 and General 212 to 282. Favourites also takes the
  // remainder of the division.
  const int c = (w - 16) / 3;
  plat::ResizeGadget(kBankCombo, kPanelKeep, kPanelKeep, w - 8, kPanelKeep);
  plat::ResizeGadget(kFavouritesToggle, kPanelKeep, kPanelKeep, w - 2 * c + 4, kPanelKeep);
  plat::ResizeGadget(kCurriculumToggle, w - 2 * c + 12, kPanelKeep, c, kPanelKeep);
  plat::ResizeGadget(kGeneralToggle, w - c + 16, kPanelKeep, c - 20, kPanelKeep);
  plat::ResizeGadget(kSearchField, kPanelKeep, kPanelKeep, w - 102, kPanelKeep);
  plat::ResizeGadget(kSearchButton, w - 94, kPanelKeep, kPanelKeep, kPanelKeep);
  plat::ResizeGadget(kSearchHistoryList, kPanelKeep, kPanelKeep, w - 8, h - 95);
}

// k walks the stored entries and n the buttons in use, so "A,1||B,2|" shows "A" and "B" on the
// first two buttons and is stored back as "A,1|B,2|". pressedIndex counts these compacted
// positions, not the old ones.
void RefreshGroupButtons(int pressedIndex, int press) {
  int n = 0;
  std::string text;
  for (int k = 0; k < kMaxGroups; ++k) {
    const std::string entry = std::string(core::TrimBlanks(core::GetTextField(core::CurrentUserGroups, k + 1, "|")));
    if (entry.empty()) {
      ReleaseAndHide(kFirstGroupSlotButton + k, true);
      continue;
    }
    text += entry + "|";
    const int button = kFirstGroupSlotButton + n;
    if (plat::IsGadget(button)) {
      plat::SetGadgetText(button, core::GetTextField(entry, 1, ","));
      plat::HideGadget(button, false);
      if (n != pressedIndex) plat::SetGadgetState(button, 0);
      else if (press == 1) plat::SetGadgetState(button, 1);
    }
    ++n;
  }
  for (int k = n; k < kMaxGroups; ++k) ReleaseAndHide(kFirstGroupSlotButton + k, true);
  // Assigned last because the loop still reads the old text.
  core::CurrentUserGroups = text;
}

// Setting index 1 to "B,2" in "A,1|" gives "A,1|B,2|" followed by eight more bars. An index
// outside 0 to 9 replaces nothing, and an entry containing "|" would shift those after it.
void SetGroupListEntry(int index, std::string_view entry) {
  std::string text;
  for (int k = 0; k < kMaxGroups; ++k) {
    text += k == index ? std::string(entry) : core::GetTextField(core::CurrentUserGroups, k + 1, "|");
    text += "|";
  }
  core::CurrentUserGroups = text;
}

int PressedGroupButtonIndex() {
  // If several buttons are down, the lowest one wins.
  for (int k = 0; k < kMaxGroups; ++k)
    if (plat::GetGadgetState(kFirstGroupSlotButton + k) == 1) return k;
  return -1;
}

}  // namespace mainwindow
