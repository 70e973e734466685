#pragma once
// The events of the Reports window and the report period editor
// (report_windows.h): refresh, add, edit, hide instead of delete, delete
// (refused for the school's current period, while a document uses the
// period, or when the server cannot tell), the season's default name and
// the editor's Ok. Every change is sent by the administrator only and the
// periods are downloaded again.
//
// Window thread only.

#include <cstdint>

namespace mainwindow {

// 1 while the report period editor adds a period, 0 while it edits one: set
// by every handler that opens the editor, read by its Ok.
inline std::int32_t ReportEditorAdding = 0;

// The Reports command's window, opened for the main window.
void OpenReportsFromMenu();
// The editor opened for a new period over the School Details window.
void OpenNewReportPeriodFromSchoolDetails();

// Sets the handlers of both windows' gadgets.
void ConnectReportWindows();

}  // namespace mainwindow
