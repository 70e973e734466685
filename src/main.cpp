// The program's entry: joins the subsystems' services, then runs the start-up,
// which ends in the main window and its event loop.
#include "admin/user_access.h"
#include "core/help_links.h"
#include "core/modal_loop.h"
#include "core/pending_saves.h"
#include "core/selection_services.h"
#include "mainwindow/main_window.h"
#include "mainwindow/report_editor.h"
#include "mainwindow/run_main_window.h"
#include "mainwindow/runtime_error_handler.h"
#include "mainwindow/startup.h"
#include "server/transport.h"

int main(int argc, char** argv) {
  mainwindow::StartupHooks::runMainWindow = mainwindow::RunMainWindow;
  // Timers read by the message and text input windows' own loops still reach
  // the main window's timer handler.
  core::SetMainWindowTimerHandler([](int, int timer) { mainwindow::HandleMainWindowTimer(timer); });
  core::SetMainWindowSizeHandler(mainwindow::HandleMainWindowSize);
  core::SelectionHooks.userMayEditForm = admin::UserMayEditForm;
  core::SetUrlReachabilityProbe(server::ProbeUrlReachable);
  // After a fault the unsent texts are written to their stack before the restart.
  mainwindow::SetUnsentWorkSaver([] { core::StorePendingSaves(); });
  // The report editor: student documents, writer boxes, their layout and drawing.
  mainwindow::ConnectReportEditor();
  return mainwindow::ProgramMain(argc, argv);
}
