#pragma once
// Fixed window, gadget and picture numbers of the data file and legacy
// past-reports windows.

#include "core/ids.h"

namespace exchange::ids {

// ---------------------------------------------------------------------------
// The legacy past-reports viewer (window 55).
inline constexpr int kLegacyPastReportsWindow = 55;
inline constexpr int kLegacyCanvas = 209;
inline constexpr int kLegacyScrollBar = 210;
inline constexpr int kLegacyFileCombo = 211;
inline constexpr int kLegacyStudentCombo = 212;
inline constexpr int kLegacySubjectCountCombo = 213;
inline constexpr int kLegacyFormCombo = 214;
inline constexpr int kLegacyHelpButton = 215;
inline constexpr int kLegacySearchButton = 216;
inline constexpr int kLegacyBrowseButton = 217;
inline constexpr int kLegacyCopyButton = 218;
inline constexpr int kLegacyColumnsTrackBar = 219;
inline constexpr int kLegacyPopupMenu = 16;    // the canvas's right click
inline constexpr int kMenuLegacyCopy = 186;    // its "Copy"
inline constexpr int kImageLegacyPast = 246;   // the banner's icon
inline constexpr int kImageLegacyCopy = 48;
inline constexpr int kLegacyCanvasFont = 108;
// The GDPR import window.
inline constexpr int kGdprImportWindow = 11;
inline constexpr int kGdprImportLog = 138;
inline constexpr int kGdprImportProgress = 139;
inline constexpr int kGdprImportHelpButton = 140;
inline constexpr int kGdprImportLoadButton = 141;
inline constexpr int kGdprImportCancelButton = 142;
inline constexpr int kGdprImportIcon = 73;   // "gdprbackup.ico"
inline constexpr int kImportTickImage = 88;  // "tick2.ico"
inline constexpr int kImportCrossImage = 94; // "cross4.ico"

}  // namespace exchange::ids
