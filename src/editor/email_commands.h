#pragma once
// The main loop's side of the E-Mail Documents window (15): its opening
// from the menu, the settings typed in it taken over into the school's
// details (never the password), Test, Start, Save Log and Exit. The window
// and the sending are the layouts subsystem's.
//
// Window thread only.

#include <cstdint>
#include <string>

#include "layouts/email_documents.h"

namespace mainwindow {

// The log file chosen with Save Log; empty at start.
inline std::string EmailLogFile;

// The outcome text of a Start from the result of a send.
std::string EmailOutcomeText(const layouts::EmailOutcome& outcome);

// The buttons' handlers.
void EmailTest();
void EmailStart();
void EmailExit();
void EmailSaveLog();

// Sets the handlers of the menu item and the window's gadgets.
void ConnectEmailCommands();

}  // namespace mainwindow
