#pragma once
// Numbered pop-up menus. Item ids are menu numbers: a chosen item arrives as
// EventKind::kMenu with that id and the window the menu was shown over.

#include <string>
#include <string_view>

namespace plat {

// Creates (or re-creates, emptied) pop-up menu `menu`, or a free number; it
// becomes the current menu that the Add calls fill. Returns its number or -1.
int CreatePopupMenu(int menu);
bool IsMenu(int menu);
void FreeMenu(int menu);

// Adds to the current menu (or the sub-menu opened last). `image`: an image
// number shown 16x16, -1 none.
void AddMenuItem(int item, std::string_view text, int image = -1);
void AddMenuSeparator();
void OpenSubMenu(std::string_view title, int image = -1);
void CloseSubMenu();

// Item operations on menu `menu` (its sub-menus included).
void SetMenuItemChecked(int menu, int item, bool checked);
bool IsMenuItemChecked(int menu, int item);
void DisableMenuItem(int menu, int item, bool disable);
bool IsMenuItemDisabled(int menu, int item);
void SetMenuItemText(int menu, int item, std::string_view text);
std::string GetMenuItemText(int menu, int item);

// Shows the menu over `window` at screen coordinates x, y (kAtPointer: at the
// mouse pointer) and returns at once; the choice comes as a menu event.
inline constexpr int kAtPointer = -1;
void ShowPopupMenu(int menu, int window, int x = kAtPointer, int y = kAtPointer);
// Shows it just under a gadget, left-aligned with it.
void ShowPopupMenuUnderGadget(int menu, int gadget);

}  // namespace plat
