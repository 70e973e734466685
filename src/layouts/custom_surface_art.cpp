/*
 * Turns an art text into vector drawing calls and finds the object under a point.
 * DrawCustomSurfaceArt splits the text with ReadArtText and hands each line to one ArtDrawing,
 * which works out the object's geometry, draws it if asked and returns its area. Those areas
 * decide the selection, which is painted after the objects, with a handle chosen by HandleCode and
 * drawn by DrawHandle. ArtDrawing carries the text colour and the font from one text object to the
 * next, so the order of the lines matters. A vector drawing must be open even for a pure hit test,
 * since text is measured in it.
 */
#include "layouts/custom_surface_art.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/records.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "layouts/fonts.h"
#include "layouts/ids.h"
#include "layouts/image_store.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/image.h"
#include "writing/placeholders.h"
#include "writing/writer_box.h"

namespace layouts {

namespace {

constexpr double kFontScale = 1.333;
constexpr std::int32_t kLargestValue = 1000000;
constexpr int kEdgeReach = 30;       // a handle shows within this of an edge
constexpr int kHandleInset = 15;     // handles run this far inside the edges
constexpr int kHandleWidth = 30;
constexpr int kHandleArm = 120;
const plat::Colour kSelectionTint = plat::RGBA(160, 160, 160, 32);
const plat::Colour kSelectionRed = plat::RGBA(160, 0, 0, 255);
const plat::Colour kHandleColour = plat::RGBA(160, 0, 0, 128);

std::int32_t Round(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// Drops whatever the top byte holds and sets full alpha, so a stored colour of 0 comes out as
// opaque black.
plat::Colour OpaqueRgb(std::int32_t rgb) { return (static_cast<plat::Colour>(rgb) & 0xFFFFFFu) | 0xFF000000u; }

struct Area {
  double left = 0, top = 0, width = 0, height = 0;
  // All four comparisons are strict: a point exactly on an edge is outside, and an area with no
  // width or height holds no point.
  bool Holds(double x, double y) const { return left < x && top < y && left + width > x && top + height > y; }
};

// The font slot and text colour of a text object's font name.
struct ArtFont {
  int slot = kCustomFontSlot;
  std::optional<std::int32_t> colour;  // none: the previous text object's colour
};

// Looks a font name up regardless of case and surrounding blanks. An empty name gives the custom
// slot without a colour, while an unknown name gives the same slot with the custom0f colour, so
// only the empty name lets the previous text colour carry on.
ArtFont ArtFontSlot(std::string_view name) {
  using namespace core::school_font;
  const auto schoolColour = [](int key) { return core::SchoolDetails.fonts[static_cast<std::size_t>(key)].colour; };
  const std::string n = core::ToLowerText(core::TrimBlanks(name));
  if (n.empty()) return {kCustomFontSlot, std::nullopt};
  // "3" and "custom3" both give slot kCustomFontSlot + 3 and the colour at custom1f + 2. This
  // relies on the nine slots and the nine font keys each being numbered without gaps.
  for (int i = 1; i <= 9; ++i) {
    if (n == std::to_string(i) || n == "custom" + std::to_string(i)) {
      return {kCustomFontSlot + i, schoolColour(custom1f + i - 1)};
    }
  }
  struct Named {
    std::string_view name;
    int slot;
    int key;  // -1: black
  };
  static constexpr std::array<Named, 18> kNamed{{
      {"signature", kSignatureFontSlot, signaturef}, {"report", kReportFontSlot, reportf},
      {"header", kHeaderFontSlot, headerf},          {"footer", kFooterFontSlot, footerf},
      {"pretext", kPreTextFontSlot, pref},           {"posttext", kPostTextFontSlot, postf},
      {"command", kCommandFontSlot, commandf},       {"ruler", kRulerFontSlot, rulerf},
      {"title", kTitleFontSlot, titlef},             {"subtitle", kSubtitleFontSlot, subtitlef},
      {"main", kMainFontSlot, -1},                   {"toolbar", kToolbarFontSlot, -1},
      {"banner", kBannerFontSlot, -1},               {"requester", kRequesterFontSlot, -1},
      {"requestersmall", kRequesterSmallFontSlot, -1}, {"small", kSmallFontSlot, -1},
      {"large", kLargeFontSlot, -1},                 {"larger", kLargerFontSlot, -1},
  }};
  for (const Named& entry : kNamed) {
    if (n == entry.name) return {entry.slot, entry.key < 0 ? 0 : schoolColour(entry.key)};
  }
  if (n == "fixed") return {kFixedFontSlot, 0};
  return {kCustomFontSlot, schoolColour(custom0f)};
}

// The picture an object shows, with the placement values of a stored image.
struct ArtPicture {
  int picture = 0;
  std::int32_t offsetX = 0, offsetY = 0, resizeX = 0, resizeY = 0;
};

// Gives none for a negative index or for a record whose picture is not valid, which lets
// FindPicture fall back to the demo image.
std::optional<ArtPicture> StoredPicture(int index) {
  if (index < 0) return std::nullopt;
  const core::ImageRecord& record = core::ImageTable[static_cast<std::size_t>(index)];
  if (!IsValidPicture(record.picture)) return std::nullopt;
  return ArtPicture{record.picture, record.offsetx, record.offsety, record.resizex, record.resizey};
}

// The picture of a picture object; none when the object is skipped.
std::optional<ArtPicture> FindPicture(const ArtLine& line, std::int32_t designerPage, const ArtOptions& options) {
  const std::string name = line.text ? std::string(core::TrimBlanks(*line.text)) : std::string();
  // A name wins over the kind, so a portrait line with a name shows the stored image of that name.
  // Without a name, a logo or image line shows the school's own image. If the store has no valid
  // picture for it, the demo image appears with offsets and size changes of 0.
  if (!name.empty() || line.kind == "logo" || line.kind == "image") {
    const int index = name.empty() ? FindImageIndexById(core::SchoolDetails.image) : FindImageIndexByName(name);
    if (std::optional<ArtPicture> stored = StoredPicture(index)) return stored;
    return ArtPicture{kDemoImage};
  }
  const bool portrait = line.kind == "portrait";
  const int current = portrait ? writing::StudentPortraitImage : writing::FormImage;
  if (IsValidPicture(current)) return ArtPicture{current};
  // Reached by an unnamed portrait, form photo or class photo whose current picture is not valid.
  // A placeholder needs editorDrawing set, and on top of that either the designer's page or
  // showMissingPortraits; otherwise the object is skipped and has no area to hit.
  if ((options.showMissingPortraits == 0 && designerPage == 0) || options.editorDrawing == 0) return std::nullopt;
  if (!portrait) return ArtPicture{kClassLogoImage};
  const std::int32_t gender = core::CurrentStudentGender;
  return ArtPicture{gender == core::GenderGirl ? kFemaleImage : gender == core::GenderNonBinary ? kMaleFemaleImage : kMaleImage};
}

// Handles the objects of one pass, one call of Object for each. textColour_ and currentSlot_ live
// on between calls: a text without a font name takes the colour of the text handled before it,
// which is the one further down in the art text when drawing, as the lines are then reversed. The
// options are held by reference and must outlive the instance.
class ArtDrawing {
 public:
  ArtDrawing(std::int32_t designerPage, const ArtOptions& options, bool draw)
      : designerPage_(designerPage), options_(options), draw_(draw) {
    pageWidth_ = designerPage != 0 ? DesignerPageWidth : writing::PageWidth;
    pageHeight_ = designerPage != 0 ? DesignerPageHeight : writing::PageHeight;
    textColour_ = core::SchoolDetails.fonts[core::school_font::custom0f].colour;
  }

  // Lays out (and when drawing, draws) one object; its hit area, or none
  // for an object that is skipped.
  std::optional<Area> Object(const ArtLine& line, bool needArea) {
    if (IsPictureKind(line.kind)) return Picture(line);
    if (line.kind == "frame") return Frame(line);
    if (line.kind == "circle") return Circle(line);
    if (line.kind == "box") return Box(line);
    if (line.kind == "text") return Text(line, needArea);
    return std::nullopt;
  }

 private:
  // Missing fields at the end of a line read as empty, so a short line is valid and each reader
  // applies its own default.
  std::string_view Field(const ArtLine& line, std::size_t n) const {
    return n < line.fields.size() ? std::string_view(line.fields[n]) : std::string_view();
  }
  // Positions and sizes are held within a range far beyond any page, so
  // that no sum of them runs out of range.
  static std::int32_t Bounded(std::int32_t v) { return std::clamp(v, -kLargestValue, kLargestValue); }
  std::int32_t Number(const ArtLine& line, std::size_t n) const {
    return Bounded(core::ReadWholeNumber(Field(line, n)));
  }
  bool Empty(const ArtLine& line, std::size_t n) const { return Field(line, n).empty(); }
  // An alpha field: 255 when empty.
  std::int32_t Alpha(const ArtLine& line, std::size_t n) const { return Empty(line, n) ? 255 : Number(line, n); }

  // Takes the x field as a keyword or a number. On a page 2100 wide with a right margin of 100,
  // "c" gives 1050 and "r" gives 2000.
  std::int32_t X(const ArtLine& line) const {
    const std::string x = core::ToLowerText(Field(line, 0));
    if (x.empty() || x == "l") return core::SchoolDetails.left;
    if (x == "c") return pageWidth_ / 2;
    if (x == "r") return pageWidth_ - core::SchoolDetails.right;
    return Bounded(core::ReadWholeNumber(x));
  }

  std::optional<Area> Picture(const ArtLine& line) {
    const std::optional<ArtPicture> found = FindPicture(line, designerPage_, options_);
    if (!found) return std::nullopt;
    const std::int32_t ownWidth = plat::ImageWidth(found->picture);
    const std::int32_t ownHeight = plat::ImageHeight(found->picture);
    if (ownWidth <= 0 || ownHeight <= 0) return std::nullopt;
    // The stored image's size changes are added to the picture's own size first, and the result
    // sets the proportions used below. It can be 0 or less, hence the checks before each division
    // and the test of the final size.
    const std::int32_t naturalWidth = ownWidth + found->resizeX;
    const std::int32_t naturalHeight = ownHeight + found->resizeY;
    std::int32_t width = naturalWidth;
    std::int32_t height = naturalHeight;
    const bool widthGiven = !Empty(line, 2);
    const bool heightGiven = !Empty(line, 3);
    if (widthGiven) width = Number(line, 2);
    if (heightGiven) height = Number(line, 3);
    // With one dimension given, the other follows in proportion: a natural size of 400 by 200 and
    // a height of 100 give a width of 200. With both given, the picture is stretched to them.
    if (heightGiven && !widthGiven) width = naturalHeight == 0 ? 0 : Round(double(naturalWidth) * height / naturalHeight);
    if (widthGiven && !heightGiven) height = naturalWidth == 0 ? 0 : Round(double(naturalHeight) * width / naturalWidth);
    if (width <= 0 || height <= 0) return std::nullopt;
    // The line gives the centre, so half the size is taken off to reach the top left corner.
    const std::int32_t left = X(line) - width / 2;
    const std::int32_t top = Number(line, 1) - height / 2;
    if (draw_) {
      // The stored offsets move the drawn picture and its border; the returned area is the one
      // placed by the line's own position.
      plat::MovePathCursor(left + found->offsetX, top + found->offsetY);
      plat::DrawVectorImage(found->picture, 255, width, height);
      plat::ResetPath();
      if (options_.showImageBorder != 0 && options_.editorDrawing != 0) {
        plat::AddPathBox(left + found->offsetX, top + found->offsetY, width, height);
        plat::VectorSourceColour(kSelectionRed);
        plat::StrokePath(4);
      }
    }
    return Area{double(left), double(top), double(width), double(height)};
  }

  std::optional<Area> Frame(const ArtLine& line) {
    const std::int32_t x = X(line);
    const std::int32_t y = Number(line, 1);
    const std::int32_t width = Empty(line, 2) ? pageWidth_ - 2 * x : Number(line, 2);
    const std::int32_t height = Empty(line, 3) ? pageHeight_ - 2 * y : Number(line, 3);
    if (width <= 0 || height <= 0) return std::nullopt;
    // Rings beyond the page's larger side lie outside it.
    const std::int32_t rings = std::min(Empty(line, 4) ? core::SchoolDetails.borderw : Number(line, 4),
                                        std::max(pageWidth_, pageHeight_));
    int red = 0, green = 0, blue = 0;
    // The school's border colour applies only while all three fields are empty. A single filled
    // one switches to the line's own values for red, green and blue.
    if (Empty(line, 5) && Empty(line, 6) && Empty(line, 7)) {
      const plat::Colour c = static_cast<plat::Colour>(core::SchoolDetails.borderc);
      red = plat::Red(c);
      green = plat::Green(c);
      blue = plat::Blue(c);
    } else {
      red = Number(line, 5);
      green = Number(line, 6);
      blue = Number(line, 7);
    }
    const std::int32_t stepRed = Number(line, 8), stepGreen = Number(line, 9), stepBlue = Number(line, 10);
    const std::int32_t left = x - width / 2;
    const std::int32_t top = y - height / 2;
    if (draw_) {
      // Ring i runs i units outside the frame's rectangle, so the border grows outwards and leaves
      // the inside untouched. Strokes 2 wide at a spacing of 1 overlap, which closes the gaps
      // between the rings.
      for (std::int32_t i = 1; i <= rings; ++i) {
        plat::MovePathCursor(left - i, top - i);
        plat::AddPathLine(left + width + i, top - i);
        plat::AddPathLine(left + width + i, top + height + i);
        plat::AddPathLine(left - i, top + height + i);
        plat::ClosePath();
        plat::VectorSourceColour(plat::RGBA(red, green, blue, 255));
        plat::StrokePath(2);
        // The step takes effect from the second ring on and stops at the ends of the range: red
        // 250 with a step of 10 gives 250, 255, 255.
        if (stepRed != 0 || stepGreen != 0 || stepBlue != 0) {
          red = std::clamp(red + stepRed, 0, 255);
          green = std::clamp(green + stepGreen, 0, 255);
          blue = std::clamp(blue + stepBlue, 0, 255);
        }
      }
    }
    // The hit area includes the rings: a width of 200 with 5 rings gives an area 210 wide that
    // starts 5 further left. A negative border width draws no ring and adds nothing.
    const std::int32_t b = std::max(rings, 0);
    return Area{double(left - b), double(top - b), double(width + 2 * b), double(height + 2 * b)};
  }

  // Fills the path and outlines it, for circles and boxes.
  void FillAndOutline(const ArtLine& line, std::size_t fill) {
    // fill is the index of the first of nine fields in a row: red, green, blue and alpha of the
    // filling, the border width, then red, green, blue and alpha of the border. Circles start them
    // at field 3, boxes at field 4, after their geometry.
    plat::VectorSourceColour(plat::RGBA(Number(line, fill), Number(line, fill + 1), Number(line, fill + 2),
                                        Alpha(line, fill + 3)));
    const std::int32_t border = Number(line, fill + 4);
    // The path is kept after filling just when a border follows, because StrokePath outlines that
    // same path.
    plat::FillPath(border > 0);
    if (border <= 0) return;
    plat::VectorSourceColour(plat::RGBA(Number(line, fill + 5), Number(line, fill + 6), Number(line, fill + 7),
                                        Alpha(line, fill + 8)));
    plat::StrokePath(border);
  }

  std::optional<Area> Circle(const ArtLine& line) {
    const std::int32_t x = X(line);
    const std::int32_t y = Number(line, 1);
    const std::int32_t radius = Number(line, 2);
    if (draw_) {
      plat::AddPathCircle(x, y, radius);
      FillAndOutline(line, 3);
    }
    // The area is the square around the circle, so a point in one of its corners counts as a hit
    // although it lies outside the circle.
    return Area{double(x - radius), double(y - radius), 2.0 * radius, 2.0 * radius};
  }

  std::optional<Area> Box(const ArtLine& line) {
    const std::int32_t width = Number(line, 2);
    // A box without a height is a square.
    const std::int32_t height = Empty(line, 3) ? width : Number(line, 3);
    const std::int32_t left = X(line) - width / 2;
    const std::int32_t top = Number(line, 1) - height / 2;
    if (draw_) {
      plat::AddPathBox(left, top, width, height);
      FillAndOutline(line, 4);
    }
    return Area{double(left), double(top), double(width), double(height)};
  }

  // Sets the font for both measuring and drawing, so it is needed in a hit test too. The requested
  // slot is remembered even when the custom font steps in for one that is not loaded, which spares
  // a second attempt for the next text with that slot. If neither is loaded, the drawing's font
  // stays as it was.
  void SelectFont(int slot) {
    if (slot == currentSlot_) return;
    currentSlot_ = slot;
    if (plat::IsFont(slot)) {
      plat::VectorFont(slot, LoadedFontTable[static_cast<std::size_t>(slot)].load() * kFontScale);
    } else if (plat::IsFont(kCustomFontSlot)) {
      plat::VectorFont(kCustomFontSlot, LoadedFontTable[kCustomFontSlot].load() * kFontScale);
    }
  }

  std::optional<Area> Text(const ArtLine& line, bool needArea) {
    const ArtFont font = ArtFontSlot(Field(line, 3));
    // Stored in the member rather than a local, so that later texts without a font name can go on
    // using it.
    if (font.colour) textColour_ = *font.colour;
    SelectFont(font.slot);
    std::string text = writing::ReplacePlaceholders(line.text.value_or(""), 0, options_.secondBrand != 0);
    // ReadArtText has already split the art text at line breaks, so breaks found here come from
    // the replaced placeholders, which is why this step follows the replacement. "\r\n" goes
    // first; otherwise it would turn into two bars and leave an empty line.
    text = core::ReplaceAll(core::ReplaceAll(core::ReplaceAll(text, "\r\n", "|"), "\r", "|"), "\n", "|");
    // One height, measured on a single character, serves every line, so the spacing does not
    // depend on the words.
    const double h = Round(plat::VectorTextHeight("|"));
    std::string alignment(Field(line, 2));
    std::erase(alignment, ' ');
    alignment = core::ToLowerText(alignment);
    const std::int32_t x = X(line);
    // y is the bottom of the line being placed. With y 100 and h 40 the first line's top is at 60
    // and the second's at 100; an empty field puts the first line's top at 0.
    double y = Empty(line, 1) ? h : Number(line, 1);
    std::optional<Area> area;
    std::string_view rest = text;
    for (;;) {
      const std::size_t bar = rest.find('|');
      const std::string shown = core::MapLabelText(rest.substr(0, bar));
      const double w = Round(plat::VectorTextWidth(shown));
      const double top = y - h;
      // x is the anchor of each line separately: its centre for "c", its right end for "r" and its
      // left end for anything else.
      const double left = alignment == "c" ? x - w / 2 : alignment == "r" ? x - w : x;
      if (draw_) {
        plat::VectorSourceColour(OpaqueRgb(textColour_));
        plat::MovePathCursor(left, top);
        plat::DrawVectorText(shown);
        plat::ResetPath();
      }
      if (needArea) {
        if (!area) {
          area = Area{left, top, w, h};
        } else {
          // Widens the area to cover this line as well. The right and bottom ends are worked out
          // before left and top move, since width and height are measured from the old corner.
          const double right = std::max(area->left + area->width, left + w);
          const double bottom = std::max(area->top + area->height, top + h);
          area->left = std::min(area->left, left);
          area->top = std::min(area->top, top);
          area->width = right - area->left;
          area->height = bottom - area->top;
        }
      }
      y += h;
      if (bar == std::string_view::npos) break;
      rest.remove_prefix(bar + 1);
    }
    // An empty area instead of none tells the caller that the text was handled, not skipped, when
    // nobody asked for its extent.
    return needArea ? area : std::optional<Area>(Area{});
  }

  std::int32_t designerPage_;
  const ArtOptions& options_;
  bool draw_;
  std::int32_t pageWidth_ = 0;
  std::int32_t pageHeight_ = 0;
  std::int32_t textColour_ = 0;
  int currentSlot_ = -1;
};

// The handle code of the edges near a point: 1 right, 2 left, 4 bottom,
// 8 top; near both opposite edges counts as near the right (bottom) one,
// near all four as none.
std::int32_t HandleCode(const Area& a, double x, double y) {
  // For an area 500 by 200 at the origin, the point (490, 10) is near the top and the right and
  // gives 9. In a 40 by 40 area the centre is within 20 of all four edges and gives 0, so no
  // handle appears.
  bool top = std::abs(y - a.top) < kEdgeReach;
  bool bottom = std::abs(y - (a.top + a.height)) < kEdgeReach;
  bool left = std::abs(x - a.left) < kEdgeReach;
  const bool right = std::abs(x - (a.left + a.width)) < kEdgeReach;
  if (top && bottom && left && right) return 0;
  if (left && right) left = false;
  if (top && bottom) top = false;
  return (right ? 1 : 0) + (left ? 2 : 0) + (bottom ? 4 : 0) + (top ? 8 : 0);
}

void DrawHandle(const Area& a, std::int32_t code) {
  if (code == 0) return;
  // The inset is half the handle's width, so the outer side of the stroke lies on the edge of the
  // area.
  const double left = a.left + kHandleInset;
  const double right = a.left + a.width - kHandleInset;
  const double top = a.top + kHandleInset;
  const double bottom = a.top + a.height - kHandleInset;
  // A side handle is 120 shorter than its edge as long as at least 120 remains: an edge of 300
  // gets 180, while one of 200 gets its full 200.
  const double vertical = a.height - kHandleArm >= kHandleArm ? a.height - kHandleArm : a.height;
  const double horizontal = a.width - kHandleArm >= kHandleArm ? a.width - kHandleArm : a.width;
  // The arms of a corner handle are 120 long, or as long as the object's side if that is shorter.
  const double armV = std::min<double>(kHandleArm, a.height);
  const double armH = std::min<double>(kHandleArm, a.width);
  const double middleY = a.top + a.height / 2;
  const double middleX = a.left + a.width / 2;
  const auto bar = [](double x1, double y1, double x2, double y2) {
    plat::MovePathCursor(x1, y1);
    plat::AddPathLine(x2, y2);
  };
  // Draws an L from the end of the horizontal arm through the corner to the end of the vertical
  // arm. The signs of dx and dy must point into the area.
  const auto corner = [](double cx, double cy, double dx, double dy) {
    plat::MovePathCursor(cx + dx, cy);
    plat::AddPathLine(cx, cy);
    plat::AddPathLine(cx, cy + dy);
  };
  switch (code) {
    case 1: bar(right, middleY - vertical / 2, right, middleY + vertical / 2); break;
    case 2: bar(left, middleY - vertical / 2, left, middleY + vertical / 2); break;
    case 4: bar(middleX - horizontal / 2, bottom, middleX + horizontal / 2, bottom); break;
    case 8: bar(middleX - horizontal / 2, top, middleX + horizontal / 2, top); break;
    case 5: corner(right, bottom, -armH, -armV); break;
    case 6: corner(left, bottom, armH, -armV); break;
    case 9: corner(right, top, -armH, armV); break;
    case 10: corner(left, top, armH, armV); break;
    // HandleCode never reports two opposite edges together, so its results are 0 and the eight
    // codes above.
    default: return;
  }
  plat::VectorSourceColour(kHandleColour);
  plat::StrokePath(kHandleWidth);
}

}  // namespace

bool IsPictureKind(std::string_view kind) {
  return kind == "logo" || kind == "image" || kind == "portrait" || kind == "formphoto" || kind == "classphoto";
}

std::vector<ArtLine> ReadArtText(std::string_view artText) {
  std::vector<ArtLine> lines;
  int number = 0;
  std::size_t pos = 0;
  // The test includes the end position so that the text after the last break is read too. When no
  // break is left, end is the text's size and pos moves one past it, which ends the loop.
  while (pos <= artText.size()) {
    std::size_t end = artText.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = artText.size();
    ++number;
    const std::string_view line = core::TrimBlanks(artText.substr(pos, end - pos));
    // Steps over the second character of a CR LF pair, which would otherwise count as a line of
    // its own and shift the numbers that selections use.
    if (end < artText.size() && artText[end] == '\r' && end + 1 < artText.size() && artText[end + 1] == '\n') ++end;
    pos = end + 1;
    // The line number has already been counted. Blanks were trimmed before, so an indented ";"
    // also starts a skipped line.
    if (line.empty() || line.front() == ';') continue;
    ArtLine art;
    art.number = number;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) {
      art.kind = std::string(line);
    } else {
      art.kind = core::ToLowerText(line.substr(0, space));
      std::string_view rest = line.substr(space + 1);
      // Only the first colon divides the line, and it is cut off before the commas are split, so
      // the text may contain both: "text c,100,c,title:Note: a, b" gives four fields and the text
      // "Note: a, b".
      const std::size_t colon = rest.find(':');
      if (colon != std::string_view::npos) {
        art.text = std::string(rest.substr(colon + 1));
        rest = rest.substr(0, colon);
      }
      // Adds a field for each comma and one more, empty ones included, so the positions hold: ",5"
      // gives "" and "5".
      for (;;) {
        const std::size_t comma = rest.find(',');
        art.fields.emplace_back(core::TrimBlanks(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
    }
    lines.push_back(std::move(art));
  }
  return lines;
}

std::int32_t DrawCustomSurfaceArt(std::int32_t designerPage, std::string_view artText, double pointX, double pointY,
                                  std::int32_t selectedLine, std::int32_t draw, const ArtOptions& options) {
  std::vector<ArtLine> lines = ReadArtText(artText);
  // Each line keeps its own number, so reversing the order does not change what selectedLine
  // refers to.
  if (draw != 0) std::reverse(lines.begin(), lines.end());
  ArtDrawing drawing(designerPage, options, draw != 0);
  std::int32_t selected = 0;
  Area selectedArea;
  bool handlesAllowed = true;
  for (const ArtLine& line : lines) {
    // Once an object is selected, selectedLine is 0 and the remaining texts are no longer measured
    // for an area.
    const std::optional<Area> area = drawing.Object(line, selectedLine != 0);
    if (!area || selectedLine == 0) continue;
    if ((selectedLine == -1 && area->Holds(pointX, pointY)) || selectedLine == line.number) {
      selected = line.number;
      selectedArea = *area;
      // Ends the search but not the loop, as the remaining objects still have to be drawn.
      selectedLine = 0;
      if (line.kind == "text") handlesAllowed = false;
    }
  }
  std::int32_t code = 0;
  // Painted after the loop, so the tint and outline cover the objects, and this happens with draw
  // 0 as well. An object without a size, such as a circle of radius 0 chosen by its line number,
  // is returned as selected but gets no marking.
  if (selected != 0 && selectedArea.width > 0 && selectedArea.height > 0) {
    plat::AddPathBox(selectedArea.left, selectedArea.top, selectedArea.width, selectedArea.height);
    plat::VectorSourceColour(kSelectionTint);
    plat::FillPath(true);
    plat::VectorSourceColour(kSelectionRed);
    plat::StrokePath(2);
    if (handlesAllowed && selectedArea.Holds(pointX, pointY)) {
      code = HandleCode(selectedArea, pointX, pointY);
      DrawHandle(selectedArea, code);
    }
  }
  return selected + kArtHandleFactor * code;
}

}  // namespace layouts
