// The grid editor's texts: colours as a grid specification writes them, the
// built-in templates, and the checks of its numbers.
#include "layouts/grid_layout_editor.h"

#include <gtest/gtest.h>

#include "platform/colour.h"

namespace layouts {
namespace {

// The number is written with blue in its highest digits and red in its lowest, the reverse of web
// colours: a red of 0x0A alone gives "A", a blue of 0x10 alone "100000".
TEST(GridColours, AreUpperCaseHexadecimalWithoutLeadingZeros) {
  EXPECT_EQ(GridColourText(plat::RGB(0, 0, 0)), "0");
  EXPECT_EQ(GridColourText(plat::RGB(238, 238, 238)), "EEEEEE");
  EXPECT_EQ(GridColourText(plat::RGB(0x0A, 0, 0)), "A");
  EXPECT_EQ(GridColourText(plat::RGB(0, 0, 0x10)), "100000");
}

TEST(GridTemplates, TheTwentySevenFitTheirSizes) {
  const std::vector<GridTemplate>& templates = GridTemplateList();
  ASSERT_EQ(templates.size(), 27u);
  EXPECT_EQ(templates.front().name, "Effort & attainment - Single subject");
  EXPECT_EQ(templates.back().name, "Key - Attainment and attitude to learning");
  for (const GridTemplate& t : templates) {
    int rows = 1;
    int cells = 1;
    int widest = 0;
    for (char c : t.cellText) {
      if (c == '\t') ++cells;
      // A line end closes a row; the last row has none, so its cells are compared once more after
      // the loop. "a\tb\nc" counts 2 rows and a widest row of 2.
      if (c == '\n') {
        widest = std::max(widest, cells);
        cells = 1;
        ++rows;
      }
    }
    widest = std::max(widest, cells);
    // Two declare more rows than they hold; none holds more.
    EXPECT_LE(rows, t.rows) << t.name;
    EXPECT_EQ(widest, t.columns) << t.name;
    EXPECT_GE(t.kind, 1) << t.name;
  }
  EXPECT_EQ(templates[19].name, "Outcomes - Single subject");
  // Text after the last line end, so the bottom row: an empty cell, then three choices of which
  // only the middle one is marked.
  EXPECT_EQ(templates[19].cellText.substr(templates[19].cellText.rfind('\n') + 1), "\t~!7\t=!8\t~!9");
}

TEST(GridNumbers, AreCheckedBeforeOk) {
  struct Case {
    std::int64_t height;
    int columns, rows, outer, inner, line;
    bool accepted;
  };
  // The accepted rows are an ordinary grid, the smallest and the largest. Each refused row changes
  // a single number of the ordinary one to just outside its range, such as 2971 for a height that
  // may reach 2970.
  const Case cases[] = {
      {250, 5, 4, 10, 10, 3, true},  {1, 1, 1, 0, 0, 0, true},     {2970, 30, 20, 64, 64, 8, true},
      {0, 5, 4, 10, 10, 3, false},   {2971, 5, 4, 10, 10, 3, false}, {250, 31, 4, 10, 10, 3, false},
      {250, 5, 21, 10, 10, 3, false}, {250, 5, 4, 65, 10, 3, false}, {250, 5, 4, 10, -1, 3, false},
      {250, 5, 4, 10, 10, 9, false},
  };
  // The check returns a text, and an empty one means that the numbers are accepted.
  for (const Case& c : cases)
    EXPECT_EQ(CheckGridNumbers(c.height, c.columns, c.rows, c.outer, c.inner, c.line).empty(), c.accepted)
        << c.height << " " << c.columns << " " << c.rows;
}

}  // namespace
}  // namespace layouts
