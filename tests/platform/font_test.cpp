/*
 * Checks how a numbered font slot turns a face name, a point size and style bits into an installed
 * family, and how text in that font measures. The tests that load fonts share one slot number and
 * free it at their end, because a later test expects that slot to be empty after its refused
 * loads. Measuring goes two ways: straight from the slot, and through a drawing opened on a small
 * image.
 */
#include "platform/font.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/draw.h"
#include "platform/image.h"

namespace {

constexpr int kSlot = 70;

TEST(Fonts, SchoolFacesMapToMetricCompatibleFamilies) {
  struct Case {
    const char* face;
    const char* family;
  };
  const Case cases[] = {
      {"Arial", "Liberation Sans"},          {"arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
      {"Calibri", "Carlito"},                {"Cambria", "Caladea"},
      {"Lucida Sans Typewriter", "DejaVu Sans Mono"},
      {"Brush Script MT Italic", "Z003"},    {"script", "Z003"},
      {"DejaVu Sans", "DejaVu Sans"},  // installed itself
  };
  // The slot is not freed between cases, so each load must replace the face and family the one
  // before it left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    const plat::FontLoadResult result = plat::LoadFont(kSlot, c.face, 10, plat::kFontPlain);
    EXPECT_TRUE(result.loaded);
    // A mapped family counts as the face itself; only a face with no mapping is reported as
    // substituted.
    EXPECT_FALSE(result.substituted);
    EXPECT_EQ(result.family, c.family);
    EXPECT_TRUE(plat::FaceAvailable(c.face));
    // The slot keeps the name as asked for, so "arial" stays in lower case while its family is
    // Liberation Sans.
    EXPECT_EQ(plat::FontFace(kSlot), c.face);
    EXPECT_EQ(plat::FontFamily(kSlot), c.family);
  }
  plat::FreeFont(kSlot);
}

TEST(Fonts, MissingFaceIsSubstitutedAndSaysSo) {
  const plat::FontLoadResult result = plat::LoadFont(kSlot, "No Such Face Anywhere", 12, plat::kFontBold);
  EXPECT_TRUE(result.loaded);
  EXPECT_TRUE(result.substituted);
  EXPECT_EQ(result.family, "Liberation Sans");
  EXPECT_TRUE(plat::IsFont(kSlot));
  EXPECT_FALSE(plat::FaceAvailable("No Such Face Anywhere"));
  plat::FreeFont(kSlot);
}

TEST(Fonts, SlotsKeepSizeAndStyle) {
  EXPECT_FALSE(plat::LoadFont(kSlot, "", 10, 0).loaded);
  EXPECT_FALSE(plat::LoadFont(kSlot, "Arial", 0, 0).loaded);
  EXPECT_FALSE(plat::LoadFont(-3, "Arial", 10, 0).loaded);
  EXPECT_FALSE(plat::IsFont(kSlot));
  EXPECT_EQ(plat::FontPoints(kSlot), 0);

  // A half point shows that the size is not cut to a whole number.
  ASSERT_TRUE(plat::LoadFont(kSlot, "Arial", 10.5, plat::kFontItalic | plat::kFontUnderline).loaded);
  EXPECT_DOUBLE_EQ(plat::FontPoints(kSlot), 10.5);
  EXPECT_EQ(plat::FontStyleOf(kSlot), plat::kFontItalic | plat::kFontUnderline);
  plat::FreeFont(kSlot);
  EXPECT_FALSE(plat::IsFont(kSlot));
}

TEST(Fonts, BoldIsWiderAndMetricsScale) {
  ASSERT_TRUE(plat::LoadFont(kSlot, "Arial", 10, plat::kFontPlain).loaded);
  ASSERT_TRUE(plat::LoadFont(kSlot + 1, "Arial", 10, plat::kFontBold).loaded);
  const plat::FontMetrics small = plat::FontSlotMetrics(kSlot, 20);
  const plat::FontMetrics large = plat::FontSlotMetrics(kSlot, 40);
  EXPECT_GT(small.ascent, 15);
  EXPECT_NEAR(small.height, small.ascent + small.descent, 1e-9);
  EXPECT_NEAR(large.height / small.height, 2.0, 0.02);
  // Slot 75 was never loaded here, so it measures zero instead of falling back to a default font.
  EXPECT_EQ(plat::FontSlotMetrics(kSlot + 5, 20).height, 0);

  // Text is only measured, never drawn, so 4 by 4 pixels are enough.
  const int image = plat::CreateImage(plat::kNewImage, 4, 4, 24, plat::kWhite);
  ASSERT_TRUE(plat::StartDrawing(plat::ImageOutput(image)));
  plat::VectorFont(kSlot, 40);
  const double plain = plat::VectorTextWidth("Report");
  plat::VectorFont(kSlot + 1, 40);
  const double bold = plat::VectorTextWidth("Report");
  // Raster text uses the slot's point size: 10 points are 13.3 pixels.
  plat::DrawingFont(kSlot);
  const int raster_height = plat::TextHeight("|");
  plat::StopDrawing();
  plat::FreeImage(image);
  EXPECT_GT(bold, plain);
  // The height at size 20 is scaled to 13.333 pixels: 24 would become about 16, with 2 pixels left
  // for rounding.
  EXPECT_NEAR(raster_height, small.height * 13.333 / 20, 2);
  plat::FreeFont(kSlot);
  plat::FreeFont(kSlot + 1);
}

TEST(Fonts, SystemFacts) {
  EXPECT_GT(plat::DesktopDpi(), 0);
  const auto families = plat::InstalledFonts();
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  EXPECT_NE(std::find(families.begin(), families.end(), "Liberation Sans"), families.end());
}

}  // namespace
