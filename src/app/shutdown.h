#pragma once
// The end of the run: the teacher's changed lists are sent, the last choices
// and the search history stored, every pending paragraph saved or kept in
// the pending saves stack, and a waiting update handed over.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/startup_state.h"

namespace mainwindow {

// ExitWithoutSaving, set with QuitRequested by the confirmed "Exit without
// saving?", is the start-up state's (mainwindow/startup_state.h).

// Runs the shutdown once, after the main loop.
void ShutDown();

// Fetches and starts the new program when UpdateOnExit is set; every failure
// ends in one message offering the manual download.
void HandOverToUpdate();

// The arguments the new program is started with: the program's file name,
// then "-licence" and the account code and "-username" and the user name,
// each only when it and the values before it are not empty. The password is
// never passed: the teacher signs in again.
std::vector<std::string> UpdateProgramArguments(std::string_view programFile, std::string_view accountCode,
                                                std::string_view username);

}  // namespace mainwindow
