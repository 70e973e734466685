// Drawing and measuring one writer box.
#include "layouts/writer_box_drawing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "layouts/fonts.h"
#include "layouts/grid_drawing.h"
#include "layouts/ids.h"
#include "layouts/image_processing.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "writing/paragraph_queue.h"

namespace layouts {

namespace {

using namespace writing;

constexpr std::int32_t kBoxWhite = 0xFFFFFF;
constexpr std::int32_t kBoxBlack = 0;
constexpr std::int32_t kPastGrey = 0x404040;  // RGB 64,64,64
constexpr std::int32_t kOverflowColour = 0xDCDCFF;  // RGB 255,220,220
constexpr std::int32_t kBreakBandColour = 0x8020A0;  // RGB 160,32,128
constexpr double kBoxFontScale = 1.333;
constexpr double kLabelFontSize = 21.328;
constexpr int kStripWidth = 25;
constexpr int kBandWidth = 25;
// The state strip with its outline and the word count written down it.
constexpr double kStripColumnWidth = 40;

std::int32_t Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }
plat::Colour BoxOpaque(std::int32_t rgb) { return (static_cast<plat::Colour>(rgb) & 0xFFFFFFu) | 0xFF000000u; }
std::int32_t BoxRound(double v) { return static_cast<std::int32_t>(std::lround(v)); }

void FillBox(double x, double y, double w, double h, std::int32_t rgb) {
  plat::AddPathBox(x, y, w, h);
  plat::VectorSourceColour(BoxOpaque(rgb));
  plat::FillPath();
}

// A filled box outlined in black.
void FillOutlinedBox(double x, double y, double w, double h, std::int32_t rgb, double outline) {
  plat::AddPathBox(x, y, w, h);
  plat::VectorSourceColour(BoxOpaque(rgb));
  plat::FillPath(true);
  plat::VectorSourceColour(BoxOpaque(kBoxBlack));
  plat::StrokePath(outline);
}

void StrokeLine(double x1, double y1, double x2, double y2, double width, std::int32_t rgb) {
  plat::MovePathCursor(x1, y1);
  plat::AddPathLine(x2, y2);
  plat::VectorSourceColour(BoxOpaque(rgb));
  plat::StrokePath(width);
}

void FillCircle(double cx, double cy, double radius, std::int32_t rgb) {
  plat::AddPathCircle(cx, cy, radius);
  plat::VectorSourceColour(BoxOpaque(rgb));
  plat::FillPath();
}

void DrawText(double x, double y, std::string_view text, std::int32_t rgb) {
  plat::VectorSourceColour(BoxOpaque(rgb));
  plat::MovePathCursor(x, y);
  plat::DrawVectorText(text);
  plat::ResetPath();
}

// The font family and the school font whose colour a box's text takes.
struct BoxFont {
  int slot;
  int colourKey;
};

BoxFont FontOfBox(std::int32_t type) {
  using namespace core::school_font;
  switch (type) {
    case BoxHeader: return {kHeaderFontSlot, headerf};
    case BoxTitle: return {kTitleFontSlot, titlef};
    case BoxSubHeading: return {kSubtitleFontSlot, subtitlef};
    case BoxPreText: return {kPreTextFontSlot, pref};
    case BoxReportText:
    case BoxContinuation: return {kReportFontSlot, reportf};
    case BoxPostText: return {kPostTextFontSlot, postf};
    case BoxFooter: return {kFooterFontSlot, footerf};
    case BoxCustomSurface: return {kCustomFontSlot, custom0f};
    case BoxGrid: return {kGridTextFontSlot, gridtf};
    default: return {kCommandFontSlot, commandf};
  }
}

// Types that are drawn on the subject box's background.
bool BackgroundType(std::int32_t type) {
  switch (type) {
    case BoxTitle: case BoxBlankLine: case BoxSubHeading: case BoxReportText: case BoxPreText:
    case BoxPostText: case BoxCustomSurface: case BoxGrid: case BoxContinuation:
      return true;
    default:
      return false;
  }
}

void VectorFontAt(int slot, double size) {
  if (plat::IsFont(slot)) plat::VectorFont(slot, size);
}

std::mutex StripTextsLock;
std::vector<StripText> StripTexts;

// What the box's strips show from now on (editor drawings of a box only).
void ForgetStripTexts(std::int64_t box) {
  const std::lock_guard<std::mutex> hold(StripTextsLock);
  std::erase_if(StripTexts, [box](const StripText& shown) { return shown.box == box; });
}
void NoteStripText(std::int64_t box, const std::string& text, bool whole, double size) {
  const std::lock_guard<std::mutex> hold(StripTextsLock);
  StripTexts.push_back({box, text, whole, size});
}

// Whether a text fits a strip (25 units wide, from y 2 to the box's foot
// less 2) in the label font at its size: one character a line, or turned a
// quarter along it.
bool FitsOnStrip(const std::string& text, double height) {
  const double lineHeight = plat::VectorTextHeight("|");
  const double characters = static_cast<double>(core::ToUtf32(text).size());
  if (std::max((height - 4 - lineHeight * characters) / 2, 6.0) + lineHeight * characters <= height) return true;
  return plat::VectorTextWidth(text) <= height - 4 - 3 && lineHeight <= kStripWidth;
}

// What a text written on a strip shows: whether whole, and the height its
// characters are drawn at (the line height of the font used).
struct StripWriting {
  bool whole = false;
  double size = 0;
};

// A text on a strip, centred on x, in the label font: one character a line
// down the strip where every line fits above the box's foot; otherwise
// turned a quarter to read upwards along the strip, at the label size or
// smaller, so that the whole text fits the strip's length and width (a
// one-line box).
StripWriting WriteOnStrip(const std::string& text, double centreX, double height) {
  const std::u32string characters = core::ToUtf32(text);
  const double lineHeight = plat::VectorTextHeight("|");
  const double stacked = lineHeight * static_cast<double>(characters.size());
  double y = std::max((height - 4 - stacked) / 2, 6.0);
  if (y + stacked <= height || characters.empty()) {
    for (char32_t c : characters) {
      std::string one;
      core::AppendUtf8(one, c);
      DrawText(centreX - plat::VectorTextWidth(one) / 2, y, one, kBoxBlack);
      y += lineHeight;
    }
    return {true, lineHeight};
  }
  // Along the strip, inside its outline (3 units wide on its edges).
  const double length = height - 4 - 3;
  const double across = kStripWidth;
  const double width = plat::VectorTextWidth(text);
  if (width <= 0 || lineHeight <= 0 || length <= 0) return {false, 0};
  const double shrink = std::min({1.0, length / width, across / lineHeight});
  if (shrink < 1.0) VectorFontAt(kLargeFontSlot, kLabelFontSize * shrink);
  const double turnedWidth = plat::VectorTextWidth(text);
  const double turnedHeight = plat::VectorTextHeight("|");
  const double centreY = height / 2;
  plat::SaveVectorState();
  plat::RotateCoordinates(centreX, centreY, -90);
  DrawText(centreX - turnedWidth / 2, centreY - turnedHeight / 2, text, kBoxBlack);
  plat::RestoreVectorState();
  // Measured at the size drawn, with a hair's breadth for rounding.
  return {turnedWidth <= length + 0.01 && turnedHeight <= across + 0.01, turnedHeight};
}

// What a report text's canvas shows apart from its lines of text: the
// values the drawing of the box reads besides the text (its place, size
// and decorations, the view options and the school's page settings).
struct CanvasFrame {
  std::int64_t box = 0;  // the box's id
  std::int32_t canvas = 0, canvasWidth = 0, canvasHeight = 0;
  double scale = 0;
  std::int32_t type = 0, pageWidth = 0, height = 0, border = 0, pageY = 0, pageRoom = 0, autoBreak = 0;
  bool pageBorder = false;
  std::int32_t locked = 0;
  // What the state strip at the left shows.
  std::int32_t writingState = 0, wordColour = 0, shownWords = 0;
  std::int32_t assessment = 0;
  std::string assesstext;
  std::int32_t horizontalRuler = 0, verticalRuler = 0, groupWriting = 0, mainBrand = 0;
  bool currentPeriod = true;
  std::int32_t showCommands = 0, showPronouns = 0, showQuickReplace = 0, showSpellingErrors = 0, showSpeed = 0,
               showImageBorder = 0, censor = 0, secondBrand = 0, sortStudents = 0;
  std::int32_t left = 0, right = 0, boxw = 0, boxm = 0, boxc = 0, boxb = 0, border0 = 0, border1 = 0, borderc = 0,
               borderd = 0, borderw = 0, schoolAssessment = 0;
  std::vector<std::int32_t> fontColours;
  double rulerFont = 0;
  bool operator==(const CanvasFrame&) const = default;
};

// What the last editor drawing of a report text painted on its canvas.
struct CanvasRecord {
  std::uint64_t painted = 0;  // the canvas's paint number of that drawing
  CanvasFrame frame;
  DrawnLines lines;
};

// By canvas; drawing threads each use the record of the box they draw.
// Bounded: beyond kMaxCanvasRecords canvases the table starts afresh (a
// canvas without a record is drawn whole).
constexpr std::size_t kMaxCanvasRecords = 512;
std::atomic<std::uint64_t> PartDrawings{0};
std::mutex CanvasRecordsMutex;
std::unordered_map<int, CanvasRecord> CanvasRecords;

std::optional<CanvasRecord> TakeCanvasRecord(int canvas) {
  std::lock_guard lock(CanvasRecordsMutex);
  const auto it = CanvasRecords.find(canvas);
  if (it == CanvasRecords.end()) return std::nullopt;
  CanvasRecord record = std::move(it->second);
  CanvasRecords.erase(it);
  return record;
}

void KeepCanvasRecord(int canvas, CanvasRecord record) {
  std::lock_guard lock(CanvasRecordsMutex);
  if (CanvasRecords.size() >= kMaxCanvasRecords) CanvasRecords.clear();
  CanvasRecords[canvas] = std::move(record);
}

// The parts (layout units) of a box pageWidth wide where two drawings'
// lines differ: the rows of each line that is not the same, at the same
// rows, in both, with half a line more above and below for what its letters
// paint beyond its rows.
std::vector<PaintArea> ChangedLines(const DrawnLines& before, const DrawnLines& after, double pageWidth) {
  std::vector<PaintArea> areas;
  const auto add = [&](const DrawnLine& line) {
    const double margin = (line.bottom - line.top) / 2;
    areas.push_back({0, line.top - margin, pageWidth, line.bottom + margin});
  };
  const std::size_t count = std::max(before.lines.size(), after.lines.size());
  for (std::size_t i = 0; i < count; ++i) {
    const DrawnLine* a = i < before.lines.size() ? &before.lines[i] : nullptr;
    const DrawnLine* b = i < after.lines.size() ? &after.lines[i] : nullptr;
    if (a != nullptr && b != nullptr && a->baseline == b->baseline && a->top == b->top && a->bottom == b->bottom &&
        a->digest == b->digest) {
      continue;
    }
    if (a != nullptr) add(*a);
    if (b != nullptr) add(*b);
  }
  return areas;
}

class BoxDrawing {
 public:
  BoxDrawing(WriterBox& box, std::int32_t draw, std::int32_t recordAreas, std::int32_t printer,
             const BoxDrawingOptions& options, RichTextContext& context)
      : box_(box),
        draw_(draw != 0),
        recordAreas_(recordAreas),
        printer_(printer != 0),
        options_(options),
        context_(context),
        editor_(draw != 0 && options.editorDrawing == 1),
        pageWidth_(writing::PageWidth),
        school_(core::SchoolDetails) {}

  std::int32_t Run() {
    if (box_.skip != 0) {
      box_.drawn = 1;
      return 0;
    }
    Extent();
    // What the canvas shows: the drawing before this one, unless something
    // else changed its pixels since (a drawing of its own, a new size).
    const std::uint64_t shown = editor_ && !printer_ ? plat::CanvasPaintNumber(box_.canvas) : 0;
    if (!Open()) return 0;
    const bool shownPeriod = options_.currentPeriod || options_.editorDrawing == 0;
    borderColour_ = shownPeriod ? school_.boxc : kPastGrey;
    backgroundColour_ = shownPeriod ? school_.boxb : kBoxWhite;
    const std::int32_t textBackground = background_ ? backgroundColour_ : kBoxWhite;
    record_ = DrawOnlyChangedLines(textBackground, shown);
    const bool cleared = draw_ && box_.type != BoxPageGap && !printer_;
    if (cleared) plat::Box(0, 0, plat::OutputWidth(), plat::OutputHeight(), plat::kWhite);
    if (editor_) OverlaysBefore();
    // A white background on a box just cleared to white changes no pixel
    // (the editor's overlays are drawn at its edges, outside it).
    if (background_ && draw_ && !(cleared && !editor_ && (backgroundColour_ & 0xFFFFFF) == kBoxWhite)) {
      FillBox(school_.left, 0, pageWidth_ - school_.right - school_.left, box_.height, backgroundColour_);
    }
    if (draw_) PageBorder(shownPeriod);
    if (draw_ && sideBorders_ != 0) SubjectBox();
    const std::int32_t result = Content(textBackground);
    box_.measured = result;
    if (editor_) OverlaysAfter();
    if (draw_) box_.drawn = 1;
    if (record_) {
      if (partial_) plat::LimitDrawingTo({});
      KeepCanvasRecord(box_.canvas, std::move(*record_));
    }
    Close();
    return result;
  }

 private:
  void Extent() {
    left_ = school_.left;
    right_ = pageWidth_ - school_.right;
    switch (box_.type) {
      case BoxHeader:
        startY_ = options_.groupWriting != 0 ? 15 : box_.height - school_.header;
        yIsTop_ = 0;
        break;
      case BoxFooter:
        startY_ = options_.groupWriting != 0 ? 15 : box_.height - school_.bottom + school_.footer;
        break;
      case BoxSubjectStart:
      case BoxSubjectEnd:
        sideBorders_ = box_.border;
        break;
      default:
        if (BackgroundType(box_.type)) {
          background_ = box_.border != 0;
          sideBorders_ = box_.border;
        }
        break;
    }
    if ((box_.type == BoxSubjectStart || box_.type == BoxSubjectEnd || BackgroundType(box_.type)) && box_.border != 0) {
      left_ += school_.boxw + school_.boxm;
      right_ -= school_.boxw + school_.boxm;
    }
    if (box_.height < 1) box_.height = 1;
  }

  bool Open() {
    if (printer_) return true;
    if (box_.drawing_open != 0) return false;
    if (!draw_) {
      measureImage_ = plat::CreateImage(plat::kNewImage, 1, 1, 24, plat::kWhite);
      if (measureImage_ == plat::kNoImage || !plat::StartDrawing(plat::ImageOutput(measureImage_))) return false;
    } else if (options_.editorDrawing == 0) {
      box_.ink_image = 0;
      const int width = options_.printablePageWidth;
      const int height = BoxRound(double(box_.height) * width / pageWidth_);
      if (width < 1 || height < 1) return false;
      if (box_.box_image != 0 && (plat::ImageWidth(box_.box_image) != width || plat::ImageHeight(box_.box_image) != height)) {
        plat::FreeImage(box_.box_image);
        box_.box_image = 0;
      }
      if (box_.box_image == 0 || !plat::IsImage(box_.box_image)) {
        // Every box but a page gap is cleared to white as its drawing starts.
        const int image = box_.type == BoxPageGap ? plat::CreateImage(plat::kNewImage, width, height, 24, plat::kWhite)
                                                  : plat::CreateImageForPainting(width, height, 24);
        if (image == plat::kNoImage) return false;
        box_.box_image = image;
      }
      if (!plat::StartDrawing(plat::ImageOutput(box_.box_image))) return false;
      const double scale = double(width) / pageWidth_;
      plat::ScaleCoordinates(scale, scale);
    } else {
      if (box_.canvas == 0 || box_.canvas_width <= 0) return false;
      if (!plat::StartDrawing(plat::CanvasOutput(box_.canvas))) return false;
      const double device = double(plat::OutputWidth()) / box_.canvas_width;
      plat::ScaleCoordinates(device * box_.scale, device * box_.scale);
    }
    box_.drawing_open = 1;
    return true;
  }

  void Close() {
    if (!printer_ && box_.drawing_open != 0) {
      plat::StopDrawing();
      box_.drawing_open = 0;
    }
    if (measureImage_ != 0 && measureImage_ != plat::kNoImage) plat::FreeImage(measureImage_);
  }

  void OverlaysBefore() {
    ForgetStripTexts(box_.id.value());
    const std::int32_t type = box_.type;
    const std::int32_t height = box_.height;
    if (type != BoxPageGap && type != BoxHeader && type != BoxFooter && box_.page_room >= 0) {
      FillBox(0, box_.page_room, pageWidth_, height - box_.page_room, kOverflowColour);
    }
    if (options_.showHorizontalRuler != 0 || options_.showVerticalRuler != 0) Rulers();
    if (box_.auto_break != 0) {
      FillOutlinedBox(0, 0, kBandWidth, height, kBreakBandColour, 2);
      FillOutlinedBox(pageWidth_ - kBandWidth, 0, kBandWidth, height, kBreakBandColour, 2);
    } else if (type == BoxReportText || type == BoxGrid) {
      StateStrip();
    }
  }

  void Rulers() {
    const std::int32_t colour = options_.currentPeriod ? school_.fonts[core::school_font::rulerf].colour : kPastGrey;
    VectorFontAt(kRulerFontSlot, LoadedFontTable[kRulerFontSlot].load() * kBoxFontScale);
    const double labelHeight = plat::VectorTextHeight("|");
    const std::int32_t height = box_.height;
    if (options_.showHorizontalRuler != 0 && (box_.type == BoxHeader || box_.type == BoxFooter)) {
      const bool header = box_.type == BoxHeader;
      for (std::int32_t x = 0; x <= pageWidth_; x += 10) {
        if (options_.showVerticalRuler != 0 && (x < left_ || x > right_)) continue;
        const std::int32_t length = x % 100 == 0 ? 60 : 30;
        FillBox(x - 1, header ? 0 : height - length, 3, length, colour);
        if (x % 100 != 0 || x == 0) continue;
        const std::string label = std::to_string(x / 10);
        const double w = plat::VectorTextWidth(label);
        DrawText(x - w / 2, header ? length + 10 : height - length - 10 - labelHeight, label, colour);
      }
    }
    if (options_.showVerticalRuler != 0) {
      const std::int32_t first = box_.page_y;
      for (std::int32_t y = (first + 9) / 10 * 10; y <= first + height; y += 10) {
        const std::int32_t k = y - first;
        const std::int32_t length = y % 100 == 0 ? 60 : 30;
        FillBox(0, k - 1, length, 3, colour);
        FillBox(pageWidth_ - length, k - 1, length, 3, colour);
        if (y % 100 != 0 || y == 0) continue;
        const std::string label = std::to_string(y / 10);
        const double w = plat::VectorTextWidth(label);
        DrawText(length + 10, k - labelHeight / 2, label, colour);
        DrawText(pageWidth_ - length - 10 - w, k - labelHeight / 2, label, colour);
      }
    }
  }

  // The strip shows the state the text stands for; the box's own state is
  // left as it is (only the teacher's commands and the saving change it).
  void StateStrip() {
    std::int32_t stateColour = 0;
    switch (writing::WritingStateOf(box_)) {
      case 1: stateColour = Rgb(255, 128, 128); break;
      case 2: stateColour = Rgb(255, 208, 112); break;
      case 3: stateColour = Rgb(64, 160, 64); break;
      default: return;
    }
    const double height = box_.height - 4;
    if (box_.min_words == 0 && box_.max_words == 0) {
      FillOutlinedBox(1, 2, kStripWidth, height, stateColour, 3);
    } else {
      std::int32_t wordColour = Rgb(64, 160, 64);
      if (box_.words < box_.min_words) wordColour = Rgb(255, 208, 112);
      else if (box_.max_words != 0 && box_.words >= box_.max_words) wordColour = Rgb(255, 128, 128);
      plat::LinearGradient gradient{1, 2, 25, box_.height - 4.0,
                                    {{0, BoxOpaque(stateColour)}, {0.5, BoxOpaque(stateColour)},
                                     {0.51, BoxOpaque(wordColour)}, {1, BoxOpaque(wordColour)}}};
      plat::AddPathBox(1, 2, kStripWidth, height);
      plat::VectorSourceGradient(gradient);
      plat::FillPath(true);
      plat::VectorSourceColour(BoxOpaque(kBoxBlack));
      plat::StrokePath(3);
    }
    if (options_.showSubjectWordCount != 0 && box_.type == BoxReportText && box_.words > 0) {
      VectorFontAt(kLargeFontSlot, kLabelFontSize);
      const std::string digits = std::to_string(box_.words);
      const StripWriting written = WriteOnStrip(digits, 13.5, box_.height);
      NoteStripText(box_.id.value(), digits, written.whole, written.size);
    }
  }

  void PageBorder(bool shownPeriod) {
    const bool onPage = (school_.border0 == 1 && box_.page == 0) || (school_.border1 == 1 && box_.page > 0);
    if (!onPage || box_.type == BoxPageGap) return;
    const std::int32_t colour = shownPeriod ? school_.borderc : kPastGrey;
    const double d = school_.borderd;
    const double w = school_.borderw;
    const double h = box_.height;
    const double pw = pageWidth_;
    if (box_.type == BoxHeader) {
      FillBox(d, d, pw - 2 * d, w, colour);
      FillBox(d, d, w, h - d, colour);
      FillBox(pw - d - w, d, w, h - d, colour);
    } else if (box_.type == BoxFooter) {
      FillBox(d, h - d - w, pw - 2 * d, w, colour);
      FillBox(d, 0, w, h - d, colour);
      FillBox(pw - d - w, 0, w, h - d, colour);
    } else {
      FillBox(d, 0, w, h, colour);
      FillBox(pw - d - w, 0, w, h, colour);
    }
  }

  void SubjectBox() {
    const double L = school_.left;
    const double R = school_.right;
    const double bw = school_.boxw;
    const double bm = school_.boxm;
    const double W = pageWidth_ - R - L;
    const double h = box_.height;
    const double pw = pageWidth_;
    const std::int32_t bc = borderColour_;
    const std::int32_t bg = backgroundColour_;
    if (BackgroundType(box_.type)) {
      FillBox(L, 0, bw, h, bc);
      FillBox(pw - R - bw, 0, bw, h, bc);
      return;
    }
    const bool start = box_.type == BoxSubjectStart;
    if (sideBorders_ == 1) {
      if (start) {
        FillBox(L, h - bw - bm, W, bw + bm, bc);
        FillBox(L + bw, h - bm, W - 2 * bw, bm, bg);
      } else {
        FillBox(L, 0, W, bw + bm, bc);
        FillBox(L + bw, 0, W - 2 * bw, bm, bg);
      }
      return;
    }
    if (sideBorders_ != 2) return;
    const double cy = start ? h : 0;
    const double leftX = L + bw + bm;
    const double rightX = pw - R - bw - bm - 1;
    plat::SaveVectorState();
    plat::AddPathBox(0, 0, pw, start ? h : h - 1);
    plat::ClipPath();
    FillCircle(leftX, cy, bw + bm, bc);
    FillCircle(rightX, cy, bw + bm, bc);
    FillBox(leftX, start ? h - bw - bm : bm + 1, W - 2 * bw - 2 * bm, bw, bc);
    FillCircle(leftX, cy, bm, bg);
    FillCircle(rightX, cy, bm, bg);
    FillBox(leftX, start ? h - bm : 0, W - 2 * bw - 2 * bm, start ? bm : bm + 1, bg);
    plat::RestoreVectorState();
  }

  CanvasFrame Frame() const {
    CanvasFrame f;
    f.box = box_.id.value();
    f.canvas = box_.canvas;
    f.canvasWidth = box_.canvas_width;
    f.canvasHeight = box_.canvas_height;
    f.scale = box_.scale;
    f.pageWidth = pageWidth_;
    f.height = box_.height;
    f.border = box_.border;
    f.type = box_.type;
    f.pageBorder = (school_.border0 == 1 && box_.page == 0) || (school_.border1 == 1 && box_.page > 0);
    if (options_.showVerticalRuler != 0) f.pageY = box_.page_y;
    f.pageRoom = box_.page_room;
    f.autoBreak = box_.auto_break;
    f.locked = box_.locked;
    f.writingState = writing::WritingStateOf(box_);
    if (box_.min_words != 0 || box_.max_words != 0) {
      f.wordColour = box_.words < box_.min_words                           ? 1
                     : box_.max_words != 0 && box_.words >= box_.max_words ? 2
                                                                           : 3;
    }
    if (options_.showSubjectWordCount != 0) f.shownWords = box_.words;
    f.assessment = box_.assessment;
    f.assesstext = box_.assesstext;
    f.horizontalRuler = options_.showHorizontalRuler;
    f.verticalRuler = options_.showVerticalRuler;
    f.groupWriting = options_.groupWriting;
    f.mainBrand = options_.mainBrand;
    f.currentPeriod = options_.currentPeriod;
    const RichTextContext& t = options_.text;
    f.showCommands = t.ShowCommands;
    f.showPronouns = t.ShowPronouns;
    f.showQuickReplace = t.ShowQuickReplace;
    f.showSpellingErrors = t.ShowSpellingErrors;
    f.showSpeed = t.ShowSpeed;
    f.showImageBorder = t.ShowImageBorder;
    f.censor = t.CurrentUserCensor;
    f.secondBrand = t.SecondBrandActive;
    f.sortStudents = t.SortStudents;
    f.left = school_.left;
    f.right = school_.right;
    f.boxw = school_.boxw;
    f.boxm = school_.boxm;
    f.boxc = school_.boxc;
    f.boxb = school_.boxb;
    f.border0 = school_.border0;
    f.border1 = school_.border1;
    f.borderc = school_.borderc;
    f.borderd = school_.borderd;
    f.borderw = school_.borderw;
    f.schoolAssessment = school_.assessment;
    for (const core::SchoolFontSpec& font : school_.fonts) f.fontColours.push_back(font.colour);
    f.rulerFont = LoadedFontTable[kRulerFontSlot].load();
    return f;
  }

  // A box's text drawn again on its canvas in the editor is painted only
  // where its lines differ from what the canvas shows (its last drawing,
  // when nothing else painted the canvas since): the text is laid out
  // first, keeping what it paints, its lines are compared with those of the
  // last drawing, and the drawing is limited to the parts that changed.
  // Whole when anything else about the box changed, or when the pieces do
  // not hold all that the text paints. Returns the record to keep once the
  // box is drawn; none for the drawings that keep none.
  std::optional<CanvasRecord> DrawOnlyChangedLines(std::int32_t textBackground, std::uint64_t shown) {
    if (!editor_ || printer_ || box_.canvas == 0 || box_.type == BoxCustomSurface || box_.type == BoxGrid ||
        box_.type == BoxPageGap) {
      return std::nullopt;
    }
    CanvasRecord record;
    record.painted = plat::CanvasPaintNumber(box_.canvas);
    record.frame = Frame();
    context_.lineRecord = &record.lines;
    textResult_ = TextRun(textBackground, 1, recordAreas_, context_);
    context_.lineRecord = nullptr;
    textDone_ = true;
    const std::optional<CanvasRecord> before = TakeCanvasRecord(box_.canvas);
    if (!before || before->painted != shown || shown == 0 || !before->lines.complete || !record.lines.complete) {
      return record;
    }
    // The strip alone may show another state or word count.
    CanvasFrame frame = before->frame;
    const bool stripChanged = frame.writingState != record.frame.writingState ||
                              frame.wordColour != record.frame.wordColour ||
                              frame.shownWords != record.frame.shownWords;
    frame.writingState = record.frame.writingState;
    frame.wordColour = record.frame.wordColour;
    frame.shownWords = record.frame.shownWords;
    if (!(frame == record.frame)) return record;
    changedAreas_ = ChangedLines(before->lines, record.lines, pageWidth_);
    if (stripChanged) changedAreas_.push_back({0, 0, kStripColumnWidth, double(box_.height)});
    std::vector<plat::PixelArea> pixels;
    for (const PaintArea& area : changedAreas_) {
      double left = 0;
      double top = 0;
      double right = 0;
      double bottom = 0;
      plat::UserToDevice(area.left, area.top, left, top);
      plat::UserToDevice(area.right, area.bottom, right, bottom);
      const auto x = static_cast<int>(std::floor(left));
      const auto y = static_cast<int>(std::floor(top));
      pixels.push_back({x, y, static_cast<int>(std::ceil(right)) - x, static_cast<int>(std::ceil(bottom)) - y});
    }
    if (pixels.empty()) pixels.push_back({});  // nothing to paint
    plat::LimitDrawingTo(pixels);
    partial_ = true;
    PartDrawings.fetch_add(1, std::memory_order_relaxed);
    return record;
  }

  std::int32_t TextRun(std::int32_t textBackground, std::int32_t draw, std::int32_t recordAreas,
                       RichTextContext& context) {
    const BoxFont font = FontOfBox(box_.type);
    std::int32_t colour = school_.fonts[static_cast<std::size_t>(font.colourKey)].colour;
    if (options_.editorDrawing == 1 && !options_.currentPeriod) colour = ColourToGrey(colour);
    return DrawRichText(box_, draw, box_.text, startY_, left_, right_, font.slot, colour, textBackground, yIsTop_, 0,
                        recordAreas, context);
  }

  std::int32_t Content(std::int32_t textBackground) {
    if (box_.type == BoxCustomSurface) {
      if (draw_) DrawCustomSurfaceArt(0, box_.text, 0.0, 0.0, 0, 1, options_.art);
      return box_.height;
    }
    if (box_.type == BoxGrid) {
      return DrawGridItem(left_, right_, box_.height, box_.grid_spec, box_.text, draw_ ? -1 : 0, -1,
                          options_.text.SecondBrandActive != 0);
    }
    if (textDone_) {
      // Laid out already, keeping what it paints.
      const DrawnLines& kept = record_->lines;
      if (kept.complete) {
        PaintDrawnPieces(kept, partial_ ? &changedAreas_ : nullptr);
        return textResult_;
      }
      // What the pieces cannot hold needs the text drawn; its word areas
      // are recorded already.
      return TextRun(textBackground, 1, 0, context_);
    }
    return TextRun(textBackground, draw_ ? 1 : 0, recordAreas_, context_);
  }

  void OverlaysAfter() {
    const std::int32_t type = box_.type;
    const double h = box_.height;
    const double pw = pageWidth_;
    if ((type == BoxReportText || type == BoxGrid) && box_.auto_break == 0) {
      if (school_.assessment == 0) {
        ToolIcons();
      } else if (type == BoxReportText) {
        AssessmentLabel();
      }
    }
    if (type == BoxPageGap) return;
    StrokeLine(0, 0, 0, h, 2, kBoxBlack);
    StrokeLine(pw - 1, 0, pw - 1, h, 2, kBoxBlack);
    if (type == BoxHeader) StrokeLine(0, 0, pw - 1, 0, 2, kBoxBlack);
    if (type == BoxFooter) StrokeLine(0, h - 1, pw - 1, h - 1, 2, kBoxBlack);
  }

  static void Icon(int image, double x, double y, double size) {
    if (!plat::IsImage(image)) return;
    plat::MovePathCursor(x, y);
    plat::DrawVectorImage(image, 255, size, size);
    plat::ResetPath();
  }

  void ToolIcons() {
    const double x = pageWidth_ - 29;
    if (box_.type == BoxGrid) {
      Icon(kToolCopyImage, x, (box_.height - 25) / 2.0, 25);
      return;
    }
    const double y = BoxRound((box_.height - 37.5) / 2);
    if (options_.mainBrand != 0) Icon(kToolAiImage, x - 25, y, 25);
    Icon(kToolCopyImage, x, y, 25);
    Icon(kToolArtUpImage, x, y + 25, 12);
    Icon(kToolArtDownImage, x + 12.5, y + 25, 12);
  }

  void AssessmentLabel() {
    static constexpr const char* kLabels[] = {"BELOW", "AT", "ABOVE"};
    const bool schoolColours = school_.assessment == 1;
    const std::int32_t colours[2][3] = {{Rgb(255, 128, 128), Rgb(255, 208, 112), Rgb(64, 160, 64)},
                                        {Rgb(242, 33, 33), Rgb(254, 170, 0), Rgb(116, 170, 1)}};
    std::string label;
    std::int32_t colour = kBoxWhite;
    if (box_.assessment >= 1 && box_.assessment <= 3) {
      label = kLabels[box_.assessment - 1];
      colour = colours[schoolColours ? 1 : 0][box_.assessment - 1];
    }
    if (!box_.assesstext.empty()) label = box_.assesstext;
    VectorFontAt(kLargeFontSlot, kLabelFontSize);
    const double w = label.empty() ? 0 : plat::VectorTextWidth("  " + label + "  ");
    const double pw = pageWidth_;
    // A label wider than the margin goes down the strip beside the box, but
    // only where the strip shows it at the label size: in a box too short
    // for that (a one-line text) it is written across, as a label that fits
    // the margin is, and reads at the size of the count's digits.
    if (w == 0 || (w > school_.right && FitsOnStrip(label, box_.height))) {
      FillOutlinedBox(pw - 26, 2, kStripWidth, box_.height - 4, colour, 3);
      const StripWriting written = WriteOnStrip(label, pw - 13.5, box_.height);
      if (!label.empty()) NoteStripText(box_.id.value(), label, written.whole, written.size);
      return;
    }
    FillOutlinedBox(pw - w - 1, 2, w, 25, colour, 3);
    const double lineHeight = plat::VectorTextHeight("|");
    DrawText(pw - w - 1, (25 - lineHeight) / 2 + 2, "  " + label, kBoxBlack);
    NoteStripText(box_.id.value(), label, box_.height >= 2 + 25, lineHeight);
  }

  WriterBox& box_;
  const bool draw_;
  const std::int32_t recordAreas_;
  const bool printer_;
  const BoxDrawingOptions& options_;
  RichTextContext& context_;
  const bool editor_;
  const std::int32_t pageWidth_;
  const core::SchoolDetailsRecord& school_;

  std::int32_t left_ = 0;
  std::int32_t right_ = 0;
  double startY_ = 0;
  std::int32_t yIsTop_ = 1;
  bool background_ = false;
  std::int32_t sideBorders_ = 0;
  std::int32_t borderColour_ = 0;
  std::int32_t backgroundColour_ = kBoxWhite;
  int measureImage_ = 0;
  // A drawing that keeps a record of what it painted (DrawOnlyChangedLines).
  std::optional<CanvasRecord> record_;
  bool textDone_ = false;  // the text laid out, keeping what it paints
  std::int32_t textResult_ = 0;
  bool partial_ = false;  // limited to the parts that changed
  std::vector<PaintArea> changedAreas_;
};

}  // namespace

std::vector<StripText> StripTextsShown() {
  const std::lock_guard<std::mutex> hold(StripTextsLock);
  return StripTexts;
}

std::uint64_t PartBoxDrawings() { return PartDrawings.load(std::memory_order_relaxed); }

BoxDrawingOptions BoxDrawingOptionsInForce() {
  const core::PersonalSettings& s = core::Settings;
  BoxDrawingOptions options;
  options.editorDrawing = EditorDrawingMode;
  options.printablePageWidth = PrintablePageWidth;
  options.showHorizontalRuler = s.ShowHorizontalRuler;
  options.showVerticalRuler = s.ShowVerticalRuler;
  options.showSubjectWordCount = s.ShowSubjectWordCount;
  options.groupWriting = core::GroupWritingMode;
  options.mainBrand = core::MainBrandActive;
  options.currentPeriod = core::CurrentReportId == core::SchoolDetails.report;
  options.art.editorDrawing = EditorDrawingMode;
  options.art.showMissingPortraits = s.ShowMissingPortraits;
  options.art.showImageBorder = s.ShowImageBorder;
  options.art.secondBrand = core::SecondBrandActive;
  RichTextContext& text = options.text;
  text.EditorDrawingMode = EditorDrawingMode;
  text.ShowCommands = s.ShowCommands;
  text.ShowPronouns = s.ShowPronouns;
  text.ShowQuickReplace = s.ShowQuickReplace;
  text.ShowSpellingErrors = s.ShowSpellingErrors;
  text.ShowImageBorder = s.ShowImageBorder;
  text.ShowSpeed = ShowSpeedOption;
  text.CurrentUserCensor = core::CurrentUserCensor;
  text.SecondBrandActive = core::SecondBrandActive;
  text.SortStudents = s.StudentSortMode;
  return options;
}

RichTextContext EditorContextOf(const writing::WriterBox& box, const BoxDrawingOptions& options) {
  RichTextContext context = options.text;
  if (box.active != 0 && EditorScrollAreaGadget != 0 && plat::IsGadget(EditorScrollAreaGadget)) {
    context.scrollArea = EditorScrollArea{
        double(box.canvas_y),
        double(plat::GetGadgetAttribute(EditorScrollAreaGadget, plat::GadgetAttribute::kVisibleHeight)),
        double(plat::GetGadgetAttribute(EditorScrollAreaGadget, plat::GadgetAttribute::kScrollY))};
  }
  return context;
}

std::int32_t DrawWriterBox(writing::WriterBox& box, std::int32_t draw, std::int32_t recordAreas, std::int32_t printer,
                           const BoxDrawingOptions& options, RichTextContext& context) {
  BoxDrawing drawing(box, draw, recordAreas, printer, options, context);
  return drawing.Run();
}

std::int32_t DrawWriterBox(writing::WriterBox& box, std::int32_t draw, std::int32_t recordAreas,
                           std::int32_t printer) {
  const BoxDrawingOptions options = BoxDrawingOptionsInForce();
  RichTextContext context = EditorContextOf(box, options);
  context.areas = &DrawnWordAreaList;
  const std::int32_t result = DrawWriterBox(box, draw, recordAreas, printer, options, context);
  if (context.EditorScrollTarget) EditorScrollRequest = *context.EditorScrollTarget;
  return result;
}

}  // namespace layouts
