/*
 * Handles the wizard's fields, buttons and import files, and sends the finished rows to the
 * server. Edits go straight from a field into the list's cells, and names or import files end as
 * rows appended to the same list, so the list is what Ok works from. SendWizardRows has
 * PlanWizardRow turn each row into an update, an addition or a reason to hold it back, and removes
 * a row once its upload has reported success. Rows that remain keep the window open for
 * correction. ConnectStudentWizard has to run before events reach these handlers.
 */
#include "roster/student_wizard_events.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "core/date_text.h"
#include "core/file_util.h"
#include "core/ids.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/student_array.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/loop_handlers.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "platform/system.h"
#include "roster/ids.h"
#include "roster/student_imports.h"
#include "server/list_downloads.h"
#include "server/list_hooks.h"
#include "server/uploads.h"

namespace roster {

using namespace ids;
using mainwindow::CurrentEventIs;
using mainwindow::SetGadgetHandler;

namespace {

using plat::GadgetEventType;

// The uploads and the download after them are given this status bar.
constexpr int kWizardStatusBar = core::ids::kInternetAccessStatusBar;
constexpr std::string_view kWizardCellDateMask = "%dd/%mm/%yyyy";
// A names, CSV or CTF file larger than this is not read.
constexpr std::uintmax_t kLargestWizardFile = 64u * 1024u * 1024u;
// Indexed by column number, as EditWizardField and ConnectStudentWizard do, so the order has to
// follow WizardColumn.
constexpr int kWizardFields[] = {kStudentWizardUpnField, kStudentWizardForenameField, kStudentWizardKnownAsField,
                                 kStudentWizardSurnameField};

constexpr std::string_view kWizardNamesFormats =
    "The list should have names in either of these two formats:\r\r"
    "Forename Surname\r"
    "Surname, Forename\r"
    " ~red \r"
    "Important: Once imported you need to enter the UPN, pronouns and [form] of each [student]. ~black ~normal \r\r"
    "Do you have this ready?";

// An answer other than Yes counts as No, so the callers stop without reading anything.
bool WizardAskedYes(std::string_view title, std::string_view body) {
  return core::AskYesNo(std::string(title) + core::kMessageTitleSeparator + std::string(body), 0,
                        core::MessageFlags::kQuestion) == core::MessageAnswer::kYes;
}

// Turns a cell into a plain value: blanks around it go, and both "- - -" and a blank cell become
// "". PlanWizardRow can then test for a missing value with empty().
std::string WizardCellValue(std::string_view cell) {
  const std::string_view trimmed = core::TrimBlanks(cell);
  return trimmed == kNoValue ? std::string() : std::string(trimmed);
}

// The text a combo shows; "- - -" when it shows none.
std::string WizardComboShownText(int combo) {
  const int item = plat::GetGadgetState(combo);
  return item >= 0 ? plat::GetGadgetItemText(combo, item) : std::string(kNoValue);
}

void SetWizardCell(int row, int column, std::string_view text) {
  plat::SetGadgetItemText(kStudentWizardList, row, text, column);
}

// --- Editing rows -------------------------------------------------------------------

void ChooseWizardRow() {
  if (!CurrentEventIs(GadgetEventType::kLeftClick) && !CurrentEventIs(GadgetEventType::kChange)) return;
  const int row = plat::GetGadgetState(kStudentWizardList);
  // Without a chosen row the fields and the row under edit stay as they are.
  if (row < 0) return;
  // The text fields are disabled until a row is chosen, as their text would have no row to go to.
  EnableStudentWizardFields(true);
  LoadStudentWizardRow(row);
}

void EditWizardField(int column) {
  // The handler is called for the field's other events too, such as losing the focus.
  if (!CurrentEventIs(GadgetEventType::kChange)) return;
  const int row = StudentWizardRowUnderEdit();
  if (row < 0) return;
  const std::string text = plat::GetGadgetText(kWizardFields[column]);
  // A field of blanks is stored as "- - -". Other text goes in as typed, blanks around it
  // included; they are trimmed when the row is planned.
  SetWizardCell(row, column, core::TrimBlanks(text).empty() ? std::string(kNoValue) : text);
}

void GuessWizardPronoun(int field) {
  // The guess waits until the field is left, when the name is complete, and does not run at each
  // letter.
  if (!CurrentEventIs(GadgetEventType::kLostFocus)) return;
  const int row = StudentWizardRowUnderEdit();
  // Item 0 is "- - -". A pronoun already chosen, or a combo showing no item, is not overwritten by
  // a guess.
  if (row < 0 || plat::GetGadgetState(kStudentWizardPronounCombo) != 0) return;
  const std::string pronoun = GuessedPronoun(plat::GetGadgetText(field));
  if (pronoun.empty()) return;
  // The combo and the cell are both set here, so that the field line and the list agree. "She" has
  // code 2, which is also its item number.
  plat::SetGadgetState(kStudentWizardPronounCombo, WizardPronounCode(pronoun));
  SetWizardCell(row, kPronounsColumn, pronoun);
}

// The DOB cell for what the date field holds: "- - -" when it is empty, ""
// for a text that is no date.
std::string WizardDateCell() {
  const core::DateValue date = plat::GetGadgetDate(kStudentWizardDobField);
  // Below 0 means a text that is no date, 0 an empty field. The two give different cells, "" and
  // "- - -".
  if (date < 0) return {};
  return date > 0 ? core::FormatDateByMask(kWizardCellDateMask, date) : std::string(kNoValue);
}

void EditWizardDate() {
  if (!CurrentEventIs(GadgetEventType::kChange)) return;
  const int row = StudentWizardRowUnderEdit();
  if (row < 0) return;
  SetWizardCell(row, kDobColumn, WizardDateCell());
}

// Gives the chosen form or pronoun to the row under edit and to the selected rows at once. With
// rows 2 and 4 selected and row 4 under edit, both get the text. When no row qualifies nothing is
// written, and AddWizardRow can pick the choice up later.
void EditWizardFromCombo(int combo, int column) {
  if (!CurrentEventIs(GadgetEventType::kChange) && !CurrentEventIs(GadgetEventType::kLeftClick)) return;
  const std::string text = WizardComboShownText(combo);
  const int underEdit = StudentWizardRowUnderEdit();
  for (int row = 0; row < StudentWizardRowCount(); ++row)
    if (row == underEdit || (plat::GetGadgetItemState(kStudentWizardList, row) & plat::ItemState::kSelected) != 0)
      SetWizardCell(row, column, text);
}

void AddWizardRow() {
  WizardRow row;
  // The columns up to the pronouns start as "- - -"; the e-mail and the columns after it stay
  // empty.
  for (int column = kUpnColumn; column <= kPronounsColumn; ++column) row[static_cast<std::size_t>(column)] = kNoValue;
  row[kFormColumn] = WizardComboShownText(kStudentWizardFormCombo);
  // The date and pronoun fields stay open while no row is under edit: what
  // they were given then is for the row added now, as the form is.
  if (StudentWizardRowUnderEdit() < 0) {
    row[kDobColumn] = WizardDateCell();
    row[kPronounsColumn] = WizardComboShownText(kStudentWizardPronounCombo);
  }
  AppendStudentWizardRow(row);
  EnableStudentWizardFields(true);
  // The new row is the last one: with three rows before, its number is 3.
  const int added = StudentWizardRowCount() - 1;
  // The row is selected in the list and then loaded, which makes it the row under edit. The test
  // for a row under edit above has to come before this.
  plat::SetGadgetState(kStudentWizardList, added);
  LoadStudentWizardRow(added);
  plat::SetActiveGadget(kStudentWizardUpnField);
}

void DeleteWizardRows() {
  // Read once before the loop, because the answer depends on the row count, which changes as rows
  // are removed.
  const int underEdit = StudentWizardRowUnderEdit();
  // From the bottom up, so that a removal does not shift the rows still to be looked at: removing
  // row 5 leaves 0 to 4 where they are.
  for (int row = StudentWizardRowCount() - 1; row >= 0; --row)
    if (row == underEdit || (plat::GetGadgetItemState(kStudentWizardList, row) & plat::ItemState::kSelected) != 0)
      plat::RemoveGadgetItem(kStudentWizardList, row);
  const int left = StudentWizardRowCount();
  // With no row left the fields go back to the state of a newly opened wizard.
  if (left == 0) {
    plat::SetGadgetData(kStudentWizardList, -1);
    EnableStudentWizardFields(false);
    // The deleted row's date and pronouns are not the next added row's.
    plat::SetGadgetDate(kStudentWizardDobField, 0);
    plat::SetGadgetState(kStudentWizardPronounCombo, 0);
    return;
  }
  // The old row number may now stand for another student, so the last remaining row is loaded.
  // After three of ten rows are deleted that is row 6.
  LoadStudentWizardRow(left - 1);
}

// --- Rows from outside -------------------------------------------------------------

// The bytes of the file the user chooses ("" for an empty file); nullopt when
// none was chosen (nothing said), and when it cannot be read (cantRead set).
std::optional<std::string> WizardFileBytes(std::string_view title, std::string_view patterns, bool& cantRead) {
  cantRead = false;
  const std::string chosen(core::TrimBlanks(plat::OpenFileRequester(title, "", patterns, 0)));
  // The dialog was closed without a choice: the callers get no bytes and no error to show.
  if (chosen.empty()) return std::nullopt;
  const std::filesystem::path path(chosen);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  // Tested on the size alone, before anything is read into memory. Exactly 67,108,864 bytes is
  // still read.
  if (size > kLargestWizardFile) {
    cantRead = true;
    return std::nullopt;
  }
  std::optional<std::string> bytes = core::ReadWholeFile(path);
  // The file has a size but its bytes could not be had, which the callers report as a file in use
  // elsewhere.
  if (!bytes) cantRead = true;
  return bytes;
}

void PasteWizardNames() {
  if (!WizardAskedYes("Import from Clipboard.",
                "You should have copied a list of names into the Clipboard: ~small \r\r"
                "To do this, highlight a list of names in a document or text file, then right-click the list and "
                "select 'Copy'.\r\r" +
                    std::string(kWizardNamesFormats)))
    return;
  // The clipboard text takes the same way as a names file, so both follow the same rules for lines
  // and commas.
  ParsePastedStudentNames(plat::GetClipboardText());
}

void ReadWizardNamesFile() {
  if (!WizardAskedYes("Import from a text file.",
                "You should have a list of names in a text file: ~small \r\r" + std::string(kWizardNamesFormats)))
    return;
  bool cantRead = false;
  const std::optional<std::string> text =
      WizardFileBytes("Import names", "Text (*.txt)|*.txt|All files (*.*)|*.*", cantRead);
  // Tested before the missing text, since both cases return no bytes but this one needs a message.
  if (cantRead) {
    core::ShowErrorMessage(
        "Cannot read file.\x1b"
        "Perhaps the file is already ope in some other program?  If so, please close the other program and try "
        "again.");
    return;
  }
  // Ends without a word when no file was chosen or the file is empty.
  if (!text || text->empty()) return;
  // Read as UTF-8: a byte-order mark is not part of the first name.
  std::string_view names = *text;
  if (names.starts_with("\xEF\xBB\xBF")) names.remove_prefix(3);
  ParsePastedStudentNames(names);
}

// Builds the question that the CSV and CTF imports share. The kind appears as given at the start
// and lowered further on: "CSV" gives "Your CSV file" and "in one csv file".
std::string WizardImportQuestion(std::string_view kind, std::string_view fields) {
  return "Your " + std::string(kind) + " file should contain " + std::string(fields) +
         "The UPN is used to match the imported [student]s with previously imported [student]s, "
         "this allows you to update the whole school in one " +
         core::ToLowerText(kind) +
         " file. \r\r"
         "The full list of available [forms] should have already been entered. ~red \r\r"
         "Important: Only re-import [student]s if you use the proper UPN or they may be duplicated. ~black ~normal "
         "\r\r"
         "Do you have this ready?";
}

// Shows what a reader made of the file and appends its rows.
void TakeWizardImport(const StudentFileImport& import) {
  // Either warning text marks the file as refused, and nothing is added to the list then.
  if (!import.warningTitle.empty() || !import.warningBody.empty()) {
    core::ShowWarningMessage(import.warningTitle + core::kMessageTitleSeparator + import.warningBody);
    return;
  }
  for (const ImportedStudentRow& imported : import.rows) {
    // A new row for each student, so that no cell is carried over from the one before; cells not
    // set here stay empty.
    WizardRow row;
    row[kUpnColumn] = imported.upn;
    row[kForenameColumn] = imported.forename;
    row[kKnownAsColumn] = imported.knownAs;
    row[kSurnameColumn] = imported.surname;
    row[kDobColumn] = imported.dob;
    row[kPronounsColumn] = imported.pronouns;
    row[kFormColumn] = imported.form;
    row[kEmailColumn] = imported.email;
    AppendStudentWizardRow(row);
  }
  // Shown after the rows are in the list, so the user sees the result behind the message.
  if (!import.doneTitle.empty() || !import.doneBody.empty())
    core::ShowClickOkMessage(import.doneTitle + core::kMessageTitleSeparator + import.doneBody);
}

void ImportWizardCsvFile() {
  if (!WizardAskedYes("Import CSV.", WizardImportQuestion("CSV", "headers for: ~small \r\r"
                                                     "UPN, Forename, KnownAs (optional), Surname, DOB (optional), "
                                                     "Pronouns, and [Form].\r\r")))
    return;
  bool cantRead = false;
  const std::optional<std::string> bytes = WizardFileBytes("Import from CSV file", "CSV (*.csv)|*.csv", cantRead);
  if (cantRead) {
    core::ShowWarningMessage(
        "Cannot open CSV file.\x1b"
        "Possibly the file is already opened by another program such as Microsoft Excel?");
    return;
  }
  // An empty file goes to the reader as well, which can answer with a warning that gives the
  // reason.
  if (bytes) TakeWizardImport(ReadStudentCsvFile(*bytes));
}

void ImportWizardCtfFile() {
  if (!WizardAskedYes("Import CTF.", WizardImportQuestion("CTF", "fields for: ~small \r\r"
                                                     "UPN, Forename, KnownAs (optional), Surname, DOB (optional), "
                                                     "Pronouns, and RegGroup.\r\r")))
    return;
  bool cantRead = false;
  const std::optional<std::string> bytes = WizardFileBytes("Import from CTF file", "CTF (*xml)|*.xml", cantRead);
  if (cantRead) {
    core::ShowWarningMessage(
        "Cannot open CTF file.\x1b"
        "Possibly the file is already opened by another program?");
    return;
  }
  // An empty file ends here without a message.
  if (bytes && !bytes->empty()) TakeWizardImport(ReadCommonTransferFile(*bytes));
}

// --- Ok and Cancel -------------------------------------------------------------------

const core::StudentRecord* StoredStudentWithWizardUpn(const std::string& key) {
  // Both sides go through WizardUpnKey, so they are compared in the same form; the key must be one
  // it made. The first match wins. The result points into core::StudentList and holds only while
  // that list is unchanged.
  for (const core::StudentRecord& student : core::StudentList)
    if (WizardUpnKey(student.upn) == key) return &student;
  return nullptr;
}

std::int32_t WizardFormIdNamed(std::string_view cell) {
  // Blanks around the cell and the case of the letters do not matter: " 7b " finds "7B". The
  // result 0 stands for no such form, which PlanWizardRow relies on.
  const std::string name = core::ToLowerText(core::TrimBlanks(cell));
  for (const core::FormRecord& form : core::FormList)
    if (core::ToLowerText(form.name) == name) return form.id;
  return 0;
}

std::string WizardFirstWord(std::string_view text) {
  const std::string_view trimmed = core::TrimBlanks(text);
  // "Mary Ann" gives "Mary". Without a blank the search finds no position and the whole name is
  // kept.
  return std::string(core::TrimBlanks(trimmed.substr(0, trimmed.find(' '))));
}

void ShowWizardProgress(std::string_view what, const core::StudentRecord& student, bool& started, int total) {
  const std::string text = std::string(what) + core::FormatFullName(student.forename, student.surname,
                                                                    core::Settings.StudentSortMode);
  // The first step passes the total number of rows and later ones pass 0, so the caller has to
  // keep the started flag for the whole run.
  core::ShowProgressStep(text, started ? 0 : total);
  started = true;
}

// Plans and uploads the rows one at a time, removing those the server took. What is left
// afterwards decides how it ends: an empty list closes the wizard, otherwise a warning is shown
// and the first remaining row is opened for correction.
void SendWizardRows() {
  const int total = StudentWizardRowCount();
  int sent = 0;
  bool missingUpnAsked = false;
  bool rowsWithoutUpn = false;
  bool progressStarted = false;
  // Holds the UPN keys of rows sent in this run, updates as well as additions, in spite of the
  // name.
  std::set<std::string> upnsAdded;
  std::vector<std::string> repeatedUpns;
  // From the bottom up, because sent rows are removed inside the loop. It also means that of two
  // rows with the same UPN the lower one is tried first.
  for (int row = total - 1; row >= 0; --row) {
    const WizardRow cells = StudentWizardRowCells(row);
    // Asked once, at the first row without a UPN, and the answer holds for the rest of the run.
    // Rows met before it all had a UPN, so the starting value false did not affect them.
    if (WizardUpnKey(WizardCellValue(cells[kUpnColumn])).empty() && !missingUpnAsked) {
      missingUpnAsked = true;
      rowsWithoutUpn = core::AskYesNo(
                           "Missing UPN\x1b"
                           "IMPORTANT: If there is no UPN then you cannot update these or existing [student]s with "
                           "new details or attendance data.\r\rDo you want to enter the data anyway?",
                           0, core::MessageFlags::kQuestion) == core::MessageAnswer::kYes;
    }
    const WizardRowPlan plan = PlanWizardRow(cells, rowsWithoutUpn, upnsAdded);
    // Stays 0 for rows that are not uploaded, so they are treated like a failed upload and remain
    // in the list.
    std::int32_t done = 0;
    switch (plan.outcome) {
      case WizardRowOutcome::kUpdate:
        ShowWizardProgress("Updating [student] online: ", plan.student, progressStarted, total);
        done = server::UploadStudentChanges(core::LoginUsername, core::LoginPassword, plan.student, kWizardStatusBar);
        break;
      case WizardRowOutcome::kAdd:
        ShowWizardProgress("Adding [student] online: ", plan.student, progressStarted, total);
        done = server::UploadNewStudent(core::LoginUsername, core::LoginPassword, plan.student, kWizardStatusBar);
        break;
      case WizardRowOutcome::kRepeatedUpn:
        // Remembered for the warning at the end; the row itself stays for the user to correct.
        repeatedUpns.push_back(plan.student.upn);
        break;
      case WizardRowOutcome::kNoUpn:
      case WizardRowOutcome::kIncomplete:
        break;
    }
    if (done == 0) continue;
    // A later row of the same UPN is not sent over this one.
    if (!plan.student.upn.empty()) upnsAdded.insert(plan.student.upn);
    // Removed right after its upload, so pressing Ok again does not send the row a second time.
    plat::RemoveGadgetItem(kStudentWizardList, row);
    ++sent;
  }
  // The download is skipped when nothing was sent. When it runs, it comes before the list hooks
  // and BuildStudentArray, which rebuild what is shown from the student data.
  if (sent > 0) {
    server::DownloadStudents(core::AccountCode, core::LoginUsername, core::LoginPassword, kWizardStatusBar, 1);
    core::ShowProgressStep("");
    server::CallListHook(server::ListHooks().fillStudentsListGadget);
    server::CallListHook(server::ListHooks().fillDocumentsList);
    core::BuildStudentArray(core::LoginUsername, core::LoginPassword);
  }
  // Clears the progress text here too, for a run in which uploads were tried but none succeeded.
  core::ShowProgressStep("");
  const int left = StudentWizardRowCount();
  if (left == 0) {
    // No row is under edit any more when the window closes.
    plat::SetGadgetData(kStudentWizardList, -1);
    core::CloseDialogWindow(kStudentWizardWindow);
    return;
  }
  std::string warning = std::string(left == 1 ? "A" : "Some") + " [student]" + (left == 1 ? "" : "s") +
                        " could not be input, please check the UPN, pronouns or [form] have been properly entered "
                        "or selected, then try again.";
  if (!repeatedUpns.empty()) {
    warning += "\r\rA [student] with the same UPN was sent from another row: ";
    // Joins the keys with commas, none before the first: two of them read "first, second".
    for (std::size_t i = 0; i < repeatedUpns.size(); ++i) warning += (i == 0 ? "" : ", ") + repeatedUpns[i];
    warning += ".";
  }
  core::ShowWarningMessage(warning);
  // The first remaining row is selected and loaded so that the user can correct it at once.
  plat::SetGadgetState(kStudentWizardList, 0);
  EnableStudentWizardFields(true);
  LoadStudentWizardRow(0);
}

void CancelWizard() {
  // An empty list closes without a question, since there is nothing to lose.
  if (StudentWizardRowCount() > 0 &&
      core::AskYesNo("You have not added all the [student]s in the list.\r\rDo you want to exit the Wizard?", 0,
                     core::MessageFlags::kQuestion) != core::MessageAnswer::kYes)
    return;
  core::CloseDialogWindow(kStudentWizardWindow);
}

}  // namespace

// The one place where the wizard brings a UPN into its comparable form. Cells, stored students and
// the set of sent keys depend on it, and a UPN compared without it might miss its match.
std::string WizardUpnKey(std::string_view upn) { return core::UpnKey(upn); }

// Decides what becomes of a row without sending or changing anything; it reads core::StudentList
// and core::FormList. The tests run in order: no UPN, a UPN already sent, a stored student with
// that UPN, then whether a new student is complete. The student in the plan is ready to upload
// only for kUpdate and kAdd.
WizardRowPlan PlanWizardRow(const WizardRow& cells, bool rowsWithoutUpn, const std::set<std::string>& upnsAdded) {
  WizardRowPlan plan;
  core::StudentRecord& s = plan.student;
  s.upn = WizardUpnKey(WizardCellValue(cells[kUpnColumn]));
  s.forename = WizardCellValue(cells[kForenameColumn]);
  s.knownas = WizardCellValue(cells[kKnownAsColumn]);
  s.surname = WizardCellValue(cells[kSurnameColumn]);
  const std::string dob(core::TrimBlanks(cells[kDobColumn]));
  // "- - -" means no date was given and becomes 0; a value of 0 or below gives way to the stored
  // date in an update.
  s.dob = dob == kNoValue ? 0 : core::ParseDateByMask(kWizardCellDateMask, dob);
  std::int32_t pronoun = WizardPronounCode(WizardCellValue(cells[kPronounsColumn]));
  s.form_id = WizardFormIdNamed(cells[kFormColumn]);
  s.email = std::string(core::TrimBlanks(cells[kEmailColumn]));

  // The user has not agreed to rows without a UPN, so the row stops here whatever else it holds.
  if (s.upn.empty() && !rowsWithoutUpn) {
    plan.outcome = WizardRowOutcome::kNoUpn;
    return plan;
  }
  // Tested before the stored students are searched, so that a second row cannot become an update
  // of what this run has just sent. Rows without a UPN are not compared with each other.
  if (!s.upn.empty() && upnsAdded.contains(s.upn)) {
    plan.outcome = WizardRowOutcome::kRepeatedUpn;
    return plan;
  }
  // Without a UPN there is nothing to match by, so such a row can become an addition but not an
  // update.
  const core::StudentRecord* stored = s.upn.empty() ? nullptr : StoredStudentWithWizardUpn(s.upn);
  if (stored != nullptr) {
    // What the row leaves empty keeps the stored value; the wizard has no
    // cells for the student's own layout and year, so those stay too. A date
    // the row gives but that could not be read keeps the stored one.
    if (s.form_id == 0) s.form_id = stored->form_id;
    if (s.knownas.empty()) s.knownas = stored->knownas;
    if (s.forename.empty()) s.forename = stored->forename;
    if (s.surname.empty()) s.surname = stored->surname;
    if (s.dob <= 0) s.dob = stored->dob;
    // Stored genders count from 0 and pronoun codes from 1. A stored 1 becomes code 2 here and
    // goes back to 1 at the end.
    if (pronoun == 0) pronoun = stored->gender + 1;
    if (s.email.empty()) s.email = stored->email;
    // The id is taken from the stored student, which ties the upload to that record.
    s.id = stored->id;
    s.image_id = stored->image_id;
    s.copies = stored->copies;
    s.profile_id = stored->profile_id;
    s.year_id = stored->year_id;
    plan.outcome = WizardRowOutcome::kUpdate;
  } else if (s.form_id > 0 && pronoun > 0) {
    // A new student needs a form found by name and a pronoun; there is no stored record to take
    // them from. The number of copies starts at 1 for the same reason.
    s.copies = 1;
    plan.outcome = WizardRowOutcome::kAdd;
  } else {
    // The form or the pronoun is missing, and the row stays in the list to be completed.
    plan.outcome = WizardRowOutcome::kIncomplete;
  }
  // A known-as name left empty is the forename's first word; one given is
  // kept whole.
  if (s.knownas.empty()) s.knownas = WizardFirstWord(s.forename);
  // Back from codes to stored values: 1, 2 and 3 become 0, 1 and 2. An incomplete row without a
  // pronoun gets -1, but it is not uploaded.
  s.gender = pronoun - 1;
  return plan;
}

// Ties the gadgets to their handlers by number. The four text fields share one handler body, which
// takes its column by value because it runs long after the loop has ended.
void ConnectStudentWizard() {
  SetGadgetHandler(kStudentWizardList, ChooseWizardRow);
  for (int column = kUpnColumn; column <= kSurnameColumn; ++column)
    SetGadgetHandler(kWizardFields[column], [column] {
      // Both calls are made for any event of the field and each tests for its own: the first acts
      // on a change, the second on losing the focus. The guess therefore comes after the typed
      // name is in the list.
      EditWizardField(column);
      if (column == kForenameColumn || column == kKnownAsColumn) GuessWizardPronoun(kWizardFields[column]);
    });
  SetGadgetHandler(kStudentWizardDobField, EditWizardDate);
  SetGadgetHandler(kStudentWizardPronounCombo, [] { EditWizardFromCombo(kStudentWizardPronounCombo, kPronounsColumn); });
  SetGadgetHandler(kStudentWizardFormCombo, [] { EditWizardFromCombo(kStudentWizardFormCombo, kFormColumn); });
  SetGadgetHandler(kStudentWizardClipboardButton, PasteWizardNames);
  SetGadgetHandler(kStudentWizardTextButton, ReadWizardNamesFile);
  SetGadgetHandler(kStudentWizardCsvButton, ImportWizardCsvFile);
  SetGadgetHandler(kStudentWizardCtfButton, ImportWizardCtfFile);
  SetGadgetHandler(kStudentWizardAddButton, AddWizardRow);
  SetGadgetHandler(kStudentWizardDeleteButton, DeleteWizardRows);
  SetGadgetHandler(kStudentWizardOkButton, SendWizardRows);
  SetGadgetHandler(kStudentWizardCancelButton, CancelWizard);
  // The banner keeps the list under it and the fields and buttons at the foot.
  mainwindow::SetWindowSizeHandler(kStudentWizardWindow, [] { core::PaintWindowBanner(kStudentWizardWindow); });
}

}  // namespace roster
