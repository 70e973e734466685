#pragma once
// The working state of one DrawRichText call, shared by the files of the
// renderer: rich_text.cpp (words, line breaking, style, colour, font, raw
// text and alignment), rich_text_fields.cpp (placeholders, pronoun groups,
// pictures, grids, grade tables, page numbers) and rich_text_editor.cpp
// (word marks, caret, selection, word areas). Internal to the renderer.

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "layouts/rich_text.h"

namespace layouts::detail {

// What a piece is, for the rules that treat pieces differently.
enum class PieceKind {
  kWord,   // an ordinary word of the text (may become a filler)
  kValue,  // a placeholder's value or a tag shown as written
  kEmpty,  // the empty piece of a tab, CR, LF or a style, colour or font tag
};

// A part of a word drawn in a colour of its own (the editor's marks).
using WordMark = PieceMark;

// The digest of what a line paints: the values mixed in turn.
class LineDigest {
 public:
  explicit LineDigest(std::uint64_t kind) { Mix(kind); }
  template <typename T>
  LineDigest& Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(std::uint64_t));
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    Mix(bits);
    return *this;
  }
  LineDigest& Add(std::u32string_view text) {
    Mix(text.size());
    Mix(std::hash<std::u32string_view>{}(text));
    return *this;
  }
  std::uint64_t value() const { return value_; }

 private:
  void Mix(std::uint64_t bits) {
    value_ = (value_ ^ bits) * 0x9E3779B97F4A7C15ull;
    value_ ^= value_ >> 29;
  }
  std::uint64_t value_ = 0xCBF29CE484222325ull;
};

class RichTextRun {
 public:
  RichTextRun(writing::WriterBox& box, RichTextContext& context, std::int32_t draw, std::u32string text, double y,
              std::int32_t left, std::int32_t right, std::int32_t fontBase, std::int32_t colour,
              std::int32_t background, std::int32_t yIsTop, std::int32_t singleLine, std::int32_t recordAreas);

  // The measuring pass of an alignment tag: the rest of the line from x,
  // starting from this run's style bits, font base and name count; it writes
  // nothing into the box.
  static RichTextRun Nested(const RichTextRun& outer, std::u32string rest);

  std::int32_t Run();
  // Writes the results of an outer run into the box.
  void StoreInBox() const;

 private:
  // ---- rich_text.cpp ----
  void Start();
  void Step();
  void End();
  void SelectFont();
  void SelectSlot(int slot);
  double Width(std::u32string_view piece) const;
  double LineHeightOfSlot(int slot);
  bool HeightLimitAllows(std::size_t restStart);
  void Stop() { stopped_ = true; }
  void LayOutPiece(std::u32string piece, std::optional<double> width, std::size_t consumed, PieceKind kind,
                   std::optional<std::int32_t> colour = std::nullopt);
  void LayOutEmptyPiece() { LayOutPiece(std::u32string(), 0.0, 0, PieceKind::kEmpty); }
  void LayOutValue(std::string_view value, std::optional<std::int32_t> colour = std::nullopt);
  void DrawPieceText(const std::u32string& piece, double x, double width, std::int32_t colour);
  // A run that keeps what it paints (context.lineRecord): adds a piece to
  // the record and to the digest of the current line; marks the record
  // incomplete for what the pieces cannot hold.
  void KeepPiece(DrawnPiece piece);
  void RecordIncomplete();

  void HandleTag(std::u32string_view tag);
  void HandleFontTag(std::string_view inner);
  void HandleRawTag(std::string_view inner, std::size_t tagLength);
  void HandleAlignmentTag(std::string_view name, std::string_view inner);

  // ---- rich_text_fields.cpp ----
  // True when the tag has a handler here (value, picture or silent).
  bool HandleFieldTag(const std::string& name, std::string_view inner);
  bool HandlePronounGroup(const std::string& name, std::string_view inner);
  void HandlePageNumber(const std::string& name, std::string_view inner);
  void HandleSmallPicture(const std::string& name, std::string_view inner);
  void HandleImageTag(std::string_view inner);
  void HandlePortrait();
  void HandleSignature(std::string_view inner);
  void HandleGrid(std::string_view inner);
  void HandleGrades(std::string_view inner);
  // Draws a school picture (or any picture when index is -1) at the pen
  // position after applying the entry's adjustments; moves x and y.
  void PlaceTablePicture(int picture, int index, std::optional<int> width);
  void DrawPicture(int picture, double x, double y, double w, double h, bool border);

  // ---- rich_text_editor.cpp ----
  bool WordMarksApply() const;
  // The marked parts of an ordinary word (pronouns, names, quick-replace
  // and misspelt words), found in turn from its start. A style, colour or
  // font tag inside a word splits it into pieces: `before` and `after` are
  // the letters of the same word written against the piece across such
  // tags, so that it is checked as a whole.
  std::vector<WordMark> WordMarks(const std::u32string& word, const std::string& before = {},
                                  const std::string& after = {}) const;
  // Those letters for the piece at wordStart_.
  std::pair<std::string, std::string> LettersAcrossTags(const std::u32string& word) const;
  void DrawCaretAt(double x);
  void CaretAndSelectionInPiece(const std::u32string& piece, double x);
  void PaintSelectionLine();
  void RecordArea(std::size_t wordPosition, std::u32string_view word, std::size_t characterPosition,
                  std::u32string_view character, double x1, double x2);
  void RecordArea(std::size_t wordPosition, const std::string& word, std::size_t characterPosition,
                  std::u32string_view character, double x1, double x2);
  void RecordPieceAreas(const std::u32string& piece, double x);
  void RecordTab(double stop);
  void RecordLineEnd();
  void RecordBreak();

  writing::WriterBox& box_;
  RichTextContext& context_;
  const bool draw_;
  std::u32string text_;
  double y_;
  const std::int32_t left_;
  const std::int32_t right_;
  std::int32_t fontBase_;
  std::int32_t textColour_;
  std::int32_t background_;
  const bool yIsTop_;
  const bool singleLine_;
  const bool recordAreas_;
  const bool dry_;  // draw_ with context.lineRecord: keeps what it paints
  bool nested_ = false;

  // Working state.
  std::size_t pos_ = 0;        // characters of the text consumed
  std::size_t wordStart_ = 0;  // where the word or tag being laid out begins
  std::u32string word_;        // that word or tag as written
  std::vector<WordMark> marks_;  // of the word being laid out
  // The student's names in lower case, for the marks (set when marks apply).
  std::string knownAsLower_;
  std::string forenameLower_;
  double x_ = 0;
  double lineHeight_ = 0;
  int currentSlot_ = -1;
  int currentExtra_ = 0;
  std::int32_t style_ = 0;
  std::int32_t baseColour_ = 0;
  double baseline_ = 0;          // baseline offset of the piece
  std::int32_t wordBackground_ = 0;
  bool reverse_ = false;
  std::int32_t nameCount_ = 0;
  std::int32_t words_ = 0;
  // The last piece was a word's, with nothing after it yet but tags that
  // keep a word whole: a piece that follows it without a blank goes on
  // with the same word and is not counted again.
  bool glued_ = false;
  bool stopped_ = false;

  // Caret and selection (drawing for the editor only).
  bool caretDue_ = false;
  bool selecting_ = false;  // the box has a selection to paint
  std::size_t selectionStart_ = 0;
  std::size_t selectionEnd_ = 0;
  bool selectionOpen_ = false;   // the selection started on an earlier piece
  bool selectionDone_ = false;   // its end was painted
  std::optional<double> selectionStartX_;  // on the current line
  std::optional<double> selectionEndX_;

  // Results.
  double boxLineHeight_ = 0;
  std::optional<std::string> restText_;
  bool revealServed_ = false;
};

// Opaque vector colour of an RGB value (red in the low byte).
std::uint32_t Opaque(std::int32_t rgb);

// The width of a piece in the font selected now (remembered by font).
double PieceWidth(std::u32string_view piece);
// Paints a piece of text at (x, top) in the font selected now: its
// background box, then its plain and marked parts.
void PaintPiece(std::u32string_view piece, double x, double top, double width, double height, std::int32_t colour,
                std::int32_t background, const std::vector<PieceMark>& marks);

}  // namespace layouts::detail
