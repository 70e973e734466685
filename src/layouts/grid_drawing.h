#pragma once
// Grids: small tables on a report page (a layout's Grid sections) with fixed
// labels, choices marked per student, icons, coloured cells and placeholders.
//
// A grid specification is one line of ten ","-fields: kind (0 no header
// cells, 1 the first row, 2 the first column, 3 both, 4 no grid at all, any
// other value every cell), columns and rows (each clamped to 1..30), the
// outer gap (above the first row and below the last) and the inner gap
// (around each cell's content), the line width (3 when empty; 0 draws no
// lines), the line colour (black), the header and body backgrounds
// (RGB 238,238,238 and white) and the icon scale (0: icons one text line
// high, else as high as their row). Colours are hexadecimal digits of an RGB
// value with red in the low byte.
//
// The cell text holds the rows as CR-separated lines (LF removed) and the
// cells of a row separated by TAB. A cell may begin with a size prefix
// "#w,h#" (a column width from here on, 0 sharing what is left equally; a
// minimum row height), then "<" or ">" (left or right aligned, else
// centred), then either "$" and an encoded text or a list of alternatives
// "a/=b/c" whose marked one shows. What shows may begin with "^rgb" (a
// background of three hexadecimal digits) and is then an icon "!n" (1 to 5
// smiles, 6 to 9 ticks, 10 to 13 crosses) or text whose lines are separated
// by "|". Placeholders such as "[forename]" are filled everywhere.
//
// The drawer keeps its state in locals and runs on the writer-box drawing
// threads as well as on the window thread; only its hit test, which the
// editors' window thread uses, writes the two globals below.

#include <cstdint>
#include <string>
#include <string_view>

namespace layouts {

// The cell that the last hit test found (1-based; 0 none).
inline std::int32_t GridHitRow = 0;
inline std::int32_t GridHitColumn = 0;

// The text a list of alternatives shows: without "/", a text beginning "="
// gives the rest, one beginning "~" nothing, any other text itself; with
// "/", the first alternative (trimmed) beginning "=" gives its rest,
// trimmed, and none marked gives nothing.
std::string PickMarkedAlternative(std::string_view text);

// Lays a grid out between left and right on the calling thread's open vector
// drawing (layout units, the box's top at y 0) and returns its height. The
// point chooses the mode: pointX < 0 draws; pointX >= 0 with pointY < 0
// measures; both >= 0 hit-test (GridHitRow and GridHitColumn get the cell
// holding the point, a point on a border line hitting nothing in that
// direction). The closing line stays above maxHeight. secondBrand chooses
// the words of the terminology placeholders.
std::int32_t DrawGridItem(std::int32_t left, std::int32_t right, std::int32_t maxHeight, std::string_view spec,
                          std::string_view cellText, double pointX, double pointY, bool secondBrand = false);

}  // namespace layouts
