#pragma once
// Small operations on numbered windows and gadgets that many windows share:
// the owner and disabled state of dialogs, closing a dialog, gadget
// attributes, showing a gadget by a flag, password fields, the selected
// items of list gadgets, list item columns and a beep.
//
// Dialogs: a dialog's window data holds the number of the window that opened
// it (its owner) while it is open and 0 while it is closed. Editing windows
// and wizards block their owner (disabled, its title emptied meanwhile) and
// refuse a second opening while they are in use.
//
// Window thread only.

#include <initializer_list>
#include <string>
#include <string_view>

namespace core {

// A value of SetGadgetAttributesIfChanged that leaves the attribute alone.
inline constexpr int kKeepAttribute = -65535;

// Makes owner the system owner of window; owner 0 removes the owner. Does
// nothing unless window exists and owner is 0 or exists.
void SetWindowOwner(int window, int owner);

// Disables a window and empties its title, or enables it and restores its
// title (the main window's own title, else the program title). Does nothing
// for window 0, for a window that does not exist, and for the clue and
// tutorial player windows (52, 53).
void SetWindowDisabled(int window, bool disabled);

// The labels and captions of a window's fixed layout that do not show
// their whole text at their font each take a smaller size of it.
void FitCutTexts(int window);

// A row of options or buttons, left to right: each gadget takes at least the
// width its caption needs, and the gadgets after it move right as far as it
// grew, so that each caption shows whole at the font of the others.
void WidenRowToCaptions(std::initializer_list<int> row);

// Hides a dialog, clears its window data and enables the owner it named.
void CloseDialogWindow(int window);

// Opening a blocking dialog: false, after telling the user "Cannot open
// window as it's already in use.", while the dialog exists and names an
// owner in its window data; true when it may open.
bool DialogWindowAvailable(int window);
// Records owner as the dialog's owner (system owner and window data) and,
// for a blocking dialog, disables the owner.
void AttachDialogToOwner(int window, int owner, bool blockOwner);

// Sets attribute 1 (a scroll area's inner width) to first and attribute 2
// (its inner height) to second, each only when it is not kKeepAttribute and
// differs from the current value.
void SetGadgetAttributesIfChanged(int gadget, int first, int second);

// Keeps flag as the gadget's data value and shows the gadget for flag 1,
// hides it for any other value.
void ShowGadgetWithFlag(int gadget, int flag);

// Shows the characters of a text field (show) or hides them behind a mask
// character, keeping its text and place. The field's data value mirrors its
// disabled state: the field is disabled when it is not 0, and takes the
// keyboard focus when it is 0.
void SwitchPasswordVisibility(int window, int gadget, bool show);

// The number of selected items of a list view, list icon or tree (0 for any
// other gadget).
int CountListItemsInState(int gadget);

// One character per item: "." for a selected item, " " for any other (every
// character " " for a gadget that is not a list view, list icon or tree).
std::string GadgetCheckedMask(int gadget);

// Fills columns 0 to count - 1 of a list item from the "\n"-separated fields
// of text; count 0 takes the number of fields (trailing "\n" ignored).
void SetListItemColumns(int gadget, int item, std::string_view text, int count);

// Sounds the system beep.
void PlayBeep(int frequencyHz, int durationMs);

}  // namespace core
