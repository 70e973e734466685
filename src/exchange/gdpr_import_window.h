#pragma once
// The GDPR import window (11), "GDPR Data Import": the administrator
// confirms, chooses a GDPR data file with Load, and the import runs in the
// window's own loop one step per pass (gdpr_import_run), each line of its log
// at the top of the list with a tick or a cross. A run that ends without a
// failure says so and closes the window; after a failure the window stays
// open with its log, Load enabled again. Cancel or the close box end the
// loop between two requests.
//
// Window thread only.

#include <string_view>

namespace exchange {

// The item data of a log line: its mark.
inline constexpr int kLogUnmarked = 0;
inline constexpr int kLogTicked = 1;
inline constexpr int kLogCrossed = 2;

// Runs the window until it closes; returns 0. parent 0 means the main window.
int OpenGdprImportWindow(std::string_view accountCode, std::string_view username, std::string_view password,
                         int parent);

}  // namespace exchange
