// Grids of report pages: the alternatives a cell shows, column widths and
// row heights from the size prefixes, header cells by kind, background
// codes, icons, the closing line, measuring, and hit tests.
#include "layouts/grid_drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "layouts/ids.h"
#include "platform/image.h"
#include "render_support.h"

namespace layouts {
namespace {

using test::Surface;

constexpr std::int32_t kLeft = 100;
constexpr std::int32_t kRight = 1900;  // 1800 wide

class Grids : public ::testing::Test {
 protected:
  void SetUp() override { test::LoadDefaultFonts(); }

  // The line height of the grid's text font: a one-line grid without gaps
  // is that high, and one more.
  static std::int32_t TextLineHeight() {
    Surface surface;
    return DrawGridItem(kLeft, kRight, 3000, "0,1,1,0,0", "x", 0, -1) - 1;
  }

  // The cell a point falls in: row and column, 0 for none.
  static std::pair<std::int32_t, std::int32_t> Hit(std::string_view spec, std::string_view cells, double x,
                                                   double y) {
    Surface surface;
    DrawGridItem(kLeft, kRight, 3000, spec, cells, x, y);
    return {GridHitRow, GridHitColumn};
  }
};

TEST(MarkedAlternatives, TheMarkedOneShows) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"Excellent/=Good/Satisfactory/Poor", "Good"},
      {" Excellent / =  Good  / Poor", "Good"},
      {"Excellent/Good", ""},
      {"=!8", "!8"},
      {"~!7", ""},
      {" = single ", " = single "},
      {"plain text", "plain text"},
      {"", ""},
      {"a/=", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PickMarkedAlternative(c.text), c.shown) << c.text;
}

// "#300#" in row 1 sets the widths of every row from there; "#0#" in a later
// row shares out what is left of that row. A point on a border line hits
// nothing in that direction.
TEST_F(Grids, SizePrefixesSetColumnWidthsAndHitTestsFindCells) {
  const std::string spec = "0,3,2,0,0";
  const std::string cells = "#300#a\t#900#b\tc\rd\t#0#e\tf";
  const std::int32_t rowHeight = TextLineHeight();
  const double row1 = 5;
  const double row2 = rowHeight + 5;
  struct Case {
    double x;
    double y;
    std::pair<std::int32_t, std::int32_t> hit;
  };
  const Case cases[] = {
      {kLeft + 299, row1, {1, 1}},      {kLeft + 301, row1, {1, 2}},  {kLeft + 1100, row1, {1, 2}},
      {kLeft + 1201, row1, {1, 3}},     {kLeft + 1100, row2, {2, 3}},  {kLeft + 1049, row2, {2, 2}},
      {kLeft + 300, row1, {1, 0}},      {kLeft + 150, double(rowHeight), {0, 0}},
      {kLeft + 150, 0, {0, 0}},         {kLeft + 1801, row1, {1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Hit(spec, cells, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(Grids, RowHeightsFollowLinesAndPrefixes) {
  const std::int32_t line = TextLineHeight();
  Surface surface;
  struct Case {
    const char* cells;
    std::int32_t height;
  };
  const Case cases[] = {
      {"", line + 1},                          // an empty cell is one line high
      {"~!7", line + 1},                       // and so is an unmarked choice
      {"|End of Year Outcomes|", 3 * line + 1},  // both "|" count
      {"two|lines", 2 * line + 1},
      {"#,600#tall", 601},                     // a height alone
      {"!0", 1},                               // no icon: no height
      {"!14", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(DrawGridItem(kLeft, kRight, 3000, "0,1,1,0,0", c.cells, 0, -1), c.height) << c.cells;
  // Gaps: outer above and below, inner around each row's content.
  EXPECT_EQ(DrawGridItem(kLeft, kRight, 3000, "0,1,2,7,5", "a\rb", 0, -1), 7 + 2 * (line + 10) + 7 + 1);
  // Kind 4: no grid at all.
  EXPECT_EQ(DrawGridItem(kLeft, kRight, 3000, "4,3,3,12,5", "a\tb", 0, -1), 25);
}

TEST_F(Grids, MeasuringGivesTheHeightOfTheDrawing) {
  const std::string spec = "3,3,3,10,8,3,0,EEEEEE,FFFFFF,1";
  const std::string cells = "Skill\tEffort\tResult\r#400,120#<Work\t=!8/!9\t>Good/=Great\r|Two|\t^f00x\t$" +
                            std::string("W2ZvcmVuYW1lXQ");  // "[forename]" encoded
  Surface measure;
  const std::int32_t measured = DrawGridItem(kLeft, kRight, 3000, spec, cells, 0, -1);
  measure.Finish();
  Surface drawing(2000, 1000);
  EXPECT_EQ(DrawGridItem(kLeft, kRight, 3000, spec, cells, -1, -1), measured);
}

TEST_F(Grids, HeaderCellsByKind) {
  const plat::Colour grey = plat::RGB(238, 238, 238);
  const plat::Colour white = plat::RGB(255, 255, 255);
  struct Case {
    int kind;
    // Row 1 column 1, row 1 column 2, row 2 column 1, row 2 column 2.
    std::array<bool, 4> header;
  };
  const Case cases[] = {{0, {false, false, false, false}}, {1, {true, true, false, false}},
                        {2, {true, false, true, false}},   {3, {true, true, true, false}},
                        {9, {true, true, true, true}}};
  for (const Case& c : cases) {
    Surface surface(2000, 400);
    const std::string spec = std::to_string(c.kind) + ",2,2,0,0,0";
    const std::int32_t height = DrawGridItem(kLeft, kRight, 3000, spec, "#,100#\t\r#,100#", -1, -1);
    ASSERT_EQ(height, 2 * 100 + 1);
    const std::array<std::pair<int, int>, 4> points{{{kLeft + 50, 50}, {kLeft + 950, 50}, {kLeft + 50, 150}, {kLeft + 950, 150}}};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(surface.At(points[i].first, points[i].second), c.header[i] ? grey : white) << c.kind << " cell " << i;
    }
  }
}

TEST_F(Grids, BackgroundCodesAndIcons) {
  // The icon of "!8", tick3, as a blue square.
  ASSERT_EQ(plat::CreateImage(kTickImageFirst + 2, 16, 16, 24, plat::RGB(0, 0, 255)), kTickImageFirst + 2);
  Surface surface(2000, 400);
  DrawGridItem(kLeft, kRight, 3000, "1,5,1,0,10,0", "#,100#^f00x\t^000\t^g00\t=!8/!9\t!0", -1, -1);
  EXPECT_EQ(surface.At(kLeft + 5, 5), plat::RGB(255, 15, 15));
  EXPECT_EQ(surface.At(kLeft + 365, 5), plat::RGB(0, 0, 0));
  // Not a code: drawn as text on the header colour.
  EXPECT_EQ(surface.At(kLeft + 725, 5), plat::RGB(238, 238, 238));
  EXPECT_GT(surface.Count(plat::RGB(0, 0, 255), kLeft + 1080, 0, kLeft + 1440, 120), 0);
  // No icon: the cell stays blank, without its background.
  EXPECT_EQ(surface.Count(plat::RGB(238, 238, 238), kLeft + 1445, 0, kLeft + 1795, 120), 0);
  plat::FreeImage(kTickImageFirst + 2);
}

// A grid taller than its box: the whole height is returned and the closing
// line drawn just inside the box.
TEST_F(Grids, TheClosingLineStaysInsideTheBox) {
  Surface surface(2000, 400);
  const std::int32_t height = DrawGridItem(kLeft, kRight, 150, "0,1,1,0,0,3", "#,300#", -1, -1);
  EXPECT_EQ(height, 301);
  EXPECT_EQ(surface.At(kLeft + 500, 149), plat::RGB(0, 0, 0));
  EXPECT_EQ(surface.At(kLeft + 500, 200), plat::RGB(255, 255, 255));
}

}  // namespace
}  // namespace layouts
