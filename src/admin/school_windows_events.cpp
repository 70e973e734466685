/*
 * Handles what the user does in the school details and grade scales dialogs. Text, teacher, report
 * and portraits changes go into the shared SchoolDetails record at once, so the report can be
 * redrawn while typing; Ok reads the gadgets again and uploads, and Cancel puts back the loaded
 * draft. The grades dialog works the other way round: edits stay in the list until Ok copies them
 * to GradeScaleTable, so Cancel only has to close. Other windows are reached through the optional
 * functions in SchoolWindowHooks. ConnectSchoolWindows ties the handlers to their gadgets.
 */
#include "admin/school_windows_events.h"

#include <string>
#include <string_view>

#include "admin/ids.h"
#include "admin/picture_boxes.h"
#include "admin/images_requester.h"
#include "admin/school_windows.h"
#include "core/ids.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/report_selection.h"
#include "core/settings_drafts.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_utils.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/menu.h"
#include "platform/requester.h"
#include "platform/window.h"
#include "server/list_downloads.h"
#include "server/school_details_upload.h"
#include "writing/writer_boxes.h"

namespace admin {

using namespace ids;
using mainwindow::CurrentEventType;
using mainwindow::SetGadgetHandler;

namespace {

constexpr int kMainWindow = core::ids::kMainWindow;

// Handlers run for every kind of event of their gadget, so they use this to pick the kind they
// answer.
bool EventIs(plat::GadgetEventType type) { return CurrentEventType == static_cast<std::int32_t>(type); }

std::string UserName() { return core::LoginUsername; }
std::string Password() { return core::LoginPassword; }

// Multi-line fields give their lines back with the record's CR line ends.
std::string FieldLines(int gadget) {
  std::string text = plat::GetGadgetText(gadget);
  // For example, "High Street\nTown" is stored as "High Street\rTown". A single-line text without
  // a line feed passes unchanged.
  for (char& c : text)
    if (c == '\n') c = '\r';
  return text;
}

std::int32_t SelectedItemData(int combo) {
  // No selection gives 0, the same value that the "- - -" row of the teacher combos carries, so
  // callers for which the two differ must test the row first.
  const int row = plat::GetGadgetState(combo);
  return row >= 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(combo, row)) : 0;
}

void RedrawReport() { writing::ClearAllDrawnFlags(); }

// Shows the refusal itself, so a caller only has to return when the answer is false.
bool AdministratorOrRefuse(std::string_view refusal) {
  if (core::UserIsAdministrator != 0) return true;
  core::ShowWarningMessage(refusal);
  return false;
}

// --- School Details ---------------------------------------------------------

// A text field edited live into the school details.
void FollowTextField(int gadget, std::string core::SchoolDetailsRecord::*field) {
  // The gadget number and the member pointer are captured by value because the handler runs long
  // after this function has returned.
  SetGadgetHandler(gadget, [gadget, field] {
    if (!EventIs(plat::GadgetEventType::kChange)) return;
    core::SchoolDetails.*field = FieldLines(gadget);
    RedrawReport();
  });
}

// Choosing "- - -" is row 0 and stores id 0, which is how a head or deputy is removed. Ok relies
// on this, as it skips row 0.
void FollowTeacherCombo(int combo, std::int32_t core::SchoolDetailsRecord::*field) {
  SetGadgetHandler(combo, [combo, field] {
    if (!EventIs(plat::GadgetEventType::kChange) || plat::GetGadgetState(combo) < 0) return;
    core::SchoolDetails.*field = SelectedItemData(combo);
    RedrawReport();
  });
}

// The period becomes the one the editor works on, in both report combos.
void MakeCurrentPeriod(std::int32_t reportId) {
  // The id and its layout are set before the hook runs, so a reload that reads them finds the new
  // period.
  core::CurrentReportId = reportId;
  core::CurrentReportLayoutId = core::ReportSeasonById(reportId);
  core::SelectCurrentReport(reportId, -1);
  if (SchoolWindowHooks().reloadReportPeriod) SchoolWindowHooks().reloadReportPeriod();
}

// The combo already shows the new period when the question appears. A refusal therefore has to
// select the stored period again, found by its id; SchoolDetails.report is not touched until the
// user agrees.
void ChangeReportPeriod() {
  if (!EventIs(plat::GadgetEventType::kChange)) return;
  const int row = plat::GetGadgetState(kSchoolReportCombo);
  if (!core::ConfirmAction("change the report as this is usually done to start a new school year")) {
    const int stored = plat::FindGadgetItemByData(kSchoolReportCombo, core::SchoolDetails.report);
    if (stored >= 0) plat::SetGadgetState(kSchoolReportCombo, stored);
    return;
  }
  if (row < 0) return;
  core::SchoolDetails.report = static_cast<std::int32_t>(plat::GetGadgetItemData(kSchoolReportCombo, row));
  MakeCurrentPeriod(core::SchoolDetails.report);
}

// Any answer but Yes, or an empty path from the requester, leaves the field and the record as they
// were.
void PickPortraitsFolder() {
  const std::int32_t answer = core::AskYesNo(
      core::ApplyTerminology(
          "Pick local portraits folder.\x1b"
          "If the [student] portrait has not been uploaded then this folder will be searched for an image to be "
          "used instead.\r\r"
          "The images in the folder should match the [student] UPN.\r\r"
          "JPG files will take priority over PNG and BMP image files.\r\r"
          "Do you have a local folder containing [student] portraits?"),
      0, core::MessageFlags::kQuestion);
  if (answer != plat::kAnswerYes) return;
  const std::string folder =
      plat::PathRequester("Local portraits folder", plat::GetGadgetText(kSchoolPortraitsField));
  if (folder.empty()) return;
  plat::SetGadgetText(kSchoolPortraitsField, folder);
  // Stored here directly, trimmed in the same way as when the path is typed or saved with Ok.
  core::SchoolDetails.lportraits = std::string(core::TrimBlanks(folder));
  RedrawReport();
}

// ImagesRequesterWindow works as a claim on the Images window: non-zero means that some window is
// waiting for a picture, and a second request is turned away. The claim is made and this dialog
// disabled before the hook is called; the chosen id comes back through TakeChosenSchoolLogo.
void AskImagesWindowForLogo() {
  if (ImagesRequesterWindow != 0) {
    core::ShowClickOkMessage("Images system being used by another window, please close the other window first");
    return;
  }
  ImagesRequesterWindow = kSchoolDetailsWindow;
  core::SetWindowDisabled(kSchoolDetailsWindow, true);
  if (SchoolWindowHooks().openImagesWindowForLogo) {
    SchoolWindowHooks().openImagesWindowForLogo();
  } else {
    // No Images window to answer: the request ends at once.
    ImagesRequesterWindow = 0;
    core::SetWindowDisabled(kSchoolDetailsWindow, false);
  }
}

// The result of the download is ignored: the fields are refilled from whatever SchoolDetails then
// holds. Entries that only Ok reads, such as the Add and Edit boxes, go back to the record's
// values.
void RefreshSchoolDetails() {
  core::ShowProgressStep("Downloading latest school details", 1);
  (void)server::DownloadSchoolDetails(core::AccountCode, UserName(), Password(), 0, 1);
  core::ShowProgressStep("");
  FillSchoolDetailsFields(UserName(), Password());
}

void CloseSchoolDetails() {
  core::CloseDialogWindow(kSchoolDetailsWindow);
  RedrawReport();
}

// The administrator check comes before any field is read, so a refused user changes nothing here
// and the window stays open. The upload call is handed no record, so SchoolDetails must be
// complete before it.
void SaveSchoolDetails() {
  if (!AdministratorOrRefuse("Only the Administrator can change the school details.")) return;
  core::SchoolDetailsRecord& details = core::SchoolDetails;
  details.name = FieldLines(kSchoolNameField);
  details.address = FieldLines(kSchoolAddressField);
  details.telephone = plat::GetGadgetText(kSchoolTelephoneField);
  details.website = plat::GetGadgetText(kSchoolWebsiteField);
  details.email = plat::GetGadgetText(kSchoolEmailField);
  details.studentadd = plat::GetGadgetState(kSchoolStudentAddBox);
  details.studentedit = plat::GetGadgetState(kSchoolStudentEditBox);
  details.encrypt = plat::GetGadgetState(kSchoolEncryptLocalBox);
  details.encrypt2 = plat::GetGadgetState(kSchoolEncryptServerBox);
  details.alert = FieldLines(kSchoolAlertField);
  details.lportraits = std::string(core::TrimBlanks(plat::GetGadgetText(kSchoolPortraitsField)));
  // Without this test an empty selection would store report 0 through SelectedItemData.
  if (plat::GetGadgetState(kSchoolReportCombo) >= 0) details.report = SelectedItemData(kSchoolReportCombo);
  // "- - -" has set 0 already through the combos' own events.
  if (plat::GetGadgetState(kSchoolHeadCombo) > 0) details.headteacher = SelectedItemData(kSchoolHeadCombo);
  if (plat::GetGadgetState(kSchoolDeputyCombo) > 0) details.deputyhead = SelectedItemData(kSchoolDeputyCombo);
  // The picked logo enters the record only here; until then its id is just data on the button.
  details.image = static_cast<std::int32_t>(plat::GetGadgetData(kSchoolLogoButton));
  details.assessment = plat::GetGadgetState(kSchoolAssessmentCombo);
  // Ok passes true here, while the combo's own change handler passes false for a choice that is
  // not yet saved.
  if (SchoolWindowHooks().showAssessmentButton) SchoolWindowHooks().showAssessmentButton(details.assessment, true);
  details.pupil = plat::GetGadgetState(kSchoolStudentWordCombo);
  details.class_ = plat::GetGadgetState(kSchoolFormWordCombo);
  // Called after pupil and class_ are set, so a menu worded with them gets the new choice.
  if (SchoolWindowHooks().buildStudentActionsMenu) SchoolWindowHooks().buildStudentActionsMenu();
  // When the upload fails the window stays open and the draft flag stays set, so the user can try
  // again or use Cancel to bring back the draft's fields.
  if (server::UpdateSchoolDetails(UserName(), Password(), 0) == 0) {
    core::ShowErrorWithDetail("Unable to save details.");
    return;
  }
  // Cleared only after a successful save; otherwise a later Cancel would put the old draft over
  // the saved details.
  core::SchoolDetailsDraftLoaded = 0;
  CloseSchoolDetails();
}

// --- Grades -----------------------------------------------------------------

bool RowTicked(int row) {
  // The state is a set of bits, so the tick is masked out rather than compared with the whole
  // value.
  return (plat::GetGadgetItemState(kGradeScaleList, row) & plat::ItemState::kChecked) != 0;
}

void ColourRow(int row) {
  plat::SetGadgetItemColour(kGradeScaleList, row, plat::ColourKind::kFront, GradeRowColour(RowTicked(row)));
}

void RecolourGradeRows() {
  // A click may have changed a tick, and the event does not tell which row, so each row is
  // coloured again from its present tick.
  for (int row = 0; row < plat::CountGadgetItems(kGradeScaleList); ++row) ColourRow(row);
}

// Asks for the name and then the values, and changes only the list; GradeScaleTable waits for Ok.
// If the name is cancelled and the values are answered, only column 1 changes, and the row is
// ticked and recoloured.
void EditGradeRow() {
  const int row = plat::GetGadgetState(kGradeScaleList);
  if (row < 0) return;
  // A cancelled box keeps its column as it was; a row that got an answer
  // is enabled.
  bool answered = false;
  for (auto [column, prompt] : {std::pair{0, "Grade name"}, std::pair{1, "Values"}}) {
    const std::string answer = plat::InputRequester(core::ProgramTitle, prompt,
                                                    plat::GetGadgetItemText(kGradeScaleList, row, column));
    // An empty answer counts as cancelled, so a cell cannot be blanked this way.
    if (answer.empty()) continue;
    plat::SetGadgetItemText(kGradeScaleList, row, answer, column);
    answered = true;
  }
  if (!answered) return;
  // The tick is added to the present state so that the row's other state bits are kept.
  plat::SetGadgetItemState(kGradeScaleList, row, plat::GetGadgetItemState(kGradeScaleList, row) |
                                                     plat::ItemState::kChecked);
  ColourRow(row);
}

// For example, "A=90\r" becomes "A90". This happens on saving, so the list itself still shows the
// text as entered.
std::string WithoutEqualsAndCr(std::string text) {
  std::erase(text, '=');
  std::erase(text, '\r');
  return text;
}

void ShowGradesMenu() {
  if (plat::CreatePopupMenu(kGradesMenu) < 0) return;
  plat::AddMenuItem(kMenuSampleGrades, "Sample grades");
  plat::ShowPopupMenu(kGradesMenu, kGradesWindow);
}

void CloseGrades() {
  core::CloseDialogWindow(kGradesWindow);
  RedrawReport();
}

// Copies the list into the table first, since the upload call is handed no rows, and keeps a full
// copy of the old table to put back on failure. The list is not reset then, so the user's edits
// stay visible and Ok can be tried again.
void SaveGradeRows() {
  if (!AdministratorOrRefuse("Only the Administrator can change the grades.")) return;
  const auto stored = core::GradeScaleTable;
  const int rows = plat::CountGadgetItems(kGradeScaleList);
  for (int row = 0; row < rows && row < core::GradeScaleCount; ++row) {
    core::GradeScaleRecord& scale = core::GradeScaleTable[static_cast<std::size_t>(row)];
    scale.enabled = RowTicked(row) ? 1 : 0;
    scale.title = WithoutEqualsAndCr(plat::GetGadgetItemText(kGradeScaleList, row, 0));
    scale.grades = WithoutEqualsAndCr(plat::GetGadgetItemText(kGradeScaleList, row, 1));
  }
  if (server::UpdateGradeLists(UserName(), Password(), 0) == 0) {
    // The report keeps the grades the server holds.
    core::GradeScaleTable = stored;
    core::ShowErrorWithDetail("Unable to save grades.");
    return;
  }
  CloseGrades();
}

// Uses the same download as RefreshSchoolDetails. The refill writes the table over the list, so
// edits not yet saved with Ok are lost.
void RefreshGrades() {
  core::ShowProgressStep("Downloading latest grades", 1);
  (void)server::DownloadSchoolDetails(core::AccountCode, UserName(), Password(), 0, 1);
  core::ShowProgressStep("");
  FillGradeScalesList();
}

}  // namespace

SchoolWindowServices& SchoolWindowHooks() {
  // Created on the first call and shared by all callers. A function that has not been set is
  // skipped, so test each one before calling it.
  static SchoolWindowServices services;
  return services;
}

void OpenSchoolDetailsFromMenu() { OpenSchoolDetailsWindow(UserName(), Password(), kMainWindow); }

void OpenGradesFromMenu() { OpenGradesWindow(kMainWindow); }

// Does nothing if the dialog has gone by the time the picture is chosen. SchoolDetails.image is
// left alone until Ok.
void TakeChosenSchoolLogo(std::int32_t imageId) {
  if (!plat::IsGadget(kSchoolLogoButton)) return;
  // Only the logo changes: the other fields keep what was typed.
  plat::SetGadgetData(kSchoolLogoButton, imageId);
  ShowSchoolLogo(UserName(), Password(), imageId);
}

// Undoes the changes the handlers wrote straight into SchoolDetails, provided a draft is loaded. A
// new field that is edited live needs a line here too. The Add and Edit boxes, assessment, pupil
// and class_ are not restored, as these handlers write them only on Ok.
void CancelSchoolDetails() {
  if (core::SchoolDetailsDraftLoaded != 0) {
    core::SchoolDetailsDraftLoaded = 0;
    const core::SchoolDetailsDraftRecord& draft = core::SchoolDetailsDraft;
    core::SchoolDetailsRecord& details = core::SchoolDetails;
    details.name = draft.name;
    details.address = draft.address;
    details.telephone = draft.telephone;
    details.website = draft.website;
    details.email = draft.email;
    details.headteacher = draft.headteacher;
    details.deputyhead = draft.deputyhead;
    details.sessions = draft.sessions;
    details.encrypt = draft.encrypt;
    details.encrypt2 = draft.encrypt2;
    details.image = draft.image;
    details.report = draft.report;
    details.alert = draft.alert;
    details.lportraits = std::string(core::TrimBlanks(draft.lportraits));
    // The report combo may have switched the working period already, so restoring details.report
    // is not enough: the current ids, the combos and the loaded period must follow it.
    MakeCurrentPeriod(details.report);
  }
  CloseSchoolDetails();
}

void ConnectSchoolWindows() {
  using core::SchoolDetailsRecord;
  FollowTextField(kSchoolNameField, &SchoolDetailsRecord::name);
  FollowTextField(kSchoolAddressField, &SchoolDetailsRecord::address);
  FollowTextField(kSchoolTelephoneField, &SchoolDetailsRecord::telephone);
  FollowTextField(kSchoolWebsiteField, &SchoolDetailsRecord::website);
  FollowTextField(kSchoolEmailField, &SchoolDetailsRecord::email);
  FollowTeacherCombo(kSchoolHeadCombo, &SchoolDetailsRecord::headteacher);
  FollowTeacherCombo(kSchoolDeputyCombo, &SchoolDetailsRecord::deputyhead);
  SetGadgetHandler(kSchoolAddTeacherButton, [] {
    if (SchoolWindowHooks().openNewTeacherEditor) SchoolWindowHooks().openNewTeacherEditor();
  });
  SetGadgetHandler(kSchoolAddReportButton, [] {
    if (SchoolWindowHooks().openNewReportPeriodEditor) SchoolWindowHooks().openNewReportPeriodEditor();
  });
  SetGadgetHandler(kSchoolLogoButton, AskImagesWindowForLogo);
  SetGadgetHandler(kSchoolReportCombo, ChangeReportPeriod);
  // Shows the effect of the choice at once without storing it; the record gets the value on Ok.
  SetGadgetHandler(kSchoolAssessmentCombo, [] {
    if (EventIs(plat::GadgetEventType::kChange) && SchoolWindowHooks().showAssessmentButton)
      SchoolWindowHooks().showAssessmentButton(plat::GetGadgetState(kSchoolAssessmentCombo), false);
  });
  // Not tied through FollowTextField because the path is trimmed before it is stored.
  SetGadgetHandler(kSchoolPortraitsField, [] {
    if (!EventIs(plat::GadgetEventType::kChange)) return;
    core::SchoolDetails.lportraits = std::string(core::TrimBlanks(plat::GetGadgetText(kSchoolPortraitsField)));
    RedrawReport();
  });
  SetGadgetHandler(kSchoolPickPortraitsButton, PickPortraitsFolder);
  SetGadgetHandler(kSchoolHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kSchoolRefreshButton, RefreshSchoolDetails);
  SetGadgetHandler(kSchoolOkButton, SaveSchoolDetails);
  SetGadgetHandler(kSchoolCancelButton, CancelSchoolDetails);
  // Read by Ok, or mirrored by the idle work (the encryption boxes).
  for (int gadget : {kSchoolStudentAddBox, kSchoolStudentEditBox, kSchoolLogoImage, kSchoolEncryptLocalBox,
                     kSchoolEncryptServerBox, kSchoolAlertField, kSchoolHintLine, kSchoolStudentWordCombo,
                     kSchoolFormWordCombo})
    SetGadgetHandler(gadget, [] {});

  // A double click edits the row, a left click recolours the rows in case a tick changed, and a
  // right click opens the menu.
  SetGadgetHandler(kGradeScaleList, [] {
    if (EventIs(plat::GadgetEventType::kLeftDoubleClick)) EditGradeRow();
    else if (EventIs(plat::GadgetEventType::kLeftClick)) RecolourGradeRows();
    else if (EventIs(plat::GadgetEventType::kRightClick)) ShowGradesMenu();
  });
  SetGadgetHandler(kGradesHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kGradesRefreshButton, RefreshGrades);
  SetGadgetHandler(kGradesEditButton, EditGradeRow);
  SetGadgetHandler(kGradesOkButton, SaveGradeRows);
  // Needs no restoring step: the table is unchanged until Ok, and the next opening fills the list
  // from it again.
  SetGadgetHandler(kGradesCancelButton, CloseGrades);
}

}  // namespace admin
