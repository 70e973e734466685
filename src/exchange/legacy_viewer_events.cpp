/*
 * Turns the events of the viewer's gadgets into calls on the viewer's functions, which do the
 * reading, layout and painting. A choice that may change the report or its width ends in
 * DrawLegacyPastReport, which goes back to the top, while scrolling and selecting call
 * DrawPastReportCells and keep the position. Search and Browse first change PastReportsFolder,
 * then run the same search. The only state kept here is whether the left button went down on the
 * canvas.
 */
#include "exchange/legacy_viewer_events.h"

#include "core/personal_settings.h"
#include "core/unicode_text.h"
#include "exchange/ids.h"
#include "exchange/legacy_viewer.h"
#include "kit/help_links.h"
#include "kit/icon_images.h"
#include "kit/loop_handlers.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/menu.h"
#include "platform/requester.h"

namespace exchange {
namespace {

using namespace ids;
using mainwindow::CurrentEvent;
using mainwindow::CurrentEventIs;
using plat::GadgetEventType;

bool LegacyButtonHeld = false;

// Runs the action for change events alone and ignores the gadget's others. A plain function
// pointer is enough, as the lambdas passed in capture nothing.
void WhenChanged(int gadget, void (*action)()) {
  mainwindow::SetGadgetHandler(gadget, [action] {
    if (CurrentEventIs(GadgetEventType::kChange)) action();
  });
}

void OnStudentChosen() {
  const int item = plat::GetGadgetState(kLegacyStudentCombo);
  if (item < 0) return;
  const std::int64_t index = plat::GetGadgetItemData(kLegacyStudentCombo, item);
  const auto& students = LegacyStudentList.students;
  // The "- - -" entry carries -1 and stops here, leaving the report as it was.
  if (index < 0 || static_cast<std::size_t>(index) >= students.size()) return;
  LegacyReportText = students[static_cast<std::size_t>(index)].reportText;
  DrawLegacyPastReport();
}

void OnBrowse() {
  const std::string answer = plat::PathRequester("Find your past reports folder.", core::Settings.PastReportsFolder);
  const std::string folder(core::TrimBlanks(answer));
  // A blank answer keeps the folder already in use.
  if (folder.empty()) return;
  core::Settings.PastReportsFolder = folder;
  core::WriteSettingText("PastReports", folder);
  FindLegacyPastReports();
}

void OnSearch() {
  // With no folder set, FindLegacyPastReports looks in the usual places again.
  core::Settings.PastReportsFolder.clear();
  core::WriteSettingText("PastReports", "");
  FindLegacyPastReports();
}

void OnCanvas() {
  switch (static_cast<GadgetEventType>(mainwindow::CurrentEventType)) {
    case GadgetEventType::kMouseWheel:
      // A positive delta moves towards the top: 3 at row 10 gives row 7. The redraw reads the
      // position from the bar, so the bar is set first.
      plat::SetGadgetState(kLegacyScrollBar, plat::GetGadgetState(kLegacyScrollBar) - CurrentEvent.wheelDelta);
      DrawPastReportCells(0, 0, 0);
      break;
    case GadgetEventType::kLeftButtonDown:
      DrawPastReportCells(1, CurrentEvent.x, CurrentEvent.y);
      LegacyButtonHeld = true;
      break;
    case GadgetEventType::kMouseMove:
      // Without this test the selection's end would follow the pointer after the button is
      // released.
      if (LegacyButtonHeld) DrawPastReportCells(2, CurrentEvent.x, CurrentEvent.y);
      break;
    case GadgetEventType::kLeftButtonUp: LegacyButtonHeld = false; break;
    case GadgetEventType::kRightClick:
      plat::CreatePopupMenu(kLegacyPopupMenu);
      plat::AddMenuItem(kMenuLegacyCopy, "Copy", core::GetSmallIconHandle(kImageLegacyCopy));
      plat::ShowPopupMenu(kLegacyPopupMenu, kLegacyPastReportsWindow);
      break;
    default: break;
  }
}

}  // namespace

void ConnectLegacyViewer() {
  LegacyButtonHeld = false;
  mainwindow::SetGadgetHandler(kLegacyCanvas, OnCanvas);
  // The scroll bar scrolls the grid itself.
  mainwindow::SetGadgetHandler(kLegacyScrollBar, [] { DrawPastReportCells(0, 0, 0); });
  WhenChanged(kLegacyFileCombo, [] {
    ReadLegacyPastReportsFile();
    DrawLegacyPastReport();
  });
  WhenChanged(kLegacyStudentCombo, OnStudentChosen);
  WhenChanged(kLegacySubjectCountCombo, [] {
    // Reading the file again also rebuilds the form chooser, so a new subject count puts the form
    // filter back to its first entry. The form handler below only refills the students and so
    // keeps both filters.
    ReadLegacyPastReportsFile();
    DrawLegacyPastReport();
  });
  WhenChanged(kLegacyFormCombo, [] {
    FillLegacyStudentChooser();
    DrawLegacyPastReport();
  });
  WhenChanged(kLegacyColumnsTrackBar, DrawLegacyPastReport);
  mainwindow::SetGadgetHandler(kLegacyHelpButton, [] {
    if (mainwindow::LeftClicked()) core::OpenHelpTopic("");
  });
  mainwindow::SetGadgetHandler(kLegacySearchButton, [] {
    if (mainwindow::LeftClicked()) OnSearch();
  });
  mainwindow::SetGadgetHandler(kLegacyBrowseButton, [] {
    if (mainwindow::LeftClicked()) OnBrowse();
  });
  mainwindow::SetGadgetHandler(kLegacyCopyButton, [] {
    if (mainwindow::LeftClicked()) CopyLegacyReportSelection();
  });
  mainwindow::SetMenuHandler(kMenuLegacyCopy, CopyLegacyReportSelection);
}

}  // namespace exchange
