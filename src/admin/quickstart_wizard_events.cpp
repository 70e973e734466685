/*
 * Turns the wizard's Ok into a chain of server requests in a fixed order, because later steps use
 * what earlier ones produced: the period's id goes into the school details, the layout's id into
 * the form, the form's id into the teacher's record. Uploads only tell success or failure, so new
 * ids are found by name in the lists downloaded afterwards. Two variables outlive a click of Ok:
 * the period this opening created and the period the server last accepted as the school's. Opening
 * from the menu function sets both, and a repeated Ok uses them to skip finished work.
 */
#include "admin/quickstart_wizard_events.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "admin/ids.h"
#include "admin/quickstart_wizard.h"
#include "core/date_text.h"
#include "core/ids.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/report_selection.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_utils.h"
#include "layouts/layout_file.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/window.h"
#include "server/list_downloads.h"
#include "server/list_hooks.h"
#include "server/report_period_lists.h"
#include "server/school_details_upload.h"
#include "server/uploads.h"
#include "writing/writer_boxes.h"

namespace admin {

using namespace ids;
using mainwindow::CurrentEventIs;
using mainwindow::SetGadgetHandler;

namespace {

// The report period this opening of the wizard created: Ok after a failed
// later step goes on with it instead of refusing its name as taken.
std::int32_t WizardCreatedReportId = 0;
// The school's current report period as the server holds it. The local
// details may already name the new period (the first period a school gets is
// made current as soon as the report periods are read), which the server
// still has to be told.
std::int32_t WizardServerReport = 0;

std::string WizardUser() { return core::LoginUsername; }
std::string WizardPassword() { return core::LoginPassword; }

// A name as the wizard compares names: trimmed, in lower case.
std::string Comparable(std::string_view name) { return core::ToLowerText(core::TrimBlanks(name)); }

// The copy is needed because TrimBlanks works on the text of a temporary, which is gone when this
// returns.
std::string TrimmedField(int gadget) { return std::string(core::TrimBlanks(plat::GetGadgetText(gadget))); }

bool Chosen(int option) { return plat::GetGadgetState(option) != 0; }

// A combo without a selection gives a negative state, which counts as season 0. Callers can rely
// on a result from 0 to 2.
std::int32_t ChosenSeason() {
  const int season = plat::GetGadgetState(kQuickstartSeasonCombo);
  return season >= 0 && season <= 2 ? season : 0;
}

// Returns a reference so that one choice of field serves both reading (ChooseSeason, on a copy)
// and writing (SaveForm).
std::int32_t& SeasonLayout(core::FormRecord& form, std::int32_t season) {
  return season == 1 ? form.profile1_id : season == 2 ? form.profile2_id : form.profile_id;
}

// The pointer leads into FormList, so it must not be kept across a download of the forms; SaveForm
// looks the form up again after its own.
const core::FormRecord* FormNamed(std::string_view name) {
  const std::string wanted = Comparable(name);
  for (const core::FormRecord& form : core::FormList)
    if (Comparable(form.name) == wanted) return &form;
  return nullptr;
}

// The title must already have gone through Comparable, as only the stored names are converted
// here: "July 2026" passed as typed would match nothing. The result 0 means that no period has the
// name.
std::int32_t ReportIdNamed(std::string_view lowerTitle) {
  for (const core::ReportRecord& report : core::ReportList)
    if (Comparable(report.name) == lowerTitle) return report.id;
  return 0;
}

void ShowStep(std::string_view text) { core::ShowProgressStep(core::ApplyTerminology(text), 1); }
// Every ShowStep here is followed by this before the result is tested, so a refused step does not
// leave its text standing behind the error message.
void EndStep() { core::ShowProgressStep(""); }

// A step the server refused: its message with the server's reason.
bool StepFailed(std::string_view message) {
  core::ShowErrorWithDetail(core::ApplyTerminology(message));
  // The constant result lets a bool step show its message and fail in one statement: return
  // !StepFailed(...).
  return true;
}

void ChooseSeason() {
  // Without this test, other events of the combo would overwrite a report name the user has typed.
  if (!CurrentEventIs(plat::GadgetEventType::kChange)) return;
  const std::int32_t season = ChosenSeason();
  // For an unknown form the value stays 0, which is the data of the predefined rows, so the search
  // below looks for one of those. If no row carries the wanted value, the selection is left alone.
  std::int32_t layout = 0;
  if (const core::FormRecord* form = FormNamed(plat::GetGadgetText(kQuickstartFormNameCombo))) {
    core::FormRecord copy = *form;
    layout = SeasonLayout(copy, season);
  }
  const int item = plat::FindGadgetItemByData(kQuickstartLayoutCombo, layout);
  if (item >= 0) plat::SetGadgetState(kQuickstartLayoutCombo, item);
  plat::SetGadgetText(kQuickstartReportField,
                      ProposedReportTitle(season, core::SplitDate(core::NowDateValue()).year));
}

void CloseQuickstartWizard() { core::CloseDialogWindow(kQuickstartWindow); }

void CancelQuickstartWizard() {
  CloseQuickstartWizard();
  // The period an earlier Ok created stays on the server. With its id forgotten, a later opening
  // treats that name as taken.
  WizardCreatedReportId = 0;
  // The hook answers and clears the mark in one call, so it must be called only once here; the
  // hint is shown just for a wizard the main loop opened.
  if (QuickstartWizardHooks().takeOpenedByLoop && QuickstartWizardHooks().takeOpenedByLoop())
    core::ShowClickOkMessage(
        "If you want to start the 'Quickstart wizard' again then you can find it by clicking the toolbar Admin "
        "icon.");
}

// The new report period, or the one an earlier Ok of this opening created;
// 0 when it could not be made.
std::int32_t AddReportPeriod(const std::string& title, std::int32_t season) {
  const std::string wanted = Comparable(title);
  // Both conditions are needed, since the title may have been changed after a failed Ok. If "July
  // 2026" was created, " JULY 2026" gives the same id again, while "Summer 2026" goes on to create
  // another period.
  if (WizardCreatedReportId != 0 && ReportIdNamed(wanted) == WizardCreatedReportId) return WizardCreatedReportId;
  ShowStep("Adding report online");
  const bool sent = server::UploadNewReport(WizardUser(), WizardPassword(), title, season, 0) != 0;
  if (sent) {
    server::DownloadReports(core::AccountCode, WizardUser(), WizardPassword(), 0, 1);
    server::CallListHook(server::ListHooks().fillReportsListGadget);
    server::CallListHook(server::ListHooks().fillDocumentsList);
  }
  EndStep();
  if (!sent) {
    StepFailed("Unable to add the report period.");
    return 0;
  }
  // This lookup depends on the download above. If the name is not in the fresh list, nothing is
  // remembered and the run stops, although the upload itself succeeded.
  const std::int32_t id = ReportIdNamed(wanted);
  if (id <= 0) {
    core::ShowClickOkMessage("Unable to properly create the report name.");
    return 0;
  }
  WizardCreatedReportId = id;
  return id;
}

bool UpdateSchool(std::int32_t reportId, const std::string& address) {
  core::SchoolDetailsRecord& details = core::SchoolDetails;
  const std::string school = TrimmedField(kQuickstartSchoolField);
  // Compares with WizardServerReport, not details.report, which may already hold the new id. After
  // a success, another Ok with the same name and address finds all three equal and sends nothing.
  if (school == details.name && address == details.email && reportId == WizardServerReport) return true;
  core::SchoolDetailsRecord before = details;
  // The local period may be ahead of the server's, so a plain copy would restore the wrong one.
  // With 12 held locally and 9 on the server, a refusal puts back 9.
  before.report = WizardServerReport;
  // UpdateSchoolDetails is given no record, so the new values have to stand in the shared one
  // before the call.
  details.name = school;
  details.email = address;
  details.report = reportId;
  ShowStep("Updating school details online");
  const bool sent = server::UpdateSchoolDetails(WizardUser(), WizardPassword(), 0) != 0;
  EndStep();
  if (!sent) {
    // The school keeps the details the server holds.
    details = before;
    return !StepFailed("Unable to update the school details.");
  }
  WizardServerReport = reportId;
  writing::ClearAllDrawnFlags();
  return true;
}

// The chosen layout's id, importing a predefined one first; -1 when the
// import failed.
std::int32_t ChosenLayoutId() {
  const int row = plat::GetGadgetState(kQuickstartLayoutCombo);
  if (row < 0) return 0;
  const auto data = static_cast<std::int32_t>(plat::GetGadgetItemData(kQuickstartLayoutCombo, row));
  // Data other than 0 is the id of a layout the school already has, which needs no import. A row
  // with 0 is looked up in the catalogue by its text.
  if (data != 0 || !QuickstartWizardHooks().predefinedLayouts) return data;
  const std::string wanted = Comparable(plat::GetGadgetItemText(kQuickstartLayoutCombo, row));
  const int frontPage = Chosen(kQuickstartFrontPageYes) ? 1 : 0;
  for (const PredefinedLayoutChoice& layout : QuickstartWizardHooks().predefinedLayouts()) {
    if (Comparable(layout.name) != wanted) continue;
    // Emptied first, so that a name left by an earlier import cannot be taken for the result of
    // this one.
    layouts::LastImportedLayoutName.clear();
    const std::string reason = layouts::ImportLayoutDefinition(layout.definition, core::AccountCode, WizardUser(),
                                                               WizardPassword(), frontPage);
    if (!reason.empty()) {
      core::ShowErrorMessage("Unable to import the layout \"" + layout.name + "\".\r\r" + reason);
      return -1;
    }
    // The import returns only a reason for failure, so the stored layout is found through the name
    // it leaves behind, compared without regard to case.
    const std::string created = Comparable(layouts::LastImportedLayoutName);
    for (const core::LayoutRecord& stored : core::LayoutList)
      if (Comparable(stored.name) == created) return stored.id;
  }
  return 0;
}

// Adds the form or gives it the layout for the season; its id, or -1 when
// the server refused it.
std::int32_t SaveForm(std::int32_t layoutId, std::int32_t season) {
  const std::string name = plat::GetGadgetText(kQuickstartFormNameCombo);
  core::FormRecord form;
  form.name = name;
  // A new form gets the layout for all three seasons. For an existing form this is replaced below:
  // with 5, 6 and 7 stored and layout 9 chosen for season 1, the form is sent with 5, 9 and 7.
  form.profile_id = form.profile1_id = form.profile2_id = layoutId;
  if (const core::FormRecord* existing = FormNamed(name)) {
    // The other seasons keep their layouts.
    form = *existing;
    // FormNamed ignores case and outer blanks, so the typed spelling is put over the stored one:
    // "7b" typed for "7B" renames the form.
    form.name = name;
    SeasonLayout(form, season) = layoutId;
  }
  ShowStep("Updating [form] information online");
  // An id of 0 means the form was not in the list and has to be added; the copy of an existing
  // form brought its id along.
  const bool sent = (form.id == 0 ? server::UploadNewForm(WizardUser(), WizardPassword(), form, 0)
                                  : server::UploadFormChanges(WizardUser(), WizardPassword(), form, 0)) != 0;
  EndStep();
  if (!sent) {
    StepFailed("Unable to save the [form].");
    return -1;
  }
  ShowStep("Downloading latest [form] list");
  server::DownloadForms(core::AccountCode, WizardUser(), WizardPassword(), 0, 1);
  EndStep();
  server::CallListHook(server::ListHooks().fillFormsListGadget);
  std::int32_t formId = form.id;
  // A newly added form still has id 0 in the local record; its real id is known only from the list
  // just downloaded.
  if (const core::FormRecord* stored = FormNamed(name)) formId = stored->id;
  if (QuickstartWizardHooks().refreshFormCombos) QuickstartWizardHooks().refreshFormCombos(formId);
  return formId;
}

bool SaveTeacher(std::int32_t formId) {
  const std::string fullName = TrimmedField(kQuickstartNameField);
  const std::int32_t teachersForm = Chosen(kQuickstartTeacherYes) ? formId : 0;
  ShowStep("Updating teacher details online");
  const bool sent = server::UpdateUserNameAndForm(WizardUser(), WizardPassword(), fullName, teachersForm, 0) != 0;
  EndStep();
  if (!sent) return !StepFailed("Unable to update your teacher details.");
  core::CurrentUserFormId = formId;
  ShowStep("Downloading latest teacher list");
  server::DownloadUsers(core::AccountCode, WizardUser(), WizardPassword(), 0, 1);
  EndStep();
  server::CallListHook(server::ListHooks().fillTeachersList);
  return true;
}

void ShowCurrentReportPeriod() {
  // Must run after UpdateSchool, which puts the new period into SchoolDetails, and before the
  // documents are downloaded, as they are requested by CurrentReportId.
  core::CurrentReportId = core::SchoolDetails.report;
  core::CurrentReportLayoutId = 0;
  for (const core::ReportRecord& report : core::ReportList)
    if (report.id == core::CurrentReportId) {
      // A period's layout_id holds its season (0 to 2), not the id of a layout.
      core::CurrentReportLayoutId = report.layout_id;
      break;
    }
  core::SelectCurrentReport(core::CurrentReportId, -1);
}

// Runs after the students were marked inactive, so that the new list reflects it. The hook comes
// last, when both lists have arrived.
void ReloadStudentsAndDocuments() {
  ShowStep("Downloading latest [student] list");
  server::DownloadStudents(core::AccountCode, WizardUser(), WizardPassword(), 0, 1);
  EndStep();
  server::CallListHook(server::ListHooks().fillStudentsListGadget);
  ShowStep("Downloading latest documents list");
  server::DownloadDocuments(core::AccountCode, WizardUser(), WizardPassword(), core::CurrentReportId, 0, 1);
  EndStep();
  if (QuickstartWizardHooks().reloadReportPeriod) QuickstartWizardHooks().reloadReportPeriod();
}

// All checks come before the first request, so a refused check changes nothing on the server.
// After that each failure returns at once and keeps the window and WizardCreatedReportId for the
// next Ok.
void StartNewSetOfReports() {
  if (core::UserIsAdministrator == 0) {
    core::ShowWarningMessage("Only the Administrator can start a new set of reports.");
    return;
  }
  const std::string address = TrimmedField(kQuickstartEmailField);
  if (!IsAcceptedWizardEmail(address)) {
    core::ShowClickOkMessage(
        "We require a valid E-Mail address so we can help you with things like account verification, password "
        "recovery, etc.");
    return;
  }
  const std::string title = TrimmedField(kQuickstartReportField);
  // A resumed run skips the uniqueness check, which would trip over its own period, and the
  // question, which was already answered.
  const bool resuming = WizardCreatedReportId != 0 && ReportIdNamed(Comparable(title)) == WizardCreatedReportId;
  if (!resuming) {
    if (ReportIdNamed(Comparable(title)) != 0) {
      core::ShowClickOkMessage(
          "The report name you want to create should be unique, the name you want already exists.");
      return;
    }
    const bool remove = Chosen(kQuickstartArchiveAndRemove);
    if (!QuickstartFirstRun() &&
        !core::ConfirmAction(core::ApplyTerminology(std::string("archive the current reports") +
                                                    (remove ? ", remove current [students]" : "") +
                                                    " and start a new set of reports")))
      return;
  }
  const std::int32_t season = ChosenSeason();
  const std::int32_t reportId = AddReportPeriod(title, season);
  if (reportId <= 0) return;
  if (!UpdateSchool(reportId, address)) return;
  const std::int32_t layoutId = ChosenLayoutId();
  // Only a negative value stops the run here; 0 means no layout and is passed on to the form.
  if (layoutId < 0) return;
  const std::int32_t formId = SaveForm(layoutId, season);
  if (formId < 0) return;
  if (!SaveTeacher(formId)) return;
  ShowCurrentReportPeriod();
  // On a school's first set of reports there is nothing to archive: the
  // options are off, whatever they show.
  if (!QuickstartFirstRun() && Chosen(kQuickstartArchiveAndRemove)) {
    // Left until the period, school, form and teacher are saved, so a failure in those leaves the
    // students active. If this request fails, the next Ok sends form and teacher again before
    // retrying it.
    ShowStep("Marking current [students] as inactive online");
    const bool sent = server::MarkFormStudentsInactive(WizardUser(), WizardPassword(), 0, 0) != 0;
    EndStep();
    if (!sent) {
      StepFailed("Unable to mark the current [students] as inactive.");
      return;
    }
  }
  ReloadStudentsAndDocuments();
  CloseQuickstartWizard();
  WizardCreatedReportId = 0;
  if (QuickstartWizardHooks().finished) QuickstartWizardHooks().finished();
  // Called just to clear the mark; its answer has no use after a finished run.
  if (QuickstartWizardHooks().takeOpenedByLoop) (void)QuickstartWizardHooks().takeOpenedByLoop();
}

}  // namespace

bool IsAcceptedWizardEmail(std::string_view address) {
  // Only outer blanks are removed, so a space inside still refuses the address. The positions of
  // "@" and "." relative to each other are not compared.
  address = core::TrimBlanks(address);
  return std::count(address.begin(), address.end(), '@') == 1 && address.find('.') != std::string_view::npos &&
         address.find(' ') == std::string_view::npos;
}

void OpenQuickstartWizardFromMenu() {
  WizardCreatedReportId = 0;
  // Taken before Ok can change SchoolDetails, so that UpdateSchool can tell what the server has
  // not been told yet.
  WizardServerReport = core::SchoolDetails.report;
  OpenQuickstartWizard(WizardUser(), WizardPassword(), core::ids::kMainWindow);
}

void OpenLayoutWizardFromMenu() { OpenLayoutWizard(core::ids::kMainWindow); }

void ConnectQuickstartWizard() {
  SetGadgetHandler(kQuickstartSeasonCombo, ChooseSeason);
  SetGadgetHandler(kQuickstartHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kQuickstartOkButton, StartNewSetOfReports);
  SetGadgetHandler(kQuickstartCancelButton, CancelQuickstartWizard);
  // Read by the season and by Ok.
  for (int gadget : {kQuickstartSchoolField, kQuickstartNameField, kQuickstartEmailField, kQuickstartTeacherYes,
                     kQuickstartTeacherNo, kQuickstartFormNameCombo, kQuickstartLayoutCombo, kQuickstartFrontPageYes,
                     kQuickstartFrontPageNo, kQuickstartReportField, kQuickstartArchive, kQuickstartArchiveAndRemove})
    SetGadgetHandler(gadget, [] {});

  SetGadgetHandler(kLayoutWizardCancelButton, [] { core::CloseDialogWindow(kLayoutWizardWindow); });
  for (int gadget : {kLayoutWizardList, kLayoutWizardHelpButton, kLayoutWizardOkButton})
    SetGadgetHandler(gadget, [] {});
}

}  // namespace admin
