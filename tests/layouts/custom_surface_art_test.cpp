// Custom surfaces: the numbering of art lines, which object a point selects
// and in which order, the resize handles near a selected object's edges,
// frames' rings, placeholders of missing pictures and text colours.
#include "layouts/custom_surface_art.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "layouts/ids.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "render_support.h"
#include "writing/placeholders.h"
#include "writing/writer_box.h"

namespace layouts {
namespace {

using test::Surface;

class Art : public ::testing::Test {
 protected:
  void SetUp() override {
    test::LoadDefaultFonts();
    test::SetStudent("Thomas", core::GenderBoy);
    writing::PageWidth = 2100;
    writing::PageHeight = 2970;
    writing::StudentPortraitImage = 0;
    writing::FormImage = 0;
    core::ImageTable = {};
  }
  void TearDown() override {
    for (int image : made_) plat::FreeImage(image);
  }
  // A plain picture under a fixed number (the icon list's pictures).
  void MakePicture(int number, int size, plat::Colour colour) {
    ASSERT_EQ(plat::CreateImage(number, size, size, 24, colour), number);
    made_.push_back(number);
  }
  // The line and handle code a point selects (a hit test as the editor
  // makes it: nothing drawn).
  static std::pair<std::int32_t, std::int32_t> Select(std::string_view art, double x, double y,
                                                     std::int32_t line = -1) {
    Surface surface;
    const std::int32_t result = DrawCustomSurfaceArt(0, art, x, y, line, 0, ArtOptions{});
    return {result % kArtHandleFactor, result / kArtHandleFactor};
  }
  std::vector<int> made_;
};

TEST(ArtLines, LinesKeepTheirNumbersPastSkippedLines) {
  const std::vector<ArtLine> lines = ReadArtText("box 1,2,3\r\n\r\n; off\rtext c, 5 ,c,title:A:B\nLOGO\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].number, 1);
  EXPECT_EQ(lines[1].number, 4);
  EXPECT_EQ(lines[1].kind, "text");
  EXPECT_EQ(lines[1].fields, (std::vector<std::string>{"c", "5", "c", "title"}));
  EXPECT_EQ(lines[1].text, "A:B");
  EXPECT_EQ(lines[2].number, 5);
  EXPECT_EQ(lines[2].kind, "LOGO");  // a line without a blank keeps its case
  EXPECT_FALSE(lines[2].text);
}

TEST_F(Art, APointSelectsTheTopmostObjectByItsLine) {
  const std::string art = "box 500,500,200,200\r\n\r\n;box 500,500,400,400\r\nbox 550,550,200,200\r\nbox 1500,500,100";
  EXPECT_EQ(Select(art, 1500, 500), std::make_pair(5, 0));  // past two skipped lines
  EXPECT_EQ(Select(art, 560, 560), std::make_pair(1, 0));   // lines 1 and 4 overlap: the first is on top
  EXPECT_EQ(Select(art, 620, 620), std::make_pair(4, 0));
  EXPECT_EQ(Select(art, 300, 300), std::make_pair(0, 0));
  EXPECT_EQ(Select(art, 0, 0, 4).first, 4);  // chosen by its line
  // An empty box height makes a square; a circle is hit within its square.
  EXPECT_EQ(Select(art, 1500, 549).first, 5);
  EXPECT_EQ(Select(art, 1500, 551).first, 0);
  EXPECT_EQ(Select("circle 1000,1000,100", 1095, 1095).first, 1);
  // A frame is hit within its rings outside its rectangle.
  EXPECT_EQ(Select("frame 1000,1000,200,200,5", 1104, 1000).first, 1);
  EXPECT_EQ(Select("frame 1000,1000,200,200,5", 1106, 1000).first, 0);
}

// Near a selected object's edges a handle shows; its code tells which.
TEST_F(Art, HandlesNearTheEdgesOfTheSelectedObject) {
  struct Case {
    const char* art;
    double x;
    double y;
    std::int32_t code;
  };
  // The box spans 800 to 1200 across and 900 to 1100 down.
  const char* box = "box 1000,1000,400,200";
  const Case cases[] = {
      {box, 1000, 1000, 0},  {box, 1190, 1000, 1}, {box, 810, 1000, 2},  {box, 1000, 1095, 4},
      {box, 1000, 905, 8},   {box, 1190, 1095, 5}, {box, 810, 1095, 6},  {box, 1190, 905, 9},
      {box, 810, 905, 10},
      // Near both sides of a narrow box: the right one; near all four: none.
      {"box 1000,1000,40,200", 1000, 1000, 1}, {"box 1000,1000,40,200", 1000, 1095, 5},
      {"box 1000,1000,40,200", 1000, 905, 9},  {"box 1000,1000,40,40", 1000, 1000, 0},
      // A text object never has handles.
      {"text 1000,1000,l,title:Hello", 1002, 990, 0},
  };
  for (const Case& c : cases) {
    const auto [line, code] = Select(c.art, c.x, c.y);
    EXPECT_EQ(line, 1) << c.art << " at " << c.x << "," << c.y;
    EXPECT_EQ(code, c.code) << c.art << " at " << c.x << "," << c.y;
  }
}

TEST_F(Art, TextIsPlacedByItsAnchorAndBottomLine) {
  Surface measure;
  plat::VectorFont(kCustomFontSlot, LoadedFontTable[kCustomFontSlot].load() * 1.333);
  const double half = std::round(plat::VectorTextWidth("Thomas")) / 2;
  measure.Finish();
  const std::string art = "text c,300,c:[forename]";
  EXPECT_EQ(Select(art, 1050 - half + 2, 295).first, 1);
  EXPECT_EQ(Select(art, 1050 + half - 2, 295).first, 1);
  EXPECT_EQ(Select(art, 1050 + half + 2, 295).first, 0);
  EXPECT_EQ(Select(art, 1050, 302).first, 0);
}

TEST_F(Art, FrameRingsStepTheirColour) {
  Surface surface(400, 400);
  DrawCustomSurfaceArt(0, "frame 200,200,200,200,3,100,0,0,100,0,0", 0, 0, 0, 1, ArtOptions{});
  // Rings at 99, 98 and 97 (each 2 wide, the outer ones drawn last).
  EXPECT_EQ(surface.At(99, 200), plat::RGB(100, 0, 0));
  EXPECT_EQ(surface.At(98, 200), plat::RGB(200, 0, 0));
  EXPECT_EQ(surface.At(97, 200), plat::RGB(255, 0, 0));
  EXPECT_EQ(surface.At(150, 200), plat::RGB(255, 255, 255));
}

TEST_F(Art, MissingPicturesAndTheirPlaceholders) {
  const plat::Colour green = plat::RGB(0, 200, 0);
  const plat::Colour blue = plat::RGB(0, 0, 200);
  MakePicture(kDemoImage, 10, green);
  MakePicture(kMaleImage, 10, blue);
  {
    // An image the school does not have: the placeholder at the size asked
    // for, or at its own size.
    Surface surface(1000, 1000);
    DrawCustomSurfaceArt(0, "image 500,500,200,100:No such image\nimage 100,100:Nor this", 0, 0, 0, 1, ArtOptions{});
    EXPECT_EQ(surface.Count(green, 400, 450, 600, 550), 200 * 100);
    EXPECT_EQ(surface.Count(green, 0, 0, 200, 200), 10 * 10);
  }
  struct Case {
    ArtOptions options;
    std::int32_t designerPage;
    bool placeholder;
  };
  const Case cases[] = {
      {{.editorDrawing = 0, .showMissingPortraits = 1}, 0, false},  // printed output: nothing
      {{.editorDrawing = 1, .showMissingPortraits = 0}, 0, false},
      {{.editorDrawing = 1, .showMissingPortraits = 1}, 0, true},
      {{.editorDrawing = 1, .showMissingPortraits = 0}, 1, true},  // the designer's page
  };
  for (const Case& c : cases) {
    Surface surface(1000, 1000);
    DrawCustomSurfaceArt(c.designerPage, "portrait 500,500,100,100", 0, 0, 0, 1, c.options);
    EXPECT_EQ(surface.Count(blue, 400, 400, 600, 600) > 0, c.placeholder) << c.designerPage;
  }
}

// An object's font name "" keeps the colour of the text object drawn before
// it; objects are drawn from the last line up.
TEST_F(Art, AnEmptyFontNameKeepsThePreviousColour) {
  core::SchoolDetails.fonts[core::school_font::headerf].colour = 0x0000FF;  // red
  Surface surface(2000, 1000);
  DrawCustomSurfaceArt(0, "text 200,600,l:BBBB\ntext 200,300,l,header:AAAA", 0, 0, 0, 1, ArtOptions{});
  EXPECT_GT(surface.Count(plat::RGB(255, 0, 0), 150, 450, 1500, 650), 0);
  EXPECT_EQ(surface.Count(plat::RGB(0, 0, 0), 150, 450, 1500, 650), 0);
  core::SchoolDetails.fonts[core::school_font::headerf].colour = 0;
}

}  // namespace
}  // namespace layouts
