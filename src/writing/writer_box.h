#pragma once
// The writer box: one section of the current student's report in the report
// editor (a title, a report text, a header, a grid ...), and the page size of
// the current layout.
//
// The record is what the editor, the renderer and pagination share. The
// renderer (layouts/rich_text.h) reads the text, the flags, the caret and
// selection and the style state a page-split piece starts from, and writes
// the line height, the rest text, the final style state and the word count.
// A drawing thread only ever writes the box it draws.

#include <atomic>
#include <cstdint>
#include <string>

#include "core/record_list.h"
#include "platform/image.h"

namespace writing {

// A 32-bit value that a drawing thread writes while the window thread reads
// it (the busy flag of a box). Copying a box copies the value.
class SharedFlag {
 public:
  SharedFlag() = default;
  SharedFlag(const SharedFlag& other) : value_(other.load()) {}
  SharedFlag& operator=(const SharedFlag& other) {
    store(other.load());
    return *this;
  }
  std::int32_t load() const { return value_.load(std::memory_order_acquire); }
  void store(std::int32_t value) { value_.store(value, std::memory_order_release); }

 private:
  std::atomic<std::int32_t> value_{0};
};

// The name of a writer box for as long as the program runs. A box made or
// copied later gets a higher number; a moved box keeps its number, and a box
// given another's values keeps its own. The editor names boxes by it and looks
// them up in WriterBoxList on each use, never keeping a box's address.
class WriterBoxId {
 public:
  WriterBoxId() : value_(Next()) {}
  WriterBoxId(const WriterBoxId&) : value_(Next()) {}
  WriterBoxId(WriterBoxId&& other) noexcept : value_(other.value_) {}
  WriterBoxId& operator=(const WriterBoxId&) { return *this; }
  WriterBoxId& operator=(WriterBoxId&& other) noexcept {
    value_ = other.value_;
    return *this;
  }
  std::int64_t value() const { return value_; }

 private:
  static std::int64_t Next() {
    static std::atomic<std::int64_t> last{0};
    return ++last;
  }
  std::int64_t value_;
};

// Box types: the layout section types, plus the continuation of a report
// text that pagination split across pages.
inline constexpr std::int32_t BoxTitle = 0;
inline constexpr std::int32_t BoxHeader = 1;
inline constexpr std::int32_t BoxFooter = 2;
inline constexpr std::int32_t BoxSubjectStart = 3;
inline constexpr std::int32_t BoxBlankLine = 4;
inline constexpr std::int32_t BoxSubHeading = 5;
inline constexpr std::int32_t BoxReportText = 6;
inline constexpr std::int32_t BoxSubjectEnd = 7;
inline constexpr std::int32_t BoxPageGap = 8;
inline constexpr std::int32_t BoxPreText = 9;
inline constexpr std::int32_t BoxPostText = 10;
inline constexpr std::int32_t BoxCustomSurface = 11;
inline constexpr std::int32_t BoxGrid = 12;
inline constexpr std::int32_t BoxContinuation = 13;

struct WriterBox {
  WriterBoxId id;
  std::int32_t paragraph_id = 0;  // key of the paragraph shown; 0 before it exists on the server
  std::int32_t auto_break = 0;    // 1 for a page-break box that pagination inserted
  std::int32_t type = 0;          // Box... above
  std::int32_t canvas = 0;        // the box's canvas gadget in the editor, 0 when none

  // Geometry: the editor's canvas (pixels), the box on its page and along
  // the editor's strip of pages (layout units).
  std::int32_t canvas_width = 0;   // the size last given to the canvas
  std::int32_t canvas_height = 0;
  std::int32_t canvas_y = 0;       // the canvas's y in the editor's scroll area
  std::int32_t editor_y = 0;       // y along the whole strip: (canvas_y - 25) / scale
  std::int32_t box_image = 0;      // images that drawing keeps for the box, 0 when none
  std::int32_t second_image = 0;
  // The part of box_image that output drawing left not white, found while
  // its pixels were fresh; ink_image is the image it was found for (0: not
  // known; every drawing of the box makes it unknown).
  std::int32_t ink_image = 0;
  plat::InkBounds ink;
  std::int32_t page_y = 0;         // y on its page, layout units
  // When the box runs past its page's bottom margin: the room that was left
  // above the margin, which is where the drawing's overflow band starts;
  // -1 when the box fits.
  std::int32_t page_room = -1;
  std::int32_t page = 0;           // page number (0 the front page)

  std::int32_t measured = 0;  // the height the last drawing or measuring returned
  std::int32_t height = 0;    // layout units (tenths of a millimetre)
  std::int32_t min_height = 0;  // negative: lines of line_height; 0: no limit
  std::int32_t max_height = 0;
  double line_height = 0;     // height of one line of the box font, set by drawing
  std::int32_t cut = 0;       // 1 when the text was cut at the maximum height
  std::int32_t subject = 0;   // subject id, 0 for boxes without a subject
  std::int32_t locked = 0;    // 1 when the signed-in user may not edit the box
  std::int32_t words = 0;     // word count, written when the box is measured
  std::int32_t min_words = 0;
  std::int32_t max_words = 0;

  std::string text;           // report text, heading, pre or post text, art text, grid cells
  std::string default_copy;   // the section's default text when it filled a blank paragraph
  std::string default_text;   // the section's default text
  std::string laid_out_text;  // the text at the last editor layout

  std::int32_t active = 0;           // 1 while the box holds the caret
  std::int32_t caret = 0;            // caret and selection, in characters from 0
  std::int32_t selection_start = 0;  // either order; equal means no selection
  std::int32_t selection_end = 0;

  std::int32_t state = 0;
  std::int32_t assessment = 0;
  std::string assesstext;
  std::string saved_text;  // the values as last loaded or queued for saving
  std::string saved_grade;
  std::int32_t saved_state = 0;
  std::int32_t saved_assessment = 0;
  std::string saved_assesstext;

  std::string subject_name;   // the subject's name, shown by [subject]
  std::string subject_title;  // the subject's statement bank
  std::string language;
  std::string country;
  std::string grade;    // one grade per grade scale, separated by ","
  std::string heading;  // the title of the nearest Title box above

  std::int32_t drawn = 0;   // 1 while the box image is up to date
  std::int32_t border = 0;  // subject box style: 0 none, 1 square, 2 round
  double scale = 1;         // editor canvas pixels per layout unit
  // 1 while a drawing thread draws the box: the window thread sets it before
  // the thread starts, the thread clears it as its last step. While it is
  // set the window thread neither changes nor frees the box.
  SharedFlag busy;
  std::int32_t drawing_open = 0;  // 1 while a drawing of the box is open
  std::int32_t reveal_caret = 0;  // asks the next drawing to scroll the caret into view

  // Pagination.
  std::int32_t skip = 0;          // laid out as empty
  std::int32_t split = 0;         // the text continues in continuation boxes
  std::int32_t height_limit = 0;  // bottom that laying out may not pass, 0 = none
  std::string rest_text;          // what did not fit above height_limit
  std::string grid_spec;
  std::int32_t change_count = 0;
  // The style bits and pronoun name count a piece starts from and ends
  // with; a continuation box starts from the final ones of the piece before.
  std::int32_t initial_name_count = 0;
  std::int32_t final_name_count = 0;
  std::int32_t initial_style = 0;
  std::int32_t final_style = 0;

  std::int32_t scaler = 0;  // extra font size of the paragraph
  std::int32_t saved_scaler = 0;
};

// The boxes of the current student's report in display and page order. The
// list keeps each box at its address (a drawing thread holds on to the box
// it draws) and has a current element.
inline core::RecordList<WriterBox> WriterBoxList;

// The text selected in the active report-text box, empty when nothing is
// selected: the editor's mouse handling, keys and context menu set it, and
// each change of the active box's text sets it to what the box then has
// selected; activating a box empties it. The context menu's word and the
// margin's AI menu set it to text that is not selected, for their own items:
// the commands that replace the selection read the box's selection itself
// (ActiveBoxSelection). Window thread only.
inline std::string ActiveSelectionText;

// Page size of the current layout in tenths of a millimetre (swapped for
// landscape), set when the boxes are built. Drawing threads only read it.
inline std::int32_t PageWidth = 2100;
inline std::int32_t PageHeight = 2970;

}  // namespace writing
