#pragma once
// The program's one event loop once the main window stands: every window's
// events are taken here without waiting and handed to their handlers; an
// empty pass does the idle work and sleeps 1 ms.
//
// Handlers of later subsystems plug in by id: SetMenuHandler for a menu id
// (or a range of them), SetGadgetHandler for a gadget number (both in
// kit/loop_handlers.h, with the state of the event being handled), and the
// services below for what the loop, the idle work and the shutdown call. A
// menu id or gadget without a handler does nothing.
//
// Window thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/local_backups.h"
#include "kit/loop_handlers.h"
#include "platform/event.h"
#include "platform/window.h"
#include "roster/assessment_grid.h"
#include "roster/student_manager.h"

namespace writing {
struct WriterBox;
}

#include "mainwindow/startup_state.h"

namespace mainwindow {

// The state of the event being handled is the loop registry's
// (kit/loop_handlers.h).
// QuitRequested and InactivityDeadline are the start-up's (startup_state.h).
inline std::int32_t SetupWizardStarted = 0;
// State kept for the window handlers: the grid windows' flags are theirs.
inline std::int32_t& StudentManagerVisible = roster::StudentManagerVisible;
inline std::int32_t& AssessmentGridVisible = roster::AssessmentGridVisible;

// The program's monotonic millisecond counter.
std::int64_t MillisecondClock();

// --- Services of other subsystems ---------------------------------------------
// Set by the subsystems that own them; an empty one does nothing (or, for
// the ones that give a result, reads as "nothing done").
struct LoopServices {
  // Report writing and the server client.
  std::function<void()> queueChangedParagraphs;
  // Saves the queued paragraphs; true when the save went through (the
  // auto-save countdown then starts again). reportNothing: the Save command
  // says "Nothing to save." when nothing is queued; auto-save and shutdown
  // stay silent.
  std::function<bool(bool reportNothing)> saveParagraphsToServer;
  std::function<void(int force)> layoutReportEditor;
  std::function<void()> leaveGroupWritingMode;
  std::function<void()> writeUndoJournal;
  std::function<void()> writeRedoJournal;
  std::function<void()> fillEmailRecipientsList;
  std::function<void(std::int32_t studentId, int owner)> openStudentEditWindow;
  std::function<void()> openQuickstartWizard;
  // Puts a restore copy chosen in the Local restore window into the open
  // report's box of its subject (the copy's checks are done); nothing
  // happens when no box of that subject is open.
  std::function<void(const core::LocalBackupCopy& copy)> restoreBackupCopy;
  // The writer boxes of the report on screen, in order.
  std::function<std::vector<const writing::WriterBox*>()> writerBoxes;
  // Idle work and timers.
  std::function<void()> drawWriterBoxesStep;      // timer 0
  std::function<std::int32_t()> editorScrollRequest;
  std::function<void()> fitCustomSurfaceCanvas;   // timer 1, zoom control changed
  std::function<void()> showToolbarClue;          // timer 4
  std::function<void()> clearReportBoxDrawnFlags;
  std::function<void()> clearAllDrawnFlags;
  std::function<void()> redrawGridLayoutPreview;
  std::function<bool()> dictionaryReady;
  std::function<void(const std::string& words)> addUserWords;
  std::function<void(std::int32_t studentId)> drawStudentManagerList;
  std::function<void(std::int32_t studentId)> drawAssessmentGrid;
  // Start-up.
  std::function<void()> rebuildStatementBankList;
  std::function<void(const std::string& bank, int onlyGadget)> selectSubjectInPickLists;
  std::function<void(const std::string& bank)> showStatementsForSubject;
  std::function<void()> cancelPrinting;
  // The drop events (every kDrop event).
  std::function<void()> handleDrop;
  // The field hints, before a gadget's handler.
  std::function<void()> fieldHints;
};
LoopServices& Services();

// Values the idle work watches that other subsystems set.
inline std::int32_t SpellingRedrawRequested = 0;
// Set at the end of the start-up: the first idle pass, once the main window
// has its size, shows the current subject of the first report (1).
inline std::int32_t ShowSubjectWhenIdle = 0;
inline std::int32_t AdminMessageShown = 0;
inline std::int32_t PendingPanScroll = 0;
inline std::int32_t GestureFlags = 0;
inline std::int32_t GestureFlagsSeen = 0;
inline std::int32_t UserWordsAdded = 0;
inline std::int32_t AutoSaveSecondsLeft = 0;
inline std::int64_t NextAutoSaveTime = 0;  // core::DateValue of the next automatic save
inline std::string ShownAutoSaveText;      // the countdown text last written
inline std::int32_t ShownConnectionState = -2;  // none shown yet
inline std::int32_t SlateReinitRequested = 0;
inline std::int32_t SlateInUse = 0;
inline std::int32_t SlateEnabled = 0;
inline std::int32_t SlateFrameCounter = 0;
inline std::int32_t ShowTutorialOption = 0;

// --- Touch, tablet mode and the slate ---------------------------------------
// The window callback of window 7: a tablet-mode change asks the idle work
// to restart the slate; gestures keep the pan state (GestureFlags,
// PendingPanScroll). This platform sends neither.
void MainWindowCallback(const plat::SystemNotification& message);
// Opens (1) or closes (0) the slate over parentWindow (window 7 when that
// does not exist). False when the slate screen is not available here.
bool OpenSlateWindow(int open, int parentWindow);
// Starts (true) or closes the on-screen touch keyboard; false when there is none.
bool ShowTouchKeyboard(bool show);

// Sets NextAutoSaveTime to now plus the chosen auto-save period (nothing
// when auto-save is off).
void ScheduleAutoSave();
// The connection indicator of status fields 5 (text) and 4 (icon) for a
// ServerChoice value (below 0: offline).
struct ConnectionIndicator {
  const char* text;
  int icon;
};
ConnectionIndicator ConnectionIndicatorOf(std::int32_t serverChoice);
// Writes the indicator when ServerChoice differs from what is shown.
void ShowConnectionState();

// --- The loop ---------------------------------------------------------------
// Hands one event to its handler (the dispatch of one pass).
void DispatchEvent(const plat::Event& event);
// Runs the loop from its entry until QuitRequested is set. Each pass first
// puts back the typing and window sizes that a wait or a message held
// (plat::HoldEvent).
void MainEventLoop();
// One idle pass without the closing sleep.
void DoIdleWork();

// Close handling of one window, and size handling (also called for the
// main window once at start-up).
void HandleWindowClose(int window);
void HandleWindowSize(int window);

}  // namespace mainwindow
