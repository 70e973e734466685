/*
 * Handles the gadget events of the Forms window and the form editor, sending changes to the server
 * and then rebuilding the local lists from a fresh download. ConnectFormsWindows ties gadgets to
 * the handlers, which take form ids from the list's item data and the edited form from the
 * editor's fields. FormEditorAdding must be set before the editor opens, because SaveForm later
 * chooses between a new form and an update by it. Hiding is a rename with a leading "!", shared by
 * delete and tidy. Server refusals are reported to the user, and a refused save leaves the editor
 * open.
 */
#include "admin/forms_windows_events.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "admin/forms_windows.h"
#include "admin/ids.h"
#include "admin/images_window_events.h"
#include "admin/picture_boxes.h"
#include "admin/user_access.h"
#include "core/ids.h"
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
#include "layouts/layout_events.h"
#include "layouts/layout_lists.h"
#include "layouts/pagination.h"
#include "layouts/picture_drops.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "platform/window.h"
#include "server/list_downloads.h"
#include "server/list_hooks.h"
#include "server/uploads.h"
#include "writing/editor_hooks.h"
#include "writing/paragraph_queue.h"
#include "writing/writer_boxes.h"

namespace admin {

// The one instance is built on the first call and returned by reference, so a hook set through any
// call is seen by all later callers.
FormWindowServices& FormWindowHooks() {
  static FormWindowServices services;
  return services;
}

// The image id is parked in the photo button's data, where SaveForm reads it; nothing is sent to
// the server until Ok. The gadget test comes first because the editor is built only on first use.
void TakeChosenFormPhoto(std::int32_t imageId) {
  if (!plat::IsGadget(ids::kFormPhotoButton)) return;
  plat::SetGadgetData(ids::kFormPhotoButton, imageId);
  ShowFormPhoto(core::LoginUsername, core::LoginPassword, imageId);
}

}  // namespace admin

namespace mainwindow {

namespace {

using namespace admin::ids;

constexpr int kFormsStatusBar = core::ids::kInternetAccessStatusBar;
// The form picture 257 is 0x101; five overlay steps on top of it give 0x5101.
constexpr int kIconDeleteForm = kImageForms + 5 * core::ids::kOverlayStep;  // 0x5101

std::string Worded(std::string_view text) { return core::ApplyTerminology(text); }

// Shows the warning itself, so callers just return on false. DeleteForms, TidyForms and SaveForm
// call it before they send anything.
bool MayChangeForms() {
  if (core::UserIsAdministrator != 0) return true;
  core::ShowWarningMessage(Worded("Only the Administrator can change [forms]."));
  return false;
}

// The forms, teachers and documents lists after the forms were downloaded.
void RefillFormLists() {
  admin::FillFormsListGadget();
  server::CallListHook(server::ListHooks().fillTeachersList);
  server::CallListHook(server::ListHooks().fillDocumentsList);
}

// The download comes before the refill, since the gadgets are filled from the downloaded forms.
// The step text takes "[forms]" placeholders, which Worded replaces.
void ReloadForms(std::string_view step) {
  core::ShowProgressStep(Worded(step), 1);
  server::DownloadForms(core::AccountCode, core::LoginUsername, core::LoginPassword, kFormsStatusBar, 1);
  core::ShowProgressStep("");
  RefillFormLists();
}

// Negative when no row is current; callers must test for that before asking for item data.
std::int32_t CurrentFormRow() { return plat::GetGadgetState(kFormsList); }

// Returns ids instead of row numbers, because a refill can move or drop rows while an id still
// names the same form. The state is masked, as an item may carry other flags besides the selected
// one.
std::vector<std::int32_t> SelectedFormIds() {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < plat::CountGadgetItems(kFormsList); ++i)
    if ((plat::GetGadgetItemState(kFormsList, i) & plat::ItemState::kSelected) != 0)
      ids.push_back(static_cast<std::int32_t>(plat::GetGadgetItemData(kFormsList, i)));
  return ids;
}

// The Edit button passes true: it gets a message when no row is current, and changed paragraphs
// are queued before the editor opens. A double click passes false, so one on empty space does
// nothing.
void EditCurrentForm(bool queueFirst) {
  const int row = CurrentFormRow();
  if (row < 0) {
    if (queueFirst) core::ShowNothingSelected(false);
    return;
  }
  if (queueFirst) writing::QueueChangedParagraphs();
  FormEditorAdding = 0;
  admin::OpenFormEditor(core::LoginUsername, core::LoginPassword,
                        static_cast<std::int32_t>(plat::GetGadgetItemData(kFormsList, row)), kFormsWindow);
}

// Teachers reach a form's students through access lists that name it: a
// renamed form takes its teachers' lists along, so that nobody loses the
// students of the form. A teacher the server would not change is named in
// one warning.
void KeepTeachersOfRenamedForm(const std::string& oldName, const std::string& newName) {
  // Each record goes back whole: it is read afresh first, so that what a
  // teacher or another administrator changed meanwhile stays.
  server::DownloadUsers(core::AccountCode, core::LoginUsername, core::LoginPassword, kFormsStatusBar, 1);
  std::vector<std::string> failed;
  for (const core::UserRecord& teacher : admin::TeachersWithRenamedForm(oldName, newName)) {
    if (server::UpdateUserAccount(core::LoginUsername, core::LoginPassword, teacher.login, "", "", teacher,
                                  kFormsStatusBar) == 0) {
      // A teacher without a full name is listed by login, so that the warning has no blank line.
      failed.push_back(teacher.fullname.empty() ? teacher.login : teacher.fullname);
      continue;
    }
    // The local record is touched only after the server accepted the change, and only in its two
    // access lists. It is looked up by id because the loop's record need not be the one in
    // UserList.
    if (core::UserRecord* kept =
            core::UserList.FindKeep([&](const core::UserRecord& u) { return u.id == teacher.id; })) {
      kept->access = teacher.access;
      kept->pastAccess = teacher.pastAccess;
    }
  }
  if (failed.empty()) return;
  std::string names;
  // Each name brings its own line break in front: Ann and Ben give "\rAnn\rBen".
  for (const std::string& name : failed) names += "\r" + name;
  core::ShowWarningMessage(Worded("The access of these teachers still names the [form] \"" + oldName +
                                  "\", so they no longer reach its [students]:\r" + names));
}

// Hides each form (a "!" before its name); the names of those the server
// refused are collected for one message.
void HideForms(const std::vector<std::int32_t>& ids, std::vector<std::string>& failed) {
  for (std::int32_t id : ids) {
    core::FormRecord* form = core::FormList.FindKeep([&](const core::FormRecord& f) { return f.id == id; });
    // An already hidden form is passed over, so "!7B" never becomes "!!7B". TidyForms relies on
    // this, as it also hands over hidden forms without students.
    if (form == nullptr || core::IsHiddenName(form->name)) continue;
    // The new name goes into a copy, and the listed form takes it only once the server agrees;
    // after a refusal the list still shows "7B", not "!7B".
    core::FormRecord hidden = *form;
    hidden.name = "!" + form->name;
    if (server::UploadFormChanges(core::LoginUsername, core::LoginPassword, hidden, kFormsStatusBar) != 0) {
      form->name = hidden.name;
    } else {
      // The server's error is stored with the name at once, while it still belongs to this form's
      // upload.
      failed.push_back(form->name + ": " + core::LastServerError);
    }
  }
}

// Whether no pupil is in the form, which may then be deleted; false, after
// an error message, when pupils are: with the form gone, its pupils would
// belong to no form, and no teacher whose access names a form would reach
// them.
bool FreeOfStudents(std::int32_t id) {
  const auto n = std::count_if(core::StudentList.begin(), core::StudentList.end(),
                               [&](const core::StudentRecord& s) { return s.form_id == id; });
  if (n == 0) return true;
  // For one pupil the text reads "1 [student] is in it", for three "3 [students] are in it",
  // before Worded puts in the school's own words.
  core::ShowErrorMessage(Worded("Unable to delete [form]\x1b" + std::to_string(n) +
                                core::ChooseByCount(n, " [student] is", " [students] are") +
                                " in it: move them to another [form] first, or hide it."));
  return false;
}

void DeleteForms() {
  const int n = core::CountListItemsInState(kFormsList);
  if (n == 0) {
    core::ShowNothingSelected(true);
    return;
  }
  if (!MayChangeForms()) return;
  // Yes means hide, No goes on to delete, and Cancel leaves everything alone. The literal is split
  // after \x1b because a hex escape takes in every hex digit that follows: joined up, the "De" of
  // "Deleting" would become part of it.
  const std::int32_t answer = core::AskYesNoCancel(
      Worded("Important\x1b"
             "Deleting a [form] is not recommended as it may permanently affect other report data.\r\r"
             "Would you rather hide the [form" + core::ChooseByCount(n, "", "s") + "] instead?"),
      0, core::MessageFlags::kQuestion);
  // The ids are taken before any reload, which refills the list and could lose the selection.
  const std::vector<std::int32_t> ids = SelectedFormIds();
  if (answer == core::MessageAnswer::kYes) {
    std::vector<std::string> failed;
    HideForms(ids, failed);
    ReloadForms("Downloading latest [forms] list");
    ReportHideFailures(failed, "[form]");
    return;
  }
  if (answer != core::MessageAnswer::kNo) return;
  // Deleting needs this second consent even after No to hiding.
  if (!core::ConfirmAction(Worded("delete " + std::to_string(n) + " [form] (NOT RECOMMENDED)"), kIconDeleteForm))
    return;
  // The pupils as the server holds them now: another administrator may have
  // put one in a form the list read empty.
  core::ShowProgressStep(Worded("Downloading latest [students] list"), 1);
  server::DownloadStudents(core::AccountCode, core::LoginUsername, core::LoginPassword, kFormsStatusBar, 1);
  core::ShowProgressStep("");
  for (std::int32_t id : ids) {
    // Both checks run for each form, and a refusal skips that form only; the rest of the selection
    // is still tried.
    if (!FreeOfDocuments(DocumentUse::kForm, id, Worded("Unable to delete [form]"))) continue;
    if (!FreeOfStudents(id)) continue;
    if (server::DeleteFormOnServer(core::LoginUsername, core::LoginPassword, id, kFormsStatusBar) == 0)
      core::ShowErrorWithDetail(Worded("Unable to delete [form]."));
  }
  ReloadForms("Downloading latest [forms] list");
}

void TidyForms() {
  if (!MayChangeForms()) return;
  if (!core::ConfirmAction(Worded("tidy by hiding any [forms] that don't have [student]s"))) return;
  // The ids of forms with at least one pupil; a form_id of 0 stands for no form and is left out.
  // With forms 3, 4 and 5 and pupils in 3 and 5, only 4 is hidden.
  std::set<std::int32_t> withStudents;
  for (const core::StudentRecord& student : core::StudentList)
    if (student.form_id != 0) withStudents.insert(student.form_id);
  std::vector<std::int32_t> empty;
  for (const core::FormRecord& form : core::FormList)
    if (!withStudents.contains(form.id)) empty.push_back(form.id);
  std::vector<std::string> failed;
  HideForms(empty, failed);
  ReloadForms("Downloading latest [forms] list");
  ReportHideFailures(failed, "[form]");
}

// Gives 0 when nothing is selected, so an untouched combo is saved as no layout, no next form or
// no year.
std::int32_t SelectedData(int combo) {
  const int item = plat::GetGadgetState(combo);
  return item >= 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(combo, item)) : 0;
}

// Collects the fields into a fresh record, checks name and rights, then uploads. The early returns
// leave the editor open with its entries intact.
void SaveForm() {
  // Blanks left at an end once the other characters are dropped go too.
  const std::string name(
      core::TrimBlanks(core::KeepNameCharacters(core::TrimBlanks(plat::GetGadgetText(kFormNameField)))));
  // The cleaned name is written back so that the user sees exactly what will be stored, even if
  // the save stops below.
  plat::SetGadgetText(kFormNameField, name);
  core::FormRecord form;
  form.name = name;
  form.matched = std::string(core::TrimBlanks(plat::GetGadgetText(kFormMatchedField)));
  form.profile_id = SelectedData(kFormSummerCombo);
  form.profile1_id = SelectedData(kFormSpringCombo);
  form.profile2_id = SelectedData(kFormWinterCombo);
  form.next_id = SelectedData(kFormNextFormCombo);
  form.year = SelectedData(kFormYearCombo);
  form.image_id = static_cast<std::int32_t>(plat::GetGadgetData(kFormPhotoButton));
  if (name.empty()) {
    core::ShowWarningMessage(Worded("The [form] name should be at least one alphanumeric character long."));
    return;
  }
  if (!MayChangeForms()) return;
  const bool adding = FormEditorAdding != 0;
  std::string oldName;
  if (!adding) {
    // The name field's data holds the edited form's id. A new form has none yet, so its id is left
    // at the record's default.
    form.id = static_cast<std::int32_t>(plat::GetGadgetData(kFormNameField));
    const std::int32_t id = form.id;
    // The old name is copied now, because the later download brings in the new one and the
    // teachers' lists can only be matched by the old.
    if (const core::FormRecord* stored = core::FormList.FindKeep([id](const core::FormRecord& f) { return f.id == id; }))
      oldName = stored->name;
  }
  core::ShowProgressStep(Worded(adding ? "Adding [form] online" : "Updating [form] online"), 1);
  const std::int32_t sent =
      adding ? server::UploadNewForm(core::LoginUsername, core::LoginPassword, form, kFormsStatusBar)
             : server::UploadFormChanges(core::LoginUsername, core::LoginPassword, form, kFormsStatusBar);
  if (sent == 0) {
    core::ShowProgressStep("");
    core::ShowErrorWithDetail(Worded(adding ? "Unable to add [form]." : "Unable to update [form]."));
  } else {
    // Runs only after the server took the rename; an added form has no old name and skips it.
    if (!oldName.empty()) KeepTeachersOfRenamedForm(oldName, name);
    server::DownloadForms(core::AccountCode, core::LoginUsername, core::LoginPassword, kFormsStatusBar, 1);
    core::ShowProgressStep("");
    RefillFormLists();
    if (adding) {
      // On Yes the id -1 matches no form and empties the editor for the next one; owner 0 keeps
      // the present owner and avoids the refusal for an editor already open. FormEditorAdding
      // stays 1 for the next Ok.
      if (core::AskYesNo("Do you want to add another?", 0, core::MessageFlags::kQuestion) == plat::kAnswerYes)
        admin::OpenFormEditor(core::LoginUsername, core::LoginPassword, -1, 0);
      else
        core::CloseDialogWindow(kFormEditWindow);
    } else {
      core::CloseDialogWindow(kFormEditWindow);
      // The open report follows the form's layouts, at the subject shown before.
      writing::BuildWriterBoxes();
      // Both hooks may be unset, so each is tested before the call. Scrolling comes last, once the
      // boxes it moves among have been rebuilt.
      if (layouts::LayoutEditorForOutput) layouts::LayoutEditorForOutput(1);
      if (writing::EditorHooks().scrollToSubject) writing::EditorHooks().scrollToSubject(core::CurrentSubjectName);
    }
  }
  // Reached after a failed upload as well as a successful one, but not after the early returns.
  core::BuildStudentArray(core::LoginUsername, core::LoginPassword);
}

}  // namespace

void OpenFormsFromMenu() { admin::OpenFormsWindow(core::ids::kMainWindow); }

void ConnectFormsWindows() {
  SetGadgetHandler(kFormsList, [] {
    // The list reports other events through this same handler; only a left double click opens the
    // editor.
    if (CurrentEventType == static_cast<std::int32_t>(plat::GadgetEventType::kLeftDoubleClick)) EditCurrentForm(false);
  });
  SetGadgetHandler(kFormsHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kFormsRefreshButton, [] { ReloadForms("Downloading latest [form] list"); });
  SetGadgetHandler(kFormsAddButton, [] {
    FormEditorAdding = 1;
    admin::OpenFormEditor(core::LoginUsername, core::LoginPassword, -1, kFormsWindow);
  });
  SetGadgetHandler(kFormsEditButton, [] { EditCurrentForm(true); });
  SetGadgetHandler(kFormsDeleteButton, DeleteForms);
  SetGadgetHandler(kFormsTidyButton, TidyForms);
  // The toggle needs no download: the fill reads its state and lists hidden forms from the data
  // already held.
  SetGadgetHandler(kFormsUnhideButton, admin::FillFormsListGadget);

  SetGadgetHandler(kFormPhotoButton, [] { PickImageFor(kFormEditWindow, 0); });
  SetGadgetHandler(kFormHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kFormOkButton, SaveForm);
  SetGadgetHandler(kFormAddLayoutButton, [] {
    // Set before the layout editor opens, as with FormEditorAdding; the id -1 names no existing
    // layout.
    LayoutEditMode = 1;
    layouts::OpenLayoutEditorById(core::LoginUsername, core::LoginPassword, -1, kFormEditWindow, 0);
  });
  SetGadgetHandler(kFormCancelButton, [] {
    admin::FillFormsListGadget();
    core::CloseDialogWindow(kFormEditWindow);
  });
  // A dropped picture ends in TakeChosenFormPhoto, so it too is kept in the photo button's data
  // until Ok.
  layouts::SetPictureDropAction(layouts::kDropFormPhoto, admin::TakeChosenFormPhoto);
}

}  // namespace mainwindow
