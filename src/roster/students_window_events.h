#pragma once
// The events of the Students window and the student editor
// (students_window.h): the list's Refresh, Add, Edit, Delete and "Mark as
// inactive -->", its right-click menu that gives the selected students a
// year or a layout, the editor's name fields (capitalised when left, the
// pronouns guessed from the forename), portrait, Ok and Cancel, and the
// portraits dropped on the editor's picture or on the report in the main
// window (the current student's new portrait). Every change is sent to the
// server at once and the students are downloaded again.
//
// Deleting and marking students inactive need the administrator or the
// delete right over students; the handlers check that before they send, and
// the server's refusal stands when it refuses all the same.
//
// Window thread only.

#include <cstdint>

namespace roster {

// The editor on a student (edit mode), or for a new student when no student
// has the id (add mode), owned by the window given; sets StudentEditorAdding.
void OpenStudentEditorFor(std::int32_t studentId, int owner);

// Sets the handlers of both windows, of the force menu and of the portrait drops.
void ConnectStudentsWindows();

}  // namespace roster
