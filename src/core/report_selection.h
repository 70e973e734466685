#pragma once
// The current report period: the one the teacher sees (CurrentReportId) and
// the school's own current period (SchoolDetails.report).

#include <cstdint>

namespace core {

// Refills the report combos of the School Details window and the main window
// (reportId is the period to show or -1; sourceGadget the combo the choice
// was made in or -1). Then, when no period is current and ReportList is not
// empty, makes the first period whose name does not begin with "!" current
// (the last period when all are hidden), with its season, and makes it the
// school's current period too when the school has none.
void SelectCurrentReport(std::int32_t reportId, int sourceGadget);

// True while the teacher sees the school's current report period (not a
// past one, and not before any period is chosen).
bool ShowingCurrentReportPeriod();

}  // namespace core
