/*
 * Builds, fills and shows two dialogs that work from core::ReportList: a list of report periods
 * and an editor for one of them. List rows and the editor's name field carry a period's id as
 * gadget data, which the event code reads back to know what to change. Both windows are filled
 * before they are unhidden. Filling the list also settles the current period and its season, so
 * that call matters even while no window exists.
 */
#include "admin/report_windows.h"

#include <optional>
#include <string_view>

#include "admin/dialog_frame.h"
#include "admin/ids.h"
#include "core/date_text.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/text_util.h"
#include "kit/image_button.h"
#include "kit/window_utils.h"
#include "layouts/ids.h"
#include "layouts/layout_lists.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace admin {

using namespace ids;

namespace {

constexpr int kPeriodShownColour = plat::RgbColour(32, 48, 112);
constexpr int kPeriodHiddenColour = plat::RgbColour(160, 0, 0);
// An icon variant is the base image plus a multiple of the overlay step. The results noted here
// fit a base of 261 and a step of 4096: 261 + 2 * 4096 = 8453 and 261 + 4 * 4096 = 16645.
constexpr int kReportsAddIcon = kImageReports + 2 * core::ids::kOverlayStep;   // 8453
constexpr int kReportsEditIcon = kImageReports + 4 * core::ids::kOverlayStep;  // 16645

int ReportsWindowOwner = 0;
// Kept from the last opening, so that the editor can be filled again by a call that passes owner
// 0.
int ReportEditOwner = 0;

std::string_view SeasonColumn(std::int32_t season) {
  return season == 1 ? "Spring" : season == 2 ? "Winter" : "Summer";
}

void BuildReportsWindow() {
  DialogButton(kReportsHelpButton, 4, 4, "Help");
  DialogButton(kReportsRefreshButton, 98, 4, "Refresh");
  DialogButton(kReportsAddButton, 192, 4, "Add");
  DialogButton(kReportsEditButton, 286, 4, "Edit");
  DialogButton(kReportsDeleteButton, 380, 4, "Delete");
  // A toggle: its state is read by FillReportsListGadget at each refill to decide whether hidden
  // periods are listed.
  DialogButton(kReportsUnhideButton, 474, 4, "Unhide", core::kToggleButton, layouts::kImageCross);
  plat::ListIconGadget(kReportsList, 0, kBannerFoot + 48, 600, 319, "Name", 200,
                       plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kMultiSelect |
                           plat::GadgetFlag::kAlwaysShowSelection);
  plat::AddGadgetColumn(kReportsList, 1, "Season", 100);
  plat::SetGadgetToolTip(kReportsList, "Click 'Refresh' to see more accurate data.");
}

void BuildReportEditWindow() {
  DialogLabel(4, 56, "Season:");
  plat::ComboBoxGadget(kReportSeasonCombo, 98, kBannerFoot + 52, 90, 25);
  DialogLabel(192, 56, "Name:");
  plat::StringGadget(kReportNameField, 286, kBannerFoot + 52, 278, 25, "");
  DialogHintLine(kReportHintLine, 4, 85, 560);
  DialogButton(kReportHelpButton, 4, 110, "Help");
  DialogButton(kReportOkButton, 380, 110, "Ok");
  DialogButton(kReportCancelButton, 474, 110, "Cancel");
  // Key 13 is Return; it arrives as a menu event, not as a click on Ok.
  plat::AddKeyboardShortcut(kReportEditWindow, 13, 0, kMenuReportEditReturn);
}

// The second space-separated field of a name (empty when there is none).
std::string_view SecondField(std::string_view name) {
  // "July 2023 draft" gives "2023" and "2023" gives nothing. Two spaces in a row also give an
  // empty field, because the rest then starts with a space.
  const std::size_t space = name.find(' ');
  if (space == std::string_view::npos) return {};
  std::string_view rest = name.substr(space + 1);
  return rest.substr(0, rest.find(' '));
}

}  // namespace

std::string SeasonPeriodName(std::int32_t season, int year) {
  // Any season other than 1 or 2, a negative one included, gives July.
  const std::string_view month = season == 1 ? "April " : season == 2 ? "December " : "July ";
  return std::string(month) + std::to_string(year);
}

std::string ProposedReportPeriodName(int year, int month) {
  const core::ReportRecord* latest = nullptr;
  for (const core::ReportRecord& report : core::ReportList) {
    if (core::IsHiddenName(report.name)) continue;
    // The comparison is strict, so of two periods updated at the same time the one earlier in the
    // list wins.
    if (latest == nullptr || report.updated_on > latest->updated_on) latest = &report;
  }
  if (latest == nullptr) return SeasonPeriodName(core::SeasonOfMonth(month), year);
  const std::string_view name = latest->name;
  // Only last year and this year are continued. In 2024, "2023" gives "2024", "July 2024" gives
  // "July 2025", and "July 2021" gives an empty proposal.
  const std::string last = std::to_string(year - 1);
  const std::string now = std::to_string(year);
  if (name == last) return now;
  if (name == now) return std::to_string(year + 1);
  const std::string_view first = name.substr(0, name.find(' '));
  const std::string_view second = SecondField(name);
  // The result is put together from the first two fields only, so "July 2023 draft" becomes "July
  // 2024".
  if (second == last) return std::string(first) + " " + now;
  if (second == now) return std::string(first) + " " + std::to_string(year + 1);
  return {};
}

void OpenReportsWindow(int owner) {
  if (!RaiseBannerWindow(kReportsWindow, ReportsWindowOwner, owner, [](int windowOwner) {
        if (OpenBannerDialog(kReportsWindow, 600, 400, true, windowOwner, "Reports", kImageReports))
          BuildReportsWindow();
      }))
    return;
  FillReportsListGadget();
  plat::HideWindow(kReportsWindow, false);
  plat::ActivateWindow(kReportsWindow);
}

void FillReportsListGadget() {
  if (plat::IsGadget(kReportsList)) {
    plat::ClearGadgetItems(kReportsList);
    const bool unhide = plat::GetGadgetState(kReportsUnhideButton) != 0;
    for (const core::ReportRecord& report : core::ReportList) {
      const bool hidden = core::IsHiddenName(report.name);
      if (hidden && !unhide) continue;
      // The first character of a hidden name is its mark and is left out of the row; the red
      // colour tells such periods apart instead.
      const std::string_view name = hidden ? std::string_view(report.name).substr(1) : std::string_view(report.name);
      const int row =
          plat::AddGadgetItem(kReportsList, -1, std::string(name) + "\n" + std::string(SeasonColumn(report.layout_id)));
      // Skipped hidden periods make row numbers differ from positions in ReportList, so each row
      // keeps the id itself.
      plat::SetGadgetItemData(kReportsList, row, report.id);
      plat::SetGadgetItemColour(kReportsList, row, plat::ColourKind::kFront,
                                hidden ? kPeriodHiddenColour : kPeriodShownColour);
    }
  }
  // Only a current id of 0 is replaced. An id that is no longer in the list stays, and its season
  // then becomes 0 below.
  if (core::CurrentReportId == 0 && core::ReportList.size() > 0) {
    const core::ReportRecord* first =
        core::ReportList.FindKeep([](const core::ReportRecord& r) { return !core::IsHiddenName(r.name); });
    core::CurrentReportId = first != nullptr ? first->id : core::ReportList[core::ReportList.size() - 1].id;
  }
  const core::ReportRecord* current =
      core::ReportList.FindKeep([](const core::ReportRecord& r) { return r.id == core::CurrentReportId; });
  core::CurrentReportLayoutId = current != nullptr ? current->layout_id : 0;
}

void OpenReportEditWindow(std::int32_t reportId, int owner) {
  // Tested before anything is changed, so a refused call leaves the open editor and its remembered
  // owner as they were.
  if (owner != 0 && !core::DialogWindowAvailable(kReportEditWindow)) return;
  if (owner == 0) owner = ReportEditOwner;
  const core::ReportRecord* report =
      reportId >= 0 ? core::ReportList.FindKeep([&](const core::ReportRecord& r) { return r.id == reportId; })
                    : nullptr;
  if (!plat::IsWindow(kReportEditWindow)) {
    plat::GadgetListScope keep;
    if (OpenBannerDialog(kReportEditWindow, 568, 139, false, owner, "Add Report", kReportsAddIcon))
      BuildReportEditWindow();
    // Leaves before the owner is attached; otherwise a window that could not be built would leave
    // its owner disabled.
    if (!plat::IsWindow(kReportEditWindow)) return;
  }
  core::AttachDialogToOwner(kReportEditWindow, owner, true);
  ReportEditOwner = owner;
  if (report != nullptr) {
    SetDialogBanner(kReportEditWindow, "Edit Report", kReportsEditIcon);
    // The name is shown with its hidden mark, unlike in the list, so saving keeps the period
    // hidden. Taking the mark out and saving makes it visible again.
    plat::SetGadgetText(kReportNameField, report->name);
    // SavePeriod sends its changes to the id stored here; a new period has 0.
    plat::SetGadgetData(kReportNameField, report->id);
    layouts::FillSeasonCombo(kReportSeasonCombo, report->layout_id, kReportSeasonCombo);
  } else {
    SetDialogBanner(kReportEditWindow, "Add Report", kReportsAddIcon);
    const core::DateFields today = core::SplitDate(core::NowDateValue());
    plat::SetGadgetText(kReportNameField, ProposedReportPeriodName(today.year, today.month));
    plat::SetGadgetData(kReportNameField, 0);
    // Without a visible period the proposed name follows the month's season, and the combo is set
    // to match it. Otherwise the combo starts at 0, Summer.
    const std::int32_t season = core::CountVisibleReports() == 0 ? core::SeasonOfMonth(today.month) : 0;
    layouts::FillSeasonCombo(kReportSeasonCombo, season, kReportSeasonCombo);
  }
  plat::SetGadgetText(kReportHintLine, "");
  plat::HideWindow(kReportEditWindow, false);
  plat::ActivateWindow(kReportEditWindow);
  plat::SetActiveGadget(kReportNameField);
}

}  // namespace admin
