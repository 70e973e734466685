#pragma once
// The main loop's side of the setup wizard: the Setup wizard command, which
// starts the wizard on its first page with a fresh copy of the school's
// contact details, and the pages' buttons. Back and Next hide the page and
// open its neighbour in the page's place; Cancel, and Ok on the last page,
// close the wizard. Nothing typed or chosen on the pages is sent or stored.
// The pages themselves are the administration subsystem's.
//
// Window thread only.

namespace mainwindow {

// The Setup wizard command.
void StartSetupWizard();

// Sets the handlers of the command and of the pages' gadgets.
void ConnectSetupWizard();

}  // namespace mainwindow
