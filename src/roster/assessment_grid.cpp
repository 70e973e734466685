/*
 * Draws a scrollable grid of students against subjects on a canvas and shows the judgement given
 * for each pair. Opening the window goes through RaiseGridWindow and then BuildAssessmentGrid,
 * which writes every student's row text and the column list, sets the scroll maxima and passes on
 * to DrawAssessmentGrid. Drawing works from those prepared texts and the scroll positions, and
 * writes the student and subject under the pointer back into the shared pointer record.
 * AssessmentGridVisible has to be set before a build, or both build and drawing return at once.
 */
#include "roster/assessment_grid.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/date_text.h"
#include "core/records.h"
#include "core/student_array.h"
#include "core/terminology.h"
#include "core/whole_number.h"
#include "kit/tool_window.h"
#include "kit/window_banner.h"
#include "platform/draw.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "roster/ids.h"
#include "server/report_period_lists.h"
#include "server/server_globals.h"
#include "writing/paragraph_queue.h"

namespace roster {

using namespace ids;

namespace {

constexpr plat::Colour kGridTextGrey = plat::RGB(64, 64, 64);
constexpr plat::Colour kSelectedRowTint = plat::RGB(0, 128, 255);
constexpr plat::Colour kHoverTint = plat::RGB(255, 128, 128);
// Four pixels above the header line at 170; the turned titles run upwards from here.
constexpr int kColumnTitleY = 166;
constexpr int kGridContainerTop = 48;
constexpr int kGridScrollBarSize = 25;
// The cell's coloured box inside its 50 x 27 slot.
constexpr int kJudgementBoxInset = 2;
// The slot less the inset on both sides: 50 - 2 * 2 = 46 wide and 27 - 2 * 2 = 23 high.
constexpr int kJudgementBoxWidth = 46;
constexpr int kJudgementBoxHeight = 23;

int AssessmentWindowOwner = 0;

// Blends at alpha 96 of 255, so what is already drawn shows through; call it after the text it is
// to tint. The earlier drawing mode is put back for the drawing that follows.
void TintBox(int x, int y, int w, int h, plat::Colour colour) {
  const unsigned mode = plat::CurrentDrawMode();
  plat::SetDrawMode(plat::kDrawAlphaBlend);
  plat::Box(x, y, w, h, plat::WithAlpha(colour, kGridHoverAlpha));
  plat::SetDrawMode(mode);
}

// The title is a view into the column list, so the list must not change while these are in use.
struct ShownColumn {
  std::string_view title;
  std::int32_t subjectId = 0;
};

// The columns from the first shown on, as many as start inside the width.
std::vector<ShownColumn> ShownColumns(std::string_view list, int first, int columnWidth, int width) {
  std::vector<ShownColumn> shown;
  int index = 0;
  int x = kGridColumnsLeft;
  // A column starting exactly at the edge still counts: with width 300 and columns of 50 from 150,
  // those at 150, 200, 250 and 300 are taken.
  while (!list.empty() && x <= width) {
    const std::size_t bar = list.find('|');
    const std::string_view entry = list.substr(0, bar);
    // A last entry without a bar uses up the whole list; npos + 1 would wrap to 0, remove nothing
    // and loop for ever.
    list.remove_prefix(bar == std::string_view::npos ? list.size() : bar + 1);
    // Skipped columns leave x alone, so the first one shown lands at kGridColumnsLeft.
    if (index++ < first) continue;
    // The id follows the last tilde, so a title may hold one itself: "A~B~12" gives title "A~B"
    // and id 12.
    const std::size_t tilde = entry.rfind('~');
    if (tilde == std::string_view::npos) continue;
    shown.push_back({entry.substr(0, tilde), core::ReadWholeNumber(entry.substr(tilde + 1))});
    x += columnWidth;
  }
  return shown;
}

// Never negative, because the result is used as an index into StudentArray; a missing bar counts
// as position 0.
int ScrollPosition(int bar) { return plat::IsGadget(bar) ? std::max(plat::GetGadgetState(bar), 0) : 0; }

// A subject the row does not name leaves the slot blank, while judgement 0 with no text still gets
// a white framed box without a label.
void DrawJudgementCell(int x, int y, const GridCellText& cell) {
  if (!cell.found) return;
  const std::int32_t judgement = core::ReadWholeNumber(cell.first);
  plat::Box(x + kJudgementBoxInset, y + kJudgementBoxInset, kJudgementBoxWidth, kJudgementBoxHeight,
            JudgementColour(judgement, core::SchoolDetails.assessment));
  // Two nested outlines, 46 x 23 and 44 x 21, make the frame thicker than a single one.
  plat::SetDrawMode(plat::kDrawOutlined | plat::kDrawTransparent);
  plat::Box(x + kJudgementBoxInset, y + kJudgementBoxInset, kJudgementBoxWidth, kJudgementBoxHeight, plat::kBlack);
  plat::Box(x + kJudgementBoxInset + 1, y + kJudgementBoxInset + 1, kJudgementBoxWidth - 2, kJudgementBoxHeight - 2,
            plat::kBlack);
  // Ends the outlined mode before the early return below, or the next cell's coloured box would be
  // drawn as an outline.
  plat::SetDrawMode(plat::kDrawTransparent);
  const std::string_view label = cell.second.empty() ? JudgementWord(judgement) : cell.second;
  if (label.empty()) return;
  plat::DrawText(x + (kAssessmentColumnWidth - plat::TextWidth(label)) / 2,
                 y + (kGridRowHeight - plat::TextHeight(label)) / 2, label, plat::kBlack);
}

}  // namespace

plat::Colour JudgementColour(std::int32_t judgement, std::int32_t style) {
  const bool first = style == 1;
  switch (judgement) {
    case 1: return first ? plat::RGB(242, 33, 33) : plat::RGB(255, 128, 128);
    case 2: return first ? plat::RGB(254, 170, 0) : plat::RGB(255, 208, 112);
    case 3: return first ? plat::RGB(116, 170, 1) : plat::RGB(64, 160, 64);
    default: return plat::kWhite;
  }
}

std::string_view JudgementWord(std::int32_t judgement) {
  switch (judgement) {
    case 1: return "BELOW";
    case 2: return "AT";
    case 3: return "ABOVE";
    default: return {};
  }
}

// The key includes both the bar and the comma, so subject 2 does not match inside 12 or 21. In
// "|7,2,|12,3,Good|" subject 12 gives the cell "3,Good", split into "3" and "Good"; further commas
// stay in the second part. Both parts are views into rowText and must not outlive it.
GridCellText FindGridCell(std::string_view rowText, std::int32_t subjectId) {
  std::string key = "|";
  key.append(std::to_string(subjectId)).push_back(',');
  const std::size_t at = rowText.find(key);
  if (at == std::string_view::npos) return {};
  std::string_view cell = rowText.substr(at + key.size());
  cell = cell.substr(0, cell.find('|'));
  GridCellText found;
  found.found = true;
  const std::size_t comma = cell.find(',');
  found.first = cell.substr(0, comma);
  if (comma != std::string_view::npos) found.second = cell.substr(comma + 1);
  return found;
}

// The vertical bar stops above the horizontal one, which takes the full width. The gadget list is
// opened on the container so that the canvas and bars go into it, and must be closed again
// afterwards. The ranges of 0 to 100 hold until SetGridScrollRanges sets real ones.
void BuildGridGadgets(void (*redraw)(), int container, int canvas, int verticalBar, int horizontalBar) {
  plat::ContainerGadget(container, 0, kGridContainerTop, kGridWindowWidth,
                        kGridWindowHeight - kGridContainerTop - core::kToolWindowBarHeight, plat::GadgetFlag::kFlat);
  const int w = plat::GadgetWidth(container);
  const int h = plat::GadgetHeight(container);
  plat::OpenGadgetList(container);
  plat::CanvasGadget(canvas, 0, 0, w - kGridScrollBarSize, h - kGridScrollBarSize, plat::GadgetFlag::kKeyboard);
  plat::ScrollBarGadget(verticalBar, w - kGridScrollBarSize, 0, kGridScrollBarSize, h - kGridScrollBarSize, 0, 100, 1,
                        plat::GadgetFlag::kVertical);
  plat::ScrollBarGadget(horizontalBar, 0, h - kGridScrollBarSize, w, kGridScrollBarSize, 0, 100, 1);
  plat::CloseGadgetList();
  // The callback outlives this call, so redraw is captured by value.
  for (int bar : {verticalBar, horizontalBar})
    plat::BindGadgetCallback(bar, [redraw](const plat::Event&) { redraw(); });
}

void SetGridScrollRanges(int verticalBar, int horizontalBar, std::string_view columns) {
  // Each column ends in a bar, so the bars count the columns; five columns give a maximum of 4,
  // which brings the last one to the left edge.
  const auto count = std::count(columns.begin(), columns.end(), '|');
  for (const auto& [bar, maximum] : {std::pair{horizontalBar, static_cast<int>(count) - 1},
                                     std::pair{verticalBar, core::StudentArrayCount - 1}})
    if (plat::IsGadget(bar)) plat::SetGadgetAttribute(bar, plat::GadgetAttribute::kMaximum, std::max(maximum, 0));
}

bool SubjectGridShown(int container, std::int32_t visibleFlag) {
  return core::CurrentReportId == core::SchoolDetails.report && visibleFlag != 0 && plat::IsGadget(container);
}

void DrawSubjectGrid(void (*drawCell)(int x, int y, const GridCellText& cell), const SubjectGridLook& look,
                     std::int32_t selected) {
  // From here on the function must reach StopDrawing, so no return may be added in between.
  if (!plat::IsGadget(look.canvas) || !plat::StartDrawing(plat::CanvasOutput(look.canvas))) return;
  GridPointer& pointer = *look.pointer;
  if (selected == -1) selected = core::CurrentStudentId;
  const int firstRow = ScrollPosition(look.verticalBar);
  const int cw = look.columnWidth;
  const int w = plat::OutputWidth();
  const int h = plat::OutputHeight();
  plat::SetDrawMode(plat::kDrawDefault);
  plat::Box(0, 0, w, h, plat::kWhite);
  plat::DrawingFont(kFontGridLarge);
  // Measured in the large font and kept, since the row loop switches to the small font for the
  // cells.
  const int th = plat::TextHeight("|");
  plat::DrawText(kGridNameX, kGridHeaderHeight - th, core::ApplyTerminology("[Student] name"), kGridTextGrey,
                 plat::kWhite);

  const std::vector<ShownColumn> columns =
      ShownColumns(*look.columns, ScrollPosition(look.horizontalBar), cw, w);
  pointer.hoverSubjectId = 0;
  int hoverColumnX = -1;
  int x = kGridColumnsLeft;
  for (const ShownColumn& column : columns) {
    plat::DrawRotatedText(x + (cw - th) / 2, kColumnTitleY, column.title, 90, kGridTextGrey);
    // Both edges count, so a pointer at 200 fits the columns at 150 and at 200; the test for 0
    // keeps the first. The pointer's height plays no part.
    if (pointer.hoverSubjectId == 0 && x <= pointer.x && pointer.x <= x + cw) pointer.hoverSubjectId = column.subjectId;
    if (hoverColumnX < 0 && x < pointer.x && pointer.x < x + cw) hoverColumnX = x;
    x += cw;
  }

  // The pointer over no row names no student: a click there opens nothing.
  pointer.hoverStudentId = 0;
  int y = kGridHeaderHeight;
  // The last row may be cut off: on a canvas 400 high the ninth starts at 386 and is still drawn.
  for (int index = firstRow; index < core::StudentArrayCount && y <= h; ++index) {
    const core::StudentRecord& s = core::StudentArray[static_cast<std::size_t>(index)];
    plat::DrawingFont(kFontGridLarge);
    plat::DrawText(kGridNameX, y + (kGridRowHeight - th) / 2, s.displayName, kGridTextGrey, plat::kWhite);
    // Wipes the end of a long name out of the cell area, so it has to come after the name and
    // before the tint and cells.
    plat::Box(kGridCellAreaLeft, y, w - kGridCellAreaLeft, kGridRowHeight, plat::kWhite);
    if (y < pointer.y && pointer.y < y + kGridRowHeight) pointer.hoverStudentId = s.id;
    // Selection wins over hover: a selected row under the pointer stays blue, yet is still
    // recorded as the hover student.
    if (s.id == selected) TintBox(0, y, w, kGridRowHeight, kSelectedRowTint);
    else if (s.id == pointer.hoverStudentId) TintBox(0, y, w, kGridRowHeight, kHoverTint);
    plat::DrawingFont(kFontGridSmall);
    plat::SetDrawMode(plat::kDrawTransparent);
    // The member pointer picks which text of the record is shown, which lets different grids share
    // this loop.
    const std::string& row = s.*look.row;
    x = kGridColumnsLeft;
    for (const ShownColumn& column : columns) {
      drawCell(x, y, FindGridCell(row, column.subjectId));
      x += cw;
    }
    plat::SetDrawMode(plat::kDrawDefault);
    y += kGridRowHeight;
  }
  if (hoverColumnX >= 0) TintBox(hoverColumnX, 0, cw, kGridHeaderHeight, kHoverTint);
  // The lines come last because the first row's white box starts at the header line's own height
  // and would cover it.
  plat::Line(kGridColumnsLeft, 0, kGridColumnsLeft, h, plat::kBlack);
  plat::Line(0, kGridHeaderHeight, w, kGridHeaderHeight, plat::kBlack);
  plat::StopDrawing();
}

bool RaiseGridWindow(void (*redraw)(), const GridWindowParts& parts, const std::string& username,
                     const std::string& password, int owner, int& lastOwner) {
  writing::QueueChangedParagraphs();
  // Must be read before OpenToolWindow, which creates the window; afterwards a first opening could
  // not be told from a later one.
  const bool existed = plat::IsWindow(parts.look.window);
  if (!core::OpenToolWindow(parts.look, owner, lastOwner, [&parts, redraw] {
        BuildGridGadgets(redraw, parts.container, parts.canvas, parts.verticalBar, parts.horizontalBar);
      }))
    return false;
  if (!existed) {
    const std::int32_t force = core::NowDateValue() > server::NextStatusRefreshTime ? 1 : 0;
    server::DownloadReportStatus(username, password, core::CurrentReportId, 0, force);
  }
  // The window number is the index into the table, so it must lie within it. Caption and icon are
  // stored first because the painting is given nothing but the number.
  core::WindowBannerEntry& banner = core::WindowBannerTable[static_cast<std::size_t>(parts.look.window)];
  banner.caption = core::ApplyTerminology(parts.look.caption);
  banner.icon = parts.look.icon;
  core::PaintWindowBanner(parts.look.window);
  plat::HideWindow(parts.look.window, false);
  return true;
}

void OpenStudentAssessmentWindow(const std::string& username, const std::string& password, int owner) {
  const GridWindowParts parts = {{kAssessmentWindow,
                                  kGridWindowWidth,
                                  kGridWindowHeight,
                                  "[Student] Assessment",
                                  AssessmentIcon,
                                  {{kAssessmentHelpButton, "Help", 0},
                                   {kAssessmentRefreshButton, "Refresh", 0},
                                   {kAssessmentImportButton, "Import", kImageInternet}}},
                                 kAssessmentContainer,
                                 kAssessmentCanvas,
                                 kAssessmentVScroll,
                                 kAssessmentHScroll};
  // Scrolling redraws with -1, so the highlight returns to the current student.
  if (!RaiseGridWindow([] { DrawAssessmentGrid(-1); }, parts, username, password, owner, AssessmentWindowOwner))
    return;
  // Set on every opening, not just the first, so the button follows the present user's rights.
  plat::HideGadget(kAssessmentImportButton, core::UserIsAdministrator == 0);
  // Has to precede the build, which SubjectGridShown turns away while the flag is 0.
  AssessmentGridVisible = 1;
  BuildAssessmentGrid(-1);
  plat::ActivateWindow(kAssessmentWindow);
}

// Each value takes the form FindGridCell splits: judgement 3 with text "Good" becomes "3,Good". A
// null paragraph becomes "0,", which is drawn as an empty framed box.
std::string BuildAssessmentRows() {
  return core::BuildSubjectGridRows(&core::StudentRecord::assessmentText, [](const core::PeriodParagraphValues* p) {
    return p ? std::to_string(p->assessment) + "," + p->assesstext : std::string("0,");
  });
}

void BuildAssessmentGrid(std::int32_t selected) {
  if (!SubjectGridShown(kAssessmentContainer, AssessmentGridVisible)) return;
  // The new list comes first, since the scroll maxima are counted from it and the drawing takes
  // its columns from it.
  AssessmentColumnList = BuildAssessmentRows();
  SetGridScrollRanges(kAssessmentVScroll, kAssessmentHScroll, AssessmentColumnList);
  DrawAssessmentGrid(selected);
}

void DrawAssessmentGrid(std::int32_t selected) {
  // Tested again here because the scroll bars call the drawing without going through the build.
  if (!SubjectGridShown(kAssessmentContainer, AssessmentGridVisible)) return;
  SubjectGridLook look;
  look.canvas = kAssessmentCanvas;
  look.verticalBar = kAssessmentVScroll;
  look.horizontalBar = kAssessmentHScroll;
  look.columnWidth = kAssessmentColumnWidth;
  look.columns = &AssessmentColumnList;
  look.row = &core::StudentRecord::assessmentText;
  look.pointer = &AssessmentPointer;
  DrawSubjectGrid(DrawJudgementCell, look, selected);
}

}  // namespace roster
