#pragma once
// The events of the School Details and Grades windows (school_windows.h).
//
// School Details edits SchoolDetails in place: the contact texts, head,
// deputy and portraits folder as they are typed or chosen (the open report
// shows them at once), the current report period after a confirmed change
// (the editor then works on the new period). Ok stores the rest of the
// window and sends the whole record; Cancel, and the window's close box,
// put back the values of the copy taken when the School Details command
// opened the window (core::SchoolDetailsDraft) and reload that period.
//
// Grades works on its list only: Ok writes the rows into GradeScaleTable and
// sends them, keeping the table as it was when the server refuses them;
// Cancel simply closes.
//
// What the windows need of the rooms above comes through
// SchoolWindowHooks(), filled by the composition root.
//
// Window thread only.

#include <cstdint>
#include <functional>

namespace admin {

struct SchoolWindowServices {
  // The main window's report combo shows the period now current: the
  // documents, the student list and the open report follow it.
  std::function<void()> reloadReportPeriod;
  // The school's assessment style for the main toolbar's Assessment button
  // (update: the toolbar shows it now).
  std::function<void(std::int32_t style, bool update)> showAssessmentButton;
  // The student actions menu, whose entries carry the school's words.
  std::function<void()> buildStudentActionsMenu;
  // The teacher editor and the report period editor for a new record,
  // owned by the School Details window.
  std::function<void()> openNewTeacherEditor;
  std::function<void()> openNewReportPeriodEditor;
  // The Images window opened for choosing a logo (image kind 1), owned by
  // the main window; its Ok hands the chosen id to TakeChosenSchoolLogo.
  std::function<void()> openImagesWindowForLogo;
};
SchoolWindowServices& SchoolWindowHooks();

// The School Details command's window and the Grades command's window,
// each opened for the main window.
void OpenSchoolDetailsFromMenu();
void OpenGradesFromMenu();

// The Images window's Ok for the School Details window: the chosen image
// (0: none) becomes the logo shown and the one Ok will save.
void TakeChosenSchoolLogo(std::int32_t imageId);

// School Details' Cancel: the values of the opening come back, the report
// period of the opening is reloaded and the window closes.
void CancelSchoolDetails();

// Sets the handlers of both windows' gadgets.
void ConnectSchoolWindows();

}  // namespace admin
