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
// The GDPR export window (window 10) and the GDPR information window (13).
inline constexpr int kGdprExportWindow = core::ids::kGdprExportWindow;
inline constexpr int kGdprExportLog = 133;
inline constexpr int kGdprExportProgress = 134;
inline constexpr int kGdprExportHelpButton = core::ids::kGdprExportHelpButton;  // 135
inline constexpr int kGdprExportSaveButton = 136;
inline constexpr int kGdprExportCancelButton = core::ids::kGdprExportCancelButton;  // 137
inline constexpr int kGdprInformationWindow = 13;
inline constexpr int kGdprHelpButton = 349;
inline constexpr int kGdprOfficerDateField = 350;
inline constexpr int kGdprOfficerNameField = 351;
inline constexpr int kGdprOfficerPositionField = 352;
inline constexpr int kGdprForgetDateField = 353;
inline constexpr int kGdprForgetNameField = 354;
inline constexpr int kGdprForgetPositionField = 355;
inline constexpr int kGdprForgetButton = 356;
inline constexpr int kGdprExportedField = 357;
inline constexpr int kGdprExportButton = 358;
inline constexpr int kGdprExitButton = 359;
// Icons of these windows and of the log's marks.
inline constexpr int kImageGdprBackup = 73;   // "gdprbackup.ico"
inline constexpr int kImageLogTick = 88;      // "tick2.ico"
inline constexpr int kImageLogCross = 94;     // "cross4.ico"
inline constexpr int kImageGdprRemove = 203;  // "remove.ico"
inline constexpr int kImageGdprWarning = 215; // "gdprwarning.ico"
inline constexpr int kImageGdprShield = 216;  // "gdpr.ico"

}  // namespace exchange::ids
