#pragma once
// The main window's part of the run: after a successful log-in with the
// school's lists downloaded, RunMainWindow builds the main window, finishes
// the start-up, runs the main loop and shuts down in order.
//
// Window thread only.

#include <cstdint>
#include <string>

namespace mainwindow {

// Builds the main window, finishes the start-up, runs the loop and shuts
// down; the process's exit code (0).
int RunMainWindow();

// The steps of RunMainWindow, for callers that need them apart.
// Sets the main loop's handlers of the student panel, the toolbars, the
// Save list and Local restore windows and the quit command.
void ConnectStudentPanel();
// Step 3 of building window 7: the unsent texts of earlier runs are read,
// then the current report period and the form combos are chosen.
void PrepareStudentPanel();
// Builds window 7 with its gadgets, toolbars and menus and prepares the
// student panel. False when the window cannot be opened.
bool BuildMainWindowForUser();
// Finishes the start-up once window 7 exists (status bar, message window,
// printing window, fonts, catalogues, shortcuts, the terms, the offline
// notice, splitters, timers, the current subject, auto-save), and shows the
// window. False when the terms were declined or the fonts could not be
// loaded: the loop must not run.
bool FinishMainWindowStartUp();

// The current subject at start-up from the last subject and the report's
// boxes ("Literacy" when none); sets core::CurrentSubjectName and Id and
// the last bank text.
void ChooseStartingSubject();

// The terms' question (title, chr(27), the body).
std::string TermsText();

// Snapshot of the pending saves as the run found them (taken at the start of
// the main window); the shutdown after "Exit without saving" keeps these.
void RememberPendingSavesAtStart();

}  // namespace mainwindow
