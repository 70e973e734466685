// The window commands (admin_commands.h).

#include "mainwindow/admin_commands.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <string>

#include "core/record_lookups.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "kit/message_window.h"
#include "layouts/layout_lists.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/student_list.h"
#include "platform/requester.h"

namespace mainwindow {

using namespace ids;

namespace {

// Ties menu ids to administration windows through a table whose rows carry a guard and a refusal
// text. ConnectAdminCommands gives the rows' ids a handler that calls RunWindowCommand, which
// finds the row, tests its guard in PassesGuard and hands over to Open. Except for the Layouts
// window and a connected quick-start service, Open ends in the opener that other code has plugged
// into the shared Openers map. The two set-for-all commands bypass the table: they write straight
// into the student array and redraw the list.
constexpr std::array<WindowCommand, 16> kWindowCommands = {{
    {kMenuImages, "Images", WindowGuard::kImagesFree, ""},
    {kMenuGdprExport, "GDPR data export", WindowGuard::kAdministrator, "Only the Administrator can export data."},
    {kMenuGdprImport, "GDPR data import", WindowGuard::kAdministrator, "Only the Administrator can import data."},
    {kMenuTeachers, "Teachers", WindowGuard::kNone, ""},
    {kMenuForms, "Forms", WindowGuard::kLayoutsExist, ""},
    {kMenuStudents, "Students", WindowGuard::kReportsAndForms, ""},
    {kMenuSubjects, "Subjects", WindowGuard::kNone, ""},
    {kMenuReports, "Reports", WindowGuard::kNone, ""},
    {kMenuDocuments, "Documents", WindowGuard::kNone, ""},
    {kMenuStudentManager, "Student Manager", WindowGuard::kCurrentPeriod, "You can't use management with past reports."},
    {kMenuStudentAssessment, "Student Assessment", WindowGuard::kCurrentPeriod,
     "You can't use assessment with past reports."},
    {kMenuAttendance, "Attendance", WindowGuard::kCurrentPeriod, "You can't use attendance with past reports."},
    {kMenuQuickstartWizard, "Quick-start wizard", WindowGuard::kNone, ""},
    {kMenuStudentWizard, "Student wizard", WindowGuard::kNone, ""},
    {kMenuLayoutWizard, "Layout wizard", WindowGuard::kNone, ""},
    {kMenuLegacyPastReports, "Legacy past reports", WindowGuard::kNone, ""},
}};

// The map is a local static, built on the first call, so an opener can be plugged in whatever
// order the program's parts are set up in.
std::map<int, std::function<void()>>& Openers() {
  static std::map<int, std::function<void()>> openers;
  return openers;
}

// Layouts has no row in the table and gets here only from the question of the Forms guard. For the
// quick-start wizard the service comes first; without one it falls through to the plugged-in
// opener like the other windows.
void Open(int menu) {
  if (menu == kMenuLayouts) {
    layouts::OpenLayoutsWindow(kMainWindow);
    return;
  }
  if (menu == kMenuQuickstartWizard && Services().openQuickstartWizard) {
    Services().openQuickstartWizard();
    return;
  }
  RunWindowOpener(menu);
}

bool AskToAddFirst(std::string_view what) {
  return core::AskYesNo(std::string(what) + "\r\rWould you like to do this now?", 0, core::MessageFlags::kQuestion) ==
         plat::kAnswerYes;
}

// Tells the user the reason itself, so the caller just stops on false. Where a layout, report or
// form is missing it refuses even after a Yes: the window for adding the missing item is opened
// instead, and the user gives the first command again afterwards.
bool PassesGuard(const WindowCommand& command) {
  switch (command.guard) {
    case WindowGuard::kNone:
      return true;
    case WindowGuard::kAdministrator:
      if (core::UserIsAdministrator != 0) return true;
      core::ShowWarningMessage(command.refusal);
      return false;
    case WindowGuard::kCurrentPeriod:
      // The report on screen is of the school's current report period.
      if (core::CurrentReportId == core::SchoolDetails.report) return true;
      core::ShowWarningMessage(command.refusal);
      return false;
    case WindowGuard::kImagesFree:
      // Passing this guard also claims the Images window for the main window. Finding the main
      // window already recorded counts as free, so giving the command twice is not refused.
      if (ImagesRequesterWindow == 0 || ImagesRequesterWindow == kMainWindow) {
        ImagesRequesterWindow = kMainWindow;
        return true;
      }
      core::ShowClickOkMessage("Images system being used by another window, please close the other window first.");
      return false;
    case WindowGuard::kLayoutsExist:
      if (!core::LayoutList.empty()) return true;
      if (AskToAddFirst("No layouts available.\x1bYou need to 'add' a layout before any [forms]."))
        Open(kMenuLayouts);
      return false;
    case WindowGuard::kReportsAndForms:
      // Reports are checked before forms, so with both missing the user is asked about reports
      // alone.
      if (core::CountVisibleReports() == 0) {
        if (AskToAddFirst("No reports available.\x1bYou need to 'add' a report before any [students]."))
          Open(kMenuReports);
        return false;
      }
      if (core::FormList.empty()) {
        if (AskToAddFirst("No [forms] available.\x1bYou need to 'add' a [form] before any [students]."))
          Open(kMenuForms);
        return false;
      }
      return true;
  }
  return false;
}

void SetAttendanceForAll(bool attended) {
  const std::string answer = plat::InputRequester(
      attended ? "Set attended for all listed." : "Set total for all listed.",
      attended ? "Enter attended value (blank to cancel)" : "Enter total value (blank to cancel)", "");
  const std::optional<std::int32_t> value = TypedAttendanceValue(answer);
  // A blank answer leaves the list untouched, while one without leading digits, such as "x", gives
  // 0 and is written.
  if (!value) return;
  const int count = std::min(core::StudentArrayCount, core::StudentArrayLimit);
  for (int i = 0; i < count; ++i) {
    core::StudentRecord& student = core::StudentArray[static_cast<std::size_t>(i)];
    (attended ? student.attended : student.total) = *value;
  }
  DrawStudentList();
}

}  // namespace

std::span<const WindowCommand> WindowCommands() { return kWindowCommands; }

void SetWindowOpener(int menu, std::function<void()> open) { Openers()[menu] = std::move(open); }

bool WindowOpenerSet(int menu) {
  // Setting an empty function leaves its key in the map, so finding the key is not enough: the
  // function must be callable too.
  const auto found = Openers().find(menu);
  return found != Openers().end() && found->second;
}

bool RunWindowOpener(int menu) {
  if (!WindowOpenerSet(menu)) return false;
  // A copy: the opener may plug in another.
  const std::function<void()> open = Openers()[menu];
  open();
  return true;
}

void RunWindowCommand(int menu) {
  for (const WindowCommand& command : kWindowCommands) {
    if (command.menu != menu) continue;
    if (!PassesGuard(command)) return;
    // The editor's unsaved changes are queued before a data run.
    if (command.guard == WindowGuard::kAdministrator && Services().queueChangedParagraphs)
      Services().queueChangedParagraphs();
    Open(menu);
    return;
  }
}

// Reading stops at the first character that is not a digit: " 12a " gives 12, and "-5" gives 0
// because the sign comes first.
std::optional<std::int32_t> TypedAttendanceValue(std::string_view answer) {
  const std::string_view trimmed = core::TrimBlanks(answer);
  if (trimmed.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : trimmed) {
    if (c < '0' || c > '9') break;
    // Capping after each digit keeps the value at 2147483647 or less, so the next multiplication
    // fits 64 bits and the final cast loses nothing; 99999999999 ends as 2147483647.
    value = std::min<std::int64_t>(value * 10 + (c - '0'), INT32_MAX);
  }
  return static_cast<std::int32_t>(value);
}

void ConnectAdminCommands() {
  for (const WindowCommand& command : kWindowCommands) {
    // The handler holds just the id; the guard is tested when the command is given, not when it is
    // connected.
    const int menu = command.menu;
    SetMenuHandler(menu, [menu] { RunWindowCommand(menu); });
  }
  SetMenuHandler(kMenuSetAttendedForAll, [] { SetAttendanceForAll(true); });
  SetMenuHandler(kMenuSetTotalForAll, [] { SetAttendanceForAll(false); });
}

}  // namespace mainwindow
