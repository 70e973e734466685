#pragma once
// The rich text renderer: lays out and draws, or only measures, the text of
// a writer box with its report-text tags (writing/text_tags.h), its data
// placeholders and pronoun groups (writing/placeholders.h), inline pictures,
// small grids, grade tables and page numbers; in the report editor also the
// caret, the selection, the marks on typed pronouns, quick-replace words and
// misspelt words, and the areas of the drawn characters that a mouse click
// is turned into a caret position by.
//
// Drawing goes to the calling thread's open vector drawing (platform/draw.h)
// in layout units, tenths of a millimetre; the caller's coordinate transform
// applies the scale. Measuring (draw 0) needs an open drawing as well (a
// 1 x 1 image will do) and computes exactly the layout that drawing makes,
// so the height a text measures is the height it takes when drawn.
//
// Threads: several drawing threads may lay out boxes at once, each its own
// box on its own drawing. A call keeps its working state to itself and
// writes only its box and its context; the view options come in the context,
// read once on the window thread, and the outputs for the editor (word
// areas, scroll target) go out through it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "writing/writer_box.h"

namespace layouts {

// One drawn character (or tab, line end or the text end) of the box being
// edited; a click takes the first area that contains the point.
struct DrawnWordArea {
  std::int32_t word_position = 0;       // where the word or tag that produced it begins (from 0)
  std::string word;                     // that word as written; for a placeholder the tag
  std::int32_t character_position = 0;  // word position + offset in the drawn piece
  std::string character;                // empty for a line end or the text end
  std::int32_t x1 = 0;  // left
  std::int32_t y1 = 0;  // top of the line
  std::int32_t x2 = 0;  // x1 + the character's width
  std::int32_t y2 = 0;  // bottom of the line
};

// The areas of the box being edited. The editor clears the list before it
// draws that box; the renderer only appends (through RichTextContext).
extern std::vector<DrawnWordArea> DrawnWordAreaList;

// The editor's scroll area as the caret scrolling needs it, in pixels.
struct EditorScrollArea {
  double canvasY = 0;         // y of the box's canvas in the scroll area
  double height = 0;          // the scroll area's height
  double scrollPosition = 0;  // its vertical scroll position
};

// A part of a word painted in a colour of its own (the editor's marks).
struct PieceMark {
  std::size_t start = 0;
  std::size_t length = 0;
  std::int32_t colour = 0;
};

// What a drawing paints for a piece of text, or for the caret (no text):
// at (x, top), width x height, in a font slot at a size, colours and marks.
struct DrawnPiece {
  std::u32string text;
  double x = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  int slot = 0;
  std::int32_t extra = 0;  // the paragraph's extra font size
  std::int32_t colour = 0;
  std::int32_t background = 0;
  std::vector<PieceMark> marks;
};

// One line of a drawing: the rows it paints (layout units) and a digest of
// what it paints there, so that two drawings' lines can be compared.
struct DrawnLine {
  double baseline = 0;  // the pen's y on the line, which tells lines apart
  double top = 0;
  double bottom = 0;
  std::uint64_t digest = 0;
};

// What a drawing paints, kept rather than painted: its lines and its
// pieces in painting order. Not complete when it would paint anything the
// pieces do not hold (a selection, a picture, a grid, a raw paragraph,
// random word backgrounds, or text in a font slot that is not loaded).
struct DrawnLines {
  std::vector<DrawnLine> lines;
  std::vector<DrawnPiece> pieces;
  bool complete = true;
};

// A part of a box (layout units).
struct PaintArea {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The settings a call reads, and what it hands back for the editor.
struct RichTextContext {
  // View options (read on the window thread before the drawing starts).
  std::int32_t EditorDrawingMode = 0;  // 1 while drawing for the report editor
  std::int32_t ShowCommands = 0;       // tags shown as written (editor only)
  std::int32_t ShowPronouns = 1;
  std::int32_t ShowQuickReplace = 1;
  std::int32_t ShowSpellingErrors = 1;
  std::int32_t ShowSpeed = 0;        // a random background for every word (editor only)
  std::int32_t ShowImageBorder = 0;  // outline pictures (editor only)
  std::int32_t CurrentUserCensor = 0;
  std::int32_t SecondBrandActive = 0;
  std::int32_t SortStudents = 1;  // the order of "[name]"
  // The editor's scroll area, for the box that holds the caret; none when
  // the box has no canvas in it.
  std::optional<EditorScrollArea> scrollArea;

  // With draw 1: when set, the call keeps what it paints there instead of
  // painting it (the caret's scroll and the box are as when it draws).
  DrawnLines* lineRecord = nullptr;

  // Outputs.
  std::vector<DrawnWordArea>* areas = &DrawnWordAreaList;  // where recordAreas appends
  std::optional<std::int32_t> EditorScrollTarget;          // set when the caret asks for a scroll
};

// Lays out the text of a box from the pen position y (the bottom of the
// first line, or its top with yIsTop 1) between left and right, with the
// font family whose first slot is fontBase, the text colour and the box
// background (white: none). draw 1 draws, 0 only measures. singleLine 1
// stops at the first line end, wrap or alignment tag and returns the x
// reached; otherwise the result is y after the last line, rounded.
// recordAreas 1 appends the areas of the drawn characters to context.areas.
// Writes into the box: line_height, rest_text (when its height_limit stops
// the layout), final_style and final_name_count, words (when measuring
// outside single-line mode), and clears reveal_caret once served.
std::int32_t DrawRichText(writing::WriterBox& box, std::int32_t draw, std::string_view text, double y,
                          std::int32_t left, std::int32_t right, std::int32_t fontBase, std::int32_t colour,
                          std::int32_t background, std::int32_t yIsTop, std::int32_t singleLine,
                          std::int32_t recordAreas, RichTextContext& context);

// Paints the pieces a call kept (DrawnLines), on the calling thread's open
// drawing: every piece, or, with areas, those that lie within a line's
// height of them (the caller limits the drawing to the areas).
void PaintDrawnPieces(const DrawnLines& drawn, const std::vector<PaintArea>* areas);

// The next word of a text: at most one leading blank or "[" (a character of
// code 32 or less or a "[" starts a word when none is open and ends an open
// one), followed by characters above code 32 other than "["; a tab, CR, LF
// or other control character is a word by itself. With single 1 the first
// character alone. Empty for an empty text.
std::u32string NextWord(std::u32string_view text, std::int32_t single);

}  // namespace layouts
