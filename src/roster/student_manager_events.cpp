/*
 * Connects the manager's canvas and buttons: pointer moves are stored in ManagerPointer, which
 * both the redraw and the double click use.
 */
#include "roster/student_manager_events.h"

#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "platform/event.h"
#include "roster/assessment_grid_events.h"
#include "roster/ids.h"
#include "roster/student_manager.h"

namespace roster {

void ConnectStudentManager() {
  using mainwindow::SetGadgetHandler;
  SetGadgetHandler(ids::kManagerCanvas, [] {
    using T = plat::GadgetEventType;
    const plat::Event& e = mainwindow::CurrentEvent;
    if (e.type == T::kMouseMove) {
      // Stored before the redraw, since the grid reads ManagerPointer through its look. The double
      // click opens the cell at this last position.
      ManagerPointer.x = e.x;
      ManagerPointer.y = e.y;
      DrawStudentManagerList(-1);
    } else if (e.type == T::kLeftDoubleClick) {
      OpenGridCell(GridWindow::kManager, ManagerPointer);
    }
  });
  SetGadgetHandler(ids::kManagerHelpButton, [] { core::OpenHelpTopic("Using_the_Student_Manager"); });
  SetGadgetHandler(ids::kManagerRefreshButton, [] { RefreshGrids(GridWindow::kManager); });
}

}  // namespace roster
