#pragma once
// The Documents window (46), the report documents of the school's students
// with their attendance figures, and the Attendance window (58), Help,
// Refresh and Import around a drawing area. This file builds, fills and
// shows them; their events are documents_windows_events.
//
// Window thread only.

#include <functional>
#include <string>

#include "core/records.h"

namespace roster {

// What the windows need of the main window, filled by the composition root.
struct DocumentsWindowServices {
  // The Attendance window was shown: the assessment grid's building and
  // drawing work again.
  std::function<void()> attendanceWindowShown;
};
DocumentsWindowServices& DocumentsWindowHooks();

// One row of the Documents list, its thirteen cells joined by line feeds:
// the student, attended, late, unauthorised, authorised (total less
// unauthorised less attended, negative when the counts say so), total, the
// form, report period and layout, who created the document and when, who
// changed it last and when.
std::string DocumentsListRow(const core::DocumentRecord& document);

// Builds window 46 on first use, else gives it the owner (0: the last
// owner), fills the list and shows the window.
void OpenDocumentsWindow(int owner);
// Refills list 824 from DocumentMap in the map's order: each row with the
// document state's icon, a missing or hidden form, report period or layout
// in red in its own cell. Nothing when the list does not exist.
void FillDocumentsList();

// Queues the editor's changes, builds window 58 on first use, else gives it
// the owner (0: the last owner), fetches the report status of the current
// period (from the server once NextStatusRefreshTime has passed) and shows
// the window; "Import" only to the administrator.
void OpenAttendanceWindow(const std::string& username, const std::string& password, int owner);

}  // namespace roster
