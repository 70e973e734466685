/*
 * Keeps the callbacks registered by the main window and the tutorial, and calls them for window
 * loops that take events themselves. The tour buttons keep three things in step: the caller's
 * playing flag, the button's state and the timer on the main window.
 */
#include "kit/modal_loop.h"

#include <utility>

#include "core/ids.h"
#include "platform/event.h"
#include "platform/gadget.h"

namespace core {

namespace {

std::function<void(int, int)> g_timerHandler;
std::function<void()> g_sizeHandler;
TutorialPlayerServices g_tutorial;

// Pauses the automatic tour when it plays.
void PauseTour(bool& playing) {
  // Previous, Next and Stop come here whether or not the tour plays; when it does not, no timer is
  // removed and no pause is reported.
  if (!playing) return;
  playing = false;
  plat::SetGadgetState(ids::kTutorialPlayPauseButton, 0);
  plat::RemoveWindowTimer(ids::kMainWindow, ids::kTutorialTimer);
  if (g_tutorial.playingChanged) g_tutorial.playingChanged(false);
}

void ShowClue(int delta) {
  if (g_tutorial.showToolbarClue) g_tutorial.showToolbarClue(-1, delta);
}

}  // namespace

void SetMainWindowTimerHandler(std::function<void(int window, int timer)> handler) {
  g_timerHandler = std::move(handler);
}

void SetMainWindowSizeHandler(std::function<void()> handler) { g_sizeHandler = std::move(handler); }

// Replaces all the services together, so a member left empty switches that one off.
void SetTutorialPlayerServices(TutorialPlayerServices services) { g_tutorial = std::move(services); }
TutorialPlayerServices TutorialPlayerServicesInForce() { return g_tutorial; }
bool MainWindowTimerHandlerSet() { return bool(g_timerHandler); }
bool MainWindowSizeHandlerSet() { return bool(g_sizeHandler); }

void ForwardTimerEvent(const plat::Event& event) {
  // Other kinds of event are ignored, so a caller need not check the kind first.
  if (event.kind == plat::EventKind::kTimer && g_timerHandler) g_timerHandler(event.window, event.timer);
}

void ForwardMainWindowSize() {
  if (g_sizeHandler) g_sizeHandler();
}

bool HandleTutorialPlayerButton(int gadget, bool& playing) {
  switch (gadget) {
    case ids::kTutorialPlayPauseButton:
      if (playing) {
        PauseTour(playing);
      } else {
        playing = true;
        plat::SetGadgetState(ids::kTutorialPlayPauseButton, 1);
        // Moves on one clue at once, before the timer's first tick.
        ShowClue(1);
        plat::AddWindowTimer(ids::kMainWindow, ids::kTutorialTimer, ids::kTutorialTimerInterval);
        if (g_tutorial.playingChanged) g_tutorial.playingChanged(true);
      }
      return true;
    case ids::kTutorialPreviousButton:
      PauseTour(playing);
      ShowClue(-1);
      return true;
    case ids::kTutorialNextButton:
      PauseTour(playing);
      ShowClue(1);
      return true;
    case ids::kTutorialStopButton:
      // Pausing first means the timer is already removed when stopTutorial runs.
      PauseTour(playing);
      if (g_tutorial.stopTutorial) g_tutorial.stopTutorial();
      return true;
    default:
      return false;
  }
}

}  // namespace core
