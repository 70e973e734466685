/*
 * Divides the writer boxes into pages by walking the list with a running height and inserting
 * Footer, Page Gap and Header boxes where a box would cross the bottom line. A box that does not
 * fit either takes its whole subject to the next page or is hidden behind continuation pieces that
 * share out its text. Inserted boxes carry auto_break, by which RemoveAutoPageBreaks finds them,
 * so every pagination starts from the unbroken list. LayOutPages comes afterwards, because
 * AssignPagePositions counts pages by the footers it meets.
 */
#include "layouts/pagination.h"

#include <algorithm>
#include <climits>

#include "core/personal_settings.h"
#include "core/records.h"
#include "layouts/section_heights.h"
#include "layouts/writer_box_drawing.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace layouts {

namespace {

using namespace writing;

// A continuation box that still has text after this many pages of one
// split keeps the rest in one piece: a split always moves on by a line, so
// only a text that cannot be laid out at all gets here.
constexpr int kMostSplitPages = 1000;

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An empty text counts as blank too.
bool BlankAfterTrimming(const std::string& text) {
  return std::all_of(text.begin(), text.end(), IsWhiteSpace);
}

// auto_break marks the box for removal by the next RemoveAutoPageBreaks; without it, breaks would
// pile up with each pagination.
WriterBox BreakBox(std::int32_t type, std::int32_t height, const WriterBox& near) {
  WriterBox box;
  box.type = type;
  box.auto_break = 1;
  box.height = box.max_height = height;
  box.subject = near.subject;
  return box;
}

WriterBox SubjectEdge(std::int32_t type, std::int32_t style, const WriterBox& near) {
  const core::SchoolDetailsRecord& school = core::SchoolDetails;
  WriterBox box = BreakBox(type, school.boxw + school.boxm, near);
  box.min_height = box.height;
  box.border = style;
  return box;
}

// The piece of a split text that a continuation box carries: a copy of the
// split box as report text, without its place in the editor or the saving
// of its paragraph.
WriterBox ContinuationOf(const WriterBox& split, const std::string& text, std::int32_t nameCount, std::int32_t style) {
  WriterBox box;
  box.type = BoxContinuation;
  box.auto_break = 1;
  box.text = text;
  box.border = split.border;
  box.locked = split.locked;
  box.subject = split.subject;
  box.subject_name = split.subject_name;
  box.subject_title = split.subject_title;
  box.language = split.language;
  box.country = split.country;
  box.grade = split.grade;
  box.heading = split.heading;
  box.scaler = split.scaler;
  box.state = split.state;
  // The name count and style reached at the end of the piece before, so that the text carries on
  // as if it had not been cut.
  box.initial_name_count = nameCount;
  box.initial_style = style;
  return box;
}

// A skipped box must end with height 0 whatever was measured, or it would take up room on the
// page.
void Measure(WriterBox& box) {
  ApplyMeasuredHeight(box, DrawWriterBox(box, 0));
  if (box.skip != 0) box.height = 0;
}

// Whether a Subject Start at index begins a subject whose first report text
// is blank and has no minimum height.
bool BlankSubjectAt(std::size_t index) {
  // Only the first report text decides; a subject that ends without one is not blank.
  for (std::size_t j = index + 1; j < WriterBoxList.size(); ++j) {
    const WriterBox& box = WriterBoxList[j];
    if (box.type == BoxSubjectEnd) return false;
    if (box.type == BoxReportText) return BlankAfterTrimming(box.text) && box.min_height == 0;
  }
  return false;
}

}  // namespace

void RemoveAutoPageBreaks() {
  // Goes from the end, so that releasing a box does not shift the indexes still to be visited.
  for (std::size_t i = WriterBoxList.size(); i-- > 0;) {
    WriterBox& box = WriterBoxList[i];
    if (box.auto_break != 0) {
      ReleaseWriterBox(i);
      continue;
    }
    // Brings back a box that a split had hidden and lets it be moved or split afresh.
    box.split = 0;
    box.skip = 0;
  }
}

void PaginateWriterBoxes() {
  RemoveAutoPageBreaks();
  const core::SchoolDetailsRecord& school = core::SchoolDetails;
  const std::int32_t bottomLine = PageHeight - school.bottom;
  const std::int32_t frame = school.boxw + school.boxm;
  // Blank subjects are left out of an output only; the editor still shows them.
  const bool skipBlank = core::Settings.SkipBlankSubjects != 0 && EditorDrawingMode == 0;
  std::int64_t y = 0;
  // Where the current subject may move to the next page from (kNone: nowhere).
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t candidate = kNone;
  std::int32_t previous = 0;
  bool skipping = false;

  for (std::size_t i = 0; i < WriterBoxList.size(); ++i) {
    WriterBox* box = &WriterBoxList[i];
    box->page_y = static_cast<std::int32_t>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX));
    // Skipping lasts from the Subject Start up to and including its Subject End, and is switched
    // off at the foot of the loop.
    if (skipBlank && box->type == BoxSubjectStart && BlankSubjectAt(i)) skipping = true;
    if (skipping) box->skip = 1;
    if (IsMeasuredBoxType(box->type)) Measure(*box);
    if (box->skip != 0) box->height = 0;

    if (box->type == BoxTitle || box->type == BoxSubHeading) {
      // A heading straight after a Subject Start leaves the start as the candidate, so that the
      // break falls before the frame and not between frame and heading.
      if (previous != BoxSubjectStart) candidate = i;
    } else if (box->type == BoxSubjectStart) {
      if (previous != BoxTitle) candidate = i;
    }

    const bool pageBox = box->type == BoxHeader || box->type == BoxFooter || box->type == BoxPageGap;
    // A box ending exactly on the bottom line still fits: with the line at 2800 and y at 2700, a
    // height of 100 stays and 101 does not.
    if (!pageBox && y + box->height > bottomLine) {
      // Splitting is refused to anything but a report text, when subbreaks is off, for a box lower
      // than a tenth of the page, or within 150 of the bottom line. A box marked split has already
      // been moved once; if it still does not fit it is split now, so a subject taller than a page
      // is not moved on for ever.
      const bool refused = box->split == 0 && (box->type != BoxReportText || school.subbreaks == 0 ||
                                               box->height < PageHeight / 10 || y > bottomLine - 150);
      if (refused && candidate != kNone) {
        // The subject moves to the next page; the walk goes on with the new
        // header and then visits the candidate again.
        box->split = 1;
        const std::size_t at = candidate;
        const WriterBox& near = WriterBoxList[at];
        // All three boxes are built before the first insertion, because near refers to an element
        // of the list being changed. Inserting each at the same index in reverse order leaves
        // Footer, Page Gap, Header.
        const WriterBox footer = BreakBox(BoxFooter, school.bottom, near);
        const WriterBox gap = BreakBox(BoxPageGap, PageGapHeight, near);
        const WriterBox header = BreakBox(BoxHeader, school.top, near);
        WriterBoxList.Insert(at, header);
        WriterBoxList.Insert(at, gap);
        WriterBoxList.Insert(at, footer);
        // Points at the new Header, whose height is added below; the next step of the loop then
        // visits the candidate.
        i = at + 2;
        box = &WriterBoxList[i];
        box->page_y = 0;
        y = 0;
        candidate = kNone;
      } else if (!refused) {
        candidate = kNone;
        box->split = 1;
        box->skip = 1;
        box->height = 0;
        // A copy, since the insertions below may move the box. The original stays in the list,
        // hidden and with its text whole.
        const WriterBox split = *box;
        std::string text = split.text;
        std::int32_t nameCount = 0;
        std::int32_t style = 0;
        std::size_t last = i;
        // Each round places one piece in the room left on the page; what did not fit becomes the
        // text of the next round, after a page break.
        for (int round = 0; !text.empty(); ++round) {
          WriterBox& piece = WriterBoxList.Insert(last + 1, ContinuationOf(split, text, nameCount, style));
          ++last;
          piece.page_y = static_cast<std::int32_t>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX));
          // A framed subject also needs room for its closing edge: with the bottom line at 2800, y
          // at 2500 and a frame of 20, the piece may be 280 high. The limit is kept at 1 or more,
          // because 0 means no limit.
          const std::int64_t limit = bottomLine - y - (split.border != 0 ? frame : 0);
          piece.height_limit = round < kMostSplitPages ? static_cast<std::int32_t>(std::clamp<std::int64_t>(limit, 1, INT32_MAX)) : 0;
          Measure(piece);
          // A piece that took nothing (or the last round) keeps the rest.
          if (piece.rest_text.size() >= text.size() && piece.height_limit != 0) {
            piece.height_limit = 0;
            Measure(piece);
          }
          // Taken out of the piece before the insertions below, after which the reference may no
          // longer hold.
          text = piece.rest_text;
          nameCount = piece.final_name_count;
          style = piece.final_style;
          if (text.empty()) break;
          std::size_t at = last + 1;
          // The frame is closed on this page and opened again after the new header, so each page
          // shows a complete one.
          if (split.border != 0) WriterBoxList.Insert(at++, SubjectEdge(BoxSubjectEnd, split.border, split));
          WriterBoxList.Insert(at++, BreakBox(BoxFooter, school.bottom, split));
          WriterBoxList.Insert(at++, BreakBox(BoxPageGap, PageGapHeight, split));
          WriterBoxList.Insert(at++, BreakBox(BoxHeader, school.top, split));
          y = school.top;
          if (split.border != 0) {
            WriterBox& start = WriterBoxList.Insert(at++, SubjectEdge(BoxSubjectStart, split.border, split));
            start.page_y = static_cast<std::int32_t>(y);
            y += start.height;
          }
          last = at - 1;
        }
        // The walk goes on after the last piece, whose height is added to y below like that of an
        // ordinary box.
        i = last;
        box = &WriterBoxList[i];
      }
    }

    if (box->skip != 0) box->height = 0;
    y += box->height;
    // Reset after the height was added, so that the Header that follows starts its page at 0.
    if (box->type == BoxFooter || box->type == BoxPageGap) y = 0;
    previous = box->type;
    if (box->type == BoxSubjectEnd) skipping = false;
  }
}

// Pages are indexed from 0: page 0 has its own texts, 1 and 3 take the "o" texts, 2 and 4 the "e"
// texts. The reference points into SchoolDetails.
const std::string& PageHeaderFooterText(std::int32_t page, bool header) {
  const core::SchoolDetailsRecord& s = core::SchoolDetails;
  if (page == 0) return header ? s.fheader : s.ffooter;
  if (page % 2 == 1) return header ? s.oheader : s.ofooter;
  return header ? s.eheader : s.efooter;
}

std::int32_t AssignPagePositions() {
  const core::SchoolDetailsRecord& school = core::SchoolDetails;
  std::int64_t pageY = 0;
  std::int32_t page = 0;
  for (WriterBox& box : WriterBoxList) {
    box.page = page;
    if (box.type == BoxHeader) {
      pageY = 0;
      box.text = PageHeaderFooterText(page, true);
      box.height = box.max_height = school.top;
    } else if (box.type == BoxFooter) {
      // The footer fills the rest of the page but is never lower than school.bottom. With a page
      // height of 2970 and boxes ending at 2000 it is 970 high and starts at 2000.
      box.height = static_cast<std::int32_t>(std::max<std::int64_t>(PageHeight - pageY, school.bottom));
      box.page_y = PageHeight - box.height;
      box.text = PageHeaderFooterText(page, false);
      // Counted after the footer took its own page number, so the Page Gap behind it already
      // belongs to the next page.
      ++page;
    }
    if (box.type != BoxFooter) box.page_y = static_cast<std::int32_t>(std::clamp<std::int64_t>(pageY, 0, INT32_MAX));
    if (box.skip != 0) box.height = 0;
    pageY += box.height;
  }
  // The index of the last page closed by a Footer; -1 when the list has none.
  return page - 1;
}

// A layout function that is set replaces AssignPagePositions, and its result is used as the last
// page index in the same way.
std::int32_t LayOutPages() { return LayoutEditorForOutput ? LayoutEditorForOutput(1) : AssignPagePositions(); }

}  // namespace layouts
