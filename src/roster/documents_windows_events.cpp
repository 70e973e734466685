/*
 * Connects the gadgets of the Documents and Attendance windows to their actions and keeps the
 * Attendance area fitted to its window. ConnectDocumentsWindows registers the handlers; after
 * that, control arrives through them. Refreshing downloads the documents and then rebuilds the
 * list through FillDocumentsList, while resizing goes to SizeAttendanceWindow.
 */
#include "roster/documents_windows_events.h"

#include "core/ids.h"
#include "core/program_values.h"
#include "core/records.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/progress_window.h"
#include "platform/gadget.h"
#include "platform/window.h"
#include "roster/assessment_import.h"
#include "roster/attendance_import.h"
#include "roster/documents_windows.h"
#include "roster/ids.h"
#include "server/report_period_lists.h"

namespace roster {

namespace {

using namespace ids;

constexpr int kDocumentsStatusBar = core::ids::kInternetAccessStatusBar;
// The window's height less the banner and button bar that frame its area.
constexpr int kAttendanceFrameHeight = 81;
// Has to equal the strip width used when the area is built, or the first resize would shift the
// bars.
constexpr int kAttendanceScrollWidth = 25;

// The download must come before the refill, because FillDocumentsList reads only DocumentMap and
// asks no server.
void RefreshDocuments() {
  core::ShowProgressStep("Downloading latest documents list", 1);
  server::DownloadDocuments(core::AccountCode, core::LoginUsername, core::LoginPassword, core::CurrentReportId,
                            kDocumentsStatusBar, 1);
  core::ShowProgressStep("");
  FillDocumentsList();
}

void SizeAttendanceWindow() {
  if (!plat::IsWindow(kAttendanceWindow) || !plat::IsGadget(kAttendanceContainer)) return;
  const int w = plat::WindowWidth(kAttendanceWindow);
  // At the opening size of 850 by 600 this gives 600 - 81 = 519, the height the container was
  // built with, and so a canvas of 825 by 494.
  const int h = plat::WindowHeight(kAttendanceWindow) - kAttendanceFrameHeight;
  constexpr int keep = plat::kLeaveUnchanged;
  plat::ResizeGadget(kAttendanceContainer, keep, keep, w, h);
  plat::ResizeGadget(kAttendanceCanvas, keep, keep, w - kAttendanceScrollWidth, h - kAttendanceScrollWidth);
  // This bar follows the right edge and changes only its height; the horizontal one follows the
  // bottom edge and changes only its width.
  plat::ResizeGadget(kAttendanceVScroll, w - kAttendanceScrollWidth, keep, keep, h - kAttendanceScrollWidth);
  plat::ResizeGadget(kAttendanceHScroll, keep, h - kAttendanceScrollWidth, w, keep);
}

}  // namespace

int OnAttendanceCanvasEvent() { return 0; }

void ConnectDocumentsWindows() {
  using mainwindow::SetGadgetHandler;
  SetGadgetHandler(kDocumentsHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kDocumentsRefreshButton, RefreshDocuments);
  SetGadgetHandler(kDocumentsAttendanceButton, ImportAttendance);
  // The list, Edit and Delete have no action.
  for (int inert : {kDocumentsList, kDocumentsEditButton, kDocumentsDeleteButton}) SetGadgetHandler(inert, [] {});

  SetGadgetHandler(kAttendanceHelpButton, [] { core::OpenHelpTopic(""); });
  // Refresh, Import and the drawing area have no action.
  for (int inert : {kAttendanceRefreshButton, kAttendanceImportButton, kAttendanceCanvas, kAttendanceContainer})
    SetGadgetHandler(inert, [] {});
  // The lambda drops the int result, which is 0 in any case.
  for (int bar : {kAttendanceVScroll, kAttendanceHScroll}) SetGadgetHandler(bar, [] { OnAttendanceCanvasEvent(); });
  mainwindow::SetWindowSizeHandler(kAttendanceWindow, SizeAttendanceWindow);

  SetGadgetHandler(kAssessmentImportButton, ImportAssessment);
}

}  // namespace roster
