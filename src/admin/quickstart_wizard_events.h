#pragma once
// The events of the quick-start wizard and the layout wizard
// (quickstart_wizard.h).
//
// The wizard's Ok checks the e-mail address and that the new report period's
// name is not taken, asks before archiving the current reports (not on a
// school without report periods), then sends, one step after another: the
// new report period, the school's name, e-mail and current period, the
// predefined layout (imported) when one was chosen, the form with that
// layout for the chosen season, and the administrator's name and form; with
// "Archive and remove" it marks the current students inactive. The lists
// come back from the server after each step. The first step the server
// refuses stops the wizard with "Unable to ..." and the server's reason; the
// window stays open with everything typed, and Ok again goes on from there
// (the period it created is not created twice).
//
// The layout wizard's Cancel closes it; nothing else of it acts.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace admin {

// Whether an e-mail address is accepted: exactly one "@", at least one "."
// and no space (the text trimmed first).
bool IsAcceptedWizardEmail(std::string_view address);

// The quick-start wizard opened for the main window (menu and the main
// loop's entry).
void OpenQuickstartWizardFromMenu();

// The layout wizard opened for the main window.
void OpenLayoutWizardFromMenu();

// Sets the handlers of both wizards' gadgets.
void ConnectQuickstartWizard();

}  // namespace admin
