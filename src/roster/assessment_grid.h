#pragma once
// The Student Assessment window (57): for the school's current report
// period, a grid of the period's students (rows, StudentArray order) against
// the subjects of their layouts' report-text and grid sections (columns),
// each cell the judgement given in that subject's report ("BELOW", "AT",
// "ABOVE", or the assessment text written for it) in the judgement's
// colour. The grid is only a view, rebuilt from the paragraphs whenever they
// change; its events are assessment_grid_events.
//
// The Student Manager (student_manager.h) draws its grid the same way, with
// narrower columns and icon cells: both go through DrawSubjectGrid here.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/records.h"
#include "kit/tool_window.h"
#include "platform/colour.h"

namespace roster {

// --- The grids' geometry --------------------------------------------------------
inline constexpr int kGridHeaderHeight = 170;  // the rows start below it
inline constexpr int kGridColumnsLeft = 150;   // the first column of cells
inline constexpr int kGridRowHeight = 27;
inline constexpr int kGridNameX = 4;
inline constexpr int kGridCellAreaLeft = 146;  // cleared per row before its cells
inline constexpr int kAssessmentColumnWidth = 50;
inline constexpr int kGridHoverAlpha = 96;

// A grid's pointer and what the drawing found under it.
struct GridPointer {
  int x = 0;  // the last mouse position over the canvas
  int y = 0;
  // The student of the row under the pointer, 0 when it is over no row; the
  // subject of the column under it, 0 when it is over none. Recorded by
  // each drawing (nothing changes while the grid is not drawn).
  std::int32_t hoverStudentId = 0;
  std::int32_t hoverSubjectId = 0;
};

// --- The assessment window's state -----------------------------------------------
// 1 while window 57 (or the Attendance window) shows the grid; the build and
// the drawing do nothing while it is 0. The main loop clears it when window
// 57 closes.
inline std::int32_t AssessmentGridVisible = 0;
// The grid's columns in display order: title, "~", subject id, "|" each.
inline std::string AssessmentColumnList;
inline GridPointer AssessmentPointer;
// The picture of the assessment feature (window banner and toolbar button).
inline std::int32_t AssessmentIcon = 142;

// The colour of a judgement's cell (1 below, 2 at, 3 above) in an
// assessment style (1 "Assessment tracker style 1", any other the second
// palette); the background white for any other judgement.
plat::Colour JudgementColour(std::int32_t judgement, std::int32_t style);
// "BELOW", "AT", "ABOVE", or empty.
std::string_view JudgementWord(std::int32_t judgement);

// What a cell of a row text holds: the text after the first "|" subject id
// "," up to the next "|", split at its first comma; found is false when the
// row does not name the subject.
struct GridCellText {
  bool found = false;
  std::string_view first;   // up to the first comma
  std::string_view second;  // after it
};
GridCellText FindGridCell(std::string_view rowText, std::int32_t subjectId);

// How one grid draws: its gadgets, columns, rows and cells.
struct SubjectGridLook {
  int canvas = 0;
  int verticalBar = 0;    // its position is the first row shown
  int horizontalBar = 0;  // its position is the first column shown
  int columnWidth = kAssessmentColumnWidth;
  const std::string* columns = nullptr;           // title "~" id "|" ...
  std::string core::StudentRecord::*row = nullptr;  // the row text of an entry
  GridPointer* pointer = nullptr;
};

// Draws the grid on its canvas for the selected student (-1: the current
// student): the label "[Student] name", the column titles turned to read
// upwards, one row per student from the first shown while rows fit, the
// selected row tinted blue and the row under the pointer red, the column
// under the pointer's header red, and the lines under the header and
// beside the names. Records the hover student and subject. drawCell draws
// one cell of the 30 or 50 x 27 slot at (x, y) from its text (font 105
// chosen, drawing mode transparent). Nothing when the canvas cannot be drawn
// on.
void DrawSubjectGrid(void (*drawCell)(int x, int y, const GridCellText& cell), const SubjectGridLook& look,
                     std::int32_t selected);

// --- The window ----------------------------------------------------------------
// Builds window 57 on first use for owner (0: the last owner) and downloads
// the period's paragraph statuses (forced once NextStatusRefreshTime has
// passed); every call then builds and draws the grid and shows the window.
// Queues the editor's unsaved changes first.
void OpenStudentAssessmentWindow(const std::string& username, const std::string& password, int owner);

// Rebuilds every row's assessmentText ("|" subject id "," judgement ","
// assessment text, per section, then "|") and AssessmentColumnList, sets the
// scroll ranges and draws for the selected student. Nothing unless the
// report on screen is of the school's current period, the grid exists and
// AssessmentGridVisible is 1.
void BuildAssessmentGrid(std::int32_t selected);
// The rows and columns of the build, whatever is shown: each entry's
// assessmentText, with judgement 0 and an empty text for a paragraph no
// source has; returns the column list.
std::string BuildAssessmentRows();
// Draws the grid (same conditions as the build).
void DrawAssessmentGrid(std::int32_t selected);

// --- Shared by both grid windows -------------------------------------------------
inline constexpr int kGridWindowWidth = 850;
inline constexpr int kGridWindowHeight = 600;

// Adds a grid's gadgets to the window being built: under the banner the
// container (flat border, down to the button bar) holding the canvas (with
// the keyboard focus) and its vertical and horizontal scroll bars (ranges 0
// to 100, page 1), whose moves call redraw.
void BuildGridGadgets(void (*redraw)(), int container, int canvas, int verticalBar, int horizontalBar);
// A grid window: its look (banner, buttons) and its grid's gadgets.
struct GridWindowParts {
  core::ToolWindowLook look;
  int container = 0;
  int canvas = 0;
  int verticalBar = 0;
  int horizontalBar = 0;
};
// Queues the editor's unsaved changes, then opens the window for owner (0:
// the last owner, kept in lastOwner): built on first use, with the period's
// paragraph statuses downloaded (forced once NextStatusRefreshTime has
// passed); its banner painted and the window shown. False when it could not
// be made. The grid's scroll bars call redraw.
bool RaiseGridWindow(void (*redraw)(), const GridWindowParts& parts, const std::string& username,
                     const std::string& password, int owner, int& lastOwner);
// The scroll maxima: columns - 1 and students - 1, 0 when there are none.
void SetGridScrollRanges(int verticalBar, int horizontalBar, std::string_view columns);

// True when the grids may be built and drawn: the report on screen is of the
// school's current period, the container exists and the window's flag is 1.
bool SubjectGridShown(int container, std::int32_t visibleFlag);

}  // namespace roster
