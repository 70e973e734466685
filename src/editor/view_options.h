#pragma once
// The View menu's options (pop-up menu 3) and "Show speed" of the Advanced
// menu (pop-up menu 7): each command changes one option, keeps the menu's
// check marks in step, has the editor drawn or laid out again and, except
// the zoom and "Show speed", stores the option in the account's settings
// file, from which the next start reads it.
//
// Window thread only.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/personal_settings.h"

namespace mainwindow {

// What the editor needs after a switch changed.
enum class ViewFollowUp {
  kNothing,
  kRedrawBoxes,                 // every writer box drawn again
  kLayout,                      // the editor laid out again
  kLayoutAndStatements,         // ... and the statement list redrawn
  kLayoutAndStudentStatuses,    // ... and every student's status recomputed
};

// An on/off option: its menu item, its field of core::Settings, its settings
// key and what follows a change.
struct ViewSwitch {
  int menu;
  std::int32_t core::PersonalSettings::*option;
  std::string_view key;
  ViewFollowUp followUp;
};
std::span<const ViewSwitch> ViewSwitches();

// A group of choices: its first and last menu item and the settings key
// ("" when the choice is not stored).
struct ViewChoice {
  int first;
  int last;
  std::int32_t core::PersonalSettings::*option;
  std::string_view key;
};
std::span<const ViewChoice> ViewChoices();

// Runs the command of a menu id of the tables above or "Show speed".
void ViewOptionCommand(int menu);

// Sets the handlers of the View menu's options.
void ConnectViewOptions();

}  // namespace mainwindow
