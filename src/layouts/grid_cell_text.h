#pragma once
// The rewrite of a grid's cell text for a click on one of its cells: how a
// student's choices are marked in a grid box of the report and in the grid
// layout editor's preview.
//
// Window thread only (it may ask for a cell's text).

#include <cstdint>
#include <string>
#include <string_view>

namespace layouts {

// The whole cell text (rows separated by CR, cells by TAB, see
// grid_drawing.h) rewritten for a click on cell column, row (1-based):
// - a single choice "~x" becomes "=x" and the row's other marked single
//   choices ("=y", without "/") become "~y", like radio buttons;
// - a list of alternatives "a/=b/c" moves its mark to the next one (after
//   the last, back to the first);
// - an "$" cell asks for its text (an empty answer keeps it) and unmarks the
//   row's single choices;
// - a plain text or a marked single choice changes nothing.
// Size prefixes "#w,h#" and the alignment marks "<" and ">" stay in front.
// Line feeds are removed; trailing TABs and CRs are dropped.
std::string EditGridCellText(std::string_view cellText, std::int32_t column, std::int32_t row);

}  // namespace layouts
