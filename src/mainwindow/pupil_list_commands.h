#pragma once
// The student list's commands: its sort order (menus 33 to 46), adding and
// editing a student (the student toolbar's Add and Edit, 113 and 114), and
// giving the selected students another layout: for the school's current
// report period the students' own layout (66 to 84, and 85 for their form's
// setting), for a past period the layout of their documents (47 to 65).
//
// The "selected" students are those marked in the list and always the
// current one. A layout run stops at the first refusal and says how many
// students were done and how many were left as they were, with the server's
// reason; the lists are downloaded again in any case.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace mainwindow {

// Sorts the list by the mode of a sort menu id (menu id - 33, 0 to 13),
// keeps it as the "SortStudents" setting and rebuilds the list.
void SortStudentList(int menu);

// Opens the student editor for a new student, or for the current one,
// after the checks of a report period and the user's rights.
void AddStudent();
void EditCurrentStudent();

// The layout a layout menu id names: id 0 and "[form]" for the form's
// setting (85, or a number past the end of the layouts). 66 to 84 count
// only the layouts shown (names not beginning with "!"), 47 to 65 all.
struct LayoutChoice {
  std::int32_t id = 0;
  std::string name = "[form]";
};
LayoutChoice LayoutOfMenu(int menu);

// The ids of the selected students, in list order.
std::vector<std::int32_t> SelectedStudentIds();

// Menus 66 to 85: the selected students take the layout (current period).
void SetSelectedStudentsLayout(int menu);
// Menus 47 to 65: the selected students' documents of the period shown
// take the layout (a past period).
void ForceOldDocumentLayout(int menu);

// Sets the handlers of the commands in the main loop.
void ConnectPupilListCommands();

}  // namespace mainwindow
