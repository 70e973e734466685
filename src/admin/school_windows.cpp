/*
 * Builds the school details dialog and the grade scales dialog and copies the shared records into
 * their gadgets. Both openings go through RaiseBannerWindow, which gets the matching build
 * function and owner variable; only when it succeeds are the values filled in and the window
 * shown. Data flows one way here, from SchoolDetails, UserList and GradeScaleTable to the gadgets;
 * nothing typed is written back. The logo id is kept as data on the logo button and must be there
 * before FillSchoolDetailsFields reads it. The fill functions return at once when their window or
 * gadget does not exist, so they may be called again after a download.
 */
#include "admin/school_windows.h"

#include <string>

#include "admin/dialog_frame.h"
#include "admin/ids.h"
#include "admin/picture_boxes.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/report_selection.h"
#include "core/terminology.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/image_processing.h"
#include "layouts/image_store.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace admin {

using namespace ids;

namespace {

// The banner strip across the top; the gadgets stand under it.
constexpr int kTop = core::kTitleBannerHeight;
// The logo column starts at x 756 and is 278 wide, so it ends at 1034 and leaves a margin of 4. A
// wider column needs a wider window.
constexpr int kSchoolWidth = 1038;
constexpr int kSchoolHeight = 458;
constexpr int kSchoolTallest = 976;
constexpr int kGradesWidth = 944;
constexpr int kGradesHeight = 632;
constexpr int kHintColour = plat::RgbColour(160, 0, 0);
// The logo ends at y 52 + 257 = 309, 4 above the button at 313; a taller logo must move that
// button down.
constexpr int kLogoWidth = 278;
constexpr int kLogoHeight = 257;

int SchoolDetailsOwner = 0;
int GradesOwner = 0;

void Button(int gadget, int x, std::string_view caption, int icon = 0) {
  core::CreateImageButton(gadget, x, kTop + 4, core::kButtonWidth, core::kButtonHeight, caption, core::kPushButton,
                          icon);
}

// A right-aligned label; y as in the window's table.
void Label(int x, int y, std::string_view text, int height = 25) {
  // Labels are 90 wide and end 4 before their field: 4 to 94 with fields at 98, and 380 to 470
  // with fields at 474. Callers pass a y 4 lower than the field's, such as 56 beside a field at
  // 52. They take any free number because nothing addresses them later.
  plat::TextGadget(plat::kAnyNumber, x, kTop + y, 90, height, text, plat::GadgetFlag::kRight);
}

void BuildSchoolDetailsWindow(int owner) {
  using plat::GadgetFlag;
  if (!OpenBannerDialog(kSchoolDetailsWindow, kSchoolWidth, kSchoolHeight, true, owner, "School Details",
                  kImageSchoolDetails))
    return;
  // The smallest and largest width are equal, so only the height can be changed, from kTop + 458
  // to kTop + 976.
  plat::SetWindowSizeBounds(kSchoolDetailsWindow, kSchoolWidth, kTop + kSchoolHeight, kSchoolWidth,
                            kTop + kSchoolTallest);
  Button(kSchoolHelpButton, 4, "Help");
  Button(kSchoolRefreshButton, 98, "Refresh");
  Button(kSchoolOkButton, 850, "Ok");
  Button(kSchoolCancelButton, 944, "Cancel");

  Label(4, 56, "School Name:", 54);
  plat::EditorGadget(kSchoolNameField, 98, kTop + 52, 278, 54, GadgetFlag::kWordWrap);
  Label(4, 114, "Head:");
  plat::ComboBoxGadget(kSchoolHeadCombo, 98, kTop + 110, 249, 25);
  core::CreateImageButton(kSchoolAddTeacherButton, 351, kTop + 110, 25, 25, "", core::kPushButton, kImageSmallAdd);
  Label(4, 143, "Deputy:");
  plat::ComboBoxGadget(kSchoolDeputyCombo, 98, kTop + 139, 278, 25);
  // Empty for now, since the wording depends on the school's terminology; FillSchoolDetailsFields
  // writes it.
  plat::TextGadget(kSchoolStudentsLabel, 4, kTop + 172, 90, 25, "", GadgetFlag::kRight);
  plat::CheckBoxGadget(kSchoolStudentAddBox, 98, kTop + 168, 63, 25, "Add");
  plat::CheckBoxGadget(kSchoolStudentEditBox, 161, kTop + 168, 63, 25, "Edit");
  Label(4, 201, "Report:");
  plat::ComboBoxGadget(kSchoolReportCombo, 98, kTop + 197, 249, 25);
  core::CreateImageButton(kSchoolAddReportButton, 351, kTop + 197, 25, 25, "", core::kPushButton, kImageSmallAdd);
  Label(4, 230, "Assessment:");
  plat::ComboBoxGadget(kSchoolAssessmentCombo, 98, kTop + 226, 278, 25);
  plat::CheckBoxGadget(kSchoolEncryptLocalBox, 98, kTop + 255, 63, 25, "Local");
  plat::CheckBoxGadget(kSchoolEncryptServerBox, 161, kTop + 255, 88, 25, "Server");
  plat::TextGadget(plat::kAnyNumber, 255, kTop + 259, 497, 25,
                   "(Recommended AES-256 encryption settings: Local off, Server on)");
  Label(4, 288, "Portraits:");
  plat::StringGadget(kSchoolPortraitsField, 98, kTop + 284, 466, 25, "");
  core::CreateImageButton(kSchoolPickPortraitsButton, 568, kTop + 284, 184, 25, "Pick local folder");
  Label(4, 346, "Alert:");
  plat::EditorGadget(kSchoolAlertField, 98, kTop + 342, 936, 54, GadgetFlag::kWordWrap);
  plat::TextGadget(kSchoolHintLine, 4, kTop + 399, 1030, 25, "", GadgetFlag::kCentre);

  Label(380, 56, "Address:");
  plat::EditorGadget(kSchoolAddressField, 474, kTop + 52, 278, 83, GadgetFlag::kWordWrap);
  Label(380, 143, "Telephone:");
  plat::StringGadget(kSchoolTelephoneField, 474, kTop + 139, 278, 25, "");
  Label(380, 172, "Website:");
  plat::StringGadget(kSchoolWebsiteField, 474, kTop + 168, 278, 25, "");
  Label(380, 201, "E-Mail:");
  plat::StringGadget(kSchoolEmailField, 474, kTop + 197, 278, 25, "");
  Label(380, 230, "Terminology:");
  plat::ComboBoxGadget(kSchoolStudentWordCombo, 474, kTop + 226, 90, 25);
  plat::ComboBoxGadget(kSchoolFormWordCombo, 568, kTop + 226, 90, 25);
  plat::ImageGadget(kSchoolLogoImage, 756, kTop + 52, kLogoWidth, kLogoHeight, -1);
  core::CreateImageButton(kSchoolLogoButton, 756, kTop + 313, 278, 25, "Select school logo", core::kPushButton,
                          kImageSchoolLogo);

  // The items of the choice combos, by their values.
  core::AddListItemWithIcon(kSchoolAssessmentCombo, -1, "- - -", 0, 0);
  // The row number is the stored value: opening selects row details.assessment and Ok stores the
  // selected row. Add new styles at the end, or saved values would point to a different style.
  core::AddListItemWithIcon(kSchoolAssessmentCombo, -1, "Assessment tracker style 1", kImageAssessmentStyle, 0);
  // The row is the value here too: pupil 0 shows Student and 1 shows Pupil, class_ 0 shows Form
  // and 1 shows Class.
  for (std::string_view word : {"Student", "Pupil"}) plat::AddGadgetItem(kSchoolStudentWordCombo, -1, word);
  for (std::string_view word : {"Form", "Class"}) plat::AddGadgetItem(kSchoolFormWordCombo, -1, word);
  plat::SetGadgetColour(kSchoolHintLine, plat::ColourKind::kFront, kHintColour);
  plat::EnableGadgetFileDrop(kSchoolLogoImage);
}

void BuildGradesWindow(int owner) {
  if (!OpenBannerDialog(kGradesWindow, kGradesWidth, kGradesHeight, false, owner, "Grades", kImageGrades)) return;
  Button(kGradesHelpButton, 4, "Help");
  Button(kGradesRefreshButton, 98, "Refresh");
  Button(kGradesEditButton, 192, "Edit");
  Button(kGradesOkButton, 756, "Ok");
  Button(kGradesCancelButton, 850, "Cancel");
  plat::ListIconGadget(kGradeScaleList, 0, kTop + 33, kGradesWidth, kGradesHeight - 33, "Name", 200,
                       plat::GadgetFlag::kCheckBoxes | plat::GadgetFlag::kFullRowSelect);
  plat::AddGadgetColumn(kGradeScaleList, 1, "Options", 700);
  plat::SetGadgetToolTip(kGradeScaleList, "Click 'Refresh' to see more accurate data.");
  // The rows are made once, empty. FillGradeScalesList only writes into rows that exist, so a
  // scale without a row here would not appear.
  for (int row = 0; row < core::GradeScaleCount; ++row) plat::AddGadgetItem(kGradeScaleList, -1, "");
}

}  // namespace

// The assessment choice and the logo id are set here and not in FillSchoolDetailsFields, so
// refilling an open window leaves both alone. The logo id has to be set before the fill, which
// reads it back from the button to show the picture.
void OpenSchoolDetailsWindow(std::string_view user, std::string_view password, int owner) {
  if (!RaiseBannerWindow(kSchoolDetailsWindow, SchoolDetailsOwner, owner, BuildSchoolDetailsWindow)) return;
  const core::SchoolDetailsRecord& details = core::SchoolDetails;
  plat::SetGadgetState(kSchoolAssessmentCombo, details.assessment);
  plat::SetGadgetState(kSchoolStudentWordCombo, details.pupil);
  plat::SetGadgetState(kSchoolFormWordCombo, details.class_);
  plat::SetGadgetData(kSchoolLogoButton, details.image);
  FillSchoolDetailsFields(user, password);
  core::FitCutTexts(kSchoolDetailsWindow);
  plat::HideWindow(kSchoolDetailsWindow, false);
  plat::ActivateWindow(kSchoolDetailsWindow);
}

void FillSchoolDetailsFields(std::string_view user, std::string_view password) {
  if (!plat::IsWindow(kSchoolDetailsWindow)) return;
  const core::SchoolDetailsRecord& details = core::SchoolDetails;
  plat::SetGadgetText(kSchoolNameField, details.name);
  plat::SetGadgetText(kSchoolAddressField, details.address);
  plat::SetGadgetText(kSchoolTelephoneField, details.telephone);
  plat::SetGadgetText(kSchoolWebsiteField, details.website);
  plat::SetGadgetText(kSchoolEmailField, details.email);
  // The record may hold any non-zero number for a set flag; the box is given plain 1 or 0.
  plat::SetGadgetState(kSchoolStudentAddBox, details.studentadd != 0 ? 1 : 0);
  plat::SetGadgetState(kSchoolStudentEditBox, details.studentedit != 0 ? 1 : 0);
  plat::SetGadgetState(kSchoolStudentWordCombo, details.pupil);
  plat::SetGadgetState(kSchoolFormWordCombo, details.class_);
  plat::SetGadgetState(kSchoolEncryptLocalBox, details.encrypt != 0 ? 1 : 0);
  plat::SetGadgetState(kSchoolEncryptServerBox, details.encrypt2 != 0 ? 1 : 0);
  plat::SetGadgetText(kSchoolPortraitsField, details.lportraits);
  plat::SetGadgetText(kSchoolAlertField, details.alert);
  // Each call names the one combo it is meant for, and the other is rebuilt with its own choice
  // kept. With head 7 and deputy 9, the first call selects 7 in Head; the second selects 9 in
  // Deputy and Head reads its 7 back from its current row.
  FillHeadDeputyCombos(details.headteacher, kSchoolHeadCombo);
  FillHeadDeputyCombos(details.deputyhead, kSchoolDeputyCombo);
  core::SelectCurrentReport(details.report, kSchoolReportCombo);
  // The id comes from the button and not from details.image, so a logo picked but not yet saved is
  // still shown after a refill.
  ShowSchoolLogo(std::string(user), std::string(password), static_cast<std::int32_t>(plat::GetGadgetData(kSchoolLogoButton)));
  plat::SetGadgetText(kSchoolStudentsLabel, core::ApplyTerminology("[Students]:"));
}

// Rebuilds the whole list, so it can follow a changed UserList without losing the choice: the
// teacher is remembered by id, not by row, because rows may move when teachers are added or
// removed.
void FillTeachersCombo(int gadget, std::int32_t selectId, int onlyGadget) {
  if (!plat::IsGadget(gadget)) return;
  if (onlyGadget != -1 && onlyGadget != gadget) selectId = -1;
  if (selectId < 0) {
    // The id must be read before the items are cleared. With no row selected it becomes 0, which
    // leads to "- - -".
    const int current = plat::GetGadgetState(gadget);
    selectId = current >= 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(gadget, current)) : 0;
  }
  const bool byFullName = gadget == kSchoolHeadCombo || gadget == kSchoolDeputyCombo;
  plat::ClearGadgetItems(gadget);
  plat::AddGadgetItem(gadget, -1, "- - -");
  plat::SetGadgetItemData(gadget, 0, 0);
  // Row 0 is "- - -", so 0 also means that no teacher has matched yet. The first match wins, and
  // an id that is no longer in UserList ends on "- - -".
  int chosen = 0;
  for (const core::UserRecord& user : core::UserList) {
    const int item =
        plat::AddGadgetItem(gadget, -1, byFullName && !user.fullname.empty() ? user.fullname : user.login);
    plat::SetGadgetItemData(gadget, item, user.id);
    if (user.id == selectId && chosen == 0) chosen = item;
  }
  plat::SetGadgetState(gadget, chosen);
}

void FillHeadDeputyCombos(std::int32_t selectId, int onlyGadget) {
  FillTeachersCombo(kSchoolHeadCombo, selectId, onlyGadget);
  FillTeachersCombo(kSchoolDeputyCombo, selectId, onlyGadget);
}

void OpenGradesWindow(int owner) {
  if (!RaiseBannerWindow(kGradesWindow, GradesOwner, owner, BuildGradesWindow)) return;
  FillGradeScalesList();
  plat::HideWindow(kGradesWindow, false);
  plat::ActivateWindow(kGradesWindow);
}

// Shared with the event handlers, so a row ticked by hand gets the same colour as one filled from
// the table.
std::int32_t GradeRowColour(bool ticked) {
  return ticked ? plat::RgbColour(32, 48, 112) : plat::RgbColour(160, 0, 0);
}

void FillGradeScalesList() {
  if (!plat::IsGadget(kGradeScaleList)) return;
  const int rows = plat::CountGadgetItems(kGradeScaleList);
  // Both limits are needed: rows guards the list and GradeScaleCount guards the table.
  for (int row = 0; row < rows && row < core::GradeScaleCount; ++row) {
    const core::GradeScaleRecord& scale = core::GradeScaleTable[static_cast<std::size_t>(row)];
    const bool enabled = scale.enabled != 0;
    plat::SetGadgetItemText(kGradeScaleList, row, scale.title, 0);
    plat::SetGadgetItemText(kGradeScaleList, row, scale.grades, 1);
    // The state is written for unticked rows as well, so a tick left from an earlier fill is
    // removed.
    plat::SetGadgetItemState(kGradeScaleList, row, enabled ? plat::ItemState::kChecked : 0);
    plat::SetGadgetItemColour(kGradeScaleList, row, plat::ColourKind::kFront, GradeRowColour(enabled));
  }
}

}  // namespace admin
