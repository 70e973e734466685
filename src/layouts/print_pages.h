#pragma once
// Printing the selected pages of the current student's report on the print
// job the caller has started: one report page a side, or two side by side
// in booklet order for folding; the boxes drawn again at the printer's
// resolution (vector printing) or their output images placed (raster).
//
// Window thread only.

#include <cstdint>
#include <string_view>
#include <vector>

namespace layouts {

// 1 while the booklet print commands run.
inline std::int32_t BookletPrinting = 0;

struct PrintOutcome {
  std::int32_t sides = 0;     // printer sides drawn
  std::int32_t failures = 0;  // a page that could not be drawn, turned or started
};

// Prints the page list (ParsePageRanges) on the open print job. Before the
// call: EditorDrawingMode 0, PrintablePageWidth the printer page's width,
// the pages laid out and drawn (BeginPageOutput). Advances progress gadget
// `progressGadget` (0 for none) after each side. A printer drawing that
// cannot be opened prints nothing and counts as a failure; a new page that
// cannot be started ends the call.
PrintOutcome PrintReportPages(std::string_view pageList, int progressGadget);

// The sides of a booklet of `count` report pages: side i (from 0) carries
// the entries first[i] and second[i] (indexes into the list; an index at or
// past count is a blank page).
struct BookletSide {
  std::int32_t first = 0;
  std::int32_t second = 0;
};
std::vector<BookletSide> BookletSides(std::int32_t count);

}  // namespace layouts
