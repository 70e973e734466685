// The student list's commands (pupil_list_commands.h).

#include "mainwindow/pupil_list_commands.h"

#include <algorithm>
#include <string_view>

#include "core/ids.h"
#include "core/personal_settings.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/student_array.h"
#include "core/terminology.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/student_list.h"
#include "server/list_downloads.h"
#include "server/report_period_lists.h"
#include "server/uploads.h"

namespace mainwindow {

using namespace ids;

namespace {

// Passed to each upload and download of the layout commands.
constexpr int kListStatusBar = core::ids::kInternetAccessStatusBar;

// The service is optional; while it is not set, the recipients list is simply left as it is.
void FillEmailRecipients() {
  if (Services().fillEmailRecipientsList) Services().fillEmailRecipientsList();
}

// While attendance is edited the list holds unsaved figures: nothing may
// rebuild it (the commands' buttons and items are disabled then).
bool ListBeingEdited() { return AttendanceEditing != 0; }

// Shows the warning itself, so callers only have to return when it gives false.
bool ReportPeriodExists() {
  if (core::CountVisibleReports() != 0) return true;
  core::ShowWarningMessage(core::ApplyTerminology("No report!\x1bYou need to add a report first."));
  return false;
}

// The argument is the bare verb: "add" gives "You don't have access rights to add a [student].",
// with the placeholder then replaced.
void RefuseStudentAccess(std::string_view doing) {
  core::ShowWarningMessage(
      core::ApplyTerminology("Not allowed.\x1bYou don't have access rights to " + std::string(doing) + " a [student]."));
}

// One pass of a layout command over the selected students: send(id) for
// each; stops at the first refusal, whose reason it keeps.
struct LayoutRun {
  int done = 0;
  int left = 0;  // not changed: the refused one and those after it
  std::string reason;
};

// A result other than 0 from send counts as success. With five ids and the third refused, i is 2,
// so done is 2 and left is 3, the refused one included. An empty list leaves both at 0, which
// FinishLayoutRun treats as nothing to report.
template <class Send>
LayoutRun SendToEach(const std::vector<std::int32_t>& ids, Send send) {
  LayoutRun run;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (send(ids[i]) != 0) {
      ++run.done;
      continue;
    }
    run.left = static_cast<int>(ids.size() - i);
    // Copied at once, because the downloads and the rebuilding that follow may overwrite the
    // shared error text.
    run.reason = core::LastServerError;
    break;
  }
  return run;
}

// The end of a layout command: the list as the server holds it now, and the
// refusal told with the counts.
void FinishLayoutRun(const LayoutRun& run, std::string_view what) {
  core::ShowProgressStep("");
  core::BuildStudentArray(core::LoginUsername, core::LoginPassword);
  FillEmailRecipients();
  LoadCurrentStudentDocument(true);
  if (run.left == 0) return;
  // Puts the reason of the refusal back before the message is shown, whatever the steps above left
  // there.
  core::LastServerError = run.reason;
  core::ShowErrorWithDetail(core::ApplyTerminology(
      "Unable to set the layout of " + std::string(what) + ": " + std::to_string(run.done) + " done, " +
      std::to_string(run.left) + " skipped."));
}

// Callers may leave placeholders in the text, including the "[form]" that LayoutOfMenu gives as a
// name.
bool ConfirmLayout(std::string_view action) { return core::ConfirmAction(core::ApplyTerminology(action)); }

}  // namespace

// The mode is the distance from kMenuSortForename, and an id outside the sort range is ignored.
// The new mode is stored before the sort keys are built, and the keys before the list, so that
// each step can use the result of the one before.
void SortStudentList(int menu) {
  if (ListBeingEdited()) return;
  const int mode = menu - kMenuSortForename;
  if (mode < 0 || mode > kMenuSortYearSurname - kMenuSortForename) return;
  core::Settings.StudentSortMode = mode;
  core::WriteSettingNumber("SortStudents", mode);
  core::BuildStudentSortKeys();
  core::BuildStudentArray("", "");
  FillEmailRecipients();
}

void AddStudent() {
  if (ListBeingEdited() || !ReportPeriodExists()) return;
  // Administrators always pass; other users need the school's studentadd setting.
  if (core::UserIsAdministrator == 0 && core::SchoolDetails.studentadd == 0) {
    RefuseStudentAccess("add");
    return;
  }
  // The id -1 asks the editor for a new student.
  if (Services().openStudentEditWindow) Services().openStudentEditWindow(-1, kMainWindow);
}

void EditCurrentStudent() {
  if (ListBeingEdited() || !ReportPeriodExists()) return;
  // Without a current student the command is refused with the same message, for administrators
  // too.
  if (core::CurrentStudentId <= 0 || (core::UserIsAdministrator == 0 && core::SchoolDetails.studentedit == 0)) {
    RefuseStudentAccess("edit");
    return;
  }
  if (Services().openStudentEditWindow) Services().openStudentEditWindow(core::CurrentStudentId, kMainWindow);
}

LayoutChoice LayoutOfMenu(int menu) {
  LayoutChoice choice;
  const bool forced = menu >= kMenuFirstForcedLayout && menu < kMenuFirstForcedLayout + kLayoutMenuItemCount;
  const bool shown = menu >= kMenuFirstSetLayout && menu < kMenuFirstSetLayout + kLayoutMenuItemCount;
  if (!forced && !shown) return choice;
  // Counts down to the wanted layout. With layouts A, !B and C, the second item of the set range
  // skips the hidden !B and gives C, while the second of the forced range gives !B.
  int n = menu - (forced ? kMenuFirstForcedLayout : kMenuFirstSetLayout);
  for (const core::LayoutRecord& layout : core::LayoutList) {
    if (shown && core::IsHiddenName(layout.name)) continue;
    if (n-- == 0) return {layout.id, layout.name};
  }
  return choice;
}

std::vector<std::int32_t> SelectedStudentIds() {
  std::vector<std::int32_t> ids;
  // The count is capped at the array's limit, so the loop cannot index past it.
  const int count = std::min(core::StudentArrayCount, core::StudentArrayLimit);
  for (int i = 0; i < count; ++i) {
    const core::StudentRecord& s = core::StudentArray[static_cast<std::size_t>(i)];
    // One test covers both reasons for inclusion, so a current student who is also marked is added
    // once. The check for id 0 keeps an empty record from matching when there is no current
    // student.
    if (s.selected != 0 || (s.id == core::CurrentStudentId && s.id != 0)) ids.push_back(s.id);
  }
  return ids;
}

void SetSelectedStudentsLayout(int menu) {
  if (ListBeingEdited()) return;
  const LayoutChoice layout = LayoutOfMenu(menu);
  if (!ConfirmLayout("set the [student](s) to the " + layout.name + " layout")) return;
  // Changed paragraphs are queued before the run, since FinishLayoutRun loads the current document
  // again at the end.
  if (Services().queueChangedParagraphs) Services().queueChangedParagraphs();
  core::ShowProgressStep(core::ApplyTerminology("Updating [student](s) online"), 1);
  const LayoutRun run = SendToEach(SelectedStudentIds(), [&layout](std::int32_t id) {
    return server::UploadStudentProfile(core::LoginUsername, core::LoginPassword, id, layout.id, kListStatusBar);
  });
  // Done even after a refusal, because the students before it have already been changed. It must
  // precede FinishLayoutRun, which rebuilds the list.
  server::DownloadStudents(core::AccountCode, core::LoginUsername, core::LoginPassword, kListStatusBar, 1);
  FinishLayoutRun(run, "every selected [student]");
}

void ForceOldDocumentLayout(int menu) {
  if (ListBeingEdited()) return;
  const LayoutChoice layout = LayoutOfMenu(menu);
  if (!ConfirmLayout("set the old [student] report to the " + layout.name + " layout")) return;
  core::ShowProgressStep(core::ApplyTerminology("Updating [student](s) online"), 1);
  std::vector<std::int32_t> documents;
  for (std::int32_t id : SelectedStudentIds()) {
    // Students without a document for this report, or whose document id is not above 0, are left
    // out and appear in neither count. With four selected and one such student, the counts add up
    // to 3.
    const auto found = core::DocumentMap.find(core::DocumentKey(core::CurrentReportId, id));
    if (found != core::DocumentMap.end() && found->second.id > 0) documents.push_back(found->second.id);
  }
  const LayoutRun run = SendToEach(documents, [&layout](std::int32_t documentId) {
    return server::UpdateDocumentProfile(core::LoginUsername, core::LoginPassword, documentId, core::CurrentReportId,
                                         layout.id, kListStatusBar);
  });
  server::DownloadDocuments(core::AccountCode, core::LoginUsername, core::LoginPassword, core::CurrentReportId,
                            kListStatusBar, 1);
  FinishLayoutRun(run, "every selected [student]'s report");
}

// The range handlers take no argument and read the chosen id from CurrentEventMenu. The set range
// runs on to kMenuFormLayoutSetting, for which LayoutOfMenu returns its default, the form's
// setting.
void ConnectPupilListCommands() {
  SetMenuHandler(kMenuSortForename, kMenuSortYearSurname, [] { SortStudentList(CurrentEventMenu); });
  SetMenuHandler(kMenuAddStudent, AddStudent);
  SetMenuHandler(kMenuEditStudent, EditCurrentStudent);
  SetMenuHandler(kMenuFirstSetLayout, kMenuFormLayoutSetting, [] { SetSelectedStudentsLayout(CurrentEventMenu); });
  SetMenuHandler(kMenuFirstForcedLayout, kMenuFirstForcedLayout + kLayoutMenuItemCount - 1,
                 [] { ForceOldDocumentLayout(CurrentEventMenu); });
}

}  // namespace mainwindow
