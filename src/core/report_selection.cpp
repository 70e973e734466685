/*
 * Keeps a chosen report period in shared globals, taking one from ReportList only while
 * CurrentReportId is 0. Later calls therefore just refill the combos, and the comparison below
 * reads the same two ids.
 */
#include "core/report_selection.h"

#include "core/ids.h"
#include "core/records.h"
#include "core/selection_services.h"

namespace core {

void SelectCurrentReport(std::int32_t reportId, int sourceGadget) {
  if (SelectionHooks.fillReportsCombo) {
    SelectionHooks.fillReportsCombo(ids::kSchoolDetailsReportCombo, reportId, sourceGadget);
    SelectionHooks.fillReportsCombo(ids::kReportCombo, reportId, sourceGadget);
  }
  // An empty list must leave here, because the fallback below dereferences Current() directly.
  if (CurrentReportId != 0 || ReportList.empty()) return;
  const ReportRecord* report =
      ReportList.FindLeaveAtHit([](const ReportRecord& r) { return !IsHiddenName(r.name); });
  if (!report) report = ReportList.Current();  // every period is hidden: the last one
  CurrentReportId = report->id;
  CurrentReportLayoutId = report->layout_id;
  if (SchoolDetails.report == 0) SchoolDetails.report = report->id;
}

bool ShowingCurrentReportPeriod() { return CurrentReportId != 0 && CurrentReportId == SchoolDetails.report; }

}  // namespace core
