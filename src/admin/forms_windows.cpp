/*
 * Shows the list of forms and the dialog that adds or edits one form. Both windows are built on
 * first use, then refilled from the shared form list on each opening before they are shown. Each
 * list row carries its form's id, and the editor keeps the form's id and photo id as gadget data,
 * so identity does not depend on row positions or visible text. The last owner of each window is
 * remembered for openings that pass owner 0.
 */
#include "admin/forms_windows.h"

#include "admin/dialog_frame.h"
#include "admin/ids.h"
#include "admin/picture_boxes.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/terminology.h"
#include "kit/image_button.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/ids.h"
#include "layouts/layout_lists.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "server/list_hooks.h"
#include "writing/paragraph_queue.h"
#include "admin/forms_windows_events.h"

namespace admin {

using namespace ids;

namespace {

constexpr int kFormsShownColour = plat::RgbColour(32, 48, 112);
constexpr int kFormsHiddenColour = plat::RgbColour(160, 0, 0);
constexpr int kOverlayStepForms = core::ids::kOverlayStep;
// The icon numbers are the base image plus a multiple of the overlay step: with base 257 and step
// 4096, 257 + 2 * 4096 = 8449 and 257 + 4 * 4096 = 16641.
constexpr int kFormsAddIcon = kImageForms + 2 * kOverlayStepForms;   // 8449
constexpr int kFormsEditIcon = kImageForms + 4 * kOverlayStepForms;  // 16641

// Last owners of the two windows, used when an opening passes owner 0. They are kept apart because
// the windows can have different owners.
int FormsWindowOwner = 0;
int FormEditorOwner = 0;

void BuildFormsWindow() {
  DialogButton(kFormsHelpButton, 4, 4, "Help");
  DialogButton(kFormsRefreshButton, 98, 4, "Refresh");
  DialogButton(kFormsAddButton, 192, 4, "Add");
  DialogButton(kFormsEditButton, 286, 4, "Edit");
  DialogButton(kFormsDeleteButton, 380, 4, "Delete");
  DialogButton(kFormsTidyButton, 474, 4, "Tidy");
  // FillFormsListGadget reads this toggle's state to decide whether hidden forms get rows, so the
  // button must exist before the list is filled.
  core::CreateImageButton(kFormsUnhideButton, 568, kBannerFoot + 4, core::kButtonWidth, core::kButtonHeight, "Unhide",
                          core::kToggleButton, layouts::kImageCross, 0, layouts::kImageTick);
  plat::ListIconGadget(kFormsList, 0, kBannerFoot + 48, 900, 369, "Name", 150,
                       plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kMultiSelect |
                           plat::GadgetFlag::kAlwaysShowSelection);
  // Column 0, "Name", came with the gadget, so the added ones start at 1. Their order must match
  // the cells of FormsListRow and the column numbers used for colours and for the "Next [Form]"
  // title.
  int column = 1;
  for (const auto& [title, width] : {std::pair<std::string_view, int>{"Year", 120}, {"Summer Layout", 150},
                                     {"Spring Layout", 150}, {"Winter Layout", 150}, {"Next [Form]", 100},
                                     {"Matched", 200}})
    plat::AddGadgetColumn(kFormsList, column++, core::ApplyTerminology(title), width);
  plat::SetGadgetToolTip(kFormsList, "Click 'Refresh' to see more accurate data.");
}

// Rows are 29 apart, a 25 high field and a gap of 4, with each label 4 lower than its field:
// fields at 52, 81, 110 and so on, labels at 56, 85, 114. The summer combo is narrower to fit the
// add button: 98 + 155 + 4 = 257, and 257 + 25 ends at 282 like the other fields.
void BuildFormEditor() {
  DialogLabel(4, 56, "Name:");
  plat::StringGadget(kFormNameField, 98, kBannerFoot + 52, 184, 25, "");
  DialogLabel(4, 85, "Year:");
  plat::ComboBoxGadget(kFormYearCombo, 98, kBannerFoot + 81, 184, 25);
  DialogLabel(4, 114, "Next:");
  plat::ComboBoxGadget(kFormNextFormCombo, 98, kBannerFoot + 110, 184, 25);
  DialogLabel(4, 143, "Summer:");
  plat::ComboBoxGadget(kFormSummerCombo, 98, kBannerFoot + 139, 155, 25);
  core::CreateImageButton(kFormAddLayoutButton, 257, kBannerFoot + 139, 25, 25, "", core::kPushButton,
                          kImageSmallAdd);
  plat::SetGadgetToolTip(kFormAddLayoutButton, "Add layout");
  DialogLabel(4, 172, "Spring:");
  plat::ComboBoxGadget(kFormSpringCombo, 98, kBannerFoot + 168, 184, 25);
  DialogLabel(4, 201, "Winter:");
  plat::ComboBoxGadget(kFormWinterCombo, 98, kBannerFoot + 197, 184, 25);
  DialogLabel(4, 230, "Matched:");
  plat::StringGadget(kFormMatchedField, 98, kBannerFoot + 226, 466, 25, "");
  plat::ImageGadget(kFormPhotoBox, 286, kBannerFoot + 52, 278, 141, -1);
  plat::EnableGadgetFileDrop(kFormPhotoBox);
  core::CreateImageButton(kFormPhotoButton, 286, kBannerFoot + 197, 278, 25,
                          core::ApplyTerminology("Select [form] Photo"), core::kPushButton, kImageSchoolLogo);
  DialogHintLine(kFormHintLine, 4, 259, 560);
  DialogButton(kFormHelpButton, 4, 284, "Help");
  DialogButton(kFormOkButton, 380, 284, "Ok");
  DialogButton(kFormCancelButton, 474, 284, "Cancel");
  plat::AddKeyboardShortcut(kFormEditWindow, 13, 0, kMenuFormEditReturn);
}

}  // namespace

// Takes a position in the form list, not a form id, and the position must be valid. Line feeds
// separate the seven cells. A hidden form loses the first character of its name, the hiding mark,
// so the row's text no longer tells that it is hidden; the list shows that by colour.
std::string FormsListRow(std::int32_t formIndex) {
  const core::FormRecord& form = core::FormList[static_cast<std::size_t>(formIndex)];
  std::string_view name = form.name;
  if (core::IsHiddenName(name)) name.remove_prefix(1);
  return std::string(name) + "\n" + core::YearNameById(form.year) + "\n" + core::LayoutNameById(form.profile_id) +
         "\n" + core::LayoutNameById(form.profile1_id) + "\n" + core::LayoutNameById(form.profile2_id) + "\n" +
         core::FormNameById(form.next_id) + "\n" + form.matched;
}

void OpenFormsWindow(int owner) {
  writing::QueueChangedParagraphs();
  if (!RaiseBannerWindow(kFormsWindow, FormsWindowOwner, owner, [](int windowOwner) {
        if (OpenBannerDialog(kFormsWindow, 900, 450, true, windowOwner, "[Forms]", kImageForms)) BuildFormsWindow();
      }))
    return;
  // Repeated on every opening because an existing window skips the build, and the school's word
  // for form may differ from the one applied then. The column title below is renewed for the same
  // reason.
  SetDialogBanner(kFormsWindow, "[Forms]", kImageForms);
  plat::SetGadgetColumnTitle(kFormsList, 5, core::ApplyTerminology("Next [Form]"));
  FillFormsListGadget();
  plat::HideWindow(kFormsWindow, false);
  plat::ActivateWindow(kFormsWindow);
}

void FillFormsListGadget() {
  // Lets the list be refilled on request even when its window has not been built.
  if (!plat::IsGadget(kFormsList)) return;
  plat::ClearGadgetItems(kFormsList);
  const bool unhide = plat::GetGadgetState(kFormsUnhideButton) != 0;
  for (std::size_t i = 0; i < core::FormList.size(); ++i) {
    const core::FormRecord& form = core::FormList[i];
    const bool hidden = core::IsHiddenName(form.name);
    if (hidden && !unhide) continue;
    const int row = plat::AddGadgetItem(kFormsList, -1, FormsListRow(static_cast<std::int32_t>(i)));
    // Skipped hidden forms make row numbers differ from list positions: if the second of three
    // forms is hidden, the third stands in row 1 but at position 2. The id is what leads from a
    // row back to its form.
    plat::SetGadgetItemData(kFormsList, row, form.id);
    plat::SetGadgetItemColour(kFormsList, row, plat::ColourKind::kFront,
                              hidden ? kFormsHiddenColour : kFormsShownColour);
    // Columns 2 to 5 are the three layouts and the next form. A reference to something missing or
    // hidden turns just its own cell red, over the row colour set before, so this must follow the
    // row's colouring.
    const std::pair<int, bool> flagged[] = {{2, core::IsLayoutMissingOrHidden(form.profile_id)},
                                            {3, core::IsLayoutMissingOrHidden(form.profile1_id)},
                                            {4, core::IsLayoutMissingOrHidden(form.profile2_id)},
                                            {5, core::IsFormMissingOrHidden(form.next_id)}};
    for (const auto& [column, red] : flagged)
      if (red) plat::SetGadgetItemColour(kFormsList, row, plat::ColourKind::kFront, kFormsHiddenColour, column);
  }
  // Each cell reads whole: a column narrower than its widest cell widens
  // (the list scrolls sideways).
  plat::FitGadgetColumns(kFormsList, false);
}

// A negative formId opens the dialog for a new form, and so does an id that is no longer in the
// list. Owner 0 reopens under the last owner and skips the availability check; any other owner is
// turned away when the dialog is not available.
void OpenFormEditor(const std::string& username, const std::string& password, std::int32_t formId, int owner) {
  if (owner != 0 && !core::DialogWindowAvailable(kFormEditWindow)) return;
  if (owner == 0) owner = FormEditorOwner;
  const core::FormRecord* form =
      formId >= 0 ? core::FormList.FindKeep([&](const core::FormRecord& f) { return f.id == formId; }) : nullptr;
  // The gadgets are built once, with "Add" as a provisional caption that is replaced below. If the
  // window cannot be made, the function leaves before FormEditorOwner changes.
  if (!plat::IsWindow(kFormEditWindow)) {
    plat::GadgetListScope keep;
    if (OpenBannerDialog(kFormEditWindow, 568, 313, false, owner, "Add [Form]", kFormsAddIcon)) BuildFormEditor();
    if (!plat::IsWindow(kFormEditWindow)) return;
  }
  core::AttachDialogToOwner(kFormEditWindow, owner, true);
  FormEditorOwner = owner;
  // A copy, or a blank record for a new form, so the filling below is the same in both cases and
  // overwrites what the previous opening left in the fields.
  const core::FormRecord shown = form != nullptr ? *form : core::FormRecord{};
  SetDialogBanner(kFormEditWindow, form != nullptr ? "Edit [Form]" : "Add [Form]",
                  form != nullptr ? kFormsEditIcon : kFormsAddIcon);
  plat::SetGadgetText(kFormNameField, shown.name);
  // The dialog has no visible id, so the name field carries it. For a new form this is the id of a
  // default record.
  plat::SetGadgetData(kFormNameField, shown.id);
  layouts::FillYearCombo(kFormYearCombo, shown.year, kFormYearCombo, false);
  layouts::FillLayoutCombo(kFormSummerCombo, shown.profile_id, kFormSummerCombo);
  layouts::FillLayoutCombo(kFormSpringCombo, shown.profile1_id, kFormSpringCombo);
  layouts::FillLayoutCombo(kFormWinterCombo, shown.profile2_id, kFormWinterCombo);
  // The hook is optional: when none is set, the next form combo is not refilled here.
  if (FormWindowHooks().fillNextFormCombo) FormWindowHooks().fillNextFormCombo(shown.next_id);
  ShowFormPhoto(username, password, shown.image_id);
  // The photo's id is kept on the button, since the picture box only displays the image.
  plat::SetGadgetData(kFormPhotoButton, shown.image_id);
  plat::SetGadgetText(kFormMatchedField, shown.matched);
  plat::SetGadgetText(kFormHintLine, "");
  // Shown only after every field is filled, so the previous form's values are not seen; the cursor
  // then goes to the name.
  plat::HideWindow(kFormEditWindow, false);
  plat::ActivateWindow(kFormEditWindow);
  plat::SetActiveGadget(kFormNameField);
}

}  // namespace admin
