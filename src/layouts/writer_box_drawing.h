#pragma once
// Drawing the writer boxes of a student's report: one box with its
// decorations (page border, subject box, background), its content (rich
// text, grid or custom surface) and, in the report editor, its overlays
// (overflow band, rulers, state strip, word count, tool icons or assessment
// label, page outline); the editor's boxes a few at a time on drawing
// threads; and their release when another report replaces them.
//
// Coordinates are layout units (tenths of a millimetre); a box is as wide
// as the page and as high as its height, its origin the page's left edge at
// the box's top.
//
// Threads: DrawWriterBoxesThreaded starts at most RenderThreadCount drawing
// threads, one per box. A thread draws only its own box, on its own canvas,
// with the options read on the window thread before it started, and clears
// the box's busy flag as its last step. The window thread never changes,
// frees or reuses a box while its busy flag is set: a box whose thread
// outlives WaitForDrawingThreads is kept aside and released once its thread
// has ended.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "layouts/custom_surface_art.h"
#include "layouts/rich_text.h"
#include "writing/writer_box.h"

namespace layouts {

// 1 while boxes are drawn for the report editor, 0 while pages are drawn
// for preview, printing, PDF output or e-mail.
inline std::int32_t EditorDrawingMode = 1;
// "Show speed" of the Advanced menu: every drawn word gets a random
// background in the editor; not stored, 0 at start-up.
inline std::int32_t ShowSpeedOption = 0;
// The width in dots of the output images of the boxes (EditorDrawingMode 0).
inline std::int32_t PrintablePageWidth = 1050;
// The editor's scroll area (for keeping the caret in view); 0 when none.
inline int EditorScrollAreaGadget = 0;
// The vertical position of the editor's scroll area that drawing asks for
// to keep the caret in view; the main window's drawing timer applies it.
inline std::int32_t EditorScrollRequest = 0;

// What a drawing reads besides the box, taken on the window thread.
struct BoxDrawingOptions {
  std::int32_t editorDrawing = 1;        // EditorDrawingMode
  std::int32_t printablePageWidth = 1050;
  std::int32_t showHorizontalRuler = 0;
  std::int32_t showVerticalRuler = 0;
  std::int32_t showSubjectWordCount = 0;
  std::int32_t groupWriting = 0;
  std::int32_t mainBrand = 1;
  bool currentPeriod = true;  // the school's current report period is shown
  ArtOptions art;
  RichTextContext text;  // the renderer's view options
};
// The options in force (window thread).
BoxDrawingOptions BoxDrawingOptionsInForce();

// The renderer's context for drawing a box in the editor: the view options
// and, for the box holding the caret, the editor's scroll area (window
// thread).
RichTextContext EditorContextOf(const writing::WriterBox& box, const BoxDrawingOptions& options);

// Draws (draw 1) or measures (draw 0) a box and returns the height its
// content needs or uses, which the box keeps in `measured`. recordAreas 1
// records the areas of the drawn characters for the editor. printer 1: the
// caller has opened a drawing on a printer page with its transform set;
// the box is drawn into it as it stands. Otherwise measuring uses a 1 x 1
// image, drawing for the editor the box's canvas at the box's scale, and
// drawing for output the box's output image, PrintablePageWidth dots wide.
// A box left out of the printed report (`skip`) is only marked drawn;
// when no drawing can be opened nothing is drawn and 0 is returned.
std::int32_t DrawWriterBox(writing::WriterBox& box, std::int32_t draw, std::int32_t recordAreas,
                           std::int32_t printer, const BoxDrawingOptions& options, RichTextContext& context);
// The same on the window thread with the options in force; the editor's
// word areas go to DrawnWordAreaList and a caret scroll to EditorScrollRequest.
std::int32_t DrawWriterBox(writing::WriterBox& box, std::int32_t draw, std::int32_t recordAreas = 0,
                           std::int32_t printer = 0);

// One step of bringing the editor's boxes up to date: draws the boxes of
// WriterBoxList that have a canvas and are not drawn, at most
// RenderThreadCount counted ones (blank lines, subject starts and ends and
// page gaps do not count, nor, on threads, headers and footers), on drawing
// threads unless threaded drawing is off, and waits for the threads it
// started. After 10 seconds it asks once whether to switch threaded drawing
// off; boxes still busy then are passed over until their threads end.
void DrawWriterBoxesThreaded();

// Waits until no box is being drawn, releases every box's canvas and output
// images and empties WriterBoxList. After 5 seconds it asks whether to
// switch threaded drawing off and ends the wait; a box still being drawn is
// kept aside, with its canvas, until its thread has ended.
void WaitForDrawingThreads();

// Frees the canvas and output images of box `index` of WriterBoxList and
// removes it from the list; a box a drawing thread still draws is kept
// aside, with its canvas, until its thread has ended.
void ReleaseWriterBox(std::size_t index);

// The time-outs of the two waits, milliseconds.
inline int DrawingStepTimeoutMs = 10000;
inline int DrawingReleaseTimeoutMs = 5000;

// The boxes kept aside until their drawing threads end.
std::size_t BoxesAwaitingRelease();

// True while a drawing thread still draws a box (one left past a step's
// time-out, or while the time-out's question is open). The threads read
// core::ImageTable: the window thread changes it only when this is false.
bool DrawingThreadsRunning();
// Returns once no drawing thread draws: every change of core::ImageTable
// that can come while threads draw waits here first. Past the drawing
// step's time-out the teacher is asked once whether to switch threaded
// drawing off, and the wait goes on until the threads have ended.
void WaitUntilNoDrawingThreadDraws();

// How many editor drawings of a box so far painted only the parts of its
// canvas that changed (the rest of the canvas already showed the same).
std::uint64_t PartBoxDrawings();

// The texts the editor's drawings show on the boxes' strips and labels (a
// report text's word count and its assessment label), each with the id of
// its box and whether it shows whole within its strip or label box; a box's
// texts are those of its last editor drawing. Any thread.
struct StripText {
  std::int64_t box = 0;
  std::string text;
  bool whole = false;
  double size = 0;  // the height its characters are drawn at, in layout units
};
std::vector<StripText> StripTextsShown();

// Called by each drawing thread before it draws its box (tests hold a
// thread here); empty in the program.
inline std::function<void(const writing::WriterBox&)> DrawingThreadGate;

}  // namespace layouts
