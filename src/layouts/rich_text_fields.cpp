// The renderer's tags that produce text or pictures: the current student's
// data placeholders, pronoun groups, the terminology tag, page numbers,
// small pictures, logos and images, the portrait, signatures, small grids
// and grade tables.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/number_text.h"
#include "core/records.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "layouts/fonts.h"
#include "layouts/ids.h"
#include "layouts/image_store.h"
#include "layouts/rich_text_engine.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "writing/placeholders.h"
#include "writing/text_tags.h"

namespace layouts::detail {

namespace {

// The packed value keeps red in the low byte, the order that Opaque expects. The colour marks
// names and pronouns in the editor while a box is unlocked.
constexpr std::int32_t kNameColour = 32 | 112 << 8 | 48 << 16;         // RGB(32, 112, 48)
constexpr std::int32_t kImageBorderColour = 160;                        // RGB(160, 0, 0)
// Grids larger than this are drawn at this size (a report's grids are small;
// a mistyped count must not keep a drawing thread busy for hours).
constexpr std::int32_t kLargestGridSide = 256;

// Fields count from 1 and field 1 is the tag's name, so a tag's first option is read with n = 2.
std::int32_t FieldNumber(std::string_view inner, int n) { return core::ReadWholeNumber(writing::TagField(inner, n)); }

std::string Trimmed(std::string_view text) { return std::string(core::TrimBlanks(text)); }

// A picture's drawn size and offsets: its own size plus the placement
// values of its image-table entry (index -1: none). None when the picture
// or the adjusted size is empty.
struct PlacedPicture {
  double w = 0;
  double h = 0;
  double offsetX = 0;
  double offsetY = 0;
};
// The size is tested twice because an entry's resize values can be negative: a 100 by 40 picture
// with resizey -40 ends with height 0 and gives none. Callers may therefore divide by the width,
// which is at least 1 in every result.
std::optional<PlacedPicture> AdjustedPicture(int picture, int index) {
  PlacedPicture p{static_cast<double>(plat::ImageWidth(picture)), static_cast<double>(plat::ImageHeight(picture))};
  if (p.w < 1 || p.h < 1) return std::nullopt;
  if (index >= 0) {
    const core::ImageRecord& entry = core::ImageTable[static_cast<std::size_t>(index)];
    p.w += entry.resizex;
    p.h += entry.resizey;
    p.offsetX = entry.offsetx;
    p.offsetY = entry.offsety;
  }
  if (p.w < 1 || p.h < 1) return std::nullopt;
  return p;
}

}  // namespace

// Tries the names in turn and returns true once a tag is dealt with, even when nothing was laid
// out, as for a date option that gives no value. False leaves the tag to the caller.
bool RichTextRun::HandleFieldTag(const std::string& name, std::string_view inner) {
  const bool editorMarks = context_.ShowPronouns != 0 && context_.EditorDrawingMode != 0 && box_.locked == 0;
  if (name == "forename" || name == "knownas") {
    // HandlePronounGroup reads this count to tell whether the student has been mentioned earlier,
    // so it goes up whether or not the name gets a colour.
    ++nameCount_;
    std::optional<std::int32_t> colour;
    if (editorMarks && (box_.type == writing::BoxReportText || box_.type == writing::BoxContinuation)) {
      colour = kNameColour;
    }
    LayOutValue(name == "forename" ? core::CurrentStudentForename : core::CurrentStudentKnownAs, colour);
    return true;
  }
  if (name == "subject") {
    LayOutValue(box_.subject_name);
    return true;
  }
  if (name == "language") {
    LayOutValue(box_.language);
    return true;
  }
  if (name == "country") {
    LayOutValue(box_.country);
    return true;
  }
  if (name == "$") {
    LayOutValue(core::BrandTerminologyWord(Trimmed(writing::TagField(inner, 2)), context_.SecondBrandActive != 0));
    return true;
  }
  // These three take an option from field 2, so they must be tested before the general lookup
  // below, which passes an empty option.
  if (name == "age" || name == "dob" || name == "date") {
    // An unknown option or date format leaves no trace.
    const auto value =
        writing::StudentPlaceholderValue(name, writing::TagFieldLower(inner, 2), context_.SortStudents);
    if (value) LayOutValue(*value);
    return true;
  }
  // A name that this lookup does not know gives no value and falls through to the tests that
  // follow.
  if (const auto value = writing::StudentPlaceholderValue(name, "", context_.SortStudents)) {
    LayOutValue(*value);
    return true;
  }
  if (HandlePronounGroup(name, inner)) return true;
  if (name == "pageno" || name == "pageno+1") {
    HandlePageNumber(name, inner);
    return true;
  }
  if (name == "smile" || name == "tick" || name == "cross" || name == "bullet") {
    HandleSmallPicture(name, inner);
    return true;
  }
  if (name == "logo" || name == "image") {
    HandleImageTag(inner);
    return true;
  }
  if (name == "portrait") {
    HandlePortrait();
    return true;
  }
  if (name == "signature") {
    HandleSignature(inner);
    return true;
  }
  if (name == "grid") {
    HandleGrid(inner);
    return true;
  }
  if (name == "grades") {
    HandleGrades(inner);
    return true;
  }
  return false;
}

bool RichTextRun::HandlePronounGroup(const std::string& name, std::string_view inner) {
  // A group names exactly one "/"; a closing tag ("[/l]") is none.
  if (!writing::IsPronounGroupName(name)) return false;
  // The value is worked out before the count goes up, so a group does not count itself as an
  // earlier mention: the first one in a text passes false, a second one true.
  const std::string value =
      writing::PronounGroupAsShown(inner, nameCount_ > 0, core::CurrentStudentKnownAs, core::CurrentStudentGender);
  ++nameCount_;
  std::optional<std::int32_t> colour;
  if (context_.ShowPronouns != 0 && context_.EditorDrawingMode != 0 && box_.locked == 0) colour = kNameColour;
  LayOutValue(value, colour);
  return true;
}

void RichTextRun::HandlePageNumber(const std::string& name, std::string_view inner) {
  const bool next = name == "pageno+1";
  const std::int32_t n = box_.page + core::SchoolDetails.start + (next ? 1 : 0);
  // The current page shows from 1 up, and 0 only when page0 is 1. Page 1 with start -2 gives -1,
  // so an empty value is laid out, without the prefix of field 2. For pageno+1 the test is
  // skipped, and the same page shows 0.
  if (!next && !(n >= 1 || (n == 0 && core::SchoolDetails.page0 == 1))) {
    LayOutValue("");
    return;
  }
  // Field 3 picks the numerals and field 4 their letter case. The case is changed before the
  // prefix of field 2 is joined on, so the prefix stays as written.
  std::string number = writing::TagFieldLower(inner, 3) == "roman" ? core::ToRomanNumerals(n) : std::to_string(n);
  const std::string letterCase = writing::TagFieldLower(inner, 4);
  if (letterCase == "upper") number = core::ToUpperText(number);
  if (letterCase == "lower") number = core::ToLowerText(number);
  LayOutValue(writing::TagField(inner, 2) + number);
}

// A number out of range falls back to a default picture instead of dropping the tag. The picture
// is a square with sides of one line height.
void RichTextRun::HandleSmallPicture(const std::string& name, std::string_view inner) {
  std::int32_t n = FieldNumber(inner, 2);
  int picture = 0;
  if (name == "smile") {
    if (n < 1 || n > 5) n = 3;
    picture = kSmileImageFirst + n - 1;
  } else if (name == "tick" || name == "cross") {
    if (n < 1 || n > 4) n = 1;
    picture = (name == "tick" ? kTickImageFirst : kCrossImageFirst) + n - 1;
  } else {
    // Bullets count from 0, unlike the other pictures. The school's own bullet is used only when
    // the tag has no second field; a field that is there but out of range gives bullet 0.
    if (writing::TagFieldCount(inner) < 2) n = core::SchoolDetails.bullet;
    if (n < 0 || n > 15) n = 0;
    picture = kBulletImageFirst + n;
  }
  if (draw_) DrawPicture(picture, x_, y_ - lineHeight_, lineHeight_, lineHeight_, false);
  // The pen moves in a measuring pass too, so that lines break at the same places as when drawing.
  x_ += std::round(lineHeight_);
}

void RichTextRun::HandleImageTag(std::string_view inner) {
  const std::string imageName = writing::TagFieldLower(inner, 3);
  // Without a name in field 3 the school's chosen image is looked up. An entry that is not found
  // or holds no valid picture gives way to the logo of the active brand.
  int index = imageName.empty() ? FindImageIndexById(core::SchoolDetails.image) : FindImageIndexByName(imageName);
  int picture = 0;
  if (index >= 0 && IsValidPicture(core::ImageTable[static_cast<std::size_t>(index)].picture)) {
    picture = core::ImageTable[static_cast<std::size_t>(index)].picture;
  } else {
    picture = context_.SecondBrandActive != 0 ? kSecondBrandLogoImage : kMainBrandLogoImage;
    // Dropping the index keeps the size and offset adjustments of the rejected entry away from the
    // logo.
    index = -1;
  }
  const std::string size = writing::TagFieldLower(inner, 2);
  std::optional<int> width;
  // A percentage is taken of the room left on the line: with the pen at 100 and the right edge at
  // 500, 25% gives a width of 100. A result below 1 leaves the width unset, and the picture keeps
  // its adjusted size.
  if (!size.empty() && size.back() == '%') {
    const std::int32_t percent = core::ReadWholeNumber(size);
    const auto n = static_cast<int>(std::lround((right_ - x_) * percent / 100.0));
    if (percent > 0 && n >= 1) width = n;
  } else if (!size.empty()) {
    const std::int32_t n = core::ReadWholeNumber(size);
    if (n >= 1) width = n;
  }
  PlaceTablePicture(picture, index, width);
}

void RichTextRun::HandlePortrait() {
  const int picture = writing::StudentPortraitImage;
  if (!IsValidPicture(picture)) return;
  PlaceTablePicture(picture, FindImageIndexByHandle(picture), std::nullopt);
}

// The picture's top stays level with the top of the line and y_ moves down to its bottom: with y_
// 100, line height 20 and a picture 60 high, y_ becomes 140 and the top is 80. The entry's offsets
// shift only the painting, not the pen.
void RichTextRun::PlaceTablePicture(int picture, int index, std::optional<int> width) {
  std::optional<PlacedPicture> p = AdjustedPicture(picture, index);
  if (!p) return;
  if (width) {
    // The height must be scaled first, while p->w still holds the old width: 200 by 100 at width
    // 50 becomes 25 high. With the width set first the ratio would be 1.
    p->h = std::round(p->h * *width / p->w);
    p->w = *width;
  }
  y_ += p->h - lineHeight_;
  if (draw_) DrawPicture(picture, x_ + p->offsetX, y_ - p->h + p->offsetY, p->w, p->h, true);
  x_ += p->w;
}

void RichTextRun::DrawPicture(int picture, double x, double y, double w, double h, bool border) {
  if (!plat::IsImage(picture) || w <= 0 || h <= 0) return;
  // A run that records its pieces cannot hold a picture, so it marks the record incomplete and
  // paints nothing.
  if (dry_) {
    RecordIncomplete();
    return;
  }
  plat::MovePathCursor(x, y);
  plat::DrawVectorImage(picture, 255, w, h);
  plat::ResetPath();
  if (border && context_.ShowImageBorder != 0 && context_.EditorDrawingMode != 0) {
    plat::VectorSourceColour(Opaque(kImageBorderColour));
    plat::AddPathBox(x, y, w, h);
    plat::StrokePath(4);
  }
}

void RichTextRun::HandleSignature(std::string_view inner) {
  // Leaving early does not disturb the layout, because signatures never move x_ or y_: text after
  // the tag starts where the tag stood.
  if (!draw_ || box_.locked != 0) return;
  const std::string role = writing::TagFieldLower(inner, 2);
  std::vector<int> pictures;
  if (role == "head" || role == "headteacher") {
    pictures.push_back(writing::HeadSignatureImage);
  } else if (role == "deputy" || role == "deputyhead") {
    pictures.push_back(writing::DeputySignatureImage);
  } else if (role != "assistant") {
    // Any other role, or none, takes the teacher list, whose picture numbers are parted by bars.
    // Blank fields are skipped, so "12||15" gives 12 and 15; the last field has no bar after it
    // and ends the loop.
    std::string_view list = writing::TeacherSignatureList;
    while (!list.empty()) {
      const std::size_t bar = list.find('|');
      const std::string_view field = list.substr(0, bar);
      if (!core::TrimBlanks(field).empty()) pictures.push_back(core::ReadWholeNumber(field));
      if (bar == std::string_view::npos) break;
      list.remove_prefix(bar + 1);
    }
  }
  double sx = x_;
  for (int picture : pictures) {
    if (!IsValidPicture(picture)) continue;
    const std::optional<PlacedPicture> p = AdjustedPicture(picture, FindImageIndexByHandle(picture));
    if (!p) continue;
    // Its top 5/9 of its height above the line's bottom.
    DrawPicture(picture, sx + p->offsetX, std::round(y_ + 4 * p->h / 9) - p->h + p->offsetY, p->w, p->h, true);
    sx += p->w;
  }
}

void RichTextRun::HandleGrid(std::string_view inner) {
  // A count of zero or less becomes 1, so the division by columns below cannot be by zero.
  const std::int32_t columns = std::clamp(FieldNumber(inner, 5), 1, kLargestGridSide);
  const std::int32_t rows = std::clamp(FieldNumber(inner, 6), 1, kLargestGridSide);
  const std::string cells = writing::TagField(inner, 7);
  const double top = std::round(y_ - lineHeight_);
  y_ += lineHeight_;
  const double columnWidth = (right_ - x_) / columns;
  const double rowHeight = std::round(LineHeightOfSlot(kGridTextFontSlot));
  const std::uint32_t colour = Opaque(core::SchoolDetails.fonts[core::school_font::gridtf].colour);
  const auto line = [&](double x1, double y1, double x2, double y2) {
    plat::VectorSourceColour(colour);
    plat::MovePathCursor(x1, y1);
    plat::AddPathLine(x2, y2);
    plat::StrokePath(2);
  };
  if (draw_ && dry_) {
    RecordIncomplete();
  } else if (draw_) {
    double rowTop = top;
    for (std::int32_t row = 0; row < rows; ++row) {
      line(x_, rowTop, right_, rowTop);
      for (std::int32_t column = 0; column < columns; ++column) {
        const double cellLeft = x_ + column * columnWidth;
        // Cells are listed row by row and fields count from 1: with 3 columns, row 1 and column 2
        // (both from 0) read field 6. An empty cell gets only its lines.
        const std::string cell = core::GetTextField(cells, row * columns + column + 1, "|");
        if (!cell.empty()) {
          const double w = plat::VectorTextWidth(cell);
          plat::VectorSourceColour(colour);
          plat::MovePathCursor(cellLeft + (columnWidth - w) / 2, rowTop);
          plat::DrawVectorText(cell);
          plat::ResetPath();
        }
        line(cellLeft, rowTop, cellLeft, rowTop + rowHeight);
      }
      line(right_, rowTop, right_, rowTop + rowHeight);
      rowTop += rowHeight;
    }
    line(x_, rowTop, right_, rowTop);
  }
  SelectFont();
  // The bottom is computed from the row count, not from the drawing loop, so measuring, recording
  // and drawing runs all leave y_ at the same height.
  y_ = top + rows * rowHeight;
}

void RichTextRun::HandleGrades(std::string_view inner) {
  const double gradesHeight = LineHeightOfSlot(kGradesFontSlot);
  // Centres the grades in the line: a line height of 30 and a grades height of 20 give an offset
  // of 5.
  baseline_ = std::round((lineHeight_ - gradesHeight) / 2);
  std::string out;
  for (int i = 1; i <= core::GradeScaleCount; ++i) {
    const core::GradeScaleRecord& scale = core::GradeScaleTable[static_cast<std::size_t>(i - 1)];
    if (scale.enabled == 0 || scale.grades.empty()) continue;
    // Scale i reads field i of the box's grades and field i + 1 of the tag, so a disabled scale
    // still keeps its place in both lists.
    const std::string tagField = Trimmed(writing::TagField(inner, i + 1));
    std::string value = Trimmed(core::GetTextField(box_.grade, i, ","));
    if (value.empty()) value = tagField;
    // The box's grade wins over the tag's value, but "!" in the tag hides the scale even when the
    // box has a grade.
    if (value.empty() || tagField == "!") continue;
    if (!scale.title.empty() && scale.title[0] != ';') out += scale.title + ":";
    // A scale with "$" is a pattern that takes the value itself. Otherwise it is a list and the
    // value counts from 0: value 2 in "A,B,C,D" reads field 3 and gives C.
    if (scale.grades.find('$') != std::string::npos) {
      out += core::ReplaceAll(scale.grades, "$", value);
    } else {
      const std::string grade = core::GetTextField(scale.grades, core::ReadWholeNumber(value) + 1, ",");
      out += writing::ReplacePlaceholders(grade, 1, context_.SecondBrandActive != 0);
    }
    out += "   ";
  }
  // Trimming removes the blanks after the last grade. SelectFont comes after the value is laid
  // out, ready for the text that follows.
  LayOutValue(Trimmed(out), core::SchoolDetails.fonts[core::school_font::gradesf].colour);
  SelectFont();
}

}  // namespace layouts::detail
