#pragma once
// Helpers of the renderer tests: fonts, drawing surfaces, writer boxes, the
// current student, and laying a text out with its word areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date_text.h"
#include "core/records.h"
#include "layouts/fonts.h"
#include "layouts/rich_text.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "writing/placeholders.h"
#include "writing/writer_box.h"

namespace layouts::test {

// The school's default fonts and the interface fonts, loaded once.
inline void LoadDefaultFonts() {
  static const bool loaded = [] {
    core::SchoolDetails = core::SchoolDetailsRecord{};
    return LoadInterfaceFonts() && LoadSchoolFonts();
  }();
  ASSERT_TRUE(loaded);
}

// An image drawn on while the object lives, in layout units scaled by
// `scale` pixels per unit; the image is freed at the end.
class Surface {
 public:
  explicit Surface(int width = 1, int height = 1, double scale = 1)
      : image_(plat::CreateImage(plat::kNewImage, width, height, 24, plat::kWhite)) {
    open_ = plat::StartDrawing(plat::ImageOutput(image_));
    if (open_) plat::ScaleCoordinates(scale, scale);
  }
  ~Surface() {
    Finish();
    plat::FreeImage(image_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  void Finish() {
    if (open_) plat::StopDrawing();
    open_ = false;
  }
  bool open() const { return open_; }
  int image() const { return image_; }
  plat::Colour At(int x, int y) const { return plat::ImagePixel(image_, x, y) & 0xFFFFFFu; }
  // Pixels of exactly this RGB colour.
  int Count(plat::Colour rgb, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
    if (x1 < 0) x1 = plat::ImageWidth(image_);
    if (y1 < 0) y1 = plat::ImageHeight(image_);
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(y1, plat::ImageHeight(image_)); ++y) {
      for (int x = std::max(0, x0); x < std::min(x1, plat::ImageWidth(image_)); ++x) n += At(x, y) == rgb;
    }
    return n;
  }

 private:
  int image_;
  bool open_ = false;
};

inline writing::WriterBox ReportBox(std::string text = {}, std::int32_t type = writing::BoxReportText) {
  writing::WriterBox box;
  box.type = type;
  box.text = std::move(text);
  return box;
}

// The current student: known as `knownAs`, gender 0 boy, 1 girl, 2 non-binary.
inline void SetStudent(const std::string& knownAs, std::int32_t gender, const std::string& forename = "") {
  core::CurrentStudentKnownAs = knownAs;
  core::CurrentStudentForename = forename.empty() ? knownAs : forename;
  core::CurrentStudentSurname = "Smith";
  core::CurrentStudentGender = gender;
}

// How a test lays a text out.
struct LayOutArgs {
  std::int32_t draw = 0;
  double y = 0;
  std::int32_t left = 100;
  std::int32_t right = 1900;
  std::int32_t fontBase = kReportFontSlot;
  std::int32_t colour = 0;
  std::int32_t background = 0xFFFFFF;
  std::int32_t yIsTop = 1;
  std::int32_t singleLine = 0;
  std::int32_t recordAreas = 1;
};

struct LaidOut {
  std::int32_t result = 0;
  std::vector<DrawnWordArea> areas;
  std::optional<std::int32_t> scrollTarget;  // what the call asked the editor

  // The characters of the areas in order ("\n" for line ends).
  std::string Text() const {
    std::string out;
    for (const DrawnWordArea& a : areas) out += a.character;
    return out;
  }
  // The distinct line bottoms of the character areas, top to bottom.
  std::vector<std::int32_t> LineBottoms() const {
    std::vector<std::int32_t> bottoms;
    for (const DrawnWordArea& a : areas) {
      if (!a.character.empty() && a.character != "\n" &&
          std::find(bottoms.begin(), bottoms.end(), a.y2) == bottoms.end()) {
        bottoms.push_back(a.y2);
      }
    }
    std::sort(bottoms.begin(), bottoms.end());
    return bottoms;
  }
  // The areas of one character position.
  std::vector<DrawnWordArea> At(std::int32_t characterPosition) const {
    std::vector<DrawnWordArea> found;
    for (const DrawnWordArea& a : areas) {
      if (a.character_position == characterPosition && !a.character.empty()) found.push_back(a);
    }
    return found;
  }
};

// Lays the text out on the current thread's open drawing.
inline LaidOut LayOut(writing::WriterBox& box, const std::string& text, const LayOutArgs& args,
                      RichTextContext context = {}) {
  LaidOut out;
  context.areas = &out.areas;
  out.result = DrawRichText(box, args.draw, text, args.y, args.left, args.right, args.fontBase, args.colour,
                            args.background, args.yIsTop, args.singleLine, args.recordAreas, context);
  out.scrollTarget = context.EditorScrollTarget;
  return out;
}

// Measures on a 1 x 1 drawing of its own.
inline LaidOut Measure(writing::WriterBox& box, const std::string& text, LayOutArgs args = {},
                       RichTextContext context = {}) {
  Surface surface;
  args.draw = 0;
  return LayOut(box, text, args, context);
}

// The line height of the report font.
inline double ReportLineHeight() {
  writing::WriterBox box = ReportBox();
  Measure(box, "");
  return box.line_height;
}

}  // namespace layouts::test
