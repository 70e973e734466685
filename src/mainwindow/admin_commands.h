#pragma once
// The menu commands that open the administration windows, the wizards and
// the tool windows, each after its guard, and the student list's commands
// that set the attendance figures of every listed student.
//
// The windows belong to other parts of the program: each plugs its opener
// in with SetWindowOpener; until then its command passes the guard and
// opens nothing. The Save list, Local restore, Layouts and Statement Banks
// windows, whose commands need no guard here, set their own handlers.
//
// Window thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace mainwindow {

// What must hold before a window opens.
enum class WindowGuard {
  kNone,
  kAdministrator,   // the signed-in user is the school's administrator
  kCurrentPeriod,   // the report on screen is of the school's current period
  kImagesFree,      // no other window uses the Images window as its picker
  kLayoutsExist,    // the Forms window: a layout to give the forms
  kReportsAndForms  // the Students window: a report period and a form
};

struct WindowCommand {
  int menu;
  std::string_view window;
  WindowGuard guard;
  std::string_view refusal;  // the warning of a refused guard, where it has one
};
std::span<const WindowCommand> WindowCommands();

// Plugs in (or, with an empty function, takes out) the opener of a menu
// command's window.
void SetWindowOpener(int menu, std::function<void()> open);
// Whether a window is plugged in for the menu id.
bool WindowOpenerSet(int menu);
// Runs the opener plugged in for the menu id; false when there is none.
bool RunWindowOpener(int menu);

// Runs the command of a menu id of WindowCommands().
void RunWindowCommand(int menu);

// The attended (147) or total (148) value typed for every listed student:
// the digits at the start of the trimmed answer, 0 without any; nullopt
// for an empty answer.
std::optional<std::int32_t> TypedAttendanceValue(std::string_view answer);

// Sets the handlers of the commands.
void ConnectAdminCommands();

}  // namespace mainwindow
