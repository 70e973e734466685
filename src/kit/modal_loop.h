#pragma once
// Services that the windows with loops of their own (the message window, the
// text input window) need from the main window and the tutorial, which live in
// higher subsystems. The main window sets these handlers at start-up; until
// then the events they would take are dropped.
//
// Window thread only.

#include <cstdint>
#include <functional>

namespace plat {
struct Event;
}

namespace core {

// Receives every timer event that a modal loop takes, with its window and
// timer number, so that the main window's timers keep running while a
// message waits.
void SetMainWindowTimerHandler(std::function<void(int window, int timer)> handler);
// Receives the size events of the main window taken by the text input loop.
void SetMainWindowSizeHandler(std::function<void()> handler);
// Whether each handler is set (for the program's list of hooks).
bool MainWindowTimerHandlerSet();
bool MainWindowSizeHandlerSet();

// The tour of the main window's toolbar, whose player (window 53) stays
// usable while a message waits.
struct TutorialPlayerServices {
  // Shows the clue of a step (-1: the current one) moved by delta.
  std::function<void(int step, int delta)> showToolbarClue;
  // The tutorial was stopped: the "Show tutorial" option is cleared and the
  // clue window and the player are hidden.
  std::function<void()> stopTutorial;
  // The automatic tour was started (true) or paused (false).
  std::function<void(bool playing)> playingChanged;
};
void SetTutorialPlayerServices(TutorialPlayerServices services);

// The tour's state: 1 while it advances by itself on the main window's timer
// 4; and the step whose clue was shown last.
inline std::int32_t TutorialPlaying = 0;
inline std::int32_t ToolbarTourStep = 0;
TutorialPlayerServices TutorialPlayerServicesInForce();

// For the loops: hands a timer event to the main window's timer handler.
void ForwardTimerEvent(const plat::Event& event);
// For the loops: hands a main window size event to its handler.
void ForwardMainWindowSize();
// For the message loop: acts on a click on one of the tutorial player's
// buttons (145 to 148); `playing` is the loop's own playing state. False when
// the gadget is not one of them.
bool HandleTutorialPlayerButton(int gadget, bool& playing);

}  // namespace core
