#pragma once
// The events of the Documents window and the Attendance window
// (documents_windows.h): the Documents window's Help, Refresh and the
// attendance import (attendance_import.h); the Attendance window's Help, its
// drawing area and scroll bars, and its size. The Documents window's Edit
// and Delete and the Attendance window's Refresh and Import do nothing.
//
// Window thread only.

namespace roster {

// The scroll bars of the Attendance window: nothing to do.
int OnAttendanceCanvasEvent();

// Sets the handlers of both windows and of the Student Assessment window's
// Import button (assessment_import.h).
void ConnectDocumentsWindows();

}  // namespace roster
