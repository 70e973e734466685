#pragma once
// The events of the Student Assessment window (assessment_grid.h): the
// pointer moving over the grid, a left or right click opening the report of
// the student and subject under it, Help and Refresh; and what both grid
// windows share of their events (the Student Manager's are
// student_manager_events). The Import button's handler belongs to the
// assessment import.
//
// Window thread only.

#include "roster/assessment_grid.h"

namespace roster {

// The grids' windows, for the messages that name them.
enum class GridWindow { kManager, kAssessment };

// Opens the report of the student and subject under the grid's pointer:
// refused in group writing (its message names what the window would do);
// nothing unless both the hover student and subject are known. The editor's
// unsaved changes are queued, the student becomes current and the only
// selected one, the subject the current subject, the report is opened (not
// reloaded when it is already open) and scrolled to the subject.
void OpenGridCell(GridWindow window, const GridPointer& pointer);

// Refresh of either window: once NextStatusRefreshTime has passed, the
// statuses are downloaded again and both grids rebuilt; before that, the
// pressed window's grid is rebuilt from what is held and "Too soon!" tells
// when the next refresh may be asked for.
void RefreshGrids(GridWindow window);

// Sets the handlers of window 57's canvas and buttons.
void ConnectAssessmentGrid();

}  // namespace roster
