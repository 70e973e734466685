// Font specifications, loading with substitutes, scaled selection and the
// font tag's names.
#include "layouts/fonts.h"

#include <gtest/gtest.h>

#include "core/records.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/test_driver.h"
#include "render_support.h"

namespace layouts::test {
namespace {

// Slots that the report fonts do not use.
constexpr int kTestFamily = 200;
// A family load fills the slots from kTestFamily to kTestFamily + kFamilyVariants, both included,
// so this single slot has to lie beyond that range for the two not to overwrite each other.
constexpr int kTestSlot = 220;

// Font slots and the requester log outlive a single test, so both are put back to a known state
// before each one.
class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadDefaultFonts();
    // Cleared after the load, not before it, so that the tests counting messages see just those of
    // their own loads.
    plat::test::ClearRequesterLog();
  }
};

// A specification is face, size, style and colour parted by commas, and each field falls back on
// its own: ",12" keeps the size and takes Arial, "Arial,,b" keeps the style and takes 10. Spaces
// around a size are dropped and the style is lower-cased, so " 11.5 ,BI" gives 11.5 and "bi".
TEST_F(Fonts, SpecificationsFillInTheirDefaults) {
  struct Case {
    const char* spec;
    const char* face;
    double size;
    const char* style;
  };
  const Case cases[] = {
      {"Arial,,b", "Arial", 10, "b"},
      {",12", "Arial", 12, ""},
      {"Times New Roman, 11.5 ,BI,#102030", "Times New Roman", 11.5, "bi"},
      {"", "Arial", 10, ""},
      {"Arial,-5", "Arial", 10, ""},      // a size that is no size
      {"Arial,99999", "Arial", 500, ""},  // kept within what can be loaded
  };
  for (const Case& c : cases) {
    const FontSpecFields f = ReadFontSpec(c.spec);
    EXPECT_EQ(f.face, c.face) << c.spec;
    EXPECT_DOUBLE_EQ(f.size, c.size) << c.spec;
    EXPECT_EQ(f.style, c.style) << c.spec;
  }
}

TEST_F(Fonts, SchoolFontsAreLoadedFourTimesTheirSize) {
  // The sizes below are expected for a 96 dpi desktop, where 30 points come to 30 * 96 / 72 = 40
  // pixels; another resolution ends the test here.
  ASSERT_EQ(plat::DesktopDpi(), 96);
  EXPECT_DOUBLE_EQ(LoadedFontTable[kReportFontSlot], 30);
  EXPECT_DOUBLE_EQ(plat::FontPoints(kReportFontSlot), 30);
  EXPECT_NEAR(ScaledFontSize(kReportFontSlot, 0), 39.99, 1e-9);
  // Each scaler step adds 0.02 to the size: 39.99 + 25 * 0.02 = 40.49.
  EXPECT_NEAR(ScaledFontSize(kReportFontSlot, 25), 40.49, 1e-9);
  // A family: the style bits make the variants.
  EXPECT_EQ(plat::FontStyleOf(kReportFontSlot + 3) & 3u, unsigned{plat::kFontBold | plat::kFontItalic});
  EXPECT_EQ(plat::FontStyleOf(kReportFontSlot) & 15u, 0u);
  // The interface fonts keep their size; the colours were derived again.
  EXPECT_DOUBLE_EQ(LoadedFontTable[kBannerFontSlot], 16);
  EXPECT_EQ(core::SchoolDetails.fonts[core::school_font::commandf].colour, 160);
  EXPECT_EQ(core::SchoolDetails.fonts[core::school_font::signaturef].colour, 0x401010);
}

// The style of the specification is added to the variant's own bits, so even variant 0 is bold and
// italic here. Underline was not asked for and so follows bit 4 of the variant number alone.
TEST_F(Fonts, StylesOfTheSpecificationApplyToEveryVariant) {
  ASSERT_TRUE(LoadFontWithFallback(kTestFamily, "Arial,10,bi", kFamilyVariants, 0));
  // The bound is included: the base slot and kFamilyVariants further ones are filled.
  for (int v = 0; v <= kFamilyVariants; ++v) {
    const unsigned style = plat::FontStyleOf(kTestFamily + v);
    EXPECT_TRUE(style & plat::kFontBold) << v;
    EXPECT_TRUE(style & plat::kFontItalic) << v;
    EXPECT_EQ((style & plat::kFontUnderline) != 0, (v & 4) != 0) << v;
  }
  ASSERT_TRUE(LoadFontWithFallback(kTestSlot, "Arial,,b", 0, 0));
  EXPECT_DOUBLE_EQ(plat::FontPoints(kTestSlot), 10);
  EXPECT_TRUE(plat::FontStyleOf(kTestSlot) & plat::kFontBold);
  EXPECT_TRUE(plat::test::RequesterLog().empty());
}

TEST_F(Fonts, AMissingFaceIsReplacedByArialAfterOneMessage) {
  ASSERT_TRUE(LoadFontWithFallback(kTestFamily, "No Such Face,12", kFamilyVariants, 0));
  const auto log = plat::test::RequesterLog();
  // Fatal on a mismatch, as log[0] is read next and an empty log has no such entry.
  ASSERT_EQ(log.size(), 1u);  // once per font text, not per variant
  EXPECT_EQ(log[0].title, "Please contact support!!!");
  EXPECT_EQ(log[0].text,
            "The 'No Such Face' is unavailable.  Please contact support with the name of this font and the name "
            "of it's substitute on this system.\r\rFor now, 'Arial' will be used as a substitute.");
  for (int v = 0; v <= kFamilyVariants; ++v) {
    EXPECT_EQ(plat::FontFamily(kTestFamily + v), plat::FamilyForFace("Arial"));
    EXPECT_EQ(plat::FontFace(kTestFamily + v), "Arial");
  }
}

TEST_F(Fonts, ScriptAsksForAScriptFaceWithoutAMessage) {
  ASSERT_TRUE(LoadFontWithFallback(kTestSlot, "script,14", 0, 0));
  EXPECT_TRUE(plat::test::RequesterLog().empty());
  // Compared with the family the platform finds for that face, not with a fixed family name.
  EXPECT_EQ(plat::FontFamily(kTestSlot), plat::FamilyForFace("Brush Script MT Italic"));
  EXPECT_DOUBLE_EQ(plat::FontPoints(kTestSlot), 14);
}

TEST_F(Fonts, SelectingASlotScalesItAndAnEmptySlotKeepsTheFont) {
  // Not named again; its lifetime spans every selection and measurement of the test.
  Surface surface;
  // The third argument takes the slot the previous call returned; -1 stands for none yet.
  int slot = SelectScaledFont(kReportFontSlot, 0, -1, 0);
  EXPECT_EQ(slot, kReportFontSlot);
  const double width = plat::VectorTextWidth("Hello");
  const double height = plat::VectorTextHeight("|");
  EXPECT_GT(width, 70);
  EXPECT_LT(width, 110);
  EXPECT_GT(height, 40);  // the line height of a 4 mm em
  EXPECT_LT(height, 50);

  slot = SelectScaledFont(kMainFontSlot, 0, slot, 0);  // never loaded
  // The asked slot is returned although nothing was loaded there, so the result does not tell
  // whether the font changed; the unchanged width does.
  EXPECT_EQ(slot, kMainFontSlot);
  EXPECT_DOUBLE_EQ(plat::VectorTextWidth("Hello"), width);

  SelectScaledFont(kReportFontSlot, 100, slot, 0);  // the scaler enlarges by 2 units
  // 39.99 + 100 * 0.02 = 41.99. Comparing the ratio of two heights cancels out the font's own line
  // spacing.
  EXPECT_NEAR(plat::VectorTextHeight("|") / height, 41.99 / 39.99, 1e-6);
}

// An empty or unknown name falls back to the report font. A bare number counts custom slots from
// 0, while the "custom" form does not accept 0: "3" and "custom3" meet in one slot, but "custom0"
// ends at the report font.
TEST_F(Fonts, FontTagNamesChooseSlotsAndColours) {
  struct Case {
    const char* name;
    int slot;
    std::int32_t colour;
  };
  const Case cases[] = {
      {"", kReportFontSlot, 0},          {"report", kReportFontSlot, 0},  {"nonsense", kReportFontSlot, 0},
      {"0", kCustomFontSlot, 0},         {"3", kCustomFontSlot + 3, 0},   {"custom3", kCustomFontSlot + 3, 0},
      {"custom0", kReportFontSlot, 0},   {"header", kHeaderFontSlot, 0},  {"footer", kFooterFontSlot, 0},
      {"pretext", kPreTextFontSlot, 0},  {"posttext", kPostTextFontSlot, 0},
      {"command", kCommandFontSlot, 160}, {"ruler", kRulerFontSlot, 160}, {"title", kTitleFontSlot, 0},
      {"subtitle", kSubtitleFontSlot, 0}, {"main", kMainFontSlot, 0},     {"fixed", kFixedFontSlot, 0},
      {"requestersmall", kRequesterSmallFontSlot, 0},                     {"larger", kLargerFontSlot, 0},
  };
  for (const Case& c : cases) {
    const FontTagChoice choice = FontTagSlot(c.name);
    EXPECT_EQ(choice.slot, c.slot) << c.name;
    EXPECT_EQ(choice.colour, c.colour) << c.name;
  }
}

}  // namespace
}  // namespace layouts::test
