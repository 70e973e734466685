#pragma once
// What every output of a report (preview, printing, PDF files, e-mail)
// shares: the page selection, drawing every writer box into its output
// image, the page images composed from them, and leaving the editor as it
// was afterwards.
//
// An output runs on the window thread: set EditorDrawingMode to 0 and
// PrintablePageWidth to the output's width, BeginPageOutput (paginates, lays
// the pages out, draws every box), compose or print the pages, then
// EndPageOutput.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace layouts {

// The user's page selection ("Enter the pages/order to print:"); pages are
// numbered from 0. Empty at start-up; never stored.
inline std::string PageSelectionText;

// The page list of a selection for a report whose last page index is
// lastPage: page indexes in print order, each followed by ","; "-1," is a
// blank page.
std::string ParsePageRanges(std::string_view selection, std::int32_t lastPage);
// The same for PageSelectionText.
std::string ParsePageRanges(std::int32_t lastPage);
// The entries of a page list: a page index, or -1 for a blank page.
std::vector<std::int32_t> PageListEntries(std::string_view list);

// How many drawing threads DrawAllWriterBoxes uses: 0 follows the settings
// (see OutputThreadCount).
inline std::int32_t OutputDrawingThreads = 0;

// The drawing threads in force: OutputDrawingThreads, or the settings'
// (RenderThreadCount with threaded drawing on, at most one a processor the
// program may run on; else 1).
std::int32_t OutputThreadCount();

// The threads that encode a run's pictures (the calling one among them):
// with more than one drawing thread, every processor the program may run
// on, or the drawing threads when they are more; one otherwise. The boxes
// are drawn by a student's turn on the drawing threads while the pictures
// of the student before are encoded, so that the processors the drawing
// leaves free do the encoding.
std::int32_t OutputEncodingThreadCount();

// Runs work(0) ... work(count - 1) on OutputDrawingThreads threads (the
// calling thread among them); returns when all have run.
void ForEachOnOutputThreads(std::size_t count, const std::function<void(std::size_t)>& work);

// Draws every box of WriterBoxList that is in the output (no skip flag,
// height above 0) into its output image, PrintablePageWidth dots wide, on
// several drawing threads at once. Returns the number of boxes whose image
// could not be made.
std::int32_t DrawAllWriterBoxes();

// The first steps of every output: paginates, lays the pages out and draws
// every box. Returns the last page index. EditorDrawingMode and
// PrintablePageWidth are set by the caller.
struct PreparedPages {
  std::int32_t lastPage = 0;
  std::int32_t failedBoxes = 0;  // boxes whose output image could not be made
};
PreparedPages BeginPageOutput();
// Frees the boxes' output images (between the students of a run).
void ReleaseOutputImages();
// The last steps: frees the output images, removes the inserted page breaks unless the editor shows
// them, lays the editor out again, sets EditorDrawingMode back to 1 and
// clears every drawn flag.
void EndPageOutput();

// Whether a box of WriterBoxList is placed on a page: its page, no skip
// flag, a height above 0 and an output image.
bool BoxOnPage(std::size_t index, std::int32_t page);

// Composes page `page` into a new white 24-bit image of width x height
// dots from the boxes' output images; -1 gives a white page. Returns the
// image, or 0 when it cannot be made. A page whose drawing cannot be opened
// counts in `failures` and stays white.
int ComposePageImage(std::int32_t page, double width, double height, std::int32_t& failures);

// The composed pages of the preview (and of the e-mail run).
inline std::vector<int> PageImageList;
// The pages that could not be made or drawn in the last RenderPageImages.
inline std::int32_t PageImageFailures = 0;
// Renders the selected pages of the current document into PageImageList at
// half size, leaving the editor as it was. Returns 0.
std::int32_t RenderPageImages();
void FreePageImages();

// Takes the window events already waiting while an output runs (the
// Printing window's Cancel), without waiting for more. Empty: no events are
// taken.
inline std::function<void()> PumpOutputEvents;
// How often a run takes the waiting events: often enough for the progress
// bar and Cancel to answer, seldom enough to cost nothing.
inline constexpr int kOutputEventIntervalMs = 50;
// Calls PumpOutputEvents when kOutputEventIntervalMs have passed since it
// last ran through here.
void PumpOutputEventsWhenDue();
// Sets the state of a progress bar gadget if it exists, at most once every
// kOutputEventIntervalMs, and takes the waiting events when they are due.
void AdvanceOutputProgress(int gadget, std::int32_t value);

}  // namespace layouts
