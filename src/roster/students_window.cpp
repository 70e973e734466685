/*
 * Builds and fills two windows, the student list and the editor for one student, whose gadgets
 * carry the working state: list rows hold student ids, the UPN field holds the id being edited and
 * the portrait button holds the image id. Gadgets are created once, hidden, and refilled from
 * core::StudentList on later openings, so text that can change is set on opening rather than on
 * building. Form combos are filled through a hook that other code must install. A combo has to be
 * filled before an entry in it is selected, which fixes the order of steps in the editor.
 */
#include "roster/students_window.h"

#include <algorithm>
#include <utility>

#include "admin/dialog_frame.h"
#include "admin/picture_boxes.h"
#include "core/date_text.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/window_utils.h"
#include "layouts/layout_lists.h"
#include "platform/colour.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "roster/ids.h"
#include "writing/placeholders.h"

namespace roster {

using namespace ids;

namespace {

constexpr int kStudentRowColour = plat::RgbColour(32, 48, 112);
constexpr int kStudentWarnColour = plat::RgbColour(160, 0, 0);
// Zero-based column of the form cell: UPN is 0, then forename, known as, surname, DOB and
// pronouns, so the form is 6. It must move with the column order in BuildStudentsWindow and
// StudentsListRow.
constexpr int kStudentFormColumn = 6;
constexpr int kStudentsListTop = 48;
constexpr int kStudentsListHeight = 319;
// Indexed by pronoun choice, 0 for none up to 3 for they. BuildStudentEditor reads one icon per
// entry of kPronounChoices, so that list must not grow past these four without a new icon here.
constexpr std::array<int, 4> kPronounIcons = {kImageNoPronoun, kImageMale, kImageFemale, kImageThey};

int StudentsWindowOwner = 0;
// Owner of the editor's last successful opening. A call with owner 0 falls back to it, so the
// editor can be refilled without naming its owner again.
int StudentEditOwner = 0;

void BuildStudentsWindow() {
  using admin::DialogButton;
  using admin::kBannerFoot;
  DialogButton(kStudentsHelpButton, 4, 4, "Help");
  DialogButton(kStudentsWizardButton, 98, 4, "Wizard");
  DialogButton(kStudentsRefreshButton, 192, 4, "Refresh");
  DialogButton(kStudentsAddButton, 286, 4, "Add");
  DialogButton(kStudentsEditButton, 380, 4, "Edit");
  DialogButton(kStudentsDeleteButton, 474, 4, "Delete");
  core::CreateImageButton(kStudentsMarkInactiveButton, 568, kBannerFoot + 4, 184, core::kButtonHeight,
                          "Mark as inactive -->", core::kPushButton, kImageRemove);
  plat::ComboBoxGadget(kStudentsInactiveFormCombo, 756, kBannerFoot + 4, 184, 25);
  plat::ListIconGadget(kStudentsList, 0, kBannerFoot + kStudentsListTop, 950, kStudentsListHeight, "UPN", 140,
                       plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kMultiSelect |
                           plat::GadgetFlag::kAlwaysShowSelection | plat::GadgetFlag::kHeaderDragDrop);
  // Starts at 1 because ListIconGadget already made column 0 for the UPN. The titles must stay in
  // the order in which StudentsListRow appends its cells.
  int column = 1;
  for (const auto& [title, width] :
       {std::pair<std::string_view, int>{"Forename", 150}, {"Known as", 150}, {"Surname", 150}, {"DOB", 150},
        {"Pronouns", 100}, {"[Form]", 100}, {"E-Mail", 250}, {"User", 200}, {"Edited", 200}})
    plat::AddGadgetColumn(kStudentsList, column++, core::ApplyTerminology(title), width);
  plat::SetGadgetToolTip(kStudentsList, "Click 'Refresh' to see more accurate data.");
}

void StudentEditField(int gadget, int x, int y, int width) {
  plat::StringGadget(gadget, x, admin::kBannerFoot + y, width, 25, "");
}

void BuildStudentEditor() {
  using admin::DialogButton;
  using admin::DialogLabel;
  using admin::kBannerFoot;
  DialogLabel(4, 56, "UPN:");
  DialogLabel(4, 85, "Forename:");
  DialogLabel(4, 114, "Known As:");
  DialogLabel(4, 143, "Surname:");
  DialogLabel(4, 172, "DOB:");
  DialogLabel(4, 201, "Pronouns:");
  // Created empty: OpenStudentEditWindow writes the text on each opening, so the user's own word
  // for a form is picked up even when the window already exists.
  plat::TextGadget(kStudentFormLabel, 4, kBannerFoot + 230, 90, 25, "", plat::GadgetFlag::kRight);
  plat::TextGadget(plat::kAnyNumber, 242, kBannerFoot + 230, 65, 25, "Copies:", plat::GadgetFlag::kRight);
  plat::TextGadget(plat::kAnyNumber, 4, kBannerFoot + 259, 184, 25, "Layout (advanced only):",
                   plat::GadgetFlag::kRight);
  plat::TextGadget(plat::kAnyNumber, 4, kBannerFoot + 288, 184, 25, "Year (advanced only):",
                   plat::GadgetFlag::kRight);
  DialogLabel(4, 317, "E-Mail:");
  StudentEditField(kStudentUpnField, 98, 52, 159);
  StudentEditField(kStudentForenameField, 98, 81, 159);
  StudentEditField(kStudentKnownAsField, 98, 110, 159);
  StudentEditField(kStudentSurnameField, 98, 139, 159);
  plat::DateGadget(kStudentDobField, 98, kBannerFoot + 168, 159, 25, "%dd/%mm/%yyyy");
  plat::ComboBoxGadget(kStudentPronounCombo, 98, kBannerFoot + 197, 102, 25);
  // The position of an entry is its meaning: OpenStudentEditWindow selects by index, and
  // PronounChoiceOfWord returns the same numbers.
  for (std::size_t i = 0; i < kPronounChoices.size(); ++i)
    plat::AddGadgetItem(kStudentPronounCombo, -1, kPronounChoices[i], core::GetSmallIconHandle(kPronounIcons[i]));
  core::CreateImageButton(kPortraitButton, 204, kBannerFoot + 197, 172, 25, "Select Portrait", core::kPushButton,
                          kImagePortrait);
  plat::ComboBoxGadget(kStudentFormCombo, 98, kBannerFoot + 226, 115, 25);
  core::CreateImageButton(kStudentAddFormButton, 217, kBannerFoot + 226, 25, 25, "", core::kPushButton, kImagePlus);
  plat::SpinGadget(kStudentCopiesField, 311, kBannerFoot + 226, 65, 25, 0, 99);
  plat::ComboBoxGadget(kStudentLayoutCombo, 192, kBannerFoot + 255, 184, 25);
  plat::ComboBoxGadget(kStudentYearCombo, 192, kBannerFoot + 284, 184, 25);
  StudentEditField(kStudentEmailField, 98, 313, 278);
  admin::DialogHintLine(kStudentHintLine, 4, 346, 372);
  plat::ImageGadget(kPortraitBox, 261, kBannerFoot + 52, 115, 141, -1);
  plat::EnableGadgetFileDrop(kPortraitBox);
  DialogButton(kStudentHelpButton, 4, 371, "Help");
  DialogButton(kStudentOkButton, 192, 371, "Ok");
  DialogButton(kStudentCancelButton, 286, 371, "Cancel");
  plat::AddKeyboardShortcut(kStudentEditWindow, plat::Key::kReturn, 0, kStudentEditReturnMenu);
}

// Returns 0 when the main window's combo does not exist, when nothing is selected (-1) and when
// the first entry is selected, so callers may treat only values above 0 as a form.
std::int32_t ChosenFormOfMainWindow() {
  constexpr int kMainFormCombo = core::ids::kFormCombo;
  if (!plat::IsGadget(kMainFormCombo)) return 0;
  const int item = plat::GetGadgetState(kMainFormCombo);
  return item > 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(kMainFormCombo, item)) : 0;
}

// A new student's form: the main window's form when it shows one, else the
// first real form of the combo.
void PreselectStudentForm() {
  const int count = plat::CountGadgetItems(kStudentFormCombo);
  if (count == 0) return;
  // A form shown in the main window may be absent from this combo; the search then gives a
  // negative item and control falls through to the loop below.
  if (const std::int32_t shown = ChosenFormOfMainWindow(); shown > 0) {
    const int item = plat::FindGadgetItemByData(kStudentFormCombo, shown);
    if (item >= 0) {
      plat::SetGadgetState(kStudentFormCombo, item);
      return;
    }
  }
  // Entries with data below 1 are not real forms and are skipped. If no entry qualifies, the
  // selection stays as the refill left it.
  for (int item = 0; item < count; ++item)
    if (plat::GetGadgetItemData(kStudentFormCombo, item) >= 1) {
      plat::SetGadgetState(kStudentFormCombo, item);
      return;
    }
}

void RefreshStudentFormCombos(std::int32_t formId, int gadget) {
  // An empty hook is skipped, since calling an empty std::function would throw; the combo then
  // keeps its present entries.
  if (StudentWindowHooks().refreshFormCombos) StudentWindowHooks().refreshFormCombos(formId, gadget);
}

}  // namespace

StudentWindowServices& StudentWindowHooks() {
  // Built on the first call and shared from then on, so whoever sets a hook through the returned
  // reference changes what both windows use.
  static StudentWindowServices services;
  return services;
}

int PronounChoiceOfWord(std::string_view word) {
  // Only whole words match, after trimming and lowering: " She " becomes "she" and gives 2, while
  // "she/her" or an empty cell matches nothing and gives 0, no choice.
  const std::string lower = core::ToLowerText(core::TrimBlanks(word));
  for (std::string_view boy : {"male", "he", "boy", "m"})
    if (lower == boy) return 1;
  for (std::string_view girl : {"female", "she", "girl", "f"})
    if (lower == girl) return 2;
  for (std::string_view they : {"they", "non-binary"})
    if (lower == they) return 3;
  return 0;
}

int StudentDocumentIcon(std::int32_t studentId) {
  // Looks up the student's document in the current report only, so the same student can show
  // another icon once the report changes. The state id is an offset from the first state image,
  // which requires those images to be numbered consecutively in state order.
  const auto found = core::DocumentMap.find(core::DocumentKey(core::CurrentReportId, studentId));
  return found != core::DocumentMap.end() ? kImageFirstDocumentState + found->second.state_id : kImageNoDocument;
}

std::string StudentsListRow(const core::StudentRecord& student) {
  // The line feed separates the columns, so an empty value must still add its separator: a student
  // without a DOB gets an empty cell, and the pronouns stay in column 5.
  std::string row = student.upn;
  for (const std::string& cell :
       {student.forename, student.knownas, student.surname,
        student.dob > 0 ? core::FormatDateByMask(core::DisplayDateMask, student.dob) : std::string(),
        writing::PronounWord(student.gender), core::FormNameById(student.form_id), student.email,
        core::UsernameById(student.edited_id), core::RelativeTimeOfDateText(student.updated_on)}) {
    row += '\n';
    row += cell;
  }
  return row;
}

void OpenStudentsWindow(int owner) {
  // The callback builds the window when it is needed; a false result ends the call before any
  // gadget is touched.
  if (!admin::RaiseBannerWindow(kStudentsWindow, StudentsWindowOwner, owner, [](int windowOwner) {
        if (admin::OpenBannerDialog(kStudentsWindow, 950, kStudentsListTop + kStudentsListHeight, true,
                                    windowOwner, "[Students]", kImageStudents))
          BuildStudentsWindow();
      }))
    return;
  admin::SetDialogBanner(kStudentsWindow, "[Students]", kImageStudents);
  RefreshStudentFormCombos(-1, kStudentsInactiveFormCombo);
  // Filled while a newly built window is still hidden, so it first appears with its rows in place.
  FillStudentsListGadget();
  plat::HideWindow(kStudentsWindow, false);
  plat::ActivateWindow(kStudentsWindow);
}

void FillStudentsListGadget() {
  if (!plat::IsGadget(kStudentsList)) return;
  // Rows are rebuilt from scratch, which also drops the user's selection.
  plat::ClearGadgetItems(kStudentsList);
  for (const core::StudentRecord& student : core::StudentList) {
    const int row = plat::AddGadgetItem(kStudentsList, -1, StudentsListRow(student),
                                        core::GetSmallIconHandle(StudentDocumentIcon(student.id)));
    plat::SetGadgetItemColour(kStudentsList, row, plat::ColourKind::kFront, kStudentRowColour);
    // The id ties the row to its student; the row number alone would not survive a change in the
    // list's order.
    plat::SetGadgetItemData(kStudentsList, row, student.id);
    if (core::IsFormMissingOrHidden(student.form_id))
      plat::SetGadgetItemColour(kStudentsList, row, plat::ColourKind::kFront, kStudentWarnColour,
                                kStudentFormColumn);
  }
}

void OpenStudentEditWindow(const std::string& username, const std::string& password, std::int32_t studentId,
                           int owner) {
  // Owner 0 means a refill for the remembered owner, and it skips the availability check. A new
  // owner is refused before anything in the window or StudentEditOwner has changed.
  const bool newOwner = owner != 0;
  if (newOwner && !core::DialogWindowAvailable(kStudentEditWindow)) return;
  if (!newOwner) owner = StudentEditOwner;
  // A negative id asks for a new student. An id no longer in the list also leaves this null, so
  // the window then opens as "Add" and not as "Edit".
  const core::StudentRecord* student =
      studentId >= 0 ? core::StudentList.FindKeep([&](const core::StudentRecord& s) { return s.id == studentId; })
                     : nullptr;
  if (!plat::IsWindow(kStudentEditWindow)) {
    plat::GadgetListScope keep;
    if (admin::OpenBannerDialog(kStudentEditWindow, 380, 400, false, owner, "Add [Student]", kImageStudentAdd))
      BuildStudentEditor();
    // Opening can fail; leaving here keeps the remembered owner unchanged and avoids filling
    // gadgets that were never made.
    if (!plat::IsWindow(kStudentEditWindow)) return;
  }
  core::AttachDialogToOwner(kStudentEditWindow, owner, newOwner);
  StudentEditOwner = owner;
  plat::SetGadgetText(kStudentFormLabel, core::ApplyTerminology("[Form]:"));
  plat::SetGadgetToolTip(kStudentAddFormButton, core::ApplyTerminology("Add [form]"));
  plat::DisableGadget(kPortraitButton, core::UserIsAdministrator == 0);
  plat::SetGadgetText(kStudentHintLine, "");

  // A default record stands in for a new student, so the same lines below fill both cases and
  // clear whatever the previous student left in the reused gadgets.
  const core::StudentRecord shown = student != nullptr ? *student : core::StudentRecord{};
  admin::SetDialogBanner(kStudentEditWindow, student != nullptr ? "Edit [Student]" : "Add [Student]",
                         student != nullptr ? kImageStudentEdit : kImageStudentAdd);
  plat::SetGadgetText(kStudentUpnField, shown.upn);
  // The id travels with the UPN field, because the UPN text itself can be edited.
  plat::SetGadgetData(kStudentUpnField, shown.id);
  plat::SetGadgetText(kStudentForenameField, shown.forename);
  plat::SetGadgetText(kStudentKnownAsField, shown.knownas);
  plat::SetGadgetText(kStudentSurnameField, shown.surname);
  plat::SetGadgetDate(kStudentDobField, shown.dob > 0 ? shown.dob : 0);
  // Stored genders start at 0 while the combo keeps 0 for no choice, hence the shift by one:
  // gender 1 selects entry 2. The clamp turns -1 into 1 and 7 into 3, so a stored student never
  // shows as unchosen.
  const int pronoun = student != nullptr ? std::clamp(shown.gender + 1, 1, 3) : 0;
  plat::SetGadgetState(kStudentPronounCombo, pronoun);
  admin::ShowStudentPortrait(username, password, shown.image_id, pronoun, shown.upn);
  plat::SetGadgetData(kPortraitButton, shown.image_id);
  RefreshStudentFormCombos(shown.form_id, kStudentFormCombo);
  // A new student starts with one copy; a stored 0 is shown as 0.
  plat::SetGadgetState(kStudentCopiesField, student != nullptr ? shown.copies : 1);
  layouts::FillLayoutCombos(shown.profile_id, kStudentLayoutCombo);
  // The combo's values lie 3 below the stored year id, so year id 5 is passed as 2. A new student
  // passes -3, the value that a year id of 0 would give.
  FillStudentAdvancedCombos(student != nullptr ? shown.year_id - 3 : -3, kStudentYearCombo);
  plat::SetGadgetText(kStudentEmailField, shown.email);
  // Must follow the refill of the form combo above, since it searches that combo's entries.
  if (student == nullptr) PreselectStudentForm();
  plat::HideWindow(kStudentEditWindow, false);
  plat::ActivateWindow(kStudentEditWindow);
  plat::SetActiveGadget(kStudentUpnField);
}

int FillStudentAdvancedCombos(std::int32_t yearValue, int gadget) {
  // Both year combos are offered on each call, with the requested gadget passed along to
  // FillYearCombo; the last argument differs between the student's combo and the form's. The
  // result is 0 in every case and carries no information.
  layouts::FillYearCombo(kStudentYearCombo, yearValue, gadget, true);
  layouts::FillYearCombo(kFormYearCombo, yearValue, gadget, false);
  return 0;
}

}  // namespace roster
