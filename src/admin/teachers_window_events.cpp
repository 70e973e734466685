/*
 * Carries out what the user does in the teachers list and the teacher editor. Work runs in a
 * circle: read the gadgets, check the values, send a request to the server, download the users
 * again and refill the list from UserList, so the list follows the server and not the local input.
 * Teachers are followed by id across a download, because rows and records can change under it.
 * TeacherEditorAdding, set before the editor opens, decides whether Ok creates or updates;
 * EditedTeacherLogin names the account an update is for.
 */
#include "admin/teachers_window_events.h"

#include <string>
#include <string_view>
#include <vector>

#include "admin/ids.h"
#include "admin/images_requester.h"
#include "admin/images_window_events.h"
#include "admin/picture_boxes.h"
#include "admin/teachers_window.h"
#include "core/builtin_tables.h"
#include "core/ids.h"
#include "core/memorable_password.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_utils.h"
#include "layouts/picture_drops.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "server/list_downloads.h"
#include "server/uploads.h"

namespace admin {

using namespace ids;
using mainwindow::CurrentEventType;
using mainwindow::SetGadgetHandler;

namespace {

constexpr int kTeacherStatusBar = core::ids::kInternetAccessStatusBar;
// The Teachers icon with the delete overlay.
constexpr int kDeleteTeachersIcon = 0x50FE;

// Shows the warning itself, so a caller only has to return when this is false.
bool MayChangeTeachers() {
  if (core::UserIsAdministrator != 0) return true;
  core::ShowWarningMessage("Only the Administrator can change teachers.");
  return false;
}

// The administrator is the teacher whose login equals the school's account code, outer blanks and
// case aside: with the code "ABC12" the login " abc12 " matches.
bool IsAdministratorLogin(std::string_view login) {
  return core::ToLowerText(core::TrimBlanks(login)) == core::ToLowerText(core::TrimBlanks(core::AccountCode));
}

// The pointer leads into UserList, so it must not be kept across a download of the users; look the
// id up again afterwards. Null when no record has the id.
const core::UserRecord* TeacherById(std::int32_t id) {
  for (const core::UserRecord& teacher : core::UserList)
    if (teacher.id == id) return &teacher;
  return nullptr;
}

std::string FieldText(int gadget) { return std::string(core::TrimBlanks(plat::GetGadgetText(gadget))); }

// Takes the text before the first "|": "3A,3B|Maths" gives "3A,3B". Without a "|", find returns
// npos and the whole text is taken.
std::string FirstAccessField(int gadget) {
  const std::string text = plat::GetGadgetText(gadget);
  return std::string(core::TrimBlanks(std::string_view(text).substr(0, text.find('|'))));
}

// A negative state means that no row is chosen; the result is then 0, the same value as "none".
std::int32_t ChosenItemData(int combo) {
  const int row = plat::GetGadgetState(combo);
  return row >= 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(combo, row)) : 0;
}

// The download has to come before FillTeachersList, which reads UserList. This is also the handler
// of the Refresh button.
void ReloadTeachers() {
  core::ShowProgressStep("Downloading latest teachers list", 1);
  server::DownloadUsers(core::AccountCode, core::LoginUsername, core::LoginPassword, kTeacherStatusBar, 1);
  core::ShowProgressStep("");
  FillTeachersList();
}

void OpenCurrentTeacher(bool lockUsername, bool tellNothingSelected) {
  const int row = plat::GetGadgetState(kTeachersList);
  if (row < 0) {
    if (tellNothingSelected) core::ShowNothingSelected(false);
    return;
  }
  // Makes the Ok that follows take the update path of SaveEditedTeacher; a 1 left from an earlier
  // add would create a teacher instead.
  TeacherEditorAdding = 0;
  // Read before the reload, which refills the list: afterwards the same row may hold another
  // teacher.
  const auto id = static_cast<std::int32_t>(plat::GetGadgetItemData(kTeachersList, row));
  // The editor shows, and its Ok sends back, the record as the server holds
  // it now, not as the list read it: a teacher may have changed her name or
  // e-mail meanwhile.
  ReloadTeachers();
  // Deleted meanwhile: the editor would open blank, and its Ok would send the
  // change for the teacher edited before.
  if (TeacherById(id) == nullptr) {
    core::ShowWarningMessage("Unable to edit teacher.\x1bThe teacher has been deleted meanwhile.");
    return;
  }
  OpenTeacherEditor(core::LoginUsername, core::LoginPassword, id, core::AccountCode, lockUsername, kTeachersWindow);
}

// What deleting the teachers does to the reports besides: a form's tutor is
// named in its reports, the past ones as well, only while she is a teacher
// of the school. Empty when none of them is a tutor.
std::string TutorsWord(const std::vector<std::int32_t>& ids) {
  // Each tutor adds one line ending in "\r", and the closing "\r" leaves an empty line before the
  // question that DeleteSelectedTeachers appends.
  std::string word;
  for (std::int32_t id : ids) {
    const core::UserRecord* teacher = TeacherById(id);
    // The administrator is passed over because DeleteSelectedTeachers refuses to delete that
    // account, so nothing changes for that tutor's form.
    if (teacher == nullptr || teacher->form_id == 0 || IsAdministratorLogin(teacher->login)) continue;
    const core::FormRecord* form =
        core::FormList.FindKeep([&](const core::FormRecord& f) { return f.id == teacher->form_id; });
    if (form == nullptr) continue;
    const std::string name = teacher->fullname.empty() ? teacher->login : teacher->fullname;
    word += core::ApplyTerminology(name + " is the [form] tutor of " + form->name + ": the reports of " + form->name +
                                   ", past ones too, will no longer name " + name + " as tutor.\r");
  }
  return word.empty() ? word : word + "\r";
}

void DeleteSelectedTeachers() {
  if (!MayChangeTeachers()) return;
  // The ids are collected first, so that the question can give their number and the tutors among
  // them before anything is sent.
  std::vector<std::int32_t> chosen;
  for (int row = 0; row < plat::CountGadgetItems(kTeachersList); ++row)
    if ((plat::GetGadgetItemState(kTeachersList, row) & plat::ItemState::kSelected) != 0)
      chosen.push_back(static_cast<std::int32_t>(plat::GetGadgetItemData(kTeachersList, row)));
  if (chosen.empty()) {
    core::ShowNothingSelected(true);
    return;
  }
  const std::size_t n = chosen.size();
  if (!core::ConfirmAction("delete " + std::to_string(n) + " teacher" + (n != 1 ? "s" : ""), kDeleteTeachersIcon,
                           TutorsWord(chosen) + "Are you sure you want to"))
    return;
  // A refusal or failure for one teacher does not stop the rest: with three chosen and the
  // administrator second, the first and third are still sent to the server.
  for (std::int32_t id : chosen) {
    const core::UserRecord* teacher = TeacherById(id);
    if (teacher == nullptr) continue;
    if (IsAdministratorLogin(teacher->login)) {
      core::ShowWarningMessage("Cannot Delete!\x1bYou cannot delete the Administrator teacher.");
      continue;
    }
    const std::string login = teacher->login;
    if (server::DeleteUserOnServer(core::LoginUsername, core::LoginPassword, login, kTeacherStatusBar) == 0)
      core::ShowErrorWithDetail("Unable to delete teacher.");
  }
  // One download after the loop covers all the deletions, and it also runs when some of them
  // failed, so the list shows which teachers are left.
  ReloadTeachers();
}

std::string NewPassword() { return core::MakeMemorablePassword(0, core::MemorableWordList1, core::MemorableWordList2); }

// The password goes into both fields and is shown this once.
void ShowGeneratedPassword(const std::string& password, std::string_view why) {
  // Both fields are filled so that a later Ok reads the same text as password and as verification.
  plat::SetGadgetText(kTeacherPasswordField, password);
  plat::SetGadgetText(kTeacherVerifyField, password);
  core::ShowClickOkMessage(std::string("Generated a password.\x1b") + std::string(why) +
                           "The generated password is:\r\r'" + password +
                           "'\r\rPlease write this down for the user.\r\rImportant: The password is case sensitive.");
}

// After a request: on success the list comes from the server again; on
// failure the editor stays open with the reason.
bool SentThenReloaded(std::int32_t sent, std::string_view failure) {
  // The request has already been made when this runs, as the caller passes its result; 0 means
  // failure. UserList and the list are then left as they were.
  if (sent == 0) {
    core::ShowProgressStep("");
    core::ShowErrorWithDetail(failure);
    return false;
  }
  server::DownloadUsers(core::AccountCode, core::LoginUsername, core::LoginPassword, kTeacherStatusBar, 1);
  core::ShowProgressStep("");
  FillTeachersList();
  return true;
}

// The order matters: complete the username, gather the record, check the rules, check the right to
// change teachers, generate a missing password, and only then send. A refusal returns with the
// editor still open, so the input can be corrected.
void SaveEditedTeacher() {
  const bool adding = TeacherEditorAdding != 0;
  core::UserRecord teacher;
  teacher.fullname = FieldText(kTeacherNameField);
  std::string username = core::KeepIdentifierCharacters(core::TrimBlanks(plat::GetGadgetText(kTeacherUsernameField)));
  // The test is on the cleaned text, not on what was typed, so an entry of which nothing is kept
  // also gets a generated username.
  if (username.empty()) {
    username = UsernameFromFullName(teacher.fullname, [] { return core::SecureRandomBelow(10); });
    // A full name with no letter or digit yields no username. No message is shown then, and the
    // empty name goes on to TeacherCredentialsRefusal.
    if (!username.empty())
      core::ShowClickOkMessage(
          "Generated a username.\x1bYou did not enter a username, so for your convenience a username has been "
          "automatically generated.\r\rThe generated username is:\r\r'" +
          username + "'");
  }
  // Written back so that the field shows the very name that is sent, whether cleaned or generated.
  plat::SetGadgetText(kTeacherUsernameField, username);
  std::string password = FieldText(kTeacherPasswordField);
  const std::string verification = FieldText(kTeacherVerifyField);
  teacher.login = username;
  teacher.form_id = ChosenItemData(kTeacherFormChoice);
  teacher.access = FirstAccessField(kTeacherAccessField);
  teacher.pastAccess = FirstAccessField(kTeacherPastAccessField);
  teacher.subjects = FieldText(kTeacherSubjectsField);
  teacher.censor = plat::GetGadgetState(kTeacherCensorButton) != 0 ? 1 : 0;
  teacher.students = ChosenItemData(kTeacherStudentRightsCombo);
  // The signature's image id is kept as data on its button, where TakeDroppedSignature puts it.
  teacher.image_id = static_cast<std::int32_t>(plat::GetGadgetData(kSignatureButton));
  teacher.email = FieldText(kTeacherEmailField);

  const std::string refusal = TeacherCredentialsRefusal(username, password, verification, adding);
  if (!refusal.empty()) {
    core::ShowWarningMessage(refusal);
    return;
  }
  // Checked before a password is generated, so that nobody is told to write down a password for an
  // account that will not be created.
  if (!MayChangeTeachers()) return;
  // Only a new teacher gets a generated password here; when changing one, an empty field is passed
  // to UpdateUserAccount as it is.
  if (adding && password.empty()) {
    password = NewPassword();
    ShowGeneratedPassword(password,
                          "You did not enter a password, so for your convenience a password has been "
                          "automatically generated.\r\r");
  }
  if (adding) {
    core::ShowProgressStep("Adding teacher online", 1);
    if (!SentThenReloaded(server::CreateUserOnServer(core::LoginUsername, core::LoginPassword, teacher, password,
                                                     kTeacherStatusBar),
                          "Unable to add teacher."))
      return;
    if (core::AskYesNo("Do you want to add another?", 0, core::MessageFlags::kQuestion) == plat::kAnswerYes) {
      // The editor is still open here and would refuse to open again if an owner were given, hence
      // the 0. TeacherEditorAdding is still 1, so the next Ok adds again.
      OpenTeacherEditor(core::LoginUsername, core::LoginPassword, -1, "", false, 0);
    } else {
      core::CloseDialogWindow(kTeacherEditWindow);
    }
    return;
  }
  core::ShowProgressStep("Updating teacher online", 1);
  // An empty newLogin stands for an unchanged one. Case does not count: "JSmith" typed over
  // "jsmith" sends no new login, while "jsmith2" is sent as the new one.
  const std::string newLogin =
      core::ToLowerText(username) == core::ToLowerText(EditedTeacherLogin) ? std::string() : username;
  if (!SentThenReloaded(server::UpdateUserAccount(core::LoginUsername, core::LoginPassword, EditedTeacherLogin,
                                                  newLogin, password, teacher, kTeacherStatusBar),
                        "Unable to update teacher."))
    return;
  core::CloseDialogWindow(kTeacherEditWindow);
}

void TakeDroppedSignature(std::int32_t imageId) {
  // A drop counts only while the editor's signature button exists. It reaches the teacher's record
  // only through Ok, which reads the id stored below.
  if (!plat::IsGadget(kSignatureButton)) return;
  plat::SetGadgetData(kSignatureButton, imageId);
  ShowSignatureImage(core::LoginUsername, core::LoginPassword, imageId);
}

}  // namespace

void OpenNewTeacherEditor(int owner) {
  // Set before the editor opens, since Ok has no other sign that a teacher is being added.
  TeacherEditorAdding = 1;
  OpenTeacherEditor(core::LoginUsername, core::LoginPassword, -1, "", false, owner);
}

void ConnectTeachersWindows() {
  SetGadgetHandler(kTeachersList, [] {
    using plat::GadgetEventType;
    // Both double clicks open the same editor, but only the right one leaves the username open to
    // change; the left one and the Edit button lock it. Unlike the Edit button, a double click
    // with no row chosen does nothing.
    if (CurrentEventType == static_cast<std::int32_t>(GadgetEventType::kLeftDoubleClick)) {
      OpenCurrentTeacher(true, false);
    } else if (CurrentEventType == static_cast<std::int32_t>(GadgetEventType::kRightDoubleClick)) {
      OpenCurrentTeacher(false, false);
    }
  });
  SetGadgetHandler(kTeachersHelpButton, [] { core::OpenHelpTopic("The_Teachers_Window"); });
  SetGadgetHandler(kTeachersRefreshButton, ReloadTeachers);
  SetGadgetHandler(kTeachersAddButton, [] { OpenNewTeacherEditor(kTeachersWindow); });
  SetGadgetHandler(kTeachersEditButton, [] { OpenCurrentTeacher(true, true); });
  SetGadgetHandler(kTeachersDeleteButton, DeleteSelectedTeachers);

  // These gadgets need no work on their own events: SaveEditedTeacher reads the input fields when
  // Ok is pressed.
  for (int field : {kTeacherNameField, kTeacherUsernameField, kTeacherPasswordField, kTeacherVerifyField,
                    kTeacherFormChoice, kTeacherAccessField, kTeacherPastAccessField, kTeacherMessageLine})
    SetGadgetHandler(field, [] {});
  SetGadgetHandler(kTeacherGeneratePasswordButton, [] { ShowGeneratedPassword(NewPassword(), ""); });
  SetGadgetHandler(kSignatureButton, [] { mainwindow::PickImageFor(kTeacherEditWindow, 2); });
  SetGadgetHandler(kTeacherHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kTeacherOkButton, SaveEditedTeacher);
  SetGadgetHandler(kTeacherAddFormButton, [] {
    // Calling an empty std::function throws, so the button does nothing until the hook has been
    // set.
    if (TeacherWindowHooks().openNewFormEditor) TeacherWindowHooks().openNewFormEditor();
  });
  SetGadgetHandler(kTeacherCancelButton, [] {
    // Refills from UserList as it stands, without a download; what was typed in the editor is
    // dropped.
    FillTeachersList();
    core::CloseDialogWindow(kTeacherEditWindow);
  });
  layouts::SetPictureDropAction(layouts::kDropSignature, TakeDroppedSignature);
}

}  // namespace admin
