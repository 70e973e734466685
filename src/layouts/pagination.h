#pragma once
// Pagination of the current student's report: the boxes that end one page
// and start the next (subject end, footer, page gap, header, subject start)
// are inserted where the content passes a page's bottom line, a subject
// being moved whole to the next page or a long report text split into
// continuation boxes; blank subjects are dropped from output when the user
// asks for that.
//
// Window thread only.

#include <cstdint>
#include <functional>
#include <string>

namespace layouts {

// 1 while the report editor shows the page breaks pagination inserted; the
// outputs leave them in place afterwards only then.
inline std::int32_t PageBreaksShown = 0;

// Deletes every box pagination inserted (with its canvas and output image)
// and clears every box's split and skip flags.
void RemoveAutoPageBreaks();

// Paginates WriterBoxList in place (removing an earlier pagination first).
// The caller lays the list out again afterwards, which gives every box its
// page and y on page.
void PaginateWriterBoxes();

// The school's header or footer text of a page: the front page's, then odd
// and even pages' by turns.
const std::string& PageHeaderFooterText(std::int32_t page, bool header);

// Gives every box its page index and y on page, headers the school's top
// margin and their page's text, footers the rest of their page (at least the
// bottom margin) and their page's text; returns the last page index. This is
// the part of the editor's layout that output needs, for when there is no
// editor.
std::int32_t AssignPagePositions();

// Lays the editor out again after pagination (argument 1: even when its size
// did not change) and returns the last page index. Empty: AssignPagePositions.
inline std::function<std::int32_t(std::int32_t)> LayoutEditorForOutput;

// LayoutEditorForOutput, or AssignPagePositions when it is empty.
std::int32_t LayOutPages();

}  // namespace layouts
