/*
 * Handles what the user does in the Students window and the student editor: handlers read gadgets,
 * send a change to the server, then download the students and refill the list from
 * core::StudentList. The list rows carry student ids as item data, and the editor keeps the
 * student id and the picture id as data on two of its gadgets, so the handlers need no record of
 * their own. StudentEditorAdding has to be set before the editor opens, because saving reads it to
 * choose between adding and updating. ConnectStudentsWindows ties the handlers to gadgets, menu
 * items and picture drops.
 */
#include "roster/students_window_events.h"

#include <string>
#include <string_view>
#include <vector>

#include "admin/forms_windows.h"
#include "admin/forms_windows_events.h"
#include "admin/images_window_events.h"
#include "admin/picture_boxes.h"
#include "core/builtin_tables.h"
#include "core/forename_genders.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/student_array.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_utils.h"
#include "layouts/email_documents.h"
#include "layouts/picture_drops.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/menu.h"
#include "platform/requester.h"
#include "platform/window.h"
#include "roster/ids.h"
#include "roster/students_window.h"
#include "server/list_downloads.h"
#include "server/list_hooks.h"
#include "server/uploads.h"
#include "writing/editor_hooks.h"
#include "writing/placeholders.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace roster {

using namespace ids;
using mainwindow::CurrentEventIs;
using mainwindow::CurrentEventMenu;
using mainwindow::SetGadgetHandler;
using mainwindow::SetMenuHandler;

namespace {

constexpr int kStudentsStatusBar = core::ids::kInternetAccessStatusBar;
// A bit in CurrentUserStudentRights, tested with &, so other rights may be set beside it.
constexpr int kStudentDeleteRight = 4;
// The first item of the range is "Use [form] setting", so last minus first is the number of items
// left for layouts.
constexpr int kMostForcedLayouts = kMenuForceLayoutLast - kMenuForceLayoutFirst;

std::string StudentEditText(int gadget) { return std::string(core::TrimBlanks(plat::GetGadgetText(gadget))); }

// Gives 0 when nothing is chosen, which a caller cannot tell from an item whose data is 0; where
// that matters, the caller looks at the gadget state first.
std::int32_t StudentComboData(int combo) {
  const int item = plat::GetGadgetState(combo);
  return item >= 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(combo, item)) : 0;
}

// Adds a plain "s" for every count but 1: "1 student", "3 students", "0 students".
std::string CountedStudents(std::size_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n != 1 ? "s" : "");
}

// Copies the ids in row order before anything is sent, so the callers' loops no longer depend on
// the list, which is refilled afterwards.
std::vector<std::int32_t> SelectedStudentIds() {
  std::vector<std::int32_t> chosen;
  for (int row = 0; row < plat::CountGadgetItems(kStudentsList); ++row)
    if ((plat::GetGadgetItemState(kStudentsList, row) & plat::ItemState::kSelected) != 0)
      chosen.push_back(static_cast<std::int32_t>(plat::GetGadgetItemData(kStudentsList, row)));
  return chosen;
}

// The administrator, or a teacher with the delete right over students.
bool MayRemoveStudents(std::string_view what) {
  // Either condition is enough; the warning names the refused action with the caller's words.
  if (core::UserIsAdministrator != 0 || (core::CurrentUserStudentRights & kStudentDeleteRight) != 0) return true;
  core::ShowWarningMessage("Not allowed.\x1bYou don't have access rights to " + std::string(what) + ".");
  return false;
}

// Guards opening the editor from this window, both for adding and for changing; without a visible
// report the user gets a warning and the caller stops.
bool StudentReportVisible() {
  if (core::CountVisibleReports() != 0) return true;
  core::ShowWarningMessage("No report!\x1bYou need to add a report first.");
  return false;
}

// Only downloads, with the progress step shown around it; the caller refills the gadgets that show
// students.
void DownloadStudentsForWindow(std::string_view step) {
  core::ShowProgressStep(step, 1);
  server::DownloadStudents(core::AccountCode, core::LoginUsername, core::LoginPassword, kStudentsStatusBar, 1);
  core::ShowProgressStep("");
}

void ReloadStudentsWindowList() {
  DownloadStudentsForWindow("Downloading latest student list");
  FillStudentsListGadget();
}

// Works on the list's current row, not on the whole selection. The Edit button passes true to be
// told when there is no row, while a double click beside the rows stays silent.
void OpenCurrentStudent(bool tellNothingSelected) {
  if (!StudentReportVisible()) return;
  const int row = plat::GetGadgetState(kStudentsList);
  if (row < 0) {
    if (tellNothingSelected) core::ShowNothingSelected(false);
    return;
  }
  // Set before the editor opens, since SaveEditedStudent reads it when Ok is pressed.
  StudentEditorAdding = 0;
  OpenStudentEditWindow(core::LoginUsername, core::LoginPassword,
                        static_cast<std::int32_t>(plat::GetGadgetItemData(kStudentsList, row)), kStudentsWindow);
}

void AddStudentFromWindow() {
  if (!StudentReportVisible()) return;
  StudentEditorAdding = 1;
  // No student has the id -1, so the editor opens empty in add mode.
  OpenStudentEditWindow(core::LoginUsername, core::LoginPassword, -1, kStudentsWindow);
}

// Built anew at each right click, so that the layouts and years in it are those of the lists at
// that moment. An item's number is its place in the list, which ForceYearOrLayout turns back into
// a value.
void ShowForceMenu() {
  if (plat::IsMenu(kStudentsForceMenu)) plat::FreeMenu(kStudentsForceMenu);
  if (plat::CreatePopupMenu(kStudentsForceMenu) < 0) return;
  const std::string formSetting = core::ApplyTerminology("Use [form] setting");
  plat::OpenSubMenu("Force layout");
  plat::AddMenuItem(kMenuForceLayoutFirst, formSetting);
  int item = kMenuForceLayoutFirst;
  for (const core::LayoutRecord& layout : core::LayoutList) {
    // The number is raised before an item is added, so stopping here keeps the items inside the
    // range the menu handler covers; further layouts are left out.
    if (item == kMenuForceLayoutLast) break;
    plat::AddMenuItem(++item, layout.name);
  }
  plat::CloseSubMenu();
  plat::OpenSubMenu("Force year");
  plat::AddMenuItem(kMenuForceYearFirst, formSetting);
  // The years count from the start of their own range; the first year group gets
  // kMenuForceYearFirst + 1.
  item = kMenuForceYearFirst;
  for (const core::YearGroupRecord& year : core::YearGroupList) {
    if (item == kMenuForceYearLast) break;
    plat::AddMenuItem(++item, year.name);
  }
  plat::CloseSubMenu();
  plat::ShowPopupMenu(kStudentsForceMenu, kStudentsWindow);
}

// The layout of force menu item: none for "Use [form] setting" and for an
// item past the end of LayoutList.
std::int32_t ForcedLayoutId(int menu) {
  // Position 0 is "Use [form] setting" and layouts count from 1: kMenuForceLayoutFirst + 2 gives
  // position 2, the id of the second layout in LayoutList. The order must match the one
  // ShowForceMenu used.
  const int position = menu - kMenuForceLayoutFirst;
  if (position < 1 || position > kMostForcedLayouts) return 0;
  int n = 0;
  for (const core::LayoutRecord& layout : core::LayoutList)
    if (++n == position) return layout.id;
  return 0;
}

// Gives every selected student the year or layout of the menu item; a
// failure does not stop the others, and is reported once with the counts.
void ForceYearOrLayout(int menu) {
  // One handler serves both submenus, so this test relies on the year items being numbered below
  // the layout items.
  const bool year = menu <= kMenuForceYearLast;
  // A year is sent as its place in the menu, 0 for the form's setting and 1 for the first year
  // group; a layout is sent as its record's id, 0 for the form's setting.
  const std::int32_t value = year ? menu - kMenuForceYearFirst : ForcedLayoutId(menu);
  const std::vector<std::int32_t> chosen = SelectedStudentIds();
  if (chosen.empty()) {
    core::ShowNothingSelected(true);
    return;
  }
  std::size_t done = 0;
  std::string reason;  // the server's reason for the first refusal
  for (std::int32_t id : chosen) {
    const std::int32_t sent =
        year ? server::UploadStudentYear(core::LoginUsername, core::LoginPassword, id, value, 0)
             : server::UploadStudentProfile(core::LoginUsername, core::LoginPassword, id, value, 0);
    // The uploads return 0 for a refusal. Only the first reason is kept, as later uploads may
    // replace LastServerError.
    if (sent != 0) {
      ++done;
    } else if (reason.empty()) {
      reason = core::LastServerError;
    }
  }
  // With five students chosen and two refused, the message says "3 done, 2 skipped."; the first
  // refusal's reason is put back before it is shown.
  if (done < chosen.size()) {
    core::LastServerError = reason;
    core::ShowErrorWithDetail("Unable to change the " + std::string(year ? "year" : "layout") + " of every [student]: " +
                              std::to_string(done) + " done, " + std::to_string(chosen.size() - done) +
                              " skipped.");
  }
  // Runs after failures too, because some of the students may have been changed.
  ReloadStudentsWindowList();
}

// Asks for a selection first, then for the right, then for confirmation; nothing is sent until all
// three are met.
void DeleteSelectedStudents() {
  const std::vector<std::int32_t> chosen = SelectedStudentIds();
  if (chosen.empty()) {
    core::ShowNothingSelected(true);
    return;
  }
  if (!MayRemoveStudents("delete [students]")) return;
  if (!core::ConfirmAction("delete " + CountedStudents(chosen.size(), "student") + " (NOT RECOMMENDED)",
                           kImageStudentDelete))
    return;
  // Each refusal is reported by itself and the loop goes on with the next student; the list is
  // downloaded again whatever the outcome.
  for (std::int32_t id : chosen)
    if (server::DeleteStudentOnServer(core::LoginUsername, core::LoginPassword, id, kStudentsStatusBar) == 0)
      core::ShowErrorWithDetail("Unable to delete student.");
  ReloadStudentsWindowList();
}

void MarkStudentsInactive() {
  if (!MayRemoveStudents("mark [students] as inactive")) return;
  // Item 0, like no choice at all, means the whole school and becomes form id 0. Only items above
  // 0 name a form.
  const int item = plat::GetGadgetState(kStudentsInactiveFormCombo);
  const std::int32_t formId = item > 0 ? StudentComboData(kStudentsInactiveFormCombo) : 0;
  // Counted before anything is asked, so that the question can give the number and an empty form
  // ends with a message instead of a request.
  const std::int32_t n = core::CountActiveStudents(formId);
  const std::string students = std::to_string(n) + " [student](s)";
  const std::string action = formId != 0 ? "mark the " + students + " from [form] " + core::FormNameById(formId) +
                                               " as inactive"
                                         : "mark " + students + " as inactive";
  if (n == 0) {
    core::ShowClickOkMessage(formId == 0 ? "No [student]s found.\x1bThere are no active students!"
                                         : "No [student]s found.\x1bThere are no [student]s in that [form], maybe "
                                           "they are already inactive?");
    return;
  }
  if (!core::ConfirmAction(core::ApplyTerminology(action))) return;
  core::ShowProgressStep("Marking " + std::to_string(n) + " [students] as inactive", 1);
  // The form id goes to the server, not a list of students; the number shown before comes from the
  // local count.
  const std::int32_t marked =
      server::MarkFormStudentsInactive(core::LoginUsername, core::LoginPassword, formId, kStudentsStatusBar);
  core::ShowProgressStep("");
  // A failure does not return early: the lists below are still brought up to date with the server.
  if (marked == 0) core::ShowErrorWithDetail("Unable to mark [students] as inactive.");
  DownloadStudentsForWindow("Downloading latest student list");
  FillStudentsListGadget();
  server::CallListHook(server::ListHooks().fillDocumentsList);
  // StudentArray is a separate copy of the student records, so refilling StudentList does not
  // change it.
  core::BuildStudentArray(core::LoginUsername, core::LoginPassword);
  layouts::FillEmailRecipientsList();
}

// A name as typed: all in one case, it gets the usual capitals (a leading
// "Mc" included); typed with capitals of its own, only its first letter is
// made a capital.
std::string CapitalisedOnLeaving(std::string_view name) {
  // Only the letters A to Z count, in either case; a name with no such letters goes to
  // CapitaliseName as well.
  bool lower = false;
  bool upper = false;
  for (char c : name) {
    lower = lower || (c >= 'a' && c <= 'z');
    upper = upper || (c >= 'A' && c <= 'Z');
  }
  // "SMITH" and "smith" are both recapitalised, while "deSouza" has both cases and becomes
  // "DeSouza", its inner capital kept.
  if (!(lower && upper)) return core::CapitaliseName(name, true);
  std::string shown(name);
  if (shown.front() >= 'a' && shown.front() <= 'z') shown.front() = static_cast<char>(shown.front() - 'a' + 'A');
  return shown;
}

// Takes the picture id from the portrait button's data, so a caller with a new picture must store
// it there first.
void ShowPortraitChoice(int pronoun) {
  admin::ShowStudentPortrait(core::LoginUsername, core::LoginPassword,
                             static_cast<std::int32_t>(plat::GetGadgetData(kPortraitButton)), pronoun,
                             plat::GetGadgetText(kStudentUpnField));
}

// A name field left: its text trimmed and capitalised; a forename the
// forename list knows chooses the pronouns while none is chosen.
void NameFieldLeft(int field, bool guessGender) {
  // The handler is called for other events of the field too; changing the text while the user
  // types would disturb the typing.
  if (!CurrentEventIs(plat::GadgetEventType::kLostFocus)) return;
  const std::string name(core::TrimBlanks(plat::GetGadgetText(field)));
  const std::string shown = name.empty() ? name : CapitalisedOnLeaving(name);
  // Written back only when it differs, so an unchanged field is left alone.
  if (shown != plat::GetGadgetText(field)) plat::SetGadgetText(field, shown);
  // Choice 0 is "- - -", none chosen yet; any other state leaves the pronouns as they are.
  if (!guessGender || name.empty() || plat::GetGadgetState(kStudentPronounCombo) != 0) return;
  const int gender = core::ForenameGender(core::ToLowerText(name));
  // Only 1 and 2 are used, which are also the places of "Male" and "Female" in kPronounChoices;
  // any other answer means no guess.
  if (gender != 1 && gender != 2) return;
  plat::SetGadgetState(kStudentPronounCombo, gender);
  // The portrait picture depends on the pronouns, so it is shown again along with the new choice.
  ShowPortraitChoice(gender);
}

// Reads the editor into a record, fills in a missing name, checks the fields, sends the record and
// refreshes the lists. When a check or the server refuses, the editor stays open with what was
// typed.
void SaveEditedStudent() {
  core::StudentRecord student;
  student.upn = StudentEditText(kStudentUpnField);
  student.forename = StudentEditText(kStudentForenameField);
  student.knownas = StudentEditText(kStudentKnownAsField);
  student.surname = StudentEditText(kStudentSurnameField);
  // A negative date from the gadget is stored as 0.
  student.dob = std::max<std::int64_t>(plat::GetGadgetDate(kStudentDobField), 0);
  const int pronoun = plat::GetGadgetState(kStudentPronounCombo);
  student.copies = plat::GetGadgetState(kStudentCopiesField);
  student.form_id = StudentComboData(kStudentFormCombo);
  student.profile_id = StudentComboData(kStudentLayoutCombo);
  const int yearItem = plat::GetGadgetState(kStudentYearCombo);
  // The combo's data is 3 below the stored year: -3, the form's year, is stored as 0. The state is
  // checked first because StudentComboData gives 0 for no choice, which would be stored as 3.
  student.year_id = yearItem >= 0 ? StudentComboData(kStudentYearCombo) + 3 : 0;
  student.image_id = static_cast<std::int32_t>(plat::GetGadgetData(kPortraitButton));
  student.email = StudentEditText(kStudentEmailField);
  // Either name stands in for the other, in the record and on screen, so the forename check below
  // fails only when both are empty.
  if (student.knownas.empty()) {
    student.knownas = student.forename;
    plat::SetGadgetText(kStudentKnownAsField, student.knownas);
  }
  if (student.forename.empty()) {
    student.forename = student.knownas;
    plat::SetGadgetText(kStudentForenameField, student.forename);
  }
  bool valid = true;
  // Notes the refusal without returning, so the user sees every warning of one attempt before the
  // editor is given back.
  const auto refuse = [&valid](std::string_view warning) {
    core::ShowWarningMessage(warning);
    valid = false;
  };
  if (student.forename.empty()) refuse("The forename needs to be at leach one character long.");
  if (pronoun <= 0) refuse("The [student] gender needs to be set.");
  if (core::UserIsAdministrator == 0 && student.form_id <= 0)
    refuse("The [student] [form] neet to be set to a valid [form].");
  if (!valid) return;
  // Only an administrator gets here without a form, since the check above refuses everyone else.
  // Any answer but yes goes back to the editor.
  if (student.form_id == 0 &&
      core::AskYesNo("No current [form].\x1bYou have not set the [form] for this [student], this means they are no "
                     "longer at the school.\r\rDo you want to continue?",
                     0, core::MessageFlags::kQuestion) != plat::kAnswerYes)
    return;
  // The choices start with "- - -", so the gender code is one less: "Male" is choice 1 and code 0,
  // "They" is choice 3 and code 2.
  student.gender = pronoun - 1;

  const bool adding = StudentEditorAdding != 0;
  // The UPN field's data holds the id of the student being edited; a new student has none to send.
  if (!adding) student.id = static_cast<std::int32_t>(plat::GetGadgetData(kStudentUpnField));
  core::ShowProgressStep(adding ? "Adding [student] online" : "Updating [student] online", 1);
  const std::int32_t sent =
      adding ? server::UploadNewStudent(core::LoginUsername, core::LoginPassword, student, kStudentsStatusBar)
             : server::UploadStudentChanges(core::LoginUsername, core::LoginPassword, student, kStudentsStatusBar);
  if (sent == 0) {
    core::ShowProgressStep("");
    core::ShowErrorWithDetail(adding ? "Unable to add [student]." : "Unable to update [student].");
  } else {
    // Downloaded before the lists are filled, so that they show what the server now holds.
    server::DownloadStudents(core::AccountCode, core::LoginUsername, core::LoginPassword, kStudentsStatusBar, 1);
    core::ShowProgressStep("");
    FillStudentsListGadget();
    server::CallListHook(server::ListHooks().fillDocumentsList);
    if (adding && core::AskYesNo("Do you want to add another?", 0, core::MessageFlags::kQuestion) ==
                      plat::kAnswerYes) {
      // The editor is still open here, and naming an owner would be refused as already in use;
      // owner 0 keeps the last one. StudentEditorAdding is still 1, so the next Ok adds again.
      OpenStudentEditWindow(core::LoginUsername, core::LoginPassword, -1, 0);
    } else {
      core::CloseDialogWindow(kStudentEditWindow);
    }
  }
  core::BuildStudentArray(core::LoginUsername, core::LoginPassword);
}

// For a drop on the editor: the picture is only noted on the button, and reaches the server when
// Ok saves the student. Does nothing when the editor's button does not exist.
void TakePortrait(std::int32_t imageId) {
  if (!plat::IsGadget(kPortraitButton)) return;
  plat::SetGadgetData(kPortraitButton, imageId);
  ShowPortraitChoice(plat::GetGadgetState(kStudentPronounCombo));
}

// A picture dropped on the report: it becomes the portrait of the student
// whose report is shown, on the server and in the lists, and the report
// shows it.
void GiveCurrentStudentPortrait(std::int32_t imageId) {
  const std::int32_t studentId = core::CurrentStudentId;
  // Id 0 means that no student is current, so there is nobody to give the picture to.
  if (studentId == 0) return;
  if (server::UploadStudentImage(core::LoginUsername, core::LoginPassword, studentId, imageId,
                                 kStudentsStatusBar) == 0) {
    core::ShowErrorWithDetail("Unable to update [student].");
    return;
  }
  // Both local copies are changed by hand, as this path does not download the students again;
  // changing one alone would leave the two with different portraits.
  for (core::StudentRecord& student : core::StudentList)
    if (student.id == studentId) student.image_id = imageId;
  for (std::int32_t i = 0; i < core::StudentArrayCount; ++i) {
    core::StudentRecord& entry = core::StudentArray[static_cast<std::size_t>(i)];
    if (entry.id == studentId) entry.image_id = imageId;
  }
  const writing::ReportEditorHooks& editor = writing::EditorHooks();
  // Either hook may be unset. The new picture is put in place before the report is laid out.
  if (editor.fetchImageById)
    writing::StudentPortraitImage = editor.fetchImageById(core::LoginUsername, core::LoginPassword, imageId);
  if (editor.layoutReportEditor) editor.layoutReportEditor(1);
  writing::ClearDrawnFlagOfType(writing::BoxCustomSurface);
}

}  // namespace

void OpenStudentEditorFor(std::int32_t studentId, int owner) {
  // A negative id is never looked up; an id missing from StudentList is turned into -1, so the
  // mode and the id passed on always agree.
  const bool known =
      studentId >= 0 && core::StudentList.FindKeep([&](const core::StudentRecord& s) { return s.id == studentId; });
  StudentEditorAdding = known ? 0 : 1;
  OpenStudentEditWindow(core::LoginUsername, core::LoginPassword, known ? studentId : -1, owner);
}

void ConnectStudentsWindows() {
  SetGadgetHandler(kStudentsList, [] {
    if (CurrentEventIs(plat::GadgetEventType::kLeftDoubleClick)) {
      OpenCurrentStudent(false);
    } else if (CurrentEventIs(plat::GadgetEventType::kRightClick)) {
      ShowForceMenu();
    }
  });
  SetGadgetHandler(kStudentsHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kStudentsWizardButton, [] {
    if (StudentWindowHooks().openStudentWizard) StudentWindowHooks().openStudentWizard(kStudentsWindow);
  });
  SetGadgetHandler(kStudentsRefreshButton, [] {
    DownloadStudentsForWindow("Downloading latest [student] list");
    FillStudentsListGadget();
  });
  SetGadgetHandler(kStudentsAddButton, AddStudentFromWindow);
  SetGadgetHandler(kStudentsEditButton, [] { OpenCurrentStudent(true); });
  SetGadgetHandler(kStudentsDeleteButton, DeleteSelectedStudents);
  SetGadgetHandler(kStudentsMarkInactiveButton, MarkStudentsInactive);
  // The choice is read when "Mark as inactive" is pressed, so a change needs no work of its own.
  SetGadgetHandler(kStudentsInactiveFormCombo, [] {});
  // A single range spans both submenus; ForceYearOrLayout tells them apart by the item number.
  SetMenuHandler(kMenuForceYearFirst, kMenuForceLayoutLast, [] { ForceYearOrLayout(CurrentEventMenu); });

  // Nothing happens while these are used; SaveEditedStudent reads the input fields when Ok is
  // pressed.
  for (int field : {kStudentUpnField, kStudentDobField, kStudentFormCombo, kStudentEmailField, kStudentCopiesField,
                    kPortraitBox, kStudentHintLine})
    SetGadgetHandler(field, [] {});
  SetGadgetHandler(kStudentForenameField, [] { NameFieldLeft(kStudentForenameField, true); });
  SetGadgetHandler(kStudentKnownAsField, [] { NameFieldLeft(kStudentKnownAsField, true); });
  // A surname is capitalised like the other names but says nothing about pronouns, hence false.
  SetGadgetHandler(kStudentSurnameField, [] { NameFieldLeft(kStudentSurnameField, false); });
  SetGadgetHandler(kStudentPronounCombo, [] {
    if (CurrentEventIs(plat::GadgetEventType::kChange)) ShowPortraitChoice(plat::GetGadgetState(kStudentPronounCombo));
  });
  SetGadgetHandler(kPortraitButton, [] { mainwindow::PickImageFor(kStudentEditWindow, 3); });
  SetGadgetHandler(kStudentAddFormButton, [] {
    // Set before the form editor opens, in the same way as StudentEditorAdding, with -1 for a new
    // form.
    mainwindow::FormEditorAdding = 1;
    admin::OpenFormEditor(core::LoginUsername, core::LoginPassword, -1, kStudentEditWindow);
  });
  SetGadgetHandler(kStudentHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kStudentOkButton, SaveEditedStudent);
  // Sends nothing, so whatever was typed or dropped in the editor is lost.
  SetGadgetHandler(kStudentCancelButton, [] {
    FillStudentsListGadget();
    core::CloseDialogWindow(kStudentEditWindow);
  });
  // The two drops differ: one on the editor waits for Ok, one on the report is sent to the server
  // at once.
  layouts::SetPictureDropAction(layouts::kDropPortrait, TakePortrait);
  layouts::SetPictureDropAction(layouts::kDropStudentList, GiveCurrentStudentPortrait);
}

}  // namespace roster
