#pragma once
// Group writing ("Tandemloom"): one text written for one subject and added
// to the report of every selected student. Entering saves the current
// student and disables the period and form combos, "Edit Attendance" and the
// toolbar buttons the mode forbids; leaving restores exactly those. The
// group strip above the editor keeps the teacher's named groups; the bar
// below the group text ends the mode or adds the text.
//
// Window thread only.

#include <cstdint>
#include <string>

namespace mainwindow {

// The selection saved when group writing began.
struct GroupWritingStart {
  std::int32_t studentId = 0;
  std::string forename;
  std::string surname;
  std::string knownAs;
  std::int32_t gender = 0;
  std::int32_t subjectId = 0;
  std::string subjectName;
};
inline GroupWritingStart GroupWritingSaved;

// Menu 149 and the toolbar's Tandemloom button.
void EnterGroupWriting();
// Ends group writing and restores the window as it was before.
void LeaveGroupWritingMode();
// Adds the group text to every chosen student (aiRewrite 1: reworded by the
// AI service for each).
void AddGroupText(std::int32_t aiRewrite);

// Sets the handlers of menu 149 and of the group strip's buttons.
void InstallGroupWritingHandlers();

}  // namespace mainwindow
