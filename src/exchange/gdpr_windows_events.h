#pragma once
// The GDPR export run and the buttons of the GDPR information window
// (gdpr_windows.h).
//
// The export runs in a loop of its own until its window closes: first,
// when the server allows it (once every 90 days) and the administrator
// agrees, it brings the local copies of all the school's data up to date;
// then Save writes them into a GDPR data file (gdpr_file.h) named by the
// administrator. The file is written under a temporary name and takes its
// name only once it is complete; Cancel, or a failure, leaves no file. The
// callers let only the school's administrator in, after a validated log-in.
//
// "Forget !" asks the server to delete the school's personal data; only
// the administrator may ask.
//
// Window thread only.

#include <string_view>

namespace exchange {

// Runs the export for the user (the password as typed) over the owner
// window (0: the main window), which is disabled meanwhile. Returns 0 once
// the export window is closed.
int OpenGdprExportWindow(std::string_view username, std::string_view password, int owner);

// Sets the handlers of the information window's buttons and fields, and
// of the export window's gadgets outside its run.
void ConnectGdprWindows();

}  // namespace exchange
