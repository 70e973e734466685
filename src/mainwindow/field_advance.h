#pragma once
// Return in the edit windows that add a Return shortcut: the keyboard focus
// moves from field to field along the window's chain instead of the window
// closing; in a gadget that is not in the chain, and on the chain's last
// gadget, Return does nothing. And the "Show tutorial" switch of the help
// menu, which starts or stops the tour of the main window.
//
// Window thread only.

#include <span>

namespace mainwindow {

// The gadgets that Return steps through in one window, in order. `loops`:
// Return on the last gadget goes back to the second (a list and the button
// that adds from it).
struct FieldAdvanceChain {
  int menu;    // the menu id of the window's Return shortcut
  int window;
  std::span<const int> gadgets;
  bool loops = false;
};
std::span<const FieldAdvanceChain> FieldAdvanceChains();

// The gadget that Return in `focused` of the chain of `menu` moves to, or -1
// when it does not move.
int NextFieldOnReturn(int menu, int focused);

// Switches the tour on or off (menu 603).
void SwitchTutorial();

// Sets the handlers of the Return shortcuts and of the switch.
void ConnectFieldAdvance();

}  // namespace mainwindow
