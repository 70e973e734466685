#pragma once
// The log-in window (window 1, "Teacher login"): the school's account code,
// the account's users to pick from, the password, the connection options,
// offline mode, the GDPR export and the links to help and support. It runs a
// loop of its own until a teacher has signed in or the window is closed.
//
// The account combo, the user list and the buttons follow the server
// client's log-in state (server/remembered_accounts.h): before each of its
// calls the window copies its fields into that state, afterwards it shows
// what the state says.

namespace mainwindow {

// How the log-in window ended.
enum class LoginEnd {
  kSignedIn,    // LoginAccepted: the start-up goes on with the account
  kQuit,        // QuitRequested: closed, or a newer forced version takes over
  kEndProgram,  // the fifth failed log-in, or the copy offer ended the program
};

// Builds the progress window, the log-in window (hidden) with its gadgets,
// timer and shortcuts, and the message window; fills the account combo and
// the user list from the remembered accounts and the command line. The
// connection options, hidden at first, are made once the window has been
// painted (RunTeacherLoginWindow), or when ShowLoginWindowState shows them
// before that.
void BuildTeacherLoginWindow();

// Starts decoding the pictures the log-in window shows on a worker thread, so
// that most are ready when the window is built (the building decodes those
// still waiting itself).
void StartDecodingLoginPictures();
// Waits until the worker started above has ended; nothing when none runs.
void WaitForLoginPictures();

// Builds the window, makes the copy offer, shows the window, logs in at once
// with a password from the command line, reminds of an old user list, and
// runs the loop until it ends. Hides the window at the end.
LoginEnd RunTeacherLoginWindow();

// Frees the log-in window and its gadgets (after a successful log-in).
void FreeTeacherLoginWindow();

// The log-in window's state shown on its gadgets again (after a change made
// from code).
void ShowLoginWindowState();

}  // namespace mainwindow
