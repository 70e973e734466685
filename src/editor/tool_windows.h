#pragma once
// The main loop's side of the Save list (window 47) and Local restore
// information (window 48) windows: the menu items that open them and their
// buttons and tree. The windows themselves are the core's.
//
// Window thread only.

namespace mainwindow {

// Sets the handlers of menus 122 and 123 and of the two windows' gadgets.
void ConnectToolWindows();

// "Restore" and a double click in the Local restore window: the copy
// selected in the tree, after its checks (each refusal a warning, a past
// report period shown among them), goes to the report editor's restore
// service.
void RestoreItemFromBackup();

}  // namespace mainwindow
