#pragma once
// Fixed window, gadget and picture numbers of the data file and legacy
// past-reports windows.

#include "core/ids.h"

namespace exchange::ids {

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
