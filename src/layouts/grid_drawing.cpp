/*
 * Lays out a grid from its specification and cell text, and in the same pass draws it, measures it
 * or finds the cell under a point. DrawGridItem prepares the text and starts a GridLayout, whose
 * Run goes through the rows; Row reads the codes of each cell in turn, passes the content to the
 * icon or text routine, and EndRow draws the lines and moves down. Column widths and the vertical
 * position carry over from row to row, so rows must be handled from the top. The fonts must
 * already be in their slots, since line heights are measured from them.
 */
#include "layouts/grid_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "core/records.h"
#include "core/server_value.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "layouts/fonts.h"
#include "layouts/ids.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "writing/placeholders.h"

namespace layouts {

namespace {

constexpr int kLargestSide = 30;
constexpr std::int32_t kLargestLength = 29700;  // ten A4 pages
constexpr int kNoGrid = 4;
constexpr int kLastIcon = 13;
constexpr double kGridFontScale = 1.333;
constexpr std::int32_t kHeaderBackground = 0xEEEEEE;
constexpr std::int32_t kBodyBackground = 0xFFFFFF;

std::int32_t RoundGrid(double v) { return static_cast<std::int32_t>(std::lround(v)); }
// Keeps the low 24 bits and sets the alpha byte to full.
plat::Colour Opaque(std::int32_t rgb) { return (static_cast<plat::Colour>(rgb) & 0xFFFFFFu) | 0xFF000000u; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The leading hexadecimal digits of a text as a colour value.
std::int32_t HexColour(std::string_view text) {
  std::uint32_t value = 0;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) break;
    value = (value << 4) | static_cast<std::uint32_t>(d);
  }
  return static_cast<std::int32_t>(value & 0xFFFFFFu);
}

// The parts are views into text, which must outlive them. Empty parts are kept, and an empty text
// gives one empty part.
std::vector<std::string_view> SplitViews(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

struct GridSpec {
  std::int32_t kind = 0;
  std::int32_t columns = 1;
  std::int32_t rows = 1;
  std::int32_t outerGap = 0;
  std::int32_t innerGap = 0;
  std::int32_t lineWidth = 3;
  std::int32_t lineColour = 0;
  std::int32_t headerColour = kHeaderBackground;
  std::int32_t bodyColour = kBodyBackground;
  std::int32_t imageScale = 0;
};

GridSpec ReadSpec(std::string_view text) {
  const std::vector<std::string_view> fields = SplitViews(text, ',');
  // Fields count from 1; one beyond the end reads as empty, so a short specification is accepted.
  const auto field = [&fields](std::size_t n) {
    return n <= fields.size() ? core::TrimBlanks(fields[n - 1]) : std::string_view();
  };
  GridSpec spec;
  spec.kind = core::ReadWholeNumber(field(1));
  spec.columns = std::clamp(core::ReadWholeNumber(field(2)), 1, kLargestSide);
  spec.rows = std::clamp(core::ReadWholeNumber(field(3)), 1, kLargestSide);
  // Gaps and lines far beyond the editor's ranges are held at sizes a page
  // can show, so that no sum of them runs out of range.
  spec.outerGap = std::clamp(core::ReadWholeNumber(field(4)), -kLargestLength, kLargestLength);
  spec.innerGap = std::clamp(core::ReadWholeNumber(field(5)), -kLargestLength, kLargestLength);
  // An empty field keeps the default of 3, whereas a width of 0 is a real setting that turns the
  // lines off in StrokeLine.
  if (!field(6).empty()) spec.lineWidth = std::clamp(core::ReadWholeNumber(field(6)), 0, kLargestLength);
  if (!field(7).empty()) spec.lineColour = HexColour(field(7));
  if (!field(8).empty()) spec.headerColour = HexColour(field(8));
  if (!field(9).empty()) spec.bodyColour = HexColour(field(9));
  if (!field(10).empty()) spec.imageScale = core::ReadWholeNumber(field(10));
  return spec;
}

// A font of the grid: its slot when loaded, its line height and colour.
struct GridFont {
  int slot = 0;
  bool loaded = false;
  double size = 0;
  std::int32_t lineHeight = 0;
  std::int32_t colour = 0;
};

// Selects the font as a side effect, because the line height can only be measured with it current.
// A slot without a font keeps line height 0.
GridFont LoadGridFont(int slot, int colourKey) {
  GridFont font;
  font.slot = slot;
  font.colour = core::SchoolDetails.fonts[static_cast<std::size_t>(colourKey)].colour;
  font.loaded = plat::IsFont(slot);
  if (!font.loaded) return font;
  // A table value of 30 gives 30 x 1.333 = 39.99, rounded to 40.
  font.size = RoundGrid(LoadedFontTable[static_cast<std::size_t>(slot)].load() * kGridFontScale);
  plat::VectorFont(slot, font.size);
  font.lineHeight = RoundGrid(plat::VectorTextHeight("|"));
  return font;
}

// The size prefix "#w,h#" at the start of a cell, removed from it.
struct SizePrefix {
  std::optional<std::int32_t> width;
  std::optional<std::int32_t> height;
};

// Either number may be missing: "#120,#" sets only the width, "#,40#" only the height, and "##"
// neither, though it is still removed. Without a closing "#" the cell stays as it is and the sign
// counts as content.
std::optional<SizePrefix> TakeSizePrefix(std::string& cell) {
  if (cell.empty() || cell[0] != '#') return std::nullopt;
  const std::size_t close = cell.find('#', 1);
  if (close == std::string::npos) return std::nullopt;
  // A view into cell, so the prefix may be erased only after both numbers are read.
  const std::string_view inside = std::string_view(cell).substr(1, close - 1);
  const std::size_t comma = inside.find(',');
  SizePrefix prefix;
  const std::string_view w = core::TrimBlanks(inside.substr(0, comma));
  if (!w.empty()) prefix.width = std::clamp(core::ReadWholeNumber(w), -kLargestLength, kLargestLength);
  if (comma != std::string_view::npos) {
    const std::string_view h = core::TrimBlanks(inside.substr(comma + 1));
    if (!h.empty()) prefix.height = std::clamp(core::ReadWholeNumber(h), -kLargestLength, kLargestLength);
  }
  cell.erase(0, close + 1);
  return prefix;
}

// A background code "^rgb" at the start of the content, removed from it.
std::optional<std::int32_t> TakeBackgroundCode(std::string& content) {
  // Needs all three digits; otherwise nothing is removed and the "^" stays part of the content.
  if (content.size() < 4 || content[0] != '^') return std::nullopt;
  std::array<int, 3> d{};
  for (int i = 0; i < 3; ++i) {
    d[static_cast<std::size_t>(i)] = HexDigit(content[static_cast<std::size_t>(i) + 1]);
    if (d[static_cast<std::size_t>(i)] < 0) return std::nullopt;
  }
  content.erase(0, 4);
  // Black is a case of its own, because the formula below fills each low half-byte with 15 and
  // could not get darker than 0x0F0F0F.
  if (d[0] == 0 && d[1] == 0 && d[2] == 0) return 0;
  // The first digit goes into the lowest byte: "^f00" gives 255, 15 and 15 from the lowest byte
  // up, which is 0x0F0FFF.
  return (d[0] * 16 + 15) | (d[1] * 16 + 15) << 8 | (d[2] * 16 + 15) << 16;
}

enum class Align { kCentre, kLeft, kRight };

// One pass over one grid; make a new object for each pass, since the position and row widths are
// not reset. A negative pointX draws, two non-negative coordinates search for the cell hit, and a
// non-negative pointX with a negative pointY only measures. All three run the same layout code, so
// sizes and hits agree with the drawing.
class GridLayout {
 public:
  GridLayout(std::int32_t left, std::int32_t right, std::int32_t maxHeight, const GridSpec& spec, double pointX,
             double pointY)
      : left_(left),
        maxHeight_(maxHeight),
        spec_(spec),
        width_(right - left),
        pointX_(pointX),
        pointY_(pointY),
        draw_(pointX < 0),
        hitTest_(pointX >= 0 && pointY >= 0) {}

  std::int32_t Run(std::string_view cellText, bool secondBrand) {
    header_ = LoadGridFont(kGridHeadingFontSlot, core::school_font::gridhf);
    text_ = LoadGridFont(kGridTextFontSlot, core::school_font::gridtf);
    // LoadGridFont has just selected the heading font and then the text font, so the text font is
    // current if it loaded, otherwise the heading font.
    current_ = text_.loaded ? text_.slot : header_.loaded ? header_.slot : -1;
    // Cleared before the search, so a point outside all rows leaves 0 in both.
    if (hitTest_) GridHitRow = GridHitColumn = 0;
    // Equal shares to begin with: 600 wide with 4 columns gives 150 each. Size prefixes change
    // them later, and a change stays in force for the rows below.
    widths_.assign(static_cast<std::size_t>(spec_.columns), double(width_) / spec_.columns);
    y_ = spec_.outerGap;
    // Without a grid only the two outer gaps and 1 remain: a gap of 5 returns 11.
    if (spec_.kind == kNoGrid) return RoundGrid(y_ + spec_.outerGap + 1);
    const std::vector<std::string_view> rows = SplitViews(cellText, '\r');
    // The specification sets the number of rows: surplus lines of text are ignored and missing
    // ones become rows of empty cells.
    for (std::int32_t r = 1; r <= spec_.rows; ++r) {
      const std::string_view line = static_cast<std::size_t>(r) <= rows.size() ? rows[static_cast<std::size_t>(r - 1)]
                                                                                : std::string_view();
      Row(r, SplitViews(line, '\t'), secondBrand);
    }
    // Taken before y_ is limited, so the returned height can exceed maxHeight and tells the caller
    // what the grid really needs.
    const std::int32_t result = RoundGrid(y_ + spec_.outerGap + 1);
    if (y_ >= maxHeight_) y_ = maxHeight_ - 1;
    // EndRow draws only the top line of its row, so the last row's underside is closed here.
    StrokeLine(left_, y_, left_ + rowWidth_, y_);
    return result;
  }

 private:
  bool HeaderCell(std::int32_t r, std::int32_t c) const {
    switch (spec_.kind) {
      case 0: return false;
      case 1: return r == 1;
      case 2: return c == 1;
      case 3: return r == 1 || c == 1;
      // Kind 4 never gets here because Run returns first; other values outside 0 to 3 make every
      // cell a header.
      default: return true;
    }
  }

  void StrokeLine(double x1, double y1, double x2, double y2) const {
    if (!draw_ || spec_.lineWidth <= 0) return;
    plat::MovePathCursor(x1, y1);
    plat::AddPathLine(x2, y2);
    plat::VectorSourceColour(Opaque(spec_.lineColour));
    plat::StrokePath(spec_.lineWidth);
  }

  void FillBackground(double x, double cellWidth, double rowHeight, std::int32_t colour) const {
    if (!draw_) return;
    // One unit larger than the cell in both directions, so it overlaps the next column and row.
    plat::AddPathBox(x, y_, cellWidth + 1, rowHeight + 2.0 * spec_.innerGap + 1);
    plat::VectorSourceColour(Opaque(colour));
    plat::FillPath();
  }

  // Runs in measuring passes too, since text widths depend on the current font. A font that did
  // not load leaves the current one in place.
  void UseFont(const GridFont& font) {
    if (!font.loaded || font.slot == current_) return;
    plat::VectorFont(font.slot, font.size);
    current_ = font.slot;
  }

  // Changes this column and those to its right; columns already passed keep their widths. With
  // width_ 600 and 3 columns, w = 100 in column 1 leaves (600 - 100) / 2 = 250 for each of the
  // others. A w of 0 shares out the rest instead: in column 2 at cx 200 both remaining columns get
  // 200.
  void ApplyWidths(std::int32_t c, double cx, std::int32_t w) {
    const std::int32_t columns = spec_.columns;
    if (w == 0) {
      for (std::int32_t k = c; k <= columns; ++k) widths_[static_cast<std::size_t>(k - 1)] = (width_ - cx) / (columns - c + 1);
      return;
    }
    widths_[static_cast<std::size_t>(c - 1)] = w;
    // Does not run for the last column, which keeps the divisor columns - c above 0.
    for (std::int32_t k = c + 1; k <= columns; ++k) {
      widths_[static_cast<std::size_t>(k - 1)] = (width_ - (cx + w)) / (columns - c);
    }
  }

  void Row(std::int32_t r, const std::vector<std::string_view>& cells, bool secondBrand) {
    double cx = 0;
    double rowHeight = 0;
    std::int32_t hitColumn = 0;
    for (std::int32_t c = 1; c <= spec_.columns; ++c) {
      std::string cell = static_cast<std::size_t>(c) <= cells.size() ? std::string(cells[static_cast<std::size_t>(c - 1)])
                                                                      : std::string();
      const bool header = HeaderCell(r, c);
      std::int32_t background = header ? spec_.headerColour : spec_.bodyColour;
      // The order of the codes is fixed: size prefix, alignment mark, then "$" or the choices. The
      // prefix must come before cellWidth is read, because it may change that width.
      if (const std::optional<SizePrefix> size = TakeSizePrefix(cell)) {
        if (size->width) ApplyWidths(c, cx, *size->width);
        if (size->height && *size->height > rowHeight) rowHeight = *size->height;
      }
      const double cellWidth = widths_[static_cast<std::size_t>(c - 1)];
      Align align = Align::kCentre;
      if (!cell.empty() && (cell[0] == '<' || cell[0] == '>')) {
        align = cell[0] == '<' ? Align::kLeft : Align::kRight;
        cell.erase(0, 1);
      }
      std::string content;
      if (!cell.empty() && cell[0] == '$') {
        // The text of a "$" cell is still encoded when DrawGridItem replaces placeholders, so they
        // are replaced again after decoding.
        content = writing::ReplacePlaceholders(core::DecodeServerValue(std::string_view(cell).substr(1)), 1, secondBrand);
      } else {
        content = PickMarkedAlternative(cell);
      }
      // Read after the choice is made, so each alternative can bring its own background:
      // "=^f00yes/no" shows "yes" on that colour.
      if (const std::optional<std::int32_t> code = TakeBackgroundCode(content)) background = *code;
      if (!content.empty() && content[0] == '!') {
        IconCell(content, cx, cellWidth, align, background, rowHeight);
      } else {
        TextCell(content, header ? header_ : text_, cx, cellWidth, align, background, rowHeight);
      }
      // Both comparisons are strict, so a point exactly on a column border hits neither neighbour.
      if (left_ + cx < pointX_ && left_ + cx + cellWidth > pointX_) hitColumn = c;
      cx += cellWidth;
    }
    EndRow(r, cx, rowHeight, hitColumn);
  }

  void IconCell(std::string_view content, double cx, double cellWidth, Align align, std::int32_t background,
                double& rowHeight) {
    const std::int32_t n = core::ReadWholeNumber(core::TrimBlanks(content.substr(1)));
    // An unknown number, such as "!14", leaves the cell without a background and does not raise
    // the row.
    if (n < 1 || n > kLastIcon) return;
    const double lineHeight = text_.lineHeight;
    rowHeight = std::max(rowHeight, lineHeight);
    if (!draw_) return;
    const bool scaled = spec_.imageScale != 0;
    const double size = scaled ? rowHeight : lineHeight;
    const double shift = scaled ? 0 : std::floor((rowHeight - lineHeight) / 2);
    FillBackground(left_ + cx, cellWidth, rowHeight, background);
    const double offset = align == Align::kLeft    ? spec_.innerGap
                          : align == Align::kRight ? cellWidth - spec_.innerGap - size
                                                   : (cellWidth - size) / 2;
    plat::MovePathCursor(left_ + cx + offset, y_ + spec_.innerGap + shift);
    plat::DrawVectorImage(kSmileImageFirst + n - 1, 255, size, size);
    plat::ResetPath();
  }

  void TextCell(std::string_view content, const GridFont& font, double cx, double cellWidth, Align align,
                std::int32_t background, double& rowHeight) {
    const double lineHeight = font.lineHeight;
    // Bars at the start and end count towards the height but are not shown as lines. With a line
    // height of 20, "|a||" claims 4 x 20 = 80, and the single shown line starts (80 - 20) / 2 = 30
    // down.
    const auto lines = static_cast<double>(std::count(content.begin(), content.end(), '|') + 1);
    rowHeight = std::max(rowHeight, lines * lineHeight);
    while (!content.empty() && content.front() == '|') content.remove_prefix(1);
    while (!content.empty() && content.back() == '|') content.remove_suffix(1);
    const std::vector<std::string_view> shown = SplitViews(content, '|');
    double top = y_ + RoundGrid((rowHeight - static_cast<double>(shown.size()) * lineHeight) / 2);
    // Must come before the widths below are measured.
    UseFont(font);
    FillBackground(left_ + cx, cellWidth, rowHeight, background);
    for (std::string_view line : shown) {
      const double textWidth = RoundGrid(plat::VectorTextWidth(line));
      // Worked out for each line, so lines of different length are aligned separately within the
      // cell.
      const double offset = align == Align::kLeft    ? spec_.innerGap
                            : align == Align::kRight ? cellWidth - spec_.innerGap - textWidth
                                                     : (cellWidth - textWidth) / 2;
      if (draw_ && !line.empty()) {
        plat::VectorSourceColour(Opaque(font.colour));
        plat::MovePathCursor(left_ + cx + offset, top + spec_.innerGap);
        plat::DrawVectorText(line);
        plat::ResetPath();
      }
      top += lineHeight;
    }
  }

  void EndRow(std::int32_t r, double cellsWidth, double rowHeight, std::int32_t hitColumn) {
    const std::int32_t reached = RoundGrid(cellsWidth);
    // This line is also the underside of the row above, so it runs as far as the wider of the two:
    // after a row of 600, a row of 450 still gets 600.
    StrokeLine(left_, y_, left_ + std::max(reached, previousRowWidth_), y_);
    previousRowWidth_ = reached;
    // Rounded so that each row starts at a whole position: y_ 5, inner gap 4 and height 40 give
    // 53.
    const double bottom = RoundGrid(y_ + spec_.innerGap + rowHeight + spec_.innerGap);
    double cx = 0;
    for (double w : widths_) {
      StrokeLine(left_ + cx, y_, left_ + cx, bottom);
      cx += w;
    }
    // Fixed widths can add up to more than the grid, so the right edge is held at the grid's
    // width.
    if (cx > width_) cx = width_;
    StrokeLine(left_ + cx, y_, left_ + cx, bottom);
    rowWidth_ = cx;
    if (hitTest_ && y_ < pointY_ && pointY_ < bottom) {
      // The row is set even when the point lies beside the cells; the column is then 0.
      GridHitRow = r;
      GridHitColumn = hitColumn;
    }
    y_ = bottom;
  }

  const std::int32_t left_;
  const std::int32_t maxHeight_;
  // Only a reference: the specification must outlive the layout, as the local one in DrawGridItem
  // does.
  const GridSpec& spec_;
  const std::int32_t width_;
  const double pointX_;
  const double pointY_;
  const bool draw_;
  const bool hitTest_;
  GridFont header_;
  GridFont text_;
  int current_ = -1;
  std::vector<double> widths_;
  double y_ = 0;
  std::int32_t previousRowWidth_ = 0;
  double rowWidth_ = 0;  // the last row's width, clamped to the grid's
};

}  // namespace

// Without "/" a text is a single choice or plain: "=x" gives "x", "~x" gives nothing, and "x"
// stays as it is. In a list the first marked alternative wins and is trimmed, so "a/ =b /c" gives
// "b"; a list without a mark gives nothing.
std::string PickMarkedAlternative(std::string_view text) {
  if (text.find('/') == std::string_view::npos) {
    if (!text.empty() && text[0] == '=') return std::string(text.substr(1));
    if (!text.empty() && text[0] == '~') return {};
    return std::string(text);
  }
  for (std::string_view alternative : SplitViews(text, '/')) {
    alternative = core::TrimBlanks(alternative);
    if (!alternative.empty() && alternative[0] == '=') return std::string(core::TrimBlanks(alternative.substr(1)));
  }
  return {};
}

std::int32_t DrawGridItem(std::int32_t left, std::int32_t right, std::int32_t maxHeight, std::string_view spec,
                          std::string_view cellText, double pointX, double pointY, bool secondBrand) {
  // Run works with views into this copy, so it must stay unchanged until Run returns.
  std::string cells(cellText);
  std::erase(cells, '\n');
  cells = writing::ReplacePlaceholders(cells, 1, secondBrand);
  const GridSpec grid = ReadSpec(spec);
  GridLayout layout(left, right, maxHeight, grid, pointX, pointY);
  return layout.Run(cells, secondBrand);
}

}  // namespace layouts
