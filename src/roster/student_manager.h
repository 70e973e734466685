#pragma once
// The Student Manager window (56): the writing progress of the school's
// current report period as a grid of the period's students against the
// subjects of their layouts, each cell the state of that subject's report
// text as an icon and, with the view option for word counts on, the number
// of words written. The data (ManagerSubjectColumns and each entry's
// statusText) is computed by core::UpdateStudentStatuses, which then calls
// DrawStudentManagerList; the grid is drawn as the assessment grid is
// (assessment_grid.h), with 30-pixel columns. Its events are
// student_manager_events.
//
// Window thread only.

#include <cstdint>
#include <string>

#include "roster/assessment_grid.h"

namespace roster {

inline constexpr int kManagerColumnWidth = 30;
// Where a state icon stands in its 30 x 27 slot, and its size.
inline constexpr int kStatusIconX = 5;
inline constexpr int kStatusIconY = 3;
inline constexpr int kStatusIconSize = 20;

// 1 while window 56 is open (the main loop clears it when the window closes);
// nothing is computed or drawn while it is 0.
inline std::int32_t StudentManagerVisible = 0;
inline GridPointer ManagerPointer;

// Builds window 56 on first use for owner (0: the last owner) and downloads
// the period's paragraph statuses (forced once NextStatusRefreshTime has
// passed); every call then recomputes and draws the grid and shows the
// window. Queues the editor's unsaved changes first.
void OpenStudentManagerWindow(const std::string& username, const std::string& password, int owner);

// Draws the grid for the selected student (-1: the current student): per
// cell, the state icon of status value 0 to 4 and, with
// Settings.ShowSubjectWordCount on, a word count of 1 or more. Nothing unless
// the report on screen is of the school's current period, the grid exists
// and StudentManagerVisible is 1.
void DrawStudentManagerList(std::int32_t selected);

// The 20 x 20 picture of a status value's icon (0 to 4), made on first use
// and kept for the run; plat::kNoImage for other values or a missing icon.
int StatusIcon(std::int32_t value);

}  // namespace roster
