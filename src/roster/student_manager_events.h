#pragma once
// The events of the Student Manager (student_manager.h): the pointer moving
// over the grid, a left double click opening the report of the student and
// subject under it (a single click does nothing), Help and Refresh (shared
// with the assessment window, assessment_grid_events.h).
//
// Window thread only.

namespace roster {

// Sets the handlers of window 56's canvas and buttons.
void ConnectStudentManager();

}  // namespace roster
