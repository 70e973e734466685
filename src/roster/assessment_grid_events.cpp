/*
 * Turns pointer moves, clicks and button presses in the assessment grid window into changes of the
 * shared current student and subject. ConnectAssessmentGrid installs the handlers; a move stores
 * its coordinates in AssessmentPointer and redraws, and a click hands that same pointer to
 * OpenGridCell. Opening a cell works from the hover ids in the pointer, not from the coordinates
 * of the click. RefreshGrids chooses between a server download and a local rebuild by comparing
 * the clock with NextStatusRefreshTime.
 */
#include "roster/assessment_grid_events.h"

#include <string>

#include "core/date_text.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/student_array.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "platform/event.h"
#include "roster/ids.h"
#include "server/report_period_lists.h"
#include "server/server_globals.h"
#include "writing/editing_commands.h"
#include "writing/paragraph_queue.h"
#include "writing/student_document.h"

namespace roster {

using namespace ids;
using mainwindow::CurrentEvent;
using mainwindow::SetGadgetHandler;

void OpenGridCell(GridWindow window, const GridPointer& pointer) {
  if (core::GroupWritingMode != 0) {
    core::ShowWarningMessage(window == GridWindow::kManager
                                 ? "Tandemloom restriction:\x1bYou cannot jump to a [student]s report text whilst in "
                                   "Tandemloom."
                                 : "Tandemloom restriction:\x1bYou cannot alter assessment whilst in Tandemloom.");
    return;
  }
  if (pointer.hoverStudentId <= 0 || pointer.hoverSubjectId <= 0) return;
  // Copied out because the pointer passed by the click handler is a reference to the live
  // AssessmentPointer; the ids used below stay the same whatever the calls in between do to it.
  const std::int32_t studentId = pointer.hoverStudentId;
  const std::int32_t subjectId = pointer.hoverSubjectId;
  // Must come before CurrentStudentId changes and another document is loaded, while the edited
  // report is still the open one.
  writing::QueueChangedParagraphs();
  core::CurrentStudentId = studentId;
  for (int i = 0; i < core::StudentArrayCount; ++i) {
    core::StudentRecord& s = core::StudentArray[static_cast<std::size_t>(i)];
    // Written for each record, so an earlier selection of several students is cleared in the same
    // pass.
    s.selected = s.id == studentId ? 1 : 0;
  }
  if (core::SelectionHooks.drawStudentList) core::SelectionHooks.drawStudentList();
  if (const core::SubjectRecord* subject =
          core::SubjectList.FindKeep([subjectId](const core::SubjectRecord& s) { return s.id == subjectId; })) {
    core::CurrentSubjectName = subject->name;
    core::CurrentSubjectId = subject->id;
  }
  writing::LoadStudentDocument(core::LoginUsername, core::LoginPassword, 0, 0);
  writing::ScrollToSubject(core::CurrentSubjectName);
}

void RefreshGrids(GridWindow window) {
  // The comparison is strict: at exactly NextStatusRefreshTime the request still counts as too
  // soon.
  if (core::NowDateValue() > server::NextStatusRefreshTime) {
    server::DownloadReportStatus(core::LoginUsername, core::LoginPassword, core::CurrentReportId, 0, 1);
    core::UpdateStudentStatuses(core::CurrentStudentId);
    BuildAssessmentGrid(core::CurrentStudentId);
    return;
  }
  if (window == GridWindow::kManager) core::UpdateStudentStatuses(core::CurrentStudentId);
  else BuildAssessmentGrid(core::CurrentStudentId);
  core::ShowWarningMessage("Too soon!\x1bThere has been a recent refresh of this data, you can refresh at " +
                           core::FormatDateByMask("%hh:%ii:%ss", server::NextStatusRefreshTime) + "...");
}

void ConnectAssessmentGrid() {
  SetGadgetHandler(kAssessmentCanvas, [] {
    using T = plat::GadgetEventType;
    const plat::Event& e = CurrentEvent;
    switch (e.type) {
      case T::kMouseMove:
        AssessmentPointer.x = e.x;
        AssessmentPointer.y = e.y;
        // Drawn after both coordinates are stored, so the grid sees the new position.
        DrawAssessmentGrid(-1);
        break;
      case T::kLeftClick:
      case T::kRightClick:
        OpenGridCell(GridWindow::kAssessment, AssessmentPointer);
        break;
      default:
        break;
    }
  });
  SetGadgetHandler(kAssessmentHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kAssessmentRefreshButton, [] { RefreshGrids(GridWindow::kAssessment); });
}

}  // namespace roster
