#pragma once
// The save, refresh, previous and next student and exit-without-saving
// commands of the main window, and the Save list's Delete.
//
// Window thread only.

#include <cstdint>

namespace mainwindow {

// The earliest date value at which the lists may be refreshed again; 0 at
// start-up.
inline std::int64_t NextRefreshTime = 0;

// Deletes the queued changes of the Save list's selected rows, by their
// place in the list, after asking.
void DeleteSelectedSaveListItems();

// Sets the handlers of the commands' menu items and of the Save list.
void ConnectSaveCommands();

}  // namespace mainwindow
