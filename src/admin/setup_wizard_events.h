#pragma once
// The events of the setup wizard: the Setup wizard command, which
// starts the wizard on its first page with a fresh copy of the school's
// contact details, and the pages' buttons. Back and Next hide the page and
// open its neighbour in the page's place; Cancel, and Ok on the last page,
// close the wizard. Nothing typed or chosen on the pages is sent or stored.
// The pages themselves are built by admin/setup_wizard.h.
//
// Window thread only.

namespace mainwindow {

// The Setup wizard command.
void StartSetupWizard();

// Sets the handlers of the pages' gadgets (the command's is set beside it,
// in app/run_main_window.cpp).
void ConnectSetupWizard();

}  // namespace mainwindow
