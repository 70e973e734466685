/*
 * Takes the user from folders of old report files to one student's report painted on a canvas.
 * Finding files leads on to reading the first one, and reading leads on to filling the form and
 * student choosers, each step using the chooser state the one before left. Choosing ends with the
 * report in LegacyReportText. Drawing is a separate call made afterwards, which lays that text out
 * in one shared grid and paints the rows in view. A selection is held here as two corner cells and
 * in the grid as marks, which the copy reads back.
 */
#include "exchange/legacy_viewer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "exchange/ids.h"
#include "kit/icon_images.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "kit/tool_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/system.h"
#include "platform/window.h"
#include "writing/placeholders.h"

namespace exchange {
namespace {

using namespace ids;

constexpr int kFirstColumns = 80;
// Negative, so it cannot be mistaken for an index into the file list or the student list.
constexpr int kNoData = -1;

int LegacyViewerOwner = 0;
// Built at the first call, then shared by layout, selection, drawing and copying.
PastReportGrid& Grid() {
  static PastReportGrid grid;
  return grid;
}
// What the grid was last laid out from; DrawLegacyPastReport compares against these to skip a
// needless layout.
std::string LaidOutText;
int LaidOutColumns = 0;
bool LaidOutOnce = false;
// The rows count from the top of the report, not of the canvas, so scrolling does not shift a
// selection. The end may lie before the start.
struct {
  int startColumn = 0;
  int startRow = 0;
  int endColumn = 0;
  int endRow = 0;
  bool selecting = false;
} Selection;

// A reading below 60, the track bar's minimum, counts as unset and gives 80; the upper limit of
// 160 stays within the grid's 161 columns.
int ColumnCount() {
  const int columns = plat::GetGadgetState(kLegacyColumnsTrackBar);
  return std::clamp(columns < 60 ? kFirstColumns : columns, 60, 160);
}

void BuildViewerContent() {
  const int top = core::kTitleBannerHeight + 4;
  plat::ComboBoxGadget(kLegacyFileCombo, 4, top, 309, 25);
  plat::ComboBoxGadget(kLegacyStudentCombo, 317, top, 309, 25);
  plat::ComboBoxGadget(kLegacyFormCombo, 631, top, 152, 25);
  plat::ComboBoxGadget(kLegacySubjectCountCombo, 788, top, 152, 25);
  core::AddListItemWithIcon(kLegacySubjectCountCombo, -1, "All pupils", 0, 0);
  for (int n = 1; n <= 9; ++n)
    core::AddListItemWithIcon(kLegacySubjectCountCombo, -1, std::to_string(n) + "+ subjects", 0, 0);
  // An entry's position is also the minimum FillLegacyStudentChooser applies, so item 4, "4+
  // subjects", leaves out students with fewer than four until another entry is picked.
  plat::SetGadgetState(kLegacySubjectCountCombo, 4);
  plat::CanvasGadget(kLegacyCanvas, 4, top + 29, 911, 486);
  plat::ScrollBarGadget(kLegacyScrollBar, 915, top + 29, 25, 486, 0, 100, 1, plat::GadgetFlag::kVertical);
  // The column count stands in the button bar, after the buttons.
  plat::GadgetListScope keep;
  plat::OpenGadgetList(core::WindowBannerTable[kLegacyPastReportsWindow].buttonBar);
  plat::TrackBarGadget(kLegacyColumnsTrackBar, 380, 4, 560, 25, 60, 160);
  plat::SetGadgetState(kLegacyColumnsTrackBar, kFirstColumns);
  plat::CloseGadgetList();
}

void SingleEmptyEntry(int combo) {
  plat::ClearGadgetItems(combo);
  plat::SetGadgetItemData(combo, plat::AddGadgetItem(combo, -1, "- - -"), kNoData);
  plat::SetGadgetState(combo, 0);
}

// Fills the file chooser from LegacyReportFileList and reads the first file;
// with a folder given, the list is collected from it afresh.
void ListLegacyPastReportsFiles(const std::string& folder) {
  for (int combo : {kLegacyFileCombo, kLegacyStudentCombo, kLegacyFormCombo}) plat::ClearGadgetItems(combo);
  if (!folder.empty()) {
    LegacyReportFileList.clear();
    CollectLegacyPastReportsFiles(folder, LegacyReportFileList);
  }
  // Dropped before the empty check, so no students of an earlier file remain when the new search
  // finds nothing.
  LegacyStudentList = {};
  if (LegacyReportFileList.empty()) {
    for (int combo : {kLegacyFileCombo, kLegacyStudentCombo, kLegacyFormCombo}) SingleEmptyEntry(combo);
    LegacyReportText.clear();
    return;
  }
  // Must come before the loop: each item's data is its path's position in the list, and reordering
  // later would make the chooser open the wrong files.
  std::sort(LegacyReportFileList.begin(), LegacyReportFileList.end());
  for (std::size_t i = 0; i < LegacyReportFileList.size(); ++i) {
    const int item = plat::AddGadgetItem(kLegacyFileCombo, -1, LegacyFileChooserText(LegacyReportFileList[i]));
    plat::SetGadgetItemData(kLegacyFileCombo, item, static_cast<std::int64_t>(i));
  }
  // Selected before the read, which takes its file from the chooser's current item.
  plat::SetGadgetState(kLegacyFileCombo, 0);
  ReadLegacyPastReportsFile();
}

std::int64_t ChosenData(int combo) {
  const int item = plat::GetGadgetState(combo);
  return item < 0 ? kNoData : plat::GetGadgetItemData(combo, item);
}

}  // namespace

const PastReportGrid& LegacyViewerGrid() { return Grid(); }

void OpenLegacyPastReportsWindow(int owner) {
  const core::ToolWindowLook look = {kLegacyPastReportsWindow,
                                     944,
                                     603,
                                     "Legacy Past Reports",
                                     kImageLegacyPast,
                                     {{kLegacyHelpButton, "Help", 0},
                                      {kLegacySearchButton, "Search", 0},
                                      {kLegacyBrowseButton, "Browse", 0},
                                      {kLegacyCopyButton, "Copy", 0}}};
  // Asked before OpenToolWindow, because the window exists once that has succeeded.
  const bool firstUse = !plat::IsWindow(kLegacyPastReportsWindow);
  if (!core::OpenToolWindow(look, owner, LegacyViewerOwner, BuildViewerContent)) return;
  core::PaintWindowBanner(kLegacyPastReportsWindow);
  plat::HideWindow(kLegacyPastReportsWindow, false);
  plat::ActivateWindow(kLegacyPastReportsWindow);
  if (firstUse) {
    // A newly built scroll bar has a maximum of 100. Forcing a layout sets it to the real row
    // count, even when the text and columns equal those of an earlier window.
    LaidOutOnce = false;
    FindLegacyPastReports();
  } else {
    DrawLegacyPastReport();
  }
}

void FindLegacyPastReports() {
  const std::string& chosen = core::Settings.PastReportsFolder;
  if (!chosen.empty()) {
    LegacyReportFileList.clear();
    ListLegacyPastReportsFiles(chosen);
  } else {
    LegacyReportFileList.clear();
    std::filesystem::path documents = plat::UserFolder(plat::UserFolderKind::kDocuments);
    if (documents.empty()) documents = std::filesystem::path(plat::UserFolder(plat::UserFolderKind::kHome)) / "Documents";
    for (const char* program : {"Zandrick", "Veltrano", "Haldrune"})
      CollectLegacyPastReportsFiles(documents / program, LegacyReportFileList);
    // The empty argument keeps the list just gathered from several folders; a folder name here
    // would clear it.
    ListLegacyPastReportsFiles({});
  }
  // Needed even when nothing was found, as it takes the previous report off the canvas before the
  // warning appears.
  DrawLegacyPastReport();
  if (LegacyReportFileList.empty())
    core::ShowWarningMessage("No 'legacy' past reports found.\r\rUse the 'Browse' button to locate them.");
}

void ReadLegacyPastReportsFile() {
  const std::int64_t entry = ChosenData(kLegacyFileCombo);
  if (entry < 0 || static_cast<std::size_t>(entry) >= LegacyReportFileList.size()) return;
  plat::ClearGadgetItems(kLegacyFormCombo);
  LegacyStudentList = ReadLegacyReportsFile(LegacyReportFileList[static_cast<std::size_t>(entry)]);
  if (LegacyStudentList.formNames.empty()) {
    SingleEmptyEntry(kLegacyFormCombo);
  } else {
    // Item 0 means no form filter, so the form names start at item 1, the value
    // FillLegacyStudentChooser tests for.
    core::AddListItemWithIcon(kLegacyFormCombo, -1, "All [forms]", 0, 0);
    for (const std::string& name : LegacyStudentList.formNames) plat::AddGadgetItem(kLegacyFormCombo, -1, name);
    plat::SetGadgetState(kLegacyFormCombo, 0);
  }
  // Runs after the form chooser is filled, since it reads its filter there, and before the
  // warning, so the students read ahead of an error are already listed.
  FillLegacyStudentChooser();
  if (LegacyStudentList.error != LegacyReadError::kNone)
    core::ShowWarningMessage(std::string("Cannot open past reports.") + core::kMessageTitleSeparator +
                             LegacyReadErrorText(LegacyStudentList.error));
}

void FillLegacyStudentChooser() {
  plat::ClearGadgetItems(kLegacyStudentCombo);
  // The item number is the minimum itself: at item 3 a student with two subjects is passed over,
  // at item 2 the same student is listed. No selection counts as 0.
  const int minimum = std::max(plat::GetGadgetState(kLegacySubjectCountCombo), 0);
  const int filter = plat::GetGadgetState(kLegacyFormCombo);
  std::string filterText;
  // Both sides are lower-cased because the form list keeps only the first spelling met: a record
  // with "7a" must still match an entry "7A".
  if (filter >= 1) filterText = core::ToLowerText(plat::GetGadgetItemText(kLegacyFormCombo, filter));
  LegacyReportText.clear();
  bool listed = false;
  const auto& students = LegacyStudentList.students;
  for (std::size_t i = 0; i < students.size(); ++i) {
    const LegacyStudentRecord& student = students[i];
    if (filter < 0 || student.subjectCount < minimum) continue;
    if (filter >= 1 && core::ToLowerText(core::TrimBlanks(student.formName)) != filterText) continue;
    const int item = plat::AddGadgetItem(kLegacyStudentCombo, -1, student.displayName);
    // Filtering makes item positions differ from list positions: if students 0 and 1 are left out,
    // item 0 carries 2.
    plat::SetGadgetItemData(kLegacyStudentCombo, item, static_cast<std::int64_t>(i));
    if (!listed) LegacyReportText = student.reportText;
    listed = true;
  }
  if (!listed) plat::SetGadgetItemData(kLegacyStudentCombo, plat::AddGadgetItem(kLegacyStudentCombo, -1, "- - -"), kNoData);
  plat::SetGadgetState(kLegacyStudentCombo, 0);
}

void DrawLegacyPastReport() {
  if (!plat::IsGadget(kLegacyCanvas)) return;
  // Set before drawing, which takes its top row from the scroll bar.
  plat::SetGadgetState(kLegacyScrollBar, 0);
  const int columns = ColumnCount();
  if (!LaidOutOnce || LegacyReportText != LaidOutText || columns != LaidOutColumns) {
    const int rows = Grid().LayOut(LegacyReportText, columns);
    plat::SetGadgetAttribute(kLegacyScrollBar, plat::GadgetAttribute::kMaximum, rows);
    LaidOutText = LegacyReportText;
    LaidOutColumns = columns;
    LaidOutOnce = true;
  }
  DrawPastReportCells(3, 0, 0);
}

void DrawPastReportCells(int mode, double x, double y) {
  if (!plat::IsGadget(kLegacyCanvas)) return;
  const int columns = ColumnCount();
  const int top = std::max(plat::GetGadgetState(kLegacyScrollBar), 0);
  if (!plat::StartDrawing(plat::CanvasOutput(kLegacyCanvas))) return;
  const double canvasWidth = plat::OutputWidth();
  const double canvasHeight = plat::OutputHeight();
  plat::ResetCoordinates();
  plat::VectorSourceColour(plat::RGBA(255, 255, 255, 255));
  plat::FillVectorOutput();
  plat::VectorFont(kLegacyCanvasFont, 10);
  // The lower limit of 0.1 keeps the divisions below from dividing by zero if the font measures
  // nothing.
  const double c = std::max(plat::VectorTextWidth("WWWWWWWWWW") / 10, 0.1);
  const double h = std::max(plat::VectorTextHeight("|"), 0.1);
  // The scale at which the columns exactly fill the canvas: with c = 8, 80 columns are 640 wide,
  // so a canvas of 960 gives s = 1.5. More columns mean smaller text and more rows in view.
  const double s = canvasWidth / (columns * c);
  plat::ScaleCoordinates(s, s);
  if (mode == 1 || mode == 2) {
    // Dividing by s undoes the scale, and taking off half a cell before rounding finds the cell
    // under the pointer: with c = 8, x / s = 20 gives (20 - 4) / 8 = 2, the cell from 16 to 24.
    const int column = static_cast<int>(std::lround((x / s - c / 2) / c));
    const int row = static_cast<int>(std::lround((y / s - h / 2) / h)) + top;
    if (mode == 1) {
      Selection.startColumn = column;
      Selection.startRow = row;
      Selection.selecting = true;
    }
    Selection.endColumn = column;
    Selection.endRow = row;
  } else if (mode == 3) {
    Selection.selecting = false;
  }
  // Also runs on a plain redraw once a selection has begun, marking the same cells again.
  if (Selection.selecting)
    Grid().Select(Selection.startColumn, Selection.startRow, Selection.endColumn, Selection.endRow, columns);
  const int first = std::min(top, kLegacyGridRows - 1);
  const int last = std::min(top + static_cast<int>(std::lround(canvasHeight / s / h)), kLegacyGridRows - 1);
  // The source colour is set only when it changes. colourSet is false while inForce cannot be
  // relied on: at the start, and after a selected cell has left white as the source.
  plat::Colour inForce = 0;
  bool colourSet = false;
  for (int row = first; row <= last; ++row) {
    for (int column = 0; column < columns; ++column) {
      const PastReportCell& cell = Grid().At(row, column);
      // An unselected blank would paint nothing, but a selected space still needs its box.
      if (!cell.selected && (cell.text.empty() || cell.text == " ")) continue;
      // The first match wins, so a marked word inside a heading is drawn black, not green.
      const plat::Colour colour = cell.highlight     ? plat::RGBA(160, 0, 0, 255)
                                  : cell.heading     ? plat::RGBA(0, 0, 0, 255)
                                  : cell.colour != 0 ? plat::RGBA(0, 160, 0, 255)
                                                     : plat::RGBA(32, 48, 112, 255);
      const double cx = column * c;
      const double cy = (row - top) * h;
      if (cell.selected && !cell.text.empty()) {
        plat::VectorSourceColour(colour);
        plat::ResetPath();
        plat::AddPathBox(cx, cy, c + 0.5, h + 0.5);
        plat::FillPath();
        plat::VectorSourceColour(plat::RGBA(255, 255, 255, 255));
        colourSet = false;
      } else if (!colourSet || colour != inForce) {
        plat::VectorSourceColour(colour);
        inForce = colour;
        colourSet = true;
      }
      // Only a selected cell can still be empty here; it gets neither box nor text.
      if (cell.text.empty()) continue;
      plat::MovePathCursor(cx, cy);
      plat::DrawVectorText(cell.text);
    }
  }
  plat::StopDrawing();
}

void CopyLegacyReportSelection() {
  if (!plat::IsGadget(kLegacyCanvas)) return;
  const std::string text = core::ReplaceAll(Grid().SelectedText(ColumnCount()), "\n", "\r\n");
  plat::SetClipboardText(writing::ResolvePronounPlaceholders(text, 1, core::SecondBrandActive != 0));
}

}  // namespace exchange
