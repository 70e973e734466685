/*
 * Carries out small window and gadget operations through the platform layer and keeps no state of
 * its own. What has to be remembered sits in the platform's data values: the owner of a dialog, or
 * the shown or disabled state of a gadget. The dialog functions form a cycle over the window data:
 * DialogWindowAvailable tests it, AttachDialogToOwner fills it and CloseDialogWindow reads and
 * clears it. SetWindowDisabled serves both ends, blocking the owner and freeing it again.
 */
#include "kit/window_utils.h"

#include <algorithm>

#include "core/ids.h"
#include "core/program_values.h"
#include "kit/message_window.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/system.h"
#include "platform/window.h"

namespace core {

namespace {

bool IsListGadget(int gadget) {
  const plat::GadgetKind kind = plat::GadgetType(gadget);
  return kind == plat::GadgetKind::kListView || kind == plat::GadgetKind::kListIcon ||
         kind == plat::GadgetKind::kTree;
}

void SetAttributeIfChanged(int gadget, plat::GadgetAttribute attribute, int value) {
  if (value != kKeepAttribute && plat::GetGadgetAttribute(gadget, attribute) != value)
    plat::SetGadgetAttribute(gadget, attribute, value);
}

}  // namespace

void SetWindowOwner(int window, int owner) {
  if (!plat::IsWindow(window) || (owner != 0 && !plat::IsWindow(owner))) return;
  plat::SetWindowOwner(window, owner == 0 ? plat::kNoOwner : owner);
}

void SetWindowDisabled(int window, bool disabled) {
  if (window == ids::kRequesterWindow || window == ids::kClueWindow || window == ids::kTutorialPlayerWindow ||
      !plat::IsWindow(window))
    return;
  if (disabled) {
    plat::SetWindowTitle(window, "");
    plat::DisableWindow(window, true);
  } else {
    plat::SetWindowTitle(window, window == ids::kMainWindow ? MainWindowTitle : ProgramTitle);
    plat::DisableWindow(window, false);
  }
}

void FitCutTexts(int window) {
  for (int gadget : plat::GadgetsWithCutText(window)) plat::ShrinkGadgetTextToFit(gadget);
}

void WidenRowToCaptions(std::initializer_list<int> row) {
  // shift adds up the growth so far, so the row must be given from left to right. Gadgets 80 and
  // 60 wide that need 100 and 50 end up 100 and 60 wide, the second moved right by 20.
  int shift = 0;
  for (int gadget : row) {
    if (!plat::IsGadget(gadget)) continue;
    const int width = plat::GadgetWidth(gadget);
    const int needed = std::max(width, plat::GadgetRequiredWidth(gadget));
    plat::ResizeGadget(gadget, plat::GadgetX(gadget) + shift, plat::kLeaveUnchanged, needed, plat::kLeaveUnchanged);
    shift += needed - width;
  }
}

void CloseDialogWindow(int window) {
  // The owner is read before the window data is cleared, because the last step still needs it.
  const int owner = plat::GetWindowData(window);
  plat::HideWindow(window, true);
  plat::SetWindowData(window, 0);
  SetWindowDisabled(owner, false);
}

bool DialogWindowAvailable(int window) {
  if (!plat::IsWindow(window) || plat::GetWindowData(window) == 0) return true;
  ShowWarningMessage("Cannot open window as it's already in use.");
  return false;
}

void AttachDialogToOwner(int window, int owner, bool blockOwner) {
  SetWindowOwner(window, owner);
  // A value other than 0 marks the dialog as in use; with owner 0 it still counts as available.
  plat::SetWindowData(window, owner);
  if (blockOwner) SetWindowDisabled(owner, true);
}

void SetGadgetAttributesIfChanged(int gadget, int first, int second) {
  if (!plat::IsGadget(gadget)) return;
  SetAttributeIfChanged(gadget, plat::GadgetAttribute::kInnerWidth, first);
  SetAttributeIfChanged(gadget, plat::GadgetAttribute::kInnerHeight, second);
}

void ShowGadgetWithFlag(int gadget, int flag) {
  if (!plat::IsGadget(gadget)) return;
  plat::SetGadgetData(gadget, flag);
  plat::HideGadget(gadget, flag != 1);
}

void SwitchPasswordVisibility(int window, int gadget, bool show) {
  if (!plat::IsWindow(window) || !plat::IsGadget(gadget)) return;
  const auto disabled = plat::GetGadgetData(gadget);
  plat::SetGadgetPasswordStyle(gadget, !show);
  // The disabled state is set again from the data value once the style has changed, and a disabled
  // field does not get the focus.
  plat::DisableGadget(gadget, disabled != 0);
  if (disabled == 0) plat::SetActiveGadget(gadget);
}

int CountListItemsInState(int gadget) {
  if (!IsListGadget(gadget)) return 0;
  int count = 0;
  for (int i = 0, n = plat::CountGadgetItems(gadget); i < n; ++i)
    if (plat::GetGadgetItemState(gadget, i) & plat::ItemState::kSelected) ++count;
  return count;
}

std::string GadgetCheckedMask(int gadget) {
  const int n = plat::CountGadgetItems(gadget);
  if (n <= 0) return {};
  const bool list = IsListGadget(gadget);
  std::string mask(static_cast<std::size_t>(n), ' ');
  // For any other kind of gadget the loop does not run and the blanks stay. A list of three items
  // with the second selected gives " . ".
  for (int i = 0; list && i < n; ++i)
    if (plat::GetGadgetItemState(gadget, i) & plat::ItemState::kSelected) mask[static_cast<std::size_t>(i)] = '.';
  return mask;
}

void SetListItemColumns(int gadget, int item, std::string_view text, int count) {
  if (count == 0) {
    std::string_view fields = text;
    while (!fields.empty() && fields.back() == '\n') fields.remove_suffix(1);
    // Only the count ignores trailing breaks: "a\nb\n" gives 2, and an empty text gives 1.
    count = static_cast<int>(std::count(fields.begin(), fields.end(), '\n')) + 1;
  }
  std::size_t start = 0;
  for (int column = 0; column < count; ++column) {
    std::string_view field;
    if (start <= text.size()) {
      const std::size_t end = text.find('\n', start);
      field = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      // After the last field start lies past the end of text, so further columns are emptied:
      // "a\nb" with count 3 sets "a", "b" and "".
      start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    }
    plat::SetGadgetItemText(gadget, item, field, column);
  }
}

void PlayBeep(int frequencyHz, int durationMs) { plat::Beep(frequencyHz, durationMs); }

}  // namespace core
