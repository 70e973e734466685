#pragma once
// The menu commands that open the settings windows (School Details, GDPR
// information, Fonts and Colours, Format and page settings, Grades), each after filling the window's copy of the school details
// (core/settings_drafts.h), and the Grades window's command that writes the
// default grade options into its list.
//
// The windows plug themselves in with SetWindowOpener (admin_commands.h);
// while a window is not plugged in, its command does nothing at all (its copy
// is not touched either), and so for a user who is not the administrator.
//
// Window thread only.

#include <span>
#include <string_view>

#include "platform/colour.h"

namespace mainwindow {

// One row of the default grade options: a scale's name and its grades ("$"
// stands for a value the teacher types).
struct DefaultGradeOption {
  std::string_view name;
  std::string_view options;
};
// The ten rows, in list order.
std::span<const DefaultGradeOption> DefaultGradeOptions();

// Text colour of a row written with the default options.
inline constexpr plat::Colour kDefaultGradeOptionColour = plat::RGB(32, 48, 112);

// Menu 434: after the user confirms, rows 0 to 9 of the grade list get the
// default options, ticked; the rows below are left as they are. Nothing is
// sent: the Grades window's Ok stores the list.
void WriteDefaultGradeOptions();

// Sets the handlers of the commands.
void ConnectSettingsWindowCommands();

}  // namespace mainwindow
