/*
 * Takes a report from its writer boxes to page pictures: it reads the page selection, draws each
 * box into an image of its own on several threads and scales those images onto white pages.
 * BeginPageOutput has to run before pages are composed, because BoxOnPage accepts only boxes that
 * have a page and an image; EndPageOutput then frees the images and lays the editor out again.
 * RenderPageImages runs this whole cycle at half size. WriterBoxList and EditorDrawingMode are
 * shared with the editor, so a run must reach its end step.
 */
#include "layouts/page_output.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

#include "core/parallel.h"
#include "core/personal_settings.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "layouts/pagination.h"
#include "layouts/writer_box_drawing.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/system.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace layouts {

namespace {

using writing::WriterBox;
using writing::WriterBoxList;

// ParsePageRanges cuts the upper end to lastPage, so this stands for the whole report.
constexpr std::string_view kEveryPage = "0-1000000";

// The views point into text, which must outlive them. Empty fields are kept: "1,,2" gives three
// fields and an empty text gives one.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

int RoundPage(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9))); }

}  // namespace

// Works through the fields from left to right. "odd", "even" and "all" set a filter on page
// indexes that holds for the ranges after them but not for single pages: with lastPage 5,
// "odd,0-4,2" gives "1,3,2,".
std::string ParsePageRanges(std::string_view selection, std::int32_t lastPage) {
  std::string s = core::ToLowerText(selection);
  if (s.empty() || s == "all") {
    s = kEveryPage;
  } else if (s == "odd" || s == "even") {
    // The word alone would only set the filter, so a range of every page is added for it to act
    // on.
    s += ",";
    s += kEveryPage;
  }
  bool even = true;
  bool odd = true;
  std::string list;
  auto append = [&](std::int64_t i) {
    if ((i % 2 == 0 && even) || (i % 2 != 0 && odd)) list += std::to_string(i) + ",";
  };
  for (std::string_view field : Fields(s)) {
    if (field.empty()) continue;
    if (field == "-" || field == "blank" || field == "spare") {
      list += "-1,";
    } else if (field == "odd") {
      odd = true;
      even = false;
    } else if (field == "even") {
      even = true;
      odd = false;
    } else if (field == "all") {
      even = odd = true;
    } else if (const std::size_t p = field.find('-'); p != std::string_view::npos) {
      // A range whose first number is the larger counts down, so "4-2" prints 4, 3, 2; equal ends
      // give that one page. Only the larger end is cut to lastPage and only the smaller one to 0.
      std::int64_t a = core::ReadWholeNumber(field.substr(0, p));
      std::int64_t b = core::ReadWholeNumber(field.substr(p + 1));
      // Indexes below 0 are no pages (-1 would read as a blank page).
      if (a >= b) {
        a = std::min<std::int64_t>(a, lastPage);
        for (std::int64_t i = a; i >= std::max<std::int64_t>(b, 0); --i) append(i);
      } else {
        b = std::min<std::int64_t>(b, lastPage);
        for (std::int64_t i = std::max<std::int64_t>(a, 0); i <= b; ++i) append(i);
      }
    } else if (const std::int32_t n = core::ReadWholeNumber(field); n >= 0 && n <= lastPage) {
      // (A number below 0, written in hexadecimal or binary, is no page.)
      list += std::string(field) + ",";
    }
  }
  return list;
}

std::string ParsePageRanges(std::int32_t lastPage) { return ParsePageRanges(PageSelectionText, lastPage); }

// Reads "1,-1," as 1 and -1; the empty field after the last comma is skipped.
std::vector<std::int32_t> PageListEntries(std::string_view list) {
  std::vector<std::int32_t> pages;
  for (std::string_view field : Fields(list)) {
    field = TrimSpaces(field);
    if (field.empty()) continue;
    pages.push_back(core::ReadWholeNumber(field));
  }
  return pages;
}

std::int32_t OutputThreadCount() {
  // A count set here is taken as it is, without the limit to the number of processors.
  if (OutputDrawingThreads > 0) return OutputDrawingThreads;
  if (core::Settings.RenderThreadedEnabled == 0) return 1;
  // More threads than processors only take turns on them.
  return std::clamp(core::Settings.RenderThreadCount, 1, std::max(plat::ProcessorCount(), 1));
}

std::int32_t OutputEncodingThreadCount() {
  const std::int32_t drawing = OutputThreadCount();
  // With 2 drawing threads on 8 processors this gives 8; with 1 drawing thread it gives 1.
  return drawing > 1 ? std::max(drawing, static_cast<std::int32_t>(plat::ProcessorCount())) : 1;
}

void ForEachOnOutputThreads(std::size_t count, const std::function<void(std::size_t)>& work) {
  core::ForEachOnThreads(count, OutputThreadCount(), work);
}

std::int32_t DrawAllWriterBoxes() {
  std::vector<WriterBox*> boxes;
  for (WriterBox& box : WriterBoxList) {
    // A busy box is left out altogether, so it is not counted as failed either.
    if (box.busy.load() != 0) continue;
    if (box.skip != 0 || box.height <= 0) continue;
    boxes.push_back(&box);
  }
  // The tallest first, so that no thread is left drawing a tall box alone
  // at the end.
  std::stable_sort(boxes.begin(), boxes.end(), [](const WriterBox* a, const WriterBox* b) { return a->height > b->height; });
  // Read once before the threads start, so every box of the run is drawn with the same options.
  const BoxDrawingOptions options = BoxDrawingOptionsInForce();
  ForEachOnOutputThreads(boxes.size(), [&](std::size_t k) {
    // Each box gets its own copy of the context, with no areas attached, so the threads do not
    // write to a shared one. Each box is in the list once, so no two threads draw the same box.
    RichTextContext context = options.text;
    context.areas = nullptr;
    WriterBox& box = *boxes[k];
    DrawWriterBox(box, 1, 0, 0, options, context);
    // What of the picture is not white, looked at while the drawing thread
    // still has its pixels at hand: the PDF export encodes only that part.
    if (box.box_image != 0 && options.editorDrawing == 0) {
      box.ink = plat::ImageInkBounds(box.box_image);
      // Remembers which image the ink bounds were measured on, so that they can be told from those
      // of a later image.
      box.ink_image = box.box_image;
    }
  });
  std::int32_t failed = 0;
  // Counted after all threads have finished, so the count needs no locking.
  for (const WriterBox* box : boxes) failed += (box->box_image == 0 || !plat::IsImage(box->box_image)) ? 1 : 0;
  return failed;
}

// The order matters: pagination inserts boxes and sets heights, the layout gives them their pages,
// and the drawing needs both done.
PreparedPages BeginPageOutput() {
  PreparedPages prepared;
  PaginateWriterBoxes();
  prepared.lastPage = LayOutPages();
  prepared.failedBoxes = DrawAllWriterBoxes();
  return prepared;
}

// Setting box_image to 0 makes BoxOnPage refuse the box and lets a second call pass over it. Busy
// boxes keep their image.
void ReleaseOutputImages() {
  for (WriterBox& box : WriterBoxList) {
    if (box.busy.load() != 0 || box.box_image == 0) continue;
    if (plat::IsImage(box.box_image)) plat::FreeImage(box.box_image);
    box.box_image = 0;
  }
}

void EndPageOutput() {
  ReleaseOutputImages();
  if (PageBreaksShown == 0) RemoveAutoPageBreaks();
  // Laid out after the inserted breaks are gone, so that the positions fit the boxes that remain.
  LayOutPages();
  EditorDrawingMode = 1;
  writing::ClearAllDrawnFlags();
}

bool BoxOnPage(std::size_t index, std::int32_t page) {
  const WriterBox& box = WriterBoxList[index];
  return box.page == page && box.skip == 0 && box.height > 0 && box.box_image != 0 && plat::IsImage(box.box_image);
}

// Both failures are counted, but only a missing image returns 0; if drawing cannot start, the
// caller still gets a white page and owns it.
int ComposePageImage(std::int32_t page, double width, double height, std::int32_t& failures) {
  const int image = plat::CreateImage(plat::kNewImage, std::max(RoundPage(width), 1), std::max(RoundPage(height), 1), 24,
                                      plat::kWhite);
  if (image == plat::kNoImage) {
    ++failures;
    return 0;
  }
  if (page < 0) return image;
  if (!plat::StartDrawing(plat::ImageOutput(image))) {
    ++failures;
    return image;
  }
  // The scale comes from the height alone, as each box is stretched over the full width. At half
  // height a box at 300 that is 101 high is drawn at 150, 51 high; the minimum of 1 keeps a thin
  // box visible.
  const double scale = height / writing::PageHeight;
  for (std::size_t i = 0; i < WriterBoxList.size(); ++i) {
    if (!BoxOnPage(i, page)) continue;
    const WriterBox& box = WriterBoxList[i];
    plat::DrawImage(box.box_image, 0, RoundPage(box.page_y * scale), RoundPage(width), std::max(RoundPage(box.height * scale), 1));
  }
  plat::StopDrawing();
  return image;
}

std::int32_t RenderPageImages() {
  FreePageImages();
  PageImageFailures = 0;
  // The mode and the width must be set before BeginPageOutput, which measures and draws with them.
  EditorDrawingMode = 0;
  const double w = writing::PageWidth / 2.0;
  const double h = writing::PageHeight / 2.0;
  PrintablePageWidth = RoundPage(w);
  const PreparedPages prepared = BeginPageOutput();
  PageImageFailures += prepared.failedBoxes;
  for (const std::int32_t page : PageListEntries(ParsePageRanges(prepared.lastPage))) {
    // Composed before EndPageOutput, which frees the box images that the pages are made from.
    const int image = ComposePageImage(page, w, h, PageImageFailures);
    if (image != 0) PageImageList.push_back(image);
  }
  EndPageOutput();
  return 0;
}

void FreePageImages() {
  for (const int image : PageImageList) {
    if (plat::IsImage(image)) plat::FreeImage(image);
  }
  PageImageList.clear();
}

// Calls within the interval return at once, so inner loops can call this for every piece of work.
void PumpOutputEventsWhenDue() {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point last{};
  const Clock::time_point now = Clock::now();
  if (now - last < std::chrono::milliseconds(kOutputEventIntervalMs)) return;
  if (PumpOutputEvents) PumpOutputEvents();
  // Measured after the events ran: a slow handler does not make the next
  // piece of work take events again at once.
  last = Clock::now();
}

void AdvanceOutputProgress(int gadget, std::int32_t value) {
  if (gadget == 0 || !plat::IsGadget(gadget)) return;
  // The bar paints itself at once on every change: it moves as often as
  // the events are taken, not for every box of every page.
  using Clock = std::chrono::steady_clock;
  static Clock::time_point shown{};
  const Clock::time_point now = Clock::now();
  if (now - shown >= std::chrono::milliseconds(kOutputEventIntervalMs)) {
    // The value wraps at 100, so a running count can be passed: 250 shows as 50.
    plat::SetGadgetState(gadget, value % 100);
    shown = now;
  }
  // Reached even when the bar was not moved, since the events keep a time of their own.
  PumpOutputEventsWhenDue();
}

}  // namespace layouts
