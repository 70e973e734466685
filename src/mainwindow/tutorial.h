#pragma once
// The tour of the main window's toolbars: each step a clue, a speech bubble
// in a borderless top-most window (52) whose pointer touches one toolbar
// button, and the player (window 53) with Play/Pause, Prev., Next and Stop
// tutorial at the main window's bottom right. While playing, the main
// window's timer 4 moves the tour a step every 2 seconds.
//
// Window thread only.

#include <string_view>

#include "kit/modal_loop.h"

namespace mainwindow {

// The clue window's key colour: its pixels are left out of the window.
inline constexpr int kClueKeyRed = 40, kClueKeyGreen = 80, kClueKeyBlue = 255;

// The steps of the tour: indexes 0 to 100, of which 0 to 11 hold steps.
inline constexpr int kLastTourStep = 100;
enum class TourAnchor { kMainToolbar, kStudentToolbar, kEditorToolbar };
struct TourStep {
  TourAnchor anchor;
  std::string_view button;  // the toolbar button's name
  std::string_view title;
  std::string_view text;
  int icon;
};
// The step at an index, or nullptr where there is none or it does not apply
// (the assessment step without the school's assessment, the administration
// step for a teacher).
const TourStep* TourStepAt(int index);

// Creates the clue window when the main window exists and it does not.
void OpenClueWindow();
// Creates the player when the main window and the clue window exist; shows
// it for x of 0 or more, hides it for x below 0.
void OpenTutorialPlayer(int x);
// Draws the clue and places its pointer's tip at (x, y) of the main window's
// inner area; x below 0 hides it (and with player the player too). Icon 0
// is the warning icon; an empty title is "Information".
void ShowClue(int x, int y, std::string_view text, std::string_view title, int icon, bool player);
// start 0 or more: shows that step or the next that applies; below 0: moves
// from the current step by step (1 forward, -1 back) to the next that applies.
void ShowToolbarClue(int start, int step);
// The height of the bubble drawn last (its bottom edge), for the tests.
int ClueBubbleBottom();

// The main toolbar's anchor of a button: the middle of the button, and the
// toolbar's vertical middle, in the main window's inner area.
int ToolbarButtonX(std::string_view name);
int ToolbarClueY();

// Sets the player's button handlers.
void ConnectTutorial();
// What the player's buttons and the message window's loop call: the tour's
// steps, its end ("Stop tutorial") and the playing state.
core::TutorialPlayerServices TutorialServices();

}  // namespace mainwindow
