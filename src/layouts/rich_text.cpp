// The rich text renderer: words, line breaking, styles, colours, fonts, raw
// text and alignment. The tags that produce values or pictures are in
// rich_text_fields.cpp, the editor's overlays in rich_text_editor.cpp.
#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>
#include <unordered_map>

#include "core/records.h"
#include "core/unicode_text.h"
#include "layouts/fonts.h"
#include "layouts/rich_text_engine.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "writing/pronoun_conversion.h"
#include "writing/text_tags.h"

namespace layouts {

std::vector<DrawnWordArea> DrawnWordAreaList;

std::u32string NextWord(std::u32string_view text, std::int32_t single) {
  if (text.empty()) return {};
  if (single == 1) return std::u32string(text.substr(0, 1));
  std::u32string word;
  for (char32_t c : text) {
    if (c > 32 && c != U'[') {
      word += c;
      continue;
    }
    if (!word.empty()) break;
    word += c;
    if (c < 32) break;
  }
  return word;
}

std::int32_t DrawRichText(writing::WriterBox& box, std::int32_t draw, std::string_view text, double y,
                          std::int32_t left, std::int32_t right, std::int32_t fontBase, std::int32_t colour,
                          std::int32_t background, std::int32_t yIsTop, std::int32_t singleLine,
                          std::int32_t recordAreas, RichTextContext& context) {
  detail::RichTextRun run(box, context, draw, core::ToUtf32(text), y, left, right, fontBase, colour, background,
                          yIsTop, singleLine, recordAreas);
  const std::int32_t result = run.Run();
  run.StoreInBox();
  return result;
}

namespace detail {

namespace {

constexpr std::int32_t kWhiteRgb = 0xFFFFFF;

std::int32_t Round(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// A tag: a "]" before the next "[" after the first character, or, when no
// "[" follows, before the next LF (or with neither after it). The length of
// the tag up to and including that "]", or none.
std::optional<std::size_t> TagLength(std::u32string_view rest) {
  const std::size_t close = rest.find(U']');
  if (close == std::u32string_view::npos) return std::nullopt;
  const std::size_t nextOpen = rest.find(U'[', 1);
  if (nextOpen != std::u32string_view::npos) {
    if (close < nextOpen) return close + 1;
    return std::nullopt;
  }
  const std::size_t lf = rest.find(U'\n');
  if (lf == std::u32string_view::npos || close < lf) return close + 1;
  return std::nullopt;
}

// Position of "[/raw]" from `from`, without regard to case.
std::size_t FindRawEnd(std::u32string_view text, std::size_t from) {
  static constexpr std::u32string_view kEnd = U"[/raw]";
  for (std::size_t i = from; i + kEnd.size() <= text.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < kEnd.size() && same; ++k) same = core::AsciiLower(text[i + k]) == kEnd[k];
    if (same) return i;
  }
  return std::u32string_view::npos;
}

bool HasLetterOrDigit(std::u32string_view piece) {
  return std::any_of(piece.begin(), piece.end(), [](char32_t c) {
    const char32_t l = core::AsciiLower(c);
    return (l >= U'a' && l <= U'z') || (l >= U'0' && l <= U'9');
  });
}

// A character that, written against a style, colour or font tag, joins the
// letters on the tag's other side to its word: a word letter (apostrophe
// and hyphen among them) or a digit ("Year[b]7[/b]" is one word, as
// "Year7" is).
bool JoinsWordAcrossTags(char32_t c) { return writing::IsWordLetter(c) || (c >= U'0' && c <= U'9'); }

// Trailing punctuation of right-to-left text that moves to the front.
bool IsReverseMark(char32_t c) {
  return c == U':' || c == U'!' || c == U'?' || c == U'.' || c == U',' || c == U'\u060C';
}

// Letters of right-to-left scripts (Hebrew, Arabic, Syriac, Thaana, N'Ko
// and their presentation forms). The drawing orders a piece holding them by
// itself, its end marks included.
bool HasRightToLeftLetter(std::u32string_view piece) {
  return std::any_of(piece.begin(), piece.end(), [](char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
  });
}

std::int32_t RandomColour() {
  thread_local std::minstd_rand generator{std::random_device{}()};
  return static_cast<std::int32_t>(generator() % 0x1000000u);
}

}  // namespace

std::uint32_t Opaque(std::int32_t rgb) {
  return (static_cast<std::uint32_t>(rgb) & 0xFFFFFFu) | 0xFF000000u;
}

RichTextRun::RichTextRun(writing::WriterBox& box, RichTextContext& context, std::int32_t draw, std::u32string text,
                         double y, std::int32_t left, std::int32_t right, std::int32_t fontBase, std::int32_t colour,
                         std::int32_t background, std::int32_t yIsTop, std::int32_t singleLine,
                         std::int32_t recordAreas)
    : box_(box),
      context_(context),
      draw_(draw != 0),
      text_(std::move(text)),
      y_(y),
      left_(left),
      right_(right),
      fontBase_(fontBase),
      textColour_(colour),
      background_(background),
      yIsTop_(yIsTop != 0),
      singleLine_(singleLine != 0),
      recordAreas_(recordAreas != 0 && context.areas != nullptr),
      dry_(draw != 0 && context.lineRecord != nullptr),
      style_(box.initial_style),
      nameCount_(box.initial_name_count) {}

RichTextRun RichTextRun::Nested(const RichTextRun& outer, std::u32string rest) {
  RichTextRun run(outer.box_, outer.context_, 0, std::move(rest), outer.y_, Round(outer.x_), outer.right_,
                  outer.fontBase_, outer.textColour_, outer.background_, 0, 1, 0);
  run.nested_ = true;
  // The rest of the line is measured as it will be drawn: in the style and
  // with the name count in force at the tag.
  run.style_ = outer.style_;
  run.nameCount_ = outer.nameCount_;
  return run;
}

std::int32_t RichTextRun::Run() {
  if (box_.skip != 0) {
    style_ = 0;
    nameCount_ = 0;
    words_ = 0;
    boxLineHeight_ = box_.line_height;
    return Round(y_);
  }
  Start();
  while (pos_ < text_.size() && !stopped_) {
    const std::size_t before = pos_;
    Step();
    if (pos_ == before && !stopped_) ++pos_;  // never loop on one place
  }
  End();
  return singleLine_ ? Round(x_) : Round(y_);
}

void RichTextRun::StoreInBox() const {
  if (nested_) return;
  if (box_.skip == 0) box_.line_height = boxLineHeight_;
  box_.rest_text = restText_.value_or(std::string());
  box_.final_style = style_;
  box_.final_name_count = nameCount_;
  if (!draw_ && !singleLine_) box_.words = words_;
  if (revealServed_) box_.reveal_caret = 0;
}

void RichTextRun::Start() {
  if (!nested_ && (box_.type == writing::BoxTitle || box_.type == writing::BoxSubHeading) && !text_.empty() &&
      text_[0] == U'!') {
    text_.erase(0, 1);
  }
  if (box_.active != 0 && draw_ && context_.EditorDrawingMode != 0) {
    caretDue_ = true;
    const auto a = static_cast<std::size_t>(std::max(0, std::min(box_.selection_start, box_.selection_end)));
    const auto b = static_cast<std::size_t>(std::max(0, std::max(box_.selection_start, box_.selection_end)));
    selecting_ = a != b;
    selectionStart_ = a;
    selectionEnd_ = b;
  }
  if (dry_ && (selecting_ || context_.ShowSpeed != 0)) RecordIncomplete();
  if (WordMarksApply()) {
    knownAsLower_ = core::ToLowerText(core::CurrentStudentKnownAs);
    forenameLower_ = core::ToLowerText(core::CurrentStudentForename);
  }
  x_ = left_;
  SelectFont();
  lineHeight_ = plat::VectorTextHeight("|");
  boxLineHeight_ = lineHeight_;
  if (yIsTop_) y_ += lineHeight_;
  if (box_.locked != 0 && draw_) {
    const int less = context_.CurrentUserCensor != 0 ? 50 : 100;
    const auto dim = [&](int shift) { return std::max(0, ((background_ >> shift) & 0xFF) - less) << shift; };
    textColour_ = dim(0) | dim(8) | dim(16);
    if (context_.CurrentUserCensor != 0) background_ = textColour_;
  }
  baseColour_ = textColour_;
}

void RichTextRun::SelectSlot(int slot) {
  currentSlot_ = SelectScaledFont(slot, box_.scaler, currentSlot_, currentExtra_);
  currentExtra_ = box_.scaler;
}

void RichTextRun::SelectFont() {
  // The slots from the command font on have no style variants.
  SelectSlot(fontBase_ + (fontBase_ >= kCommandFontSlot ? 0 : style_));
}

namespace {

// The widths of the pieces measured on this thread, by the font and size
// they were measured in: the editor measures its box word by word, and
// each word's beginnings for the areas of its characters, again on every
// key, and a piece's width in one
// font never changes. A font the drawing has not seen before gets a number
// of its own, so a reloaded font starts afresh. Bounded: beyond kMaxFonts
// fonts, or kMaxPieces pieces in one, the table starts afresh.
class PieceWidths {
 public:
  double Width(std::u32string_view piece) {
    Table* table = TableOfFont();
    if (table == nullptr) return plat::VectorTextWidth(core::FromUtf32(piece));
    if (const auto it = table->find(piece); it != table->end()) return it->second;
    if (table->size() >= kMaxPieces) table->clear();
    const double width = plat::VectorTextWidth(core::FromUtf32(piece));
    table->emplace(std::u32string(piece), width);
    return width;
  }

 private:
  static constexpr std::size_t kMaxFonts = 64;
  static constexpr std::size_t kMaxPieces = 16384;

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u32string_view text) const { return std::hash<std::u32string_view>{}(text); }
  };
  using Table = std::unordered_map<std::u32string, double, Hash, std::equal_to<>>;

  struct FontHash {
    std::size_t operator()(const plat::VectorTextFontId& id) const {
      return std::hash<std::uint64_t>{}(id.font) ^ (std::hash<double>{}(id.scale) << 1);
    }
  };

  // The tables of the font selected now; none when nothing is drawn.
  Table* TableOfFont() {
    const plat::VectorTextFontId font = plat::CurrentVectorTextFont();
    if (font.font == 0) return nullptr;
    if (current_ != nullptr && font == currentFont_) return current_;
    auto it = fonts_.find(font);
    if (it == fonts_.end()) {
      if (fonts_.size() >= kMaxFonts) fonts_.clear();
      it = fonts_.emplace(font, Table()).first;
    }
    currentFont_ = font;
    current_ = &it->second;
    return current_;
  }

  std::unordered_map<plat::VectorTextFontId, Table, FontHash> fonts_;
  plat::VectorTextFontId currentFont_;
  Table* current_ = nullptr;
};

PieceWidths& ThreadPieceWidths() {
  thread_local PieceWidths widths;
  return widths;
}

}  // namespace

double PieceWidth(std::u32string_view piece) {
  if (piece.empty()) return 0;
  return ThreadPieceWidths().Width(piece);
}

double RichTextRun::Width(std::u32string_view piece) const { return PieceWidth(piece); }

double RichTextRun::LineHeightOfSlot(int slot) {
  SelectSlot(slot);
  return plat::VectorTextHeight("|");
}

bool RichTextRun::HeightLimitAllows(std::size_t restStart) {
  if (box_.height_limit != 0 && y_ + lineHeight_ > box_.height_limit) {
    restText_ = core::FromUtf32(std::u32string_view(text_).substr(std::min(restStart, text_.size())));
    Stop();
    return false;
  }
  return true;
}

void RichTextRun::Step() {
  wordStart_ = pos_;
  const std::u32string_view rest = std::u32string_view(text_).substr(pos_);
  word_ = NextWord(rest, 0);
  baseline_ = 0;
  wordBackground_ = background_;
  if (word_[0] != U'[') {
    if (word_ == U"\t") {
      const double stop = left_ + 128.0 * (std::trunc((x_ - left_) / 128.0) + 1);
      if (recordAreas_) RecordTab(stop);
      LayOutPiece(std::u32string(), stop - x_, 1, PieceKind::kEmpty);
    } else if (word_ == U"\r") {
      nameCount_ = 0;
      LayOutPiece(std::u32string(), 0.0, 1, PieceKind::kEmpty);
    } else if (word_ == U"\n") {
      nameCount_ = 0;
      if (singleLine_) {
        Stop();
        return;
      }
      if (caretDue_ && static_cast<std::size_t>(std::max(box_.caret, 0)) <= pos_) DrawCaretAt(x_);
      if (recordAreas_) RecordLineEnd();
      x_ = reverse_ ? left_ - 1 : right_ + 1;
      LayOutPiece(std::u32string(), 0.0, 1, PieceKind::kEmpty);
    } else {
      // The editor's marks colour parts of the word but never change how it
      // is laid out, so a box measures as it is drawn.
      if (WordMarksApply()) {
        const auto [before, after] = LettersAcrossTags(word_);
        marks_ = WordMarks(word_, before, after);
      }
      LayOutPiece(word_, std::nullopt, word_.size(), PieceKind::kWord);
      marks_.clear();
    }
    return;
  }
  const std::optional<std::size_t> length = TagLength(rest);
  if (!length) {
    LayOutPiece(word_, std::nullopt, word_.size(), PieceKind::kWord);
    return;
  }
  const std::u32string tag(rest.substr(0, *length));
  word_ = tag;
  pos_ += tag.size();
  const bool glued = glued_;
  HandleTag(tag);
  glued_ = glued && writing::KeepsWordWhole(core::FromUtf32(tag.substr(1, tag.size() - 2)));
  if (style_ != 0 && fontBase_ >= kCommandFontSlot) {
    style_ = 0;
    SelectFont();
  }
}

void RichTextRun::LayOutValue(std::string_view value, std::optional<std::int32_t> colour) {
  if (value.empty()) {
    LayOutEmptyPiece();
    return;
  }
  LayOutPiece(core::ToUtf32(value), std::nullopt, 0, PieceKind::kValue, colour);
}

void RichTextRun::LayOutPiece(std::u32string piece, std::optional<double> width, std::size_t consumed,
                              PieceKind kind, std::optional<std::int32_t> colour) {
  double w = width ? *width : std::round(Width(piece));
  // Letters against the last word's across style tags: the same word.
  const bool sameWord = kind == PieceKind::kWord && glued_ && !piece.empty() && JoinsWordAcrossTags(piece[0]);
  glued_ = false;
  bool filler = false;
  double drawX = x_;
  if (!reverse_) {
    if (right_ < x_ + w) {
      if (singleLine_) {
        Stop();
        return;
      }
      PaintSelectionLine();
      if (kind == PieceKind::kWord && !piece.empty() && piece[0] == U' ') {
        piece = U" ";
        w = std::max(0.0, right_ - x_ + 1);
        consumed = 1;
        filler = true;
        marks_.clear();
      } else {
        if (recordAreas_) RecordBreak();
        x_ = left_;
        if (!HeightLimitAllows(wordStart_)) return;
        y_ += lineHeight_;
      }
    }
    drawX = x_;
  } else {
    // Right to left: x is the right end of the free part of the line.
    // A piece holding right-to-left letters is drawn in its own order by
    // the drawing (its blank and end marks come out on the proper side);
    // any other piece is turned here: its blank goes to the end and its
    // trailing marks to the front.
    marks_.clear();
    if (!HasRightToLeftLetter(piece)) {
      const bool lostSpace = !piece.empty() && piece[0] == U' ';
      if (lostSpace) piece.erase(0, 1);
      if (piece.size() >= 2) {
        for (std::size_t moves = 0; moves < piece.size() && IsReverseMark(piece.back()); ++moves) {
          piece.insert(piece.begin(), piece.back());
          piece.pop_back();
        }
      }
      if (lostSpace) piece += U' ';
    }
    if (!width) w = std::round(Width(piece));
    if (x_ - w >= left_) {
      x_ -= w;
      drawX = x_;
    } else if (!piece.empty() && piece[0] == U' ') {
      piece = U" ";
      w = std::max(0.0, x_ - left_);  // the free part of the line
      drawX = left_;
      consumed = 1;
      filler = true;
    } else {
      const std::size_t lead = piece.find_first_not_of(U' ');
      piece.erase(0, lead == std::u32string::npos ? piece.size() : lead);
      w = std::round(Width(piece));
      x_ = right_ - w + 1;
      if (!HeightLimitAllows(wordStart_)) return;
      y_ += lineHeight_;
      drawX = x_;
    }
  }
  if (w != 0) {
    if (draw_) {
      DrawPieceText(piece, drawX, w, colour.value_or(baseColour_));
      if (!filler) CaretAndSelectionInPiece(piece, drawX);
    } else if (!sameWord && HasLetterOrDigit(piece)) {
      ++words_;
    }
    if (recordAreas_) RecordPieceAreas(piece, drawX);
    SelectFont();
    if (!reverse_) x_ += w;
  }
  pos_ += consumed;
  // Only a counted word goes on across a tag: a quote or bracket before a
  // style ("[i]Holes[/i]") leaves the styled word to be counted.
  glued_ = kind == PieceKind::kWord && !filler && !piece.empty() && JoinsWordAcrossTags(piece.back()) &&
           (sameWord || HasLetterOrDigit(piece));
  if (filler) {
    // The new line's free part starts at its left end, or, right to left,
    // at its right end.
    x_ = reverse_ ? right_ : left_;
    if (!HeightLimitAllows(pos_)) return;
    y_ += lineHeight_;
  }
}

void RichTextRun::KeepPiece(DrawnPiece piece) {
  DrawnLines& record = *context_.lineRecord;
  if (!plat::IsFont(currentSlot_)) record.complete = false;  // drawn in whatever font came before
  piece.slot = currentSlot_;
  piece.extra = currentExtra_;
  LineDigest digest(piece.text.empty() ? 2 : 1);
  digest.Add(std::u32string_view(piece.text)).Add(piece.x).Add(piece.top).Add(piece.width).Add(piece.height);
  const plat::VectorTextFontId font = plat::CurrentVectorTextFont();
  digest.Add(font.font).Add(font.scale).Add(piece.colour).Add(piece.background).Add(piece.marks.size());
  for (const PieceMark& mark : piece.marks) digest.Add(mark.start).Add(mark.length).Add(mark.colour);
  if (record.lines.empty() || record.lines.back().baseline != y_) {
    record.lines.push_back({y_, piece.top, piece.top + piece.height, LineDigest(0).value()});
  }
  DrawnLine& line = record.lines.back();
  line.top = std::min(line.top, piece.top);
  line.bottom = std::max(line.bottom, piece.top + piece.height);
  line.digest = LineDigest(line.digest).Add(digest.value()).value();
  record.pieces.push_back(std::move(piece));
}

void RichTextRun::RecordIncomplete() {
  if (context_.lineRecord != nullptr) context_.lineRecord->complete = false;
}

void RichTextRun::DrawPieceText(const std::u32string& piece, double x, double width, std::int32_t colour) {
  std::int32_t background = wordBackground_;
  if (context_.ShowSpeed != 0 && context_.EditorDrawingMode != 0 && box_.locked == 0) background = RandomColour();
  const double top = y_ - lineHeight_ + baseline_;
  if (dry_) {
    KeepPiece({piece, x, top, width, lineHeight_, 0, 0, colour, background, marks_});
    return;
  }
  PaintPiece(piece, x, top, width, lineHeight_, colour, background, marks_);
}

void PaintPiece(std::u32string_view piece, double x, double top, double width, double height, std::int32_t colour,
                std::int32_t background, const std::vector<PieceMark>& marks) {
  if ((background & 0xFFFFFF) != kWhiteRgb && width > 0) {
    plat::VectorSourceColour(Opaque(background));
    plat::AddPathBox(x, top, width, height);
    plat::FillPath();
  }
  // The piece, or its plain and marked parts in turn.
  std::size_t done = 0;
  const auto drawPart = [&](std::size_t end, std::int32_t partColour) {
    if (end <= done) return;
    plat::VectorSourceColour(Opaque(partColour));
    plat::MovePathCursor(x + PieceWidth(piece.substr(0, done)), top);
    plat::DrawVectorText(core::FromUtf32(piece.substr(done, end - done)));
    done = end;
  };
  for (const PieceMark& mark : marks) {
    drawPart(std::min(mark.start, piece.size()), colour);
    drawPart(std::min(mark.start + mark.length, piece.size()), mark.colour);
  }
  drawPart(piece.size(), colour);
  plat::ResetPath();
}

void RichTextRun::End() {
  if (caretDue_ && static_cast<std::size_t>(std::max(box_.caret, 0)) <= text_.size()) DrawCaretAt(x_);
  if (recordAreas_) RecordArea(text_.size(), U"", text_.size(), U"", x_, right_);
  if (!reverse_) PaintSelectionLine();
}

void RichTextRun::HandleTag(std::u32string_view tag) {
  const std::string inner = core::FromUtf32(tag.substr(1, tag.size() - 2));
  if (context_.ShowCommands != 0 && context_.EditorDrawingMode != 0) {
    // The tag as written, in the command font, on the line's baseline.
    const double commandHeight = LineHeightOfSlot(kCommandFontSlot);
    baseline_ = std::round(lineHeight_ - commandHeight);
    LayOutPiece(std::u32string(tag), std::nullopt, 0, PieceKind::kValue,
                core::SchoolDetails.fonts[core::school_font::commandf].colour);
    return;
  }
  const std::string name = writing::TagName(inner);
  if (const std::int32_t bit = writing::StyleTagBit(name)) {
    style_ |= bit;
    SelectFont();
    LayOutEmptyPiece();
    return;
  }
  if (name.size() > 1 && name[0] == '/') {
    if (const std::int32_t bit = writing::StyleTagBit(std::string_view(name).substr(1))) {
      style_ &= ~bit;
      SelectFont();
      LayOutEmptyPiece();
      return;
    }
    if (writing::ColourTagColour(std::string_view(name).substr(1))) {
      baseColour_ = textColour_;
      LayOutEmptyPiece();
      return;
    }
  }
  if (const auto colour = writing::ColourTagColour(name)) {
    baseColour_ = *colour;
    LayOutEmptyPiece();
    return;
  }
  if (name == "font") {
    HandleFontTag(inner);
    return;
  }
  if (name == "/font") {
    SelectFont();
    baseColour_ = core::SchoolDetails.fonts[core::school_font::reportf].colour;
    return;
  }
  if (name == "raw") {
    HandleRawTag(inner, tag.size());
    return;
  }
  if (name == "r" || name == "c" || name == "/r" || name == "/c") {
    HandleAlignmentTag(name, inner);
    return;
  }
  if (HandleFieldTag(name, inner)) return;
  LayOutPiece(std::u32string(tag), std::nullopt, 0, PieceKind::kValue);  // no handler: shown as written
}

void RichTextRun::HandleFontTag(std::string_view inner) {
  const FontTagChoice choice = FontTagSlot(writing::TagFieldLower(inner, 2));
  fontBase_ = choice.slot;
  baseColour_ = choice.colour;
  // The font base's own slot; the style bits come back with the font
  // selected after the next piece that has a width.
  const double height = LineHeightOfSlot(fontBase_);
  y_ += height - lineHeight_;
  lineHeight_ = height;
  LayOutEmptyPiece();
}

void RichTextRun::HandleRawTag(std::string_view inner, std::size_t tagLength) {
  const std::size_t start = pos_;  // just after the tag
  const std::size_t end = FindRawEnd(text_, start);
  const std::u32string_view raw =
      std::u32string_view(text_).substr(start, (end == std::u32string_view::npos ? text_.size() : end) - start);
  x_ = std::max<double>(x_, left_);
  SelectFont();
  const std::string rawText = core::FromUtf32(raw);
  const double limit = writing::PageHeight;
  const double height = std::round(plat::VectorParagraphHeight(rawText, right_ - x_, limit));
  if (box_.height_limit != 0 && y_ + height > box_.height_limit) {
    restText_ = core::FromUtf32(std::u32string_view(text_).substr(start - tagLength));
    Stop();
    return;
  }
  if (draw_ && height >= 1 && dry_) {
    RecordIncomplete();
  } else if (draw_ && height >= 1) {
    const std::string align = writing::TagFieldLower(inner, 2);
    plat::VectorSourceColour(Opaque(baseColour_));
    plat::MovePathCursor(x_, y_ - lineHeight_);
    // Drawn with the limit it was measured with, so that no line that
    // counted in the height is left out.
    plat::DrawVectorParagraph(rawText, right_ - x_, limit,
                              align == "r"   ? plat::TextAlign::kRight
                              : align == "c" ? plat::TextAlign::kCenter
                                             : plat::TextAlign::kLeft);
    plat::ResetPath();
  }
  pos_ = end == std::u32string_view::npos ? text_.size() : end + 6;
  y_ += height - lineHeight_;
}

void RichTextRun::HandleAlignmentTag(std::string_view name, std::string_view inner) {
  if (singleLine_) {
    Stop();
    return;
  }
  if (name == "/r" || name == "/c") {
    reverse_ = false;
    return;
  }
  if (name == "r" && writing::TagFieldLower(inner, 2) == "reverse") {
    x_ = right_;
    reverse_ = true;
    return;
  }
  RichTextRun measure = Nested(*this, text_.substr(pos_));
  const double width = measure.Run() - x_;
  currentSlot_ = -1;  // the measuring pass chose fonts of its own
  SelectFont();
  if (width >= 1) {
    if (name == "r") {
      x_ = right_ - width;
    } else {
      x_ = left_ + static_cast<std::int32_t>(right_ - left_ - width) / 2;
    }
  }
}

}  // namespace detail

void PaintDrawnPieces(const DrawnLines& drawn, const std::vector<PaintArea>* areas) {
  int slot = -1;
  std::int32_t extra = 0;
  for (const DrawnPiece& piece : drawn.pieces) {
    if (areas != nullptr) {
      // The areas hold what the letters of their lines paint beyond them.
      const bool shown = std::any_of(areas->begin(), areas->end(), [&](const PaintArea& area) {
        return area.top < piece.top + piece.height && area.bottom > piece.top && area.left < piece.x + piece.width &&
               area.right > piece.x;
      });
      if (!shown) continue;
    }
    if (piece.text.empty()) {  // the caret
      plat::VectorSourceColour(detail::Opaque(piece.colour));
      plat::AddPathBox(piece.x, piece.top, piece.width, piece.height);
      plat::FillPath();
      continue;
    }
    slot = SelectScaledFont(piece.slot, piece.extra, slot, extra);
    extra = piece.extra;
    detail::PaintPiece(piece.text, piece.x, piece.top, piece.width, piece.height, piece.colour, piece.background,
                       piece.marks);
  }
}

}  // namespace layouts
