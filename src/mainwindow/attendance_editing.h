#pragma once
// Editing the attendance figures in the student list: "Edit Attendance"
// (toggle button 13) turns the list into a table whose attendance cells are
// edited in place by field 16 over the cell under the pointer; "Finish
// editing" (the button released) asks to save the changes and sends one
// 'updatedocument' per changed student of the current report period.
//
// While editing, the report period and form combos and the commands that
// would rebuild the list are disabled; the list's pop-up menu offers only
// the set-for-all items (147, 148). A value that would make a count negative
// is refused. Requests the server refuses are counted and told with its
// reason; a refused student's figures go back to those the server holds.
//
// Window thread only.

#include <cstdint>

#include "core/records.h"

namespace mainwindow {

// Puts value v, typed in attendance column k (5 attended, 6 authorised, 7
// unauthorised, 8 late, 9 total), into the student's counts: the authorised
// figure sets unauthorised to total - attended - v. False, with nothing
// changed, when a count would become negative or k is another column.
bool PutAttendanceValue(core::StudentRecord& student, int k, std::int32_t v);

// The changes of the listed students against the copy taken when editing
// began: counts changed (four per student) and students with at least one.
struct AttendanceChanges {
  int counts = 0;
  int students = 0;
};
AttendanceChanges CountAttendanceChanges();

// Button 13 pressed and released.
void StartAttendanceEditing();
void FinishAttendanceEditing();

// Sets the handlers of button 13 and field 16 in the main loop.
void ConnectAttendanceEditing();

}  // namespace mainwindow
