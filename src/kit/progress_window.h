#pragma once
// The shared progress window "Internet access" (window 6) and waiting while
// taking window events.
//
// A long operation calls ShowProgressStep before each step (a total above 0
// starts a run, 0 counts one more step) and once with an empty text at the
// end. Each step waits 70 ms taking events, of which only the Cancel buttons
// of the progress windows and two buttons of the GDPR export window act;
// typing is held for the program's loop (plat::HoldEvent), so that keys
// typed during a wait (the editing keys among them: cut, copy, paste, undo,
// redo) reach the gadget they were typed into once the wait is over, in the
// order pressed; so is the choice of an entry of a list (the Report and Form
// lists), which the program follows then; and so is a window's new size (the main window comes up, or is
// sized, while a report's pictures or a save are on their way), so that the
// window is laid out for it; so are the clicks into the report boxes, the
// pupil list and lists (plat::IsEventToHold), done in their turn among the
// keys; every other event taken meanwhile is dropped.
// The window never takes the keyboard from the window it covers.
//
// Cancel sets RequestAbortFlag, which a request thread reads between its
// attempts: the one value shared between threads here.

#include <atomic>
#include <cstdint>
#include <string_view>

#include "platform/event.h"

namespace core {

// A key refused because the keys held through a wait reached their bound:
// it beeps as a full report box does, and the progress window says so
// (its key down does; its character and release pass silently).
inline constexpr int kHeldKeysBeepHz = 2000;
inline constexpr int kHeldKeysBeepMs = 100;
inline constexpr std::string_view kHeldKeysFullText = "Typing paused: no more keys can be kept until the program is ready";
void RefuseHeldKey(const plat::Event& event);

// 1 once the user cancelled the running request or progress run; cleared
// when a run starts and by each server request at its start.
extern std::atomic<std::int32_t> RequestAbortFlag;
// 1 once the user cancelled printing (window 49); cleared by the printing.
extern std::int32_t PrintCancelled;
// The Exit button of a run that a click during its waits ends (0: none;
// window thread), set for the run's length: the click sets RunExitClicked,
// which aborts the request under way and each one started after it until
// the run clears it.
extern std::int32_t RunExitGadget;
extern std::atomic<std::int32_t> RunExitClicked;
// Clicks on the GDPR export window taken during a wait.
struct GdprExportClick {
  static constexpr std::int32_t kHelp = 1;
  static constexpr std::int32_t kCancel = 2;
};
extern std::int32_t GdprExportClickFlags;

// The current run: step number (1 at the start) and total; kept after the
// window is hidden.
extern std::int32_t ProgressStepCount;
extern std::int32_t ProgressStepTotal;

inline constexpr std::string_view kCancellingText = "Cancelling, please wait...";

// Builds window 6 hidden in its short form: the "Internet access" banner, the
// step line 107, the Cancel button 108 (bound to CancelServerWait) and the
// status bar 8 with a progress bar.
void BuildInternetAccessWindow();
// Builds window 6 unless it is open: the window is made when a run first
// shows it, so the log-in window does not wait for it.
void EnsureInternetAccessWindow();

// Starts (total not 0; tall: the form with the Cancel button), advances
// (total 0) or, with an empty text, ends a progress run. The step line shows
// "3/11 - text..." while the total is above 1, else "text...".
void ShowProgressStep(std::string_view text, std::int32_t total = 0, bool tall = false);

// Lets milliseconds pass in waits of up to 10 ms for window events; only
// waits without an event count. Acts on the Cancel buttons (108, 200) and the
// GDPR export's Help and Cancel (135, 137), holds typing and window sizes,
// drops every other event.
void WaitWhileProcessingEvents(std::int32_t milliseconds);
// The same for the events already waiting, without waiting for more (long
// runs take them between pieces of work).
void TakeWaitingEvents();

// The Cancel button of window 6: sets RequestAbortFlag, shows
// "Cancelling, please wait..." and disables the button.
void CancelServerWait();

// The progress bar of window 6's status bar (0 to 100), for request waits.
void SetProgressBar(int percent);

}  // namespace core
