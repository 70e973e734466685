/*
 * Shows the school's layouts in a list window and in the combos that pick one, and decides which
 * editor opens for a layout. The rows and layout entries are built from core::LayoutList on each
 * fill, with the record's id stored as item data, so a changed list shows only after another fill.
 * A name starting with "!" marks a hidden layout, which the combos leave out and the window lists
 * only while Unhide is on. The season, year and subject combos get their entries from core
 * builders and share one refill routine. Work that belongs to other modules is reached through the
 * optional hooks of LayoutListHooks.
 */
#include "layouts/layout_lists.h"

#include <algorithm>

#include "core/date_text.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/terminology.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/ids.h"
#include "layouts/layout_editors.h"
#include "platform/colour.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/window.h"

namespace layouts {

namespace {

constexpr std::string_view kNoneItem = "- - -";
constexpr int kHiddenColour = plat::RGB(160, 0, 0);
constexpr int kAdvancedColour = plat::RGB(32, 112, 48);
constexpr int kNormalColour = plat::RGB(32, 48, 112);

bool IsHidden(std::string_view name) { return !name.empty() && name.front() == '!'; }

// Strips spaces only, not tabs or line breaks. The result points into the caller's text, so it
// must not outlive it.
std::string_view TrimmedView(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The owner given at the last successful opening; OpenLayoutsWindow falls back on it when called
// with owner 0.
int LayoutsWindowOwner = 0;

}  // namespace

// One shared set of hooks, created on the first call. A hook may be unset, so callers here test
// each one before calling it.
LayoutListServices& LayoutListHooks() {
  static LayoutListServices services;
  return services;
}

// The cells are joined by line feeds in the column order set up in BuildLayoutsWindow: name,
// sections, mode, orientation, created, updated. Changing one order means changing the other.
std::string LayoutsListRow(const core::LayoutRecord& layout) {
  std::string_view name = layout.name;
  if (IsHidden(name)) name.remove_prefix(1);
  const std::string_view list = TrimmedView(layout.sectionlist);
  // A normal layout needs at least two characters in its trimmed list to count as having sections,
  // an advanced one needs only one. A list of "5" therefore shows "- - -" for a normal layout and
  // 1 for an advanced one.
  const bool none = layout.advanced != 0 ? list.empty() : list.size() <= 1;
  // Sections are separated by colons, so the count is the colons plus one: "4:8:15" has two colons
  // and gives 3.
  const std::string sections =
      none ? std::string(kNoneItem)
           : std::to_string(std::count(layout.sectionlist.begin(), layout.sectionlist.end(), ':') + 1);
  const std::string mode = layout.advanced == 0 ? "Normal" : layout.advanced == 1 ? "Advanced" : std::string(kNoneItem);
  const std::string orientation =
      layout.orientation == 0 ? "Portrait" : layout.orientation == 1 ? "Landscape" : std::string(kNoneItem);
  return std::string(name) + "\n" + sections + "\n" + mode + "\n" + orientation + "\n" +
         core::RelativeTimeOfDateText(layout.created_on) + "\n" + core::RelativeTimeOfDateText(layout.updated_on);
}

// Hidden wins over the mode, so a hidden advanced layout gets the hidden colour. Any advanced
// value other than 1 is coloured as normal.
int LayoutsListColour(const core::LayoutRecord& layout) {
  if (IsHidden(layout.name)) return kHiddenColour;
  return layout.advanced == 1 ? kAdvancedColour : kNormalColour;
}

void FillLayoutsList() {
  if (!plat::IsGadget(kLayoutsList)) return;
  plat::ClearGadgetItems(kLayoutsList);
  const bool unhide = plat::GetGadgetState(kLayoutsUnhide) != 0;
  for (const core::LayoutRecord& layout : core::LayoutList) {
    // Hidden layouts are skipped unless the Unhide toggle is on. Row numbers therefore don't match
    // positions in LayoutList, and the id stored with the row is what identifies the layout.
    if (IsHidden(layout.name) && !unhide) continue;
    const int item = plat::AddGadgetItem(kLayoutsList, -1, LayoutsListRow(layout));
    plat::SetGadgetItemData(kLayoutsList, item, layout.id);
    plat::SetGadgetItemColour(kLayoutsList, item, plat::ColourKind::kFront, LayoutsListColour(layout));
  }
}

namespace {

// Creates the window hidden, so that OpenLayoutsWindow can fill the list before showing it. If the
// window cannot be opened it returns without a result, and the caller finds out by testing the
// window again.
void BuildLayoutsWindow(int owner) {
  plat::GadgetListScope keep;
  const bool owned = plat::IsWindow(owner);
  const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kSystemMenu | plat::WindowFlag::kCloseBox |
                         plat::WindowFlag::kSizeBox | plat::WindowFlag::kToolWindow |
                         (owned ? plat::WindowFlag::kCentreOwner : plat::WindowFlag::kCentreScreen);
  // The banner runs across the top; the gadgets stand under it.
  constexpr int kTop = core::kTitleBannerHeight;
  if (plat::OpenWindow(kLayoutsWindow, 0, 0, 850, kTop + 450, core::ProgramTitle, flags,
                       owned ? owner : plat::kNoOwner) < 0)
    return;
  // The banner entry has to be filled in before the paint call below, which is given nothing but
  // the window number.
  core::WindowBannerEntry& banner = core::WindowBannerTable[kLayoutsWindow];
  banner.caption = "Layouts";
  banner.icon = kImageProfiles;
  banner.bannerHeight = kTop;
  core::PaintWindowBanner(kLayoutsWindow);
  core::CreateImageButton(kLayoutsHelp, 4, kTop + 4, 90, 25, "Help");
  core::CreateImageButton(kLayoutsWizard, 98, kTop + 4, 90, 25, "Wizard");
  plat::DisableGadget(kLayoutsWizard, true);
  core::CreateImageButton(kLayoutsRefresh, 192, kTop + 4, 90, 25, "Refresh");
  core::CreateImageButton(kLayoutsImport, 286, kTop + 4, 90, 25, "Import");
  core::CreateImageButton(kLayoutsExport, 380, kTop + 4, 90, 25, "Export");
  core::CreateImageButton(kLayoutsTidy, 474, kTop + 4, 90, 25, "Tidy");
  core::CreateImageButton(kLayoutsUnhide, 568, kTop + 4, 90, 25, "Unhide", core::kToggleButton, kImageCross, 0, kImageTick);
  core::CreateImageButton(kLayoutsAdd, 4, kTop + 33, 90, 25, "Add");
  core::CreateImageButton(kLayoutsClone, 98, kTop + 33, 90, 25, "Clone");
  core::CreateImageButton(kLayoutsEdit, 192, kTop + 33, 90, 25, "Edit");
  core::CreateImageButton(kLayoutsDelete, 286, kTop + 33, 90, 25, "Delete");
  plat::ListIconGadget(kLayoutsList, 0, kTop + 62, 850, 340, "Name", 230,
                       plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kMultiSelect |
                           plat::GadgetFlag::kAlwaysShowSelection);
  plat::AddGadgetColumn(kLayoutsList, 1, "Sections", 90);
  plat::AddGadgetColumn(kLayoutsList, 2, "Mode", 100);
  plat::AddGadgetColumn(kLayoutsList, 3, "Orientation", 100);
  plat::AddGadgetColumn(kLayoutsList, 4, "Created", 180);
  plat::AddGadgetColumn(kLayoutsList, 5, "Updated", 180);
  plat::SetGadgetToolTip(kLayoutsList, "Click 'Refresh' to see more accurate data.");
  plat::ResizeGadget(kLayoutsList, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 850, 450 - 110);
}

}  // namespace

// Opens the window, or reuses the one already open, and refills the list either way. The new owner
// is remembered only once the window is known to exist.
void OpenLayoutsWindow(int owner) {
  if (LayoutListHooks().queueChangedParagraphs) LayoutListHooks().queueChangedParagraphs();
  if (owner == 0) owner = LayoutsWindowOwner;
  if (!plat::IsWindow(kLayoutsWindow)) {
    BuildLayoutsWindow(owner);
    if (!plat::IsWindow(kLayoutsWindow)) return;
  } else if (owner != LayoutsWindowOwner) {
    core::SetWindowOwner(kLayoutsWindow, owner);
  }
  LayoutsWindowOwner = owner;
  plat::SetWindowData(kLayoutsWindow, owner);
  FillLayoutsList();
  core::PaintWindowBanner(kLayoutsWindow);
  plat::HideWindow(kLayoutsWindow, false);
  plat::ActivateWindow(kLayoutsWindow);
}

// Refills one combo. A targetGadget other than -1 limits layoutId to that combo, and any other
// combo keeps its own choice. With layoutId 12 aimed at the spring combo, spring selects 12 while
// summer stays as it was. A negative layoutId also means keep the current choice.
void FillLayoutCombo(int gadget, std::int32_t layoutId, int targetGadget) {
  if (!plat::IsGadget(gadget)) return;
  if (targetGadget != -1 && targetGadget != gadget) layoutId = -1;
  if (layoutId < 0) {
    // The current choice must be read before the items are cleared below. It is kept as an id, not
    // a position, because positions may shift when the list has changed.
    const int current = plat::GetGadgetState(gadget);
    layoutId = current >= 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(gadget, current)) : 0;
  }
  plat::ClearGadgetItems(gadget);
  plat::AddGadgetItem(gadget, -1, gadget == kStudentLayoutCombo ? core::ApplyTerminology("Use [form] setting") : kNoneItem);
  plat::SetGadgetItemData(gadget, 0, 0);
  // Entry 0, with data 0, stays selected when the wanted layout is hidden or no longer in the
  // list.
  int selected = 0;
  for (const core::LayoutRecord& layout : core::LayoutList) {
    if (IsHidden(layout.name)) continue;
    const int item = plat::AddGadgetItem(gadget, -1, layout.name);
    plat::SetGadgetItemData(gadget, item, layout.id);
    if (layout.id == layoutId) selected = item;
  }
  plat::SetGadgetState(gadget, selected);
}

void FillLayoutCombos(std::int32_t layoutId, int targetGadget) {
  for (int gadget : {kFormSummerLayoutCombo, kFormSpringLayoutCombo, kFormWinterLayoutCombo, kStudentLayoutCombo})
    FillLayoutCombo(gadget, layoutId, targetGadget);
}

namespace {

// The data of a combo's selected entry, none when nothing is selected.
std::optional<std::int32_t> SelectedComboData(int gadget) {
  const int current = plat::GetGadgetState(gadget);
  if (current < 0) return std::nullopt;
  return static_cast<std::int32_t>(plat::GetGadgetItemData(gadget, current));
}

// Empties a combo, adds the items and selects the one the fill chose.
void PutComboFill(int gadget, const core::ComboFill& fill) {
  // The fill must be complete before this point, since clearing loses the old selection; the
  // callers read it with SelectedComboData while building the fill.
  plat::ClearGadgetItems(gadget);
  for (const core::ComboItem& item : fill.items) {
    const int index = plat::AddGadgetItem(gadget, -1, item.text);
    plat::SetGadgetItemData(gadget, index, item.data);
  }
  plat::SetGadgetState(gadget, static_cast<int>(fill.selected));
}

}  // namespace

void FillSeasonCombo(int gadget, std::int32_t season, int targetGadget) {
  if (!plat::IsGadget(gadget)) return;
  // True when the call is aimed at another combo; the builder then gets this combo's present
  // choice along with the flag.
  const bool keep = targetGadget != -1 && targetGadget != gadget;
  PutComboFill(gadget, core::BuildSeasonComboItems(season, keep, SelectedComboData(gadget)));
}

void FillYearCombo(int gadget, std::int32_t yearId, int targetGadget, bool withFormSetting) {
  if (!plat::IsGadget(gadget)) return;
  const bool keep = targetGadget != -1 && targetGadget != gadget;
  PutComboFill(gadget, core::BuildYearComboItems(yearId, keep, SelectedComboData(gadget), withFormSetting));
}

void FillSubjectCombo(int gadget, std::int32_t subjectId, int targetGadget, bool withNone) {
  if (!plat::IsGadget(gadget)) return;
  const bool keep = targetGadget != -1 && targetGadget != gadget;
  const core::ComboFill fill = core::BuildSubjectComboItems(subjectId, keep, SelectedComboData(gadget), withNone);
  PutComboFill(gadget, fill);
  // Three of the subject combos have a companion gadget showing the subject's bank. Any other
  // combo, such as the grid editor's, gives -1 and skips the update.
  const int bank = gadget == kSectionEditSubject   ? kSectionEditBank
                   : gadget == kSubjectTextsSubject ? kSubjectTextsBank
                   : gadget == kSubjectSectionSubject ? kSubjectSectionBank
                                                      : -1;
  const int chosen = plat::GetGadgetState(gadget);
  if (bank >= 0 && plat::IsGadget(bank)) {
    // Uses the selection as it stands after the refill, so the bank matches the subject shown.
    // With nothing selected, or an entry whose data is 0, the bank text is emptied.
    const std::int32_t id = chosen >= 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(gadget, chosen)) : 0;
    plat::SetGadgetText(bank, id != 0 ? core::SubjectBankById(id) : std::string());
  }
}

// Runs the statement bank hook before the combos are refilled and the pick list hook after them,
// when the new selections are in place.
void RefreshSubjectCombos(std::int32_t subjectId, int targetGadget, bool withNone) {
  if (LayoutListHooks().rebuildStatementBankList) LayoutListHooks().rebuildStatementBankList();
  for (int gadget : {kSectionEditSubject, kSubjectTextsSubject, kSubjectSectionSubject, kGridEditSubject})
    FillSubjectCombo(gadget, subjectId, targetGadget, withNone);
  if (LayoutListHooks().selectSubjectInPickLists) LayoutListHooks().selectSubjectInPickLists();
}

// Only a layout found with advanced equal to 1 goes to the advanced editor. A negative id skips
// the search and, like an id that isn't found, opens the normal editor with 0 instead of 1 as the
// argument after the id.
void OpenLayoutEditorById(const std::string& user, const std::string& password, std::int32_t layoutId, int owner,
                          int clone) {
  core::LayoutRecord* found = nullptr;
  if (layoutId >= 0) found = core::LayoutList.FindLeaveAtHit([&](const core::LayoutRecord& l) { return l.id == layoutId; });
  if (found != nullptr && found->advanced == 1) {
    OpenAdvancedLayoutEditWindow(user, password, layoutId, 1, owner, {}, {}, 0, clone);
  } else {
    OpenLayoutEditWindow(user, password, layoutId, found != nullptr ? 1 : 0, owner, clone);
  }
}

}  // namespace layouts
