/*
 * Handles the events of the report period list and its editor. The list's selection gives the ids
 * to edit, hide or delete, and the editor's fields give the name and season to send.
 * ReportEditorAdding must be set before the editor is opened, since SavePeriod goes by it to
 * choose between adding and changing. After changes are sent, the periods are downloaded again and
 * both the list and the documents list are refilled from them.
 */
#include "admin/report_windows_events.h"

#include <string>
#include <vector>

#include "admin/ids.h"
#include "admin/report_windows.h"
#include "core/date_text.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/student_array.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_utils.h"
#include "layouts/layout_events.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/window.h"
#include "server/list_downloads.h"
#include "server/list_hooks.h"
#include "server/uploads.h"

namespace mainwindow {

namespace {

using namespace admin::ids;

constexpr int kPeriodsStatusBar = core::ids::kInternetAccessStatusBar;
constexpr int kIconDeletePeriod = kImageReports + 5 * core::ids::kOverlayStep;  // 0x5105

// Shows the warning itself, so callers only have to return when it gives false.
bool MayChangePeriods() {
  if (core::UserIsAdministrator != 0) return true;
  core::ShowWarningMessage("Only the Administrator can change reports.");
  return false;
}

void ReloadPeriods() {
  core::ShowProgressStep("Downloading latest reports list", 1);
  server::DownloadReports(core::AccountCode, core::LoginUsername, core::LoginPassword, kPeriodsStatusBar, 1);
  core::ShowProgressStep("");
  // Must follow the download, as it fills from ReportList and may choose the current period from
  // it.
  admin::FillReportsListGadget();
  server::CallListHook(server::ListHooks().fillDocumentsList);
}

// The Edit button passes true and explains a missing selection; a double-click passes false, so
// one that hits no row does nothing.
void EditCurrentPeriod(bool tellNothingSelected) {
  const int row = plat::GetGadgetState(kReportsList);
  if (row < 0) {
    if (tellNothingSelected) core::ShowNothingSelected(false);
    return;
  }
  ReportEditorAdding = 0;
  admin::OpenReportEditWindow(static_cast<std::int32_t>(plat::GetGadgetItemData(kReportsList, row)), kReportsWindow);
}

// Collects ids and not row numbers, because the list is refilled after the changes and rows may
// then stand for other periods.
std::vector<std::int32_t> SelectedPeriodIds() {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < plat::CountGadgetItems(kReportsList); ++i)
    if ((plat::GetGadgetItemState(kReportsList, i) & plat::ItemState::kSelected) != 0)
      ids.push_back(static_cast<std::int32_t>(plat::GetGadgetItemData(kReportsList, i)));
  return ids;
}

void HidePeriods(const std::vector<std::int32_t>& ids, bool& currentRefused) {
  std::vector<std::string> failed;
  for (std::int32_t id : ids) {
    // The school's current period is skipped without a message here. The flag lets the caller warn
    // once at the end, while the other selected periods are still handled.
    if (id == core::SchoolDetails.report) {
      currentRefused = true;
      continue;
    }
    core::ReportRecord* report = core::ReportList.FindKeep([&](const core::ReportRecord& r) { return r.id == id; });
    // A period that already has the mark is passed over, otherwise it would get a second "!".
    if (report == nullptr || core::IsHiddenName(report->name)) continue;
    // Hiding is a rename: "July 2023" is sent as "!July 2023" with its season unchanged. The local
    // name follows only when the server accepted it.
    const std::string hidden = "!" + report->name;
    if (server::UploadReportChanges(core::LoginUsername, core::LoginPassword, id, hidden, report->layout_id,
                                    kPeriodsStatusBar) != 0)
      report->name = hidden;
    else
      failed.push_back(report->name + ": " + core::LastServerError);
  }
  ReloadPeriods();
  ReportHideFailures(failed, "report");
}

void DeletePeriods(const std::vector<std::int32_t>& ids, bool& currentRefused) {
  for (std::int32_t id : ids) {
    if (id == core::SchoolDetails.report) {
      currentRefused = true;
      continue;
    }
    // A period refused by this check is left alone and the loop goes on with the next one.
    if (!FreeOfDocuments(DocumentUse::kReportPeriod, id, "Unable to delete report")) continue;
    if (server::DeleteReportOnServer(core::LoginUsername, core::LoginPassword, id, kPeriodsStatusBar) == 0)
      core::ShowErrorWithDetail("Unable to delete report.");
  }
  ReloadPeriods();
}

void HideOrDeletePeriods() {
  const int n = core::CountListItemsInState(kReportsList);
  if (n == 0) {
    core::ShowNothingSelected(true);
    return;
  }
  if (!MayChangePeriods()) return;
  const std::int32_t answer = core::AskYesNoCancel(
      "Important\x1b"
      "Deleting a report is not recommended as it may permanently affect other report data.\r\r"
      "Would you rather hide the report" + core::ChooseByCount(n, "", "s") + " instead?",
      0, core::MessageFlags::kQuestion);
  const std::vector<std::int32_t> ids = SelectedPeriodIds();
  bool currentRefused = false;
  // Yes hides, No leads to a second question before deleting, and any other answer changes
  // nothing.
  if (answer == core::MessageAnswer::kYes) {
    HidePeriods(ids, currentRefused);
    if (currentRefused) core::ShowWarningMessage("You can't hide the current school report.");
    return;
  }
  if (answer != core::MessageAnswer::kNo) return;
  if (!core::ConfirmAction("delete " + std::to_string(n) + " report" + core::ChooseByCount(n, "", "s"),
                           kIconDeletePeriod))
    return;
  DeletePeriods(ids, currentRefused);
  if (currentRefused) core::ShowWarningMessage("You can't delete the current school report.");
}

void WriteSeasonName() {
  // Without this test, other events of the combo would replace the typed name. A real change does
  // replace it, also when an existing period is edited: Winter chosen in 2026 writes "December
  // 2026".
  if (CurrentEventType != static_cast<std::int32_t>(plat::GadgetEventType::kChange)) return;
  const int season = plat::GetGadgetState(kReportSeasonCombo);
  plat::SetGadgetText(kReportNameField,
                      admin::SeasonPeriodName(season, core::SplitDate(core::NowDateValue()).year));
}

void SavePeriod() {
  const std::string name(core::TrimBlanks(plat::GetGadgetText(kReportNameField)));
  std::int32_t season = plat::GetGadgetState(kReportSeasonCombo);
  // A combo without a selection gives a negative state, which is saved as 0, Summer.
  if (season < 0 || season > 2) season = 0;
  // The trimmed text goes back into the field, so the user sees exactly what is sent, even when
  // the save is then refused.
  plat::SetGadgetText(kReportNameField, name);
  if (name.empty()) {
    core::ShowWarningMessage("The report name should be at least one alphanumeric character long.");
    return;
  }
  if (!MayChangePeriods()) return;
  // Read once, so that the request, the progress text and the error message all speak of the same
  // mode.
  const bool adding = ReportEditorAdding != 0;
  core::ShowProgressStep(adding ? "Adding report online" : "Updating report online", 1);
  const std::int32_t sent =
      adding ? server::UploadNewReport(core::LoginUsername, core::LoginPassword, name, season, kPeriodsStatusBar)
             : server::UploadReportChanges(core::LoginUsername, core::LoginPassword,
                                           static_cast<std::int32_t>(plat::GetGadgetData(kReportNameField)), name,
                                           season, kPeriodsStatusBar);
  if (sent == 0) {
    // The progress step ends before the error is shown. The editor stays open with its input, so
    // Ok can be tried again.
    core::ShowProgressStep("");
    core::ShowErrorWithDetail(adding ? "Unable to add report." : "Unable to update report.");
  } else {
    server::DownloadReports(core::AccountCode, core::LoginUsername, core::LoginPassword, kPeriodsStatusBar, 1);
    core::ShowProgressStep("");
    admin::FillReportsListGadget();
    server::CallListHook(server::ListHooks().fillDocumentsList);
    core::CloseDialogWindow(kReportEditWindow);
  }
  // Runs after a failed request as well as a successful one, but not after the early returns
  // above.
  core::BuildStudentArray(core::LoginUsername, core::LoginPassword);
}

}  // namespace

void OpenReportsFromMenu() { admin::OpenReportsWindow(core::ids::kMainWindow); }

void OpenNewReportPeriodFromSchoolDetails() {
  ReportEditorAdding = 1;
  // The id -1 matches no period and so opens the editor for a new one, with the school details
  // window as its owner.
  admin::OpenReportEditWindow(-1, kSchoolDetailsWindow);
}

void ConnectReportWindows() {
  SetGadgetHandler(kReportsList, [] {
    // Other events of the list, such as a plain selection, are ignored.
    if (CurrentEventType == static_cast<std::int32_t>(plat::GadgetEventType::kLeftDoubleClick))
      EditCurrentPeriod(false);
  });
  SetGadgetHandler(kReportsHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kReportsRefreshButton, ReloadPeriods);
  SetGadgetHandler(kReportsAddButton, [] {
    ReportEditorAdding = 1;
    admin::OpenReportEditWindow(-1, kReportsWindow);
  });
  SetGadgetHandler(kReportsEditButton, [] { EditCurrentPeriod(true); });
  SetGadgetHandler(kReportsDeleteButton, HideOrDeletePeriods);
  // Only refills from the periods already in memory; the new state of the toggle takes effect
  // without a download.
  SetGadgetHandler(kReportsUnhideButton, admin::FillReportsListGadget);

  SetGadgetHandler(kReportHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kReportSeasonCombo, WriteSeasonName);
  SetGadgetHandler(kReportOkButton, SavePeriod);
  SetGadgetHandler(kReportCancelButton, [] {
    admin::FillReportsListGadget();
    core::CloseDialogWindow(kReportEditWindow);
  });
}

}  // namespace mainwindow
