#pragma once
// Fixed window, gadget and picture numbers of the data file and legacy
// past-reports windows.

#include "core/ids.h"

namespace exchange::ids {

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
