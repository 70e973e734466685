#pragma once
// The Reports window (43: the school's report periods with their seasons)
// and the report period editor (44: one period's season and name), built on
// first use and afterwards only filled and shown again, and the upkeep of
// the period the teacher works in and its season. Their events are
// report_windows_events.h.
//
// Window thread only.

#include <cstdint>
#include <string>

namespace admin {

// Builds or re-shows window 43 and fills its list.
void OpenReportsWindow(int owner);

// Refills the periods list when it exists (the hidden periods too while
// Unhide is down); then, whether or not the window exists, makes the first
// visible period current when none is (the last period when all are
// hidden) and takes the current period's season.
void FillReportsListGadget();

// The period with the id in the editor (edit mode), or a new period with
// the proposed name (add mode). With an owner: refused with "Cannot open
// window as it's already in use." while the editor is open, else the owner
// is disabled until it closes; owner 0 reuses the last owner.
void OpenReportEditWindow(std::int32_t reportId, int owner);

// The name proposed for a new period in the year and month (1 to 12) of
// today: from the latest visible period ("2023" gives "2024", "July 2023"
// gives "July 2024"), else the month of the season of today ("July ",
// "April " or "December " and the year); empty when the latest name holds no
// year to follow.
std::string ProposedReportPeriodName(int year, int month);

// A season's default period name: "July ", "April " or "December " and the year.
std::string SeasonPeriodName(std::int32_t season, int year);

}  // namespace admin
