#pragma once
// The report editor on the right of the main window: the current student's
// report as one canvas per writer box, stacked in scroll area 34 as a strip
// of page-wide canvases, scaled to the window's width or a chosen zoom.
//
// Window thread only.

#include <cstdint>

namespace writing {
struct WriterBox;
}

namespace mainwindow {

// Left margin of the strip, and its top, in pixels.
inline constexpr int kEditorStripMargin = 25;

// The editor's scale in pixels per layout unit for the "RenderScale"
// setting: 0 (or any value outside 1 to 8) fits the page to a scroll area
// of that width less 75 pixels (1.0 when that comes out exactly 0); 1 to 8
// are 2.0, 1.75, 1.5, 1.25, 1.0, 0.75, 0.5 and 0.25.
double EditorScale(std::int32_t setting, int scrollAreaWidth);

// Lays the editor out: the editor toolbar, the group writing bars, the
// scroll area, and each box of WriterBoxList: its height (from its
// section's limits and a measurement of its content), the header and
// footer texts of its page, its page and y on the page, and its canvas
// (created, moved or resized). force 0 lays the boxes out only when the
// scroll area's size changed since the last full layout. Returns the index
// of the last page (the number of footers laid out less 1), -1 when none
// or when the boxes were not laid out.
std::int32_t LayoutReportEditor(std::int32_t force);

// While set, the layout gives no new canvas to a box that has none (its
// place, size and page are laid out all the same) and leaves the toolbar,
// the group bars and the scroll area as they are: an output run opens
// student after student without showing them, and the last one's boxes
// get their canvases at the layout that ends the run.
inline bool EditorCanvasesHeldBack = false;

// Measures a box and fits its height to its content within its limits
// (a grid box takes the measured height as both limits); `cut` is set when
// the content passes the maximum. A changed height resizes the box's canvas,
// moves the canvases below it and grows the scroll area; the box is drawn.
// Nothing happens to a box that a drawing thread still draws.
void FitWriterBoxHeight(writing::WriterBox& box);

}  // namespace mainwindow
