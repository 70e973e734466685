#pragma once
// The server client's window services (server/ui_hooks.h) given the window
// kit's own procedures: the progress window "Internet access", the message
// window and the system shell. Set once at start-up, before the log-in
// window.

namespace mainwindow {

void ConnectServerClientToWindows();

}  // namespace mainwindow
