/*
 * Builds and fills the list of teachers and the editor for one teacher, and holds the rules for
 * making a username and accepting a password. The list is filled from UserList, and a row's item
 * data holds the teacher's id. The editor is built hidden on first use and kept, so
 * OpenTeacherEditor has to set each state that differs between adding, editing and the teachers
 * with a role. Those teachers, and the current user in the list, are shown with access "*" even
 * when their record holds none. Saving is not done here: the editor just prepares the fields.
 */
#include "admin/teachers_window.h"

#include <array>
#include <utility>

#include "admin/ids.h"
#include "admin/picture_boxes.h"
#include "core/date_text.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/image_button.h"
#include "kit/tool_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/menu.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace admin {

using namespace ids;

namespace {

constexpr int kTeacherEditWidth = 850;
constexpr int kTeacherEditHeight = 371;
constexpr int kTeacherOverlayAdd = 4;
constexpr int kTeacherOverlayEdit = 8;
// The overlay numbers above are multiplied by this half step to reach the banner's icon: Add lies
// 4 half steps after the plain teachers icon and Edit 8.
constexpr int kTeacherBannerHalfStep = core::ids::kOverlayStep / 2;
constexpr int kTeacherRowColour = plat::RgbColour(32, 48, 112);
constexpr int kTeacherWarnColour = plat::RgbColour(160, 0, 0);
// Counted from 0 in the list: Username is 0, Full Name 1 and the form 2. Moving a column in
// BuildTeachersList means changing this too.
constexpr int kFormColumn = 2;

int TeachersWindowOwner = 0;
// The window the editor was last opened over. OpenTeacherEditor falls back on it when it is called
// with owner 0.
int TeacherEditOwner = 0;

// The rights over students the editor offers, by value.
constexpr std::array<std::pair<std::int32_t, std::string_view>, 5> kStudentRightsItems = {{
    {0, "- - -"},
    {1, "Can add [students]"},
    {2, "Can edit [students]"},
    {3, "Can add and edit [students]"},
    {7, "Can add, edit and delete [students]"},
}};

// A star anywhere in the text counts, not just a text that is "*" alone.
bool HasStar(std::string_view access) { return access.find('*') != std::string_view::npos; }

// A 0 in the school details means that the role is not filled, so it is ruled out first; otherwise
// a record with id 0 would count as a role holder.
bool HoldsRole(std::int32_t id) {
  const core::SchoolDetailsRecord& details = core::SchoolDetails;
  return (details.headteacher != 0 && id == details.headteacher) ||
         (details.deputyhead != 0 && id == details.deputyhead);
}

// Ignores case and outer blanks: " Smith1" and "smith1" are the same login. Two empty texts are
// equal as well, so callers have to rule those out.
bool SameLogin(std::string_view a, std::string_view b) {
  return core::ToLowerText(core::TrimBlanks(a)) == core::ToLowerText(core::TrimBlanks(b));
}

void TeacherLabel(int gadget, int y, std::string_view text) {
  plat::TextGadget(gadget, 4, y, 90, 25, text, plat::GadgetFlag::kRight);
}

// The columns must keep the order of the cells in TeachersListRow, which fills them by position.
// The first one comes with the gadget, so the loop adds the others from 1 on.
void BuildTeachersList() {
  plat::ListIconGadget(kTeachersList, 0, 48, 850, 319, "Username", 100,
                       plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kMultiSelect |
                           plat::GadgetFlag::kAlwaysShowSelection);
  int column = 1;
  for (const auto& [title, width] :
       {std::pair<std::string_view, int>{"Full Name", 200}, {"c/f", 100}, {"Access", 250}, {"Usage", 100},
        {"AI Tokens used", 150}, {"Last logged in", 150}, {"Version", 120}, {"Created", 150},
        {"Last update", 150}})
    plat::AddGadgetColumn(kTeachersList, column++, title, width);
  plat::SetGadgetToolTip(kTeachersList, "Click 'Refresh' to see more accurate data.");
  plat::GadgetListScope keep;
  // The status label belongs in the banner's button bar and not in the window itself, so it has to
  // be created between the opening and the closing of that gadget list.
  plat::OpenGadgetList(core::WindowBannerTable[kTeachersWindow].buttonBar);
  plat::TextGadget(kTeachersStatusLabel, 568, 8, 278, 25, "", plat::GadgetFlag::kCentre);
  plat::CloseGadgetList();
}

// Makes the gadgets once, without any teacher's data. If the window cannot be opened it returns
// without a message, and the caller finds out by testing for the window.
void BuildTeacherEditor(int owner) {
  using plat::GadgetFlag;
  plat::GadgetListScope keep;
  // With no owner window to centre over, the editor is centred on the screen.
  const bool owned = plat::IsWindow(owner);
  const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kSystemMenu | plat::WindowFlag::kToolWindow |
                         (owned ? plat::WindowFlag::kCentreOwner : plat::WindowFlag::kCentreScreen);
  if (plat::OpenWindow(kTeacherEditWindow, 0, 0, kTeacherEditWidth, kTeacherEditHeight, core::ProgramTitle, flags,
                       owned ? owner : plat::kNoOwner) < 0)
    return;
  TeacherLabel(plat::kAnyNumber, 56, "Full Name:");
  TeacherLabel(plat::kAnyNumber, 85, "Username:");
  TeacherLabel(plat::kAnyNumber, 114, "Password:");
  TeacherLabel(plat::kAnyNumber, 143, "Verify:");
  // Left empty here because its text depends on the school's terminology, which OpenTeacherEditor
  // applies on each opening.
  TeacherLabel(kTeacherFormLabel, 172, "");
  TeacherLabel(plat::kAnyNumber, 201, "Access:");
  TeacherLabel(plat::kAnyNumber, 230, "Subjects:");
  TeacherLabel(plat::kAnyNumber, 259, "Past Access:");
  plat::StringGadget(kTeacherNameField, 98, 52, 278, 25, "");
  plat::StringGadget(kTeacherUsernameField, 98, 81, 184, 25, "");
  plat::StringGadget(kTeacherPasswordField, 98, 110, 184, 25, "", GadgetFlag::kPassword);
  plat::StringGadget(kTeacherVerifyField, 98, 139, 184, 25, "", GadgetFlag::kPassword);
  core::CreateImageButton(kTeacherGeneratePasswordButton, 286, 81, 90, 83, "Generate\rPassword");
  plat::ComboBoxGadget(kTeacherFormChoice, 98, 168, 249, 25);
  core::CreateImageButton(kTeacherAddFormButton, 351, 168, 25, 25, "", core::kPushButton, kImageSmallAdd);
  // Lies exactly over the password field (98, 110), so the two must not be visible together; it
  // starts hidden.
  plat::StringGadget(kTeacherEmailField, 98, 110, 184, 25, "");
  plat::HideGadget(kTeacherEmailField, true);
  plat::ImageGadget(kSignatureBox, 380, 52, 466, 228, -1);
  plat::EnableGadgetFileDrop(kSignatureBox);
  core::CreateImageButton(kSignatureButton, 380, 284, 466, 25, "Select Teacher's signature", core::kPushButton,
                          kImageSchoolLogo);
  plat::StringGadget(kTeacherAccessField, 98, 197, 278, 25, "");
  plat::StringGadget(kTeacherSubjectsField, 98, 226, 184, 25, "");
  core::CreateImageButton(kTeacherCensorButton, 286, 226, 90, 25, "Censor", core::kToggleButton, kImageCensor);
  plat::StringGadget(kTeacherPastAccessField, 98, 255, 278, 25, "");
  // Takes the same place as the past access field, hence hidden below.
  plat::ComboBoxGadget(kTeacherStudentRightsCombo, 98, 255, 278, 25);
  for (const auto& [value, text] : kStudentRightsItems) {
    const int item = plat::AddGadgetItem(kTeacherStudentRightsCombo, -1, core::ApplyTerminology(text));
    // The rights value is kept as item data because it differs from the position: the last entry
    // is item 4 but stands for 7.
    plat::SetGadgetItemData(kTeacherStudentRightsCombo, item, value);
  }
  plat::HideGadget(kTeacherStudentRightsCombo, true);
  plat::DisableGadget(kTeacherStudentRightsCombo, true);
  plat::TextGadget(kTeacherMessageLine, 4, 317, 748, 25, "", GadgetFlag::kCentre);
  plat::SetGadgetColour(kTeacherMessageLine, plat::ColourKind::kFront, kTeacherWarnColour);
  core::CreateImageButton(kTeacherHelpButton, 4, 342, 90, 25, "Help");
  plat::TextGadget(kTeacherRoleLine, 98, 346, 466, 25, "", GadgetFlag::kCentre);
  core::CreateImageButton(kTeacherOkButton, 662, 342, 90, 25, "Ok");
  core::CreateImageButton(kTeacherCancelButton, 756, 342, 90, 25, "Cancel");
  plat::AddKeyboardShortcut(kTeacherEditWindow, plat::Key::kReturn, 0, kTeacherEditReturnMenu);
  core::WindowBannerEntry& banner = core::WindowBannerTable[kTeacherEditWindow];
  // The fields start at 52, just below these 48 pixels; a higher banner would cover them.
  banner.bannerHeight = 48;
}

}  // namespace

// One shared instance, made on the first call and returned by reference, so a hook set once is
// seen by later openings of the editor. A hook may be unset and has to be tested before it is
// called.
TeacherWindowServices& TeacherWindowHooks() {
  static TeacherWindowServices services;
  return services;
}

// A leading "_" marks a legacy version: "_5.2" is shown as "5.2 (Legacy)", while "5.2" and an
// empty text stay as they are.
std::string VersionShown(std::string_view version) {
  if (!version.empty() && version.front() == '_') return std::string(version.substr(1)) + " (Legacy)";
  return std::string(version);
}

std::string TeachersListRow(const core::UserRecord& teacher) {
  // Changes what is shown, not the record: a headteacher with access "7A" appears with "*",
  // whereas a text that already holds a star is shown in full.
  const bool allForms = teacher.id == core::CurrentUserId || HoldsRole(teacher.id);
  const std::string access = allForms && !HasStar(teacher.access) ? "*" : teacher.access;
  std::string row = teacher.login;
  for (const std::string& cell :
       {teacher.fullname, core::FormNameById(teacher.form_id), access, std::to_string(teacher.weblogincount),
        std::to_string(teacher.tokens), core::RelativeTimeOfDateText(teacher.weblastlogin),
        VersionShown(teacher.version), core::RelativeTimeOfDateText(teacher.created_on),
        core::RelativeTimeOfDateText(teacher.updated_on)}) {
    // The line feed parts the columns, so an empty cell still adds one and the cells after it stay
    // under their titles.
    row += '\n';
    row += cell;
  }
  return row;
}

void OpenTeachersWindow(int owner) {
  const core::ToolWindowLook look = {kTeachersWindow,
                                     850,
                                     400,
                                     "Teachers",
                                     kImageTeachers,
                                     {{kTeachersHelpButton, "Help", 0},
                                      {kTeachersWizardButton, "Wizard", 0},
                                      {kTeachersRefreshButton, "Refresh", 0},
                                      {kTeachersAddButton, "Add", 0},
                                      {kTeachersEditButton, "Edit", 0},
                                      {kTeachersDeleteButton, "Delete", 0}}};
  // False means that there is nothing to set up, so the steps below are skipped. They run while
  // the window is still hidden, which keeps the half-filled list off the screen.
  if (!core::OpenToolWindow(look, owner, TeachersWindowOwner, BuildTeachersList)) return;
  plat::DisableGadget(kTeachersWizardButton, true);
  // The list was built with a fixed title; this puts in the school's own word for the form.
  plat::SetGadgetColumnTitle(kTeachersList, kFormColumn, core::ApplyTerminology("[Form]"));
  FillTeachersList();
  core::PaintWindowBanner(kTeachersWindow);
  plat::HideWindow(kTeachersWindow, false);
  plat::ActivateWindow(kTeachersWindow);
}

void FillTeachersList() {
  // Lets callers ask for a refill when the window is not open.
  if (!plat::IsGadget(kTeachersList)) return;
  plat::ClearGadgetItems(kTeachersList);
  for (const core::UserRecord& teacher : core::UserList) {
    const int row = plat::AddGadgetItem(kTeachersList, -1, TeachersListRow(teacher));
    // A teacher without a full name, or with just blanks in it, gets the whole row in the warning
    // colour.
    const bool named = !core::TrimBlanks(teacher.fullname).empty();
    plat::SetGadgetItemColour(kTeachersList, row, plat::ColourKind::kFront,
                              named ? kTeacherRowColour : kTeacherWarnColour);
    plat::SetGadgetItemData(kTeachersList, row, teacher.id);
    // Has to come after the row's colour, as it recolours the form cell alone: a named teacher
    // with a hidden form keeps a normal row with one warning cell.
    if (core::IsFormMissingOrHidden(teacher.form_id))
      plat::SetGadgetItemColour(kTeachersList, row, plat::ColourKind::kFront, kTeacherWarnColour, kFormColumn);
  }
}

// Opens the editor for the teacher with the given id, or for a new one when the id is negative or
// not in UserList. The username and password are the login for fetching the signature, not the
// values of the edited teacher.
void OpenTeacherEditor(const std::string& username, const std::string& password, std::int32_t teacherId,
                       std::string_view accountCode, bool lockUsername, int owner) {
  // The availability check applies to calls that name an owner. Owner 0 skips it and takes the
  // window of the last opening.
  if (owner != 0 && !core::DialogWindowAvailable(kTeacherEditWindow)) return;
  if (owner == 0) owner = TeacherEditOwner;
  const core::UserRecord* teacher = nullptr;
  if (teacherId >= 0)
    for (const core::UserRecord& user : core::UserList)
      if (user.id == teacherId) {
        teacher = &user;
        break;
      }
  // The administrator is the teacher whose login equals the account code. An empty code is ruled
  // out first, or a teacher with an empty login would pass for the administrator.
  const bool administrator = teacher != nullptr && !accountCode.empty() && SameLogin(teacher->login, accountCode);
  if (!plat::IsWindow(kTeacherEditWindow)) {
    BuildTeacherEditor(owner);
    // Building can fail, and the gadgets set below would then not exist.
    if (!plat::IsWindow(kTeacherEditWindow)) return;
  }
  core::AttachDialogToOwner(kTeacherEditWindow, owner, true);
  TeacherEditOwner = owner;
  plat::SetGadgetText(kTeacherFormLabel, core::ApplyTerminology("[Form]:"));
  plat::SetGadgetToolTip(kTeacherAddFormButton, core::ApplyTerminology("Add [form]"));
  plat::SetGadgetState(kTeacherStudentRightsCombo, 0);
  plat::HideGadget(kTeacherStudentRightsCombo, true);

  core::WindowBannerEntry& banner = core::WindowBannerTable[kTeacherEditWindow];
  // Without a hook the form combo is left as it is.
  const auto fillForms = [](std::int32_t formId) {
    if (TeacherWindowHooks().fillFormCombo) TeacherWindowHooks().fillFormCombo(formId);
  };
  // Stays empty for a new teacher; the role check further down reads it instead of the field.
  std::string access;
  if (teacher != nullptr) {
    banner.caption = "Edit Teacher";
    banner.icon = kImageTeachers + kTeacherOverlayEdit * kTeacherBannerHalfStep;
    EditedTeacherLogin = teacher->login;
    access = teacher->access;
    plat::SetGadgetText(kTeacherNameField, teacher->fullname);
    plat::SetGadgetText(kTeacherUsernameField, teacher->login);
    plat::SetGadgetText(kTeacherAccessField, teacher->access);
    plat::SetGadgetText(kTeacherSubjectsField, teacher->subjects);
    plat::SetGadgetState(kTeacherCensorButton, teacher->censor != 0 ? 1 : 0);
    plat::SetGadgetText(kTeacherPastAccessField, teacher->pastAccess);
    plat::SetGadgetText(kTeacherEmailField, teacher->email);
    ShowSignatureImage(username, password, teacher->image_id);
    // The button carries the id of the signature picture, with 0 for none, so it is at hand
    // without another look at the record.
    plat::SetGadgetData(kSignatureButton, teacher->image_id);
    fillForms(teacher->form_id);
    // Finds the entry by its value: 7 selects item 4. A value that is not offered, such as 5,
    // gives a negative position and falls back to item 0.
    const int rights = plat::FindGadgetItemByData(kTeacherStudentRightsCombo, teacher->students);
    plat::SetGadgetState(kTeacherStudentRightsCombo, rights >= 0 ? rights : 0);
  } else {
    banner.caption = "Add Teacher";
    banner.icon = kImageTeachers + kTeacherOverlayAdd * kTeacherBannerHalfStep;
    for (int field : {kTeacherNameField, kTeacherUsernameField, kTeacherEmailField, kTeacherAccessField,
                      kTeacherSubjectsField})
      plat::SetGadgetText(field, "");
    // A new teacher starts with full past access and the censor on, unlike the other fields, which
    // start empty.
    plat::SetGadgetText(kTeacherPastAccessField, "*");
    plat::SetGadgetState(kTeacherCensorButton, 1);
    ShowSignatureImage(username, password, 0);
    plat::SetGadgetData(kSignatureButton, 0);
    fillForms(0);
  }
  core::PaintWindowBanner(kTeacherEditWindow);
  core::FitCutTexts(kTeacherEditWindow);
  // Both are emptied on each opening, as the window is reused and would still hold what was typed
  // for the previous teacher. An existing password is not shown.
  for (int field : {kTeacherPasswordField, kTeacherVerifyField}) {
    plat::SetGadgetText(field, "");
    plat::DisableGadget(field, administrator);
  }
  plat::DisableGadget(kTeacherGeneratePasswordButton, administrator);
  plat::SetGadgetText(kTeacherMessageLine, "");

  std::string role;
  // The order decides when someone holds more than one role: an administrator who is also
  // headteacher is called Administrator. The ids are compared only when not 0, which stands for an
  // unfilled role.
  if (administrator) {
    role = "Administrator";
  } else if (teacherId != 0 && teacherId == core::SchoolDetails.headteacher) {
    role = "Headteacher";
  } else if (teacherId != 0 && teacherId == core::SchoolDetails.deputyhead) {
    role = "Deputy head";
  }
  if (!role.empty()) {
    // The star and the full student rights (item 4, value 7) are put in only where the record has
    // no star. A record that has one keeps its access text and its stored rights.
    if (!HasStar(access)) {
      plat::SetGadgetText(kTeacherAccessField, "*");
      plat::SetGadgetState(kTeacherStudentRightsCombo, 4);
    }
    // Subjects are cleared and locked for a role holder, whatever the record says. The branch
    // below has to unlock them again, since the same gadgets serve the next teacher.
    plat::SetGadgetText(kTeacherSubjectsField, "");
    plat::DisableGadget(kTeacherSubjectsField, true);
    plat::DisableGadget(kTeacherCensorButton, true);
    plat::SetGadgetText(kTeacherRoleLine, "Access set to '*' for the " + role + ".");
  } else {
    plat::DisableGadget(kTeacherSubjectsField, false);
    plat::DisableGadget(kTeacherCensorButton, false);
    plat::SetGadgetText(kTeacherRoleLine, "");
  }
  if (teacher != nullptr) {
    // The administrator's login has to go on matching the account code, so it is locked even when
    // the caller does not ask for it.
    plat::DisableGadget(kTeacherUsernameField, lockUsername || administrator);
  } else {
    plat::DisableGadget(kTeacherUsernameField, false);
  }
  plat::HideWindow(kTeacherEditWindow, false);
  plat::ActivateWindow(kTeacherEditWindow);
  if (teacher == nullptr) plat::SetActiveGadget(kTeacherNameField);
  // Comes last and without a condition, so the rights chosen above are set by the program and not
  // by the user.
  plat::DisableGadget(kTeacherStudentRightsCombo, true);
}

// Drops a leading title, keeps letters and digits and fills up to 5 characters, the least that
// TeacherCredentialsRefusal accepts for a new teacher. "Mrs. Lee" becomes ". Lee", then "Lee",
// then for instance "Lee47". randomDigit is called once for each missing character and must return
// 0 to 9.
std::string UsernameFromFullName(std::string_view fullName, const std::function<int()>& randomDigit) {
  static constexpr std::array<std::string_view, 7> kTitles = {"mrs", "miss", "mr", "ms", "auntie", "uncle", "dr"};
  std::string_view name = core::TrimBlanks(fullName);
  const std::string lower = core::ToLowerText(name);
  // At most one title is removed: "Dr Mr Jones" gives "MrJones". The order of the table does not
  // matter, since "mr" fails on "Mrs Lee" because of the "s" that follows it.
  for (std::string_view title : kTitles) {
    if (!lower.starts_with(title)) continue;
    // A title is a word of its own: "Drew" keeps its "Dr".
    if (lower.size() > title.size() && lower[title.size()] != ' ' && lower[title.size()] != '.') continue;
    name.remove_prefix(title.size());
    break;
  }
  std::string username = core::KeepLettersAndDigits(name);
  // A name with nothing usable, such as a title alone, gives an empty result instead of five bare
  // digits.
  if (username.empty()) return username;
  while (username.size() < 5) username += static_cast<char>('0' + randomDigit());
  return username;
}

// Returns the first rule that is broken as a sentence for the user, or an empty string when the
// pair is accepted. The order of the tests therefore decides which message appears.
std::string TeacherCredentialsRefusal(std::string_view username, std::string_view password,
                                      std::string_view verification, bool adding) {
  const std::string lowerPassword = core::ToLowerText(password);
  const auto any = [password](auto test) {
    for (char c : password)
      if (test(static_cast<unsigned char>(c))) return true;
    return false;
  };
  // Just the unaccented letters count: "éééé1234" is long enough but is refused for having no
  // letter.
  const auto isLetter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto isDigit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  // Applies to new teachers alone, so an existing shorter username does not block a change of
  // password.
  if (adding && username.size() < 5) return "The username should be at least 5 alphanumeric characters long.";
  // Compared exactly, case included, whereas the comparison with the username below ignores case:
  // "Smith123" is refused for the user "smith123".
  if (password != verification) return "The password and verification should be identical.";
  if (core::ToLowerText(username) == lowerPassword) return "The username and password must be different.";
  if (lowerPassword.find("domino") != std::string::npos)
    return "Passwords that contain the word 'domino' are not allowed.";
  if (lowerPassword.find("shine") != std::string::npos)
    return "Passwords that contain the word 'shine' are not allowed.";
  // An empty password passes, so the other details can be saved without a new one. The comparison
  // with the verification has to come first, or a password typed in the second field alone would
  // go unnoticed.
  if (password.empty()) return {};
  // Counts UTF-16 units and not bytes, so an accented letter stored in two bytes counts once.
  if (core::Utf16Length(password) < 8) return "The password must be at least 8 characters long.";
  if (!any(isLetter)) return "The password should contain at least one letter.";
  if (!any(isDigit)) return "The password should contain at least one number.";
  return {};
}

}  // namespace admin
