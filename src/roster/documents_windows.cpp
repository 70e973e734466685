/*
 * Builds and reveals the Documents and Attendance windows and turns document records into list
 * rows. Each open call describes its window in a ToolWindowLook and hands it to
 * core::OpenToolWindow with a builder function that adds the gadgets special to that window. Data
 * for the list runs from core::DocumentMap through DocumentsListRow into FillDocumentsList, which
 * then colours the row. The column order is shared knowledge: the titles, the cells of a row and
 * the column constants must change together. Both open calls leave unhiding and activating the
 * window to the end, after its contents and banner are ready.
 */
#include "roster/documents_windows.h"

#include <string_view>

#include "core/date_text.h"
#include "core/ids.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/terminology.h"
#include "kit/icon_images.h"
#include "kit/tool_window.h"
#include "kit/window_banner.h"
#include "platform/colour.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/window.h"
#include "roster/ids.h"
#include "server/paragraph_saving.h"
#include "server/report_period_lists.h"
#include "server/server_globals.h"

namespace roster {

// The static is created on the first call and lives until the program ends, so a callback assigned
// through this reference is seen by later callers. Until then attendanceWindowShown is empty and
// has to be tested before use.
DocumentsWindowServices& DocumentsWindowHooks() {
  static DocumentsWindowServices services;
  return services;
}

namespace {

using namespace ids;

constexpr plat::Colour kDocumentRowColour = plat::RGB(32, 48, 112);
constexpr plat::Colour kMissingCellColour = plat::RGB(160, 0, 0);
// Columns count from 0, the student's name. Form is the sixth title after it, hence 6, with Report
// and Layout following as 7 and 8.
constexpr int kDocumentsFormColumn = 6;
constexpr int kDocumentsReportColumn = 7;
constexpr int kDocumentsLayoutColumn = 8;
// Width of the strip kept free at the right and bottom of the drawing area for its scroll bars.
constexpr int kGridScrollWidth = 25;

// The owners outlast a single open call, so each window keeps its own between openings.
int DocumentsWindowOwner = 0;
int AttendanceWindowOwner = 0;

void AddDocumentsList() {
  plat::ListIconGadget(kDocumentsList, 0, 48, 800, 319, core::ApplyTerminology("[Student]"), 160,
                       plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kMultiSelect |
                           plat::GadgetFlag::kAlwaysShowSelection | plat::GadgetFlag::kHeaderDragDrop);
  // Column 0 came with the gadget itself, so the twelve titles below take 1 to 12, in the order
  // DocumentsListRow writes its cells.
  int column = 1;
  for (const auto& [title, width] :
       {std::pair<std::string_view, int>{"Attended", 80}, {"Late", 50}, {"Unauthorised", 110}, {"Authorised", 90},
        {"Total", 60}, {"[Form]", 60}, {"Report", 120}, {"Layout", 60}, {"Created by", 120}, {"Created", 120},
        {"Last update", 120}, {"Updated", 120}})
    plat::AddGadgetColumn(kDocumentsList, column++, core::ApplyTerminology(title), width);
  plat::SetGadgetToolTip(kDocumentsList, "Click 'Refresh' to see more accurate data.");
}

void AddAttendanceArea() {
  const int width = 850;
  const int height = 519;
  // With a strip of 25 the canvas measures 825 by 494 inside 850 by 519. The vertical bar stops at
  // 494, while the horizontal one runs the full 850 and so fills the corner.
  plat::ContainerGadget(kAttendanceContainer, 0, 48, width, height, plat::GadgetFlag::kFlat);
  plat::OpenGadgetList(kAttendanceContainer);
  plat::CanvasGadget(kAttendanceCanvas, 0, 0, width - kGridScrollWidth, height - kGridScrollWidth,
                     plat::GadgetFlag::kKeyboard);
  plat::ScrollBarGadget(kAttendanceVScroll, width - kGridScrollWidth, 0, kGridScrollWidth, height - kGridScrollWidth,
                        0, 100, 1, plat::GadgetFlag::kVertical);
  plat::ScrollBarGadget(kAttendanceHScroll, 0, height - kGridScrollWidth, width, kGridScrollWidth, 0, 100, 1);
  plat::CloseGadgetList();
}

}  // namespace

std::string DocumentsListRow(const core::DocumentRecord& document) {
  // The cast comes first so that the whole subtraction is done in 64 bits. A total of 100 with 5
  // unauthorised and 90 attended leaves 5 authorised; late marks take no part in the sum.
  const std::int64_t authorised = static_cast<std::int64_t>(document.total) - document.unauthorised - document.attended;
  std::string row = core::StudentNameById(document.student_id);
  for (const std::string& cell :
       {core::AttendanceCountText(document.attended), core::AttendanceCountText(document.late),
        core::AttendanceCountText(document.unauthorised), core::AttendanceCountText(authorised),
        core::AttendanceCountText(document.total), core::FormNameById(document.form_id),
        core::ReportNameById(document.report_id), core::LayoutNameById(document.profile_id),
        core::UsernameById(document.user_id), core::RelativeTimeOfDateText(document.created_on),
        core::UsernameById(document.last_id), core::RelativeTimeOfDateText(document.updated_on)})
    row += "\n" + cell;
  return row;
}

void FillDocumentsList() {
  if (!plat::IsGadget(kDocumentsList)) return;
  plat::ClearGadgetItems(kDocumentsList);
  int row = 0;
  for (const auto& [key, document] : core::DocumentMap) {
    // The row is appended, and the state picks the picture by offset: state 2 shows image 39 + 2 =
    // 41.
    core::AddListItemWithIcon(kDocumentsList, -1, DocumentsListRow(document), kImageDocumentStateFirst + document.state_id,
                              0);
    // The row counter must step once per appended item, because the item data and colours below
    // are addressed by it.
    plat::SetGadgetItemData(kDocumentsList, row, document.id);
    // The colour for the whole row is set before the single cells, so that a red cell is not
    // painted over by it.
    plat::SetGadgetItemColour(kDocumentsList, row, plat::ColourKind::kFront, kDocumentRowColour);
    const auto markMissing = [row](bool missing, int column) {
      if (missing) plat::SetGadgetItemColour(kDocumentsList, row, plat::ColourKind::kFront, kMissingCellColour, column);
    };
    markMissing(core::IsFormMissingOrHidden(document.form_id), kDocumentsFormColumn);
    markMissing(core::IsReportMissingOrHidden(document.report_id), kDocumentsReportColumn);
    markMissing(core::IsLayoutMissingOrHidden(document.profile_id), kDocumentsLayoutColumn);
    ++row;
  }
  // Each cell reads whole: a column narrower than its widest cell widens
  // (the list scrolls sideways).
  plat::FitGadgetColumns(kDocumentsList, false);
}

void OpenDocumentsWindow(int owner) {
  const core::ToolWindowLook look = {kDocumentsWindow,
                                     800,
                                     400,
                                     "Documents",
                                     kImageDocuments,
                                     {{kDocumentsHelpButton, "Help", 0},
                                      {kDocumentsRefreshButton, "Refresh", 0},
                                      {kDocumentsAttendanceButton, "Attendance", 0},
                                      {kDocumentsEditButton, "Edit", 0},
                                      {kDocumentsDeleteButton, "Delete", 0}}};
  // AddDocumentsList is passed as the builder, so the list must exist before the steps below touch
  // it.
  if (!core::OpenToolWindow(look, owner, DocumentsWindowOwner, AddDocumentsList)) return;
  // Documents are neither edited nor deleted here: the two buttons stay
  // greyed, so that nothing offers a click that does nothing.
  plat::DisableGadget(kDocumentsEditButton, true);
  plat::DisableGadget(kDocumentsDeleteButton, true);
  // Runs on reopening too, so the list shows what DocumentMap holds now, without a download.
  FillDocumentsList();
  core::PaintWindowBanner(kDocumentsWindow);
  plat::HideWindow(kDocumentsWindow, false);
  plat::ActivateWindow(kDocumentsWindow);
}

void OpenAttendanceWindow(const std::string& username, const std::string& password, int owner) {
  // Calling an empty std::function throws, so the hook is tested first.
  if (server::SavingHooks().queueChangedParagraphs) server::SavingHooks().queueChangedParagraphs();
  // Must be read before OpenToolWindow, after which the window exists either way and a first build
  // could no longer be told from a reopening.
  const bool building = !plat::IsWindow(kAttendanceWindow);
  const core::ToolWindowLook look = {kAttendanceWindow,
                                     850,
                                     600,
                                     "Attendance",
                                     kImageAttendance,
                                     {{kAttendanceHelpButton, "Help", 0},
                                      {kAttendanceRefreshButton, "Refresh", 0},
                                      {kAttendanceImportButton, "Import", core::ids::kImageInternet}}};
  if (!core::OpenToolWindow(look, owner, AttendanceWindowOwner, AddAttendanceArea)) return;
  if (building) {
    // Reopening an existing window skips this download. The force flag becomes 1 from the very
    // moment NextStatusRefreshTime is reached, since equality counts, and is 0 before it.
    const std::int32_t force = core::NowDateValue() >= server::NextStatusRefreshTime ? 1 : 0;
    server::DownloadReportStatus(username, password, core::CurrentReportId, 0, force);
  }
  // Set on every opening that gets this far, not just at building, so the button follows the
  // current value of UserIsAdministrator.
  plat::HideGadget(kAttendanceImportButton, core::UserIsAdministrator == 0);
  // Called before the window is unhidden, despite the callback's name.
  if (DocumentsWindowHooks().attendanceWindowShown) DocumentsWindowHooks().attendanceWindowShown();
  core::PaintWindowBanner(kAttendanceWindow);
  plat::HideWindow(kAttendanceWindow, false);
  plat::ActivateWindow(kAttendanceWindow);
}

}  // namespace roster
