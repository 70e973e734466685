// What the renderer adds when it draws for the report editor: the marks on
// typed pronouns and names, quick-replace words and misspelt words, the
// caret and its request to scroll, the selection, and the areas of the
// drawn characters of the box being edited.
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/builtin_tables.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "layouts/rich_text_engine.h"
#include "platform/draw.h"
#include "writing/spelling.h"
#include "writing/pronoun_conversion.h"
#include "writing/text_tags.h"

namespace layouts::detail {

namespace {

constexpr std::int32_t kMarkRed = 160;                       // RGB(160, 0, 0)
constexpr std::int32_t kMarkBlue = 16 | 96 << 8 | 175 << 16;  // RGB(16, 96, 175)
constexpr std::uint32_t kSelectionColour = 0 | 128 << 8 | 255u << 16 | 96u << 24;  // RGBA(0, 128, 255, 96)
constexpr double kCaretWidth = 3;

// A word that begins with one of these is not marked.
constexpr std::u32string_view kUnmarkedFirst = U"-'=_+\\?,.<>!@£$%^&*(){};:|/\"";

constexpr std::string_view kPronounWords[] = {"he",  "his", "him",     "himself", "boy",
                                              "she", "hers", "her", "herself", "girl"};

std::size_t Clamp(std::int64_t value, std::size_t high) {
  return static_cast<std::size_t>(std::clamp<std::int64_t>(value, 0, static_cast<std::int64_t>(high)));
}

}  // namespace

bool RichTextRun::WordMarksApply() const {
  return context_.EditorDrawingMode != 0 && draw_ && box_.type == writing::BoxReportText && box_.locked == 0 &&
         (context_.ShowPronouns != 0 || context_.ShowQuickReplace != 0 || context_.ShowSpellingErrors != 0);
}

std::pair<std::string, std::string> RichTextRun::LettersAcrossTags(const std::u32string& word) const {
  const std::u32string_view text(text_);
  // The tag from `open` to `close` (its brackets) keeps a word whole.
  const auto keeps = [&](std::size_t open, std::size_t close) {
    return writing::KeepsWordWhole(core::FromUtf32(text.substr(open + 1, close - open - 1)));
  };
  std::u32string before;
  if (!word.empty() && writing::IsWordLetter(word.front())) {
    std::size_t at = wordStart_;
    while (at > 0 && text[at - 1] == U']') {
      const std::size_t open = text.rfind(U'[', at - 1);
      if (open == std::u32string_view::npos || !keeps(open, at - 1)) break;
      std::size_t from = open;
      while (from > 0 && writing::IsWordLetter(text[from - 1])) --from;
      before.insert(0, text.substr(from, open - from));
      at = from;
    }
  }
  std::u32string after;
  if (!word.empty() && writing::IsWordLetter(word.back())) {
    std::size_t at = std::min(wordStart_ + word.size(), text.size());
    while (const std::size_t tags = writing::WordKeepingTagsLength(text, at)) {
      std::size_t to = at + tags;
      while (to < text.size() && writing::IsWordLetter(text[to])) ++to;
      after += text.substr(at + tags, to - at - tags);
      at = to;
    }
  }
  // An apostrophe at the word's outer end is a quote mark, as in the
  // Spellchecker's scan: "'[b]the[/b]'" is "the".
  before.erase(0, std::min(before.find_first_not_of(U'\''), before.size()));
  while (!after.empty() && (after.back() == U'\'' || after.back() == U'-')) after.pop_back();
  return {core::FromUtf32(before), core::FromUtf32(after)};
}

std::vector<WordMark> RichTextRun::WordMarks(const std::u32string& word, const std::string& before,
                                             const std::string& after) const {
  std::vector<WordMark> marks;
  if (!WordMarksApply()) return marks;
  // Each step looks at the rest of the word as a word of its own: a blank
  // and a leading mark are passed over, a marked word's letters are
  // coloured, and anything else leaves the rest plain.
  std::size_t start = 0;
  while (start < word.size()) {
    const std::u32string_view rest = std::u32string_view(word).substr(start);
    const std::size_t first = rest.find_first_not_of(U' ');
    if (first == std::u32string_view::npos) break;
    const bool leadingSpace = rest[0] == U' ';
    if (kUnmarkedFirst.find(rest[first]) != std::u32string_view::npos) {
      if (!leadingSpace) break;
      start += 2;  // the blank and that character stay plain
      continue;
    }
    const std::string letters = writing::LeadingWord(core::FromUtf32(rest.substr(first)));
    if (letters.empty()) break;
    const std::string lower = core::ToLowerText(letters);
    std::optional<std::int32_t> colour;
    const auto isPronounOrName = [&] {
      return lower == knownAsLower_ || lower == forenameLower_ ||
             std::find(std::begin(kPronounWords), std::end(kPronounWords), lower) != std::end(kPronounWords);
    };
    if (core::SchoolDetails.dumb != 1 && context_.ShowPronouns != 0 && isPronounOrName()) {
      colour = kMarkRed;
    } else if (context_.ShowQuickReplace != 0 && core::QuickReplaceWordGroups().contains(letters)) {
      colour = kMarkBlue;
    } else if (context_.ShowSpellingErrors != 0 && writing::DictionaryReady()) {
      // The whole word when a tag splits it: its letters before and after.
      const std::size_t end = start + first + core::ToUtf32(letters).size();
      const std::string whole = (start == 0 && !leadingSpace ? before : std::string()) + letters +
                                (end == word.size() ? after : std::string());
      if (!writing::IsSpeltRight(whole)) colour = kMarkRed;
    }
    if (!colour) break;
    const std::size_t length = (leadingSpace ? 1 : 0) + core::ToUtf32(letters).size();
    marks.push_back({start, length, *colour});
    start += length;
  }
  return marks;
}

void RichTextRun::DrawCaretAt(double x) {
  if (!caretDue_) return;
  caretDue_ = false;
  if (dry_) {
    KeepPiece({{}, x - 1, y_ - lineHeight_, kCaretWidth, lineHeight_, 0, 0, 0, 0, {}});
  } else {
    plat::VectorSourceColour(plat::kBlack);
    plat::AddPathBox(x - 1, y_ - lineHeight_, kCaretWidth, lineHeight_);
    plat::FillPath();
  }
  if (box_.reveal_caret == 0 || !context_.scrollArea) return;
  const EditorScrollArea& area = *context_.scrollArea;
  const double c = (y_ - lineHeight_) * box_.scale + area.canvasY;
  const double h = area.height;
  const double s = area.scrollPosition;
  if (c < s + h / 5) {
    context_.EditorScrollTarget = static_cast<std::int32_t>(std::lround(std::max(c - h / 5, 0.0)));
  } else if (const long below = std::lround(c - (s + h - h / 5)); below >= 1) {
    context_.EditorScrollTarget = static_cast<std::int32_t>(std::lround(s) + below);
  }
  revealServed_ = true;
}

void RichTextRun::CaretAndSelectionInPiece(const std::u32string& piece, double x) {
  const std::size_t end = wordStart_ + piece.size();
  const auto xOf = [&](std::int64_t position) {
    const std::size_t k = Clamp(position - static_cast<std::int64_t>(wordStart_), piece.size());
    return x + Width(std::u32string_view(piece).substr(0, k));
  };
  if (caretDue_ && static_cast<std::size_t>(std::max(box_.caret, 0)) <= end) DrawCaretAt(xOf(box_.caret));
  if (!selecting_ || selectionDone_) return;
  if (!selectionOpen_ && selectionStart_ <= end) {
    selectionStartX_ = xOf(static_cast<std::int64_t>(selectionStart_)) - 1;
    selectionOpen_ = true;
  }
  if (selectionOpen_ && !selectionEndX_ && selectionEnd_ <= end) {
    selectionEndX_ = xOf(static_cast<std::int64_t>(selectionEnd_)) - 1;
  }
}

void RichTextRun::PaintSelectionLine() {
  if (!selecting_ || selectionDone_ || !selectionOpen_ || dry_) return;
  double start = selectionStartX_.value_or(left_);
  const double end = selectionEndX_.value_or(x_);
  if (start > end) start = left_;
  plat::VectorSourceColour(kSelectionColour);
  plat::AddPathBox(start, y_ - lineHeight_, end - start, lineHeight_);
  plat::FillPath();
  if (selectionEndX_) selectionDone_ = true;
  selectionStartX_.reset();  // the next line's part starts at left
}

void RichTextRun::RecordArea(std::size_t wordPosition, std::u32string_view word, std::size_t characterPosition,
                             std::u32string_view character, double x1, double x2) {
  RecordArea(wordPosition, core::FromUtf32(word), characterPosition, character, x1, x2);
}

void RichTextRun::RecordArea(std::size_t wordPosition, const std::string& word, std::size_t characterPosition,
                             std::u32string_view character, double x1, double x2) {
  DrawnWordArea area;
  area.word_position = static_cast<std::int32_t>(wordPosition);
  area.word = word;
  area.character_position = static_cast<std::int32_t>(characterPosition);
  area.character = core::FromUtf32(character);
  area.x1 = static_cast<std::int32_t>(std::lround(x1));
  area.y1 = static_cast<std::int32_t>(std::lround(y_ - lineHeight_));
  area.x2 = static_cast<std::int32_t>(std::lround(x2));
  area.y2 = static_cast<std::int32_t>(std::lround(y_));
  context_.areas->push_back(std::move(area));
}

// Each character's area runs from where the piece's text before it ends to
// where its own ends, as the piece is drawn in one run of text and the
// caret is placed (kerning between letters included): a press on a letter
// finds the letter drawn there.
void RichTextRun::RecordPieceAreas(const std::u32string& piece, double x) {
  const std::string word = core::FromUtf32(word_);  // once for all its characters
  const std::u32string_view text(piece);
  double left = x;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const double right = x + Width(text.substr(0, i + 1));
    if (std::lround(right - left) < 1) continue;
    RecordArea(wordStart_, word, wordStart_ + i, text.substr(i, 1), left, right);
    left = right;
  }
}

void RichTextRun::RecordTab(double stop) { RecordArea(pos_, U"\t", pos_, U"\t", x_, stop); }

void RichTextRun::RecordLineEnd() { RecordArea(pos_, U"\n", pos_, U"\n", x_, right_); }

void RichTextRun::RecordBreak() { RecordArea(wordStart_, U"", wordStart_, U"", x_, right_); }

}  // namespace layouts::detail
