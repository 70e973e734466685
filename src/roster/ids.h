#pragma once
// Fixed window, gadget and picture numbers of the students' windows.

#include "core/ids.h"

namespace roster::ids {

// ---------------------------------------------------------------------------
// The Documents window (46): the documents of the report period with their
// attendance figures.
inline constexpr int kDocumentsWindow = 46;
inline constexpr int kDocumentsList = 824;  // item data: the document id
inline constexpr int kDocumentsHelpButton = 825;
inline constexpr int kDocumentsRefreshButton = 826;
inline constexpr int kDocumentsAttendanceButton = 827;  // the attendance import
inline constexpr int kDocumentsEditButton = 828;        // no action
inline constexpr int kDocumentsDeleteButton = 829;      // no action
inline constexpr int kImageDocuments = 262;             // "documents"
inline constexpr int kImageDocumentStateFirst = 39;     // + the document's state_id

// The Attendance window (58): Help, Refresh and Import around a drawing area.
inline constexpr int kAttendanceWindow = 58;
inline constexpr int kAttendanceContainer = 575;
inline constexpr int kAttendanceHelpButton = 576;
inline constexpr int kAttendanceRefreshButton = 577;  // no action
inline constexpr int kAttendanceImportButton = 578;   // no action; shown to the administrator only
inline constexpr int kAttendanceCanvas = 579;
inline constexpr int kAttendanceVScroll = 580;
inline constexpr int kAttendanceHScroll = 581;
inline constexpr int kImageAttendance = 141;  // "attendance"

// The Student Assessment window's Import button (the window is built with
// the student manager): the assessment import.
inline constexpr int kAssessmentImportButton = 842;

}  // namespace roster::ids
