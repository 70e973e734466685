// Attendance editing in the student list (attendance_editing.h).

#include "mainwindow/attendance_editing.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids.h"
#include "core/records.h"
#include "core/terminology.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "mainwindow/admin_commands.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/student_list.h"
#include "mainwindow/toolbars.h"
#include "platform/gadget.h"
#include "platform/system.h"
#include "server/list_hooks.h"
#include "server/report_period_lists.h"
#include "server/uploads.h"

namespace mainwindow {

using namespace ids;

namespace {

// Runs an editing session on the attendance counts of the listed students. StartAttendanceEditing
// copies the working counts into the saved fields, and edits then change the working counts alone,
// so the difference between the two is what has to be stored. FinishAttendanceEditing measures
// that difference and, after a confirmation, sends it to the server, or else copies the saved
// counts back. AttendanceEditing is the shared flag that the handlers and the window's look depend
// on, so it changes before ShowEditingState is called.
constexpr int kAttendanceStatusBar = core::ids::kInternetAccessStatusBar;

// The bound for Listed, which does no check of its own: an index must be from 0 to one less than
// this.
int ListedCount() { return std::min(core::StudentArrayCount, core::StudentArrayLimit); }
core::StudentRecord& Listed(int i) { return core::StudentArray[static_cast<std::size_t>(i)]; }

// The helpers below fill this by position, and the four members have one type, so a changed order
// here would swap figures without a compile error.
struct Counts {
  std::int32_t attended, late, unauthorised, total;
  bool operator==(const Counts&) const = default;
};
Counts WorkingCounts(const core::StudentRecord& s) { return {s.attended, s.late, s.unauthorised, s.total}; }
Counts SavedCounts(const core::StudentRecord& s) {
  return {s.savedAttended, s.savedLate, s.savedUnauthorised, s.savedTotal};
}
Counts DocumentCounts(const core::DocumentRecord& d) { return {d.attended, d.late, d.unauthorised, d.total}; }
// A template because student and document records are separate types that share these four field
// names.
template <class Record>
void PutCounts(Record& to, const Counts& c) {
  to.attended = c.attended;
  to.late = c.late;
  to.unauthorised = c.unauthorised;
  to.total = c.total;
}
// Each unequal pair adds 1, so the result runs from 0 to 4: attended 10 to 12 and total 20 to 21
// gives 2.
int Differences(const Counts& a, const Counts& b) {
  return (a.attended != b.attended) + (a.late != b.late) + (a.unauthorised != b.unauthorised) + (a.total != b.total);
}

// The look of the window while editing: the form combo and the commands
// that would rebuild the list or leave it are disabled.
void ShowEditingState() {
  const bool editing = AttendanceEditing != 0;
  if (plat::IsGadget(kFormCombo)) plat::DisableGadget(kFormCombo, editing);
  const int greyed = editing ? 1 : 0;
  for (std::string_view name : {"Manager", "Assessment", "Tandemloom", "Save", "Print", "Backups", "Admin"})
    SetMainToolbarButton(name, -1, greyed);
  for (std::string_view name : {"Previous", "Next", "Add", "Edit", "Sort"}) SetStudentToolbarButton(name, -1, greyed);
}

// Null when the student has no document in the current report period. The pointer leads into
// DocumentMap, so it is looked up afresh after a download and not kept across it.
core::DocumentRecord* CurrentPeriodDocumentOf(std::int32_t studentId) {
  const auto found = core::DocumentMap.find(core::DocumentKey(core::CurrentReportId, studentId));
  return found == core::DocumentMap.end() ? nullptr : &found->second;
}

// What a save of the changes came to.
struct AttendanceSave {
  int skipped = 0;  // no document in the period: the report was not started
  int refused = 0;
  std::string reason;  // the server's reason for the first refusal
  std::vector<std::int32_t> refusedStudents;
};

// Sends one request per student whose counts differ both from the saved copy and from the
// document. A refusal does not stop the loop, so the other students are still sent.
AttendanceSave SendChangedAttendance(int students) {
  AttendanceSave save;
  core::ShowProgressStep("Processing data.", students);
  for (int i = 0; i < ListedCount(); ++i) {
    core::StudentRecord& s = Listed(i);
    const Counts counts = WorkingCounts(s);
    if (counts == SavedCounts(s)) continue;
    core::DocumentRecord* document = CurrentPeriodDocumentOf(s.id);
    if (document == nullptr) {
      ++save.skipped;
      continue;
    }
    // The document already holds these figures, so no request is needed and the student counts as
    // neither skipped nor refused.
    if (counts == DocumentCounts(*document)) continue;
    core::ShowProgressStep("Updating Document: " + s.upn);
    // Sent once: a refusal is told, never sent again on its own.
    if (server::UpdateDocumentAttendance(core::LoginUsername, core::LoginPassword, document->id,
                                         document->report_id, counts.attended, counts.late, counts.unauthorised,
                                         counts.total, kAttendanceStatusBar) == 0) {
      // The reason is copied at the first refusal, because later requests can replace
      // LastServerError.
      if (save.refused++ == 0) save.reason = core::LastServerError;
      save.refusedStudents.push_back(s.id);
      continue;
    }
    // Reached only when the server accepted the figures: the local document and, if it still
    // exists, the record behind the list row take them over. The list row has them already.
    PutCounts(*document, counts);
    if (const std::shared_ptr<core::StudentRecord> stored = s.listRecord.lock()) PutCounts(*stored, counts);
  }
  return save;
}

void TellAttendanceSave(const AttendanceSave& save) {
  const std::string skipped = "Some [students] (" + std::to_string(save.skipped) +
                              ") were skipped because their report has not been started yet.";
  if (save.refused > 0) {
    std::string text = "The attendance of some [students] (" + std::to_string(save.refused) + ") could not be saved.";
    if (save.skipped > 0) text += "\r\r" + skipped;
    // Puts the first refusal's reason back before the error is shown, since the requests and the
    // download since then may have changed it.
    core::LastServerError = save.reason;
    core::ShowErrorWithDetail(core::ApplyTerminology(text));
  } else if (save.skipped > 0) {
    core::ShowWarningMessage(core::ApplyTerminology(skipped));
  } else {
    core::ShowClickOkMessage("Attendance saved.");
  }
}

// The order matters: the documents are downloaded after the sending, so the refused students are
// reset from fresh figures, and the outcome is told last, when lists and records are up to date.
void SaveAttendanceChanges(const AttendanceChanges& changes) {
  const AttendanceSave save = SendChangedAttendance(changes.students);
  server::DownloadDocuments(core::AccountCode, core::LoginUsername, core::LoginPassword, core::CurrentReportId,
                            kAttendanceStatusBar, 1);
  core::ShowProgressStep("");
  server::CallListHook(server::ListHooks().fillDocumentsList);
  // A refused student shows the figures the server holds, not the unsaved ones.
  for (std::int32_t id : save.refusedStudents) {
    for (int i = 0; i < ListedCount(); ++i) {
      core::StudentRecord& s = Listed(i);
      if (s.id != id) continue;
      if (const core::DocumentRecord* document = CurrentPeriodDocumentOf(id))
        PutCounts(s, DocumentCounts(*document));
    }
  }
  TellAttendanceSave(save);
}

// Field 16 changed: its value goes into the hovered cell's count.
void EditHoveredCell() {
  if (AttendanceEditing == 0 || HoverStudentRow < 0 || HoverStudentRow >= ListedCount()) return;
  // An emptied field counts as 0 here, unlike in the set-for-all commands, where a blank answer
  // cancels.
  const std::int32_t v = TypedAttendanceValue(plat::GetGadgetText(kStudentListEditor)).value_or(0);
  if (!PutAttendanceValue(Listed(HoverStudentRow), EditedAttendanceColumn, v)) plat::Beep();
}

}  // namespace

bool PutAttendanceValue(core::StudentRecord& student, int k, std::int32_t v) {
  if (v < 0) return false;
  switch (k) {
    case 5: student.attended = v; return true;
    case 6: {
      // With total 20 and attended 15, typing 3 sets unauthorised to 2, while 6 would give -1 and
      // is refused. The sum is done in 64 bits because subtracting two large counts could overflow
      // 32.
      const std::int64_t unauthorised = std::int64_t{student.total} - student.attended - v;
      if (unauthorised < 0) return false;
      student.unauthorised = static_cast<std::int32_t>(unauthorised);
      return true;
    }
    case 7: student.unauthorised = v; return true;
    case 8: student.late = v; return true;
    case 9: student.total = v; return true;
    default: return false;
  }
}

// Needs the saved copy made by StartAttendanceEditing. If one student has attended and total
// changed and another has late changed, the result is 3 counts and 2 students.
AttendanceChanges CountAttendanceChanges() {
  AttendanceChanges changes;
  for (int i = 0; i < ListedCount(); ++i) {
    const int d = Differences(WorkingCounts(Listed(i)), SavedCounts(Listed(i)));
    changes.counts += d;
    if (d > 0) ++changes.students;
  }
  return changes;
}

void StartAttendanceEditing() {
  if (Services().queueChangedParagraphs) Services().queueChangedParagraphs();
  AttendanceEditing = 1;
  if (plat::IsGadget(kReportCombo)) plat::DisableGadget(kReportCombo, true);
  // This copy is both the baseline for counting changes and what a declined save restores, so it
  // must be taken before any cell is edited.
  for (int i = 0; i < ListedCount(); ++i) {
    core::StudentRecord& s = Listed(i);
    s.savedAttended = s.attended;
    s.savedLate = s.late;
    s.savedUnauthorised = s.unauthorised;
    s.savedTotal = s.total;
  }
  ShowEditingState();
}

void FinishAttendanceEditing() {
  const AttendanceChanges changes = CountAttendanceChanges();
  if (changes.counts == 0) {
    core::ShowClickOkMessage("No changes to attendance detected.");
  } else if (core::ConfirmAction("save " + std::to_string(changes.counts) + " change(s) to attendance")) {
    SaveAttendanceChanges(changes);
  } else {
    // Declining the save undoes the whole session, including values written by the set-for-all
    // commands.
    for (int i = 0; i < ListedCount(); ++i) PutCounts(Listed(i), SavedCounts(Listed(i)));
  }
  AttendanceEditing = 0;
  // The report combo is handled here and not in ShowEditingState because it must stay disabled in
  // offline mode, even after editing has ended.
  if (plat::IsGadget(kReportCombo)) plat::DisableGadget(kReportCombo, core::OfflineMode.load() != 0);
  LoadCurrentStudentDocument(true);
  DrawStudentList();
  ShowEditingState();
}

void ConnectAttendanceEditing() {
  SetGadgetHandler(kEditAttendanceButton, [] {
    const bool pressed = plat::GetGadgetState(kEditAttendanceButton) != 0;
    // The flag is checked along with the button, so a repeated press event cannot start again and
    // overwrite the saved counts with edited ones.
    if (pressed && AttendanceEditing == 0) StartAttendanceEditing();
    else if (!pressed && AttendanceEditing != 0) FinishAttendanceEditing();
  });
  SetGadgetHandler(kStudentListEditor, [] {
    if (!ShowingCurrentReportPeriod()) return;
    // A change updates the counts alone; the list is redrawn when the field loses focus.
    if (CurrentEventIs(plat::GadgetEventType::kChange)) EditHoveredCell();
    else if (CurrentEventIs(plat::GadgetEventType::kLostFocus)) DrawStudentList();
  });
}

}  // namespace mainwindow
