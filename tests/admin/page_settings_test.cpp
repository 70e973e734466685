// The millimetres of the Format and page settings window: a margin shown
// with one decimal, and a typed margin read back into tenths of a
// millimetre within its track bar's range.
#include <gtest/gtest.h>

#include <string>

#include "admin/page_settings.h"
#include "admin/page_settings_events.h"

namespace {

TEST(PageSettings, MarginsShowMillimetresWithOneDecimal) {
  const struct {
    std::int32_t value;
    const char* shown;
  } cases[] = {{0, "0.0"}, {5, "0.5"}, {125, "12.5"}, {2970, "297.0"}, {-5, "-0.5"}, {-120, "-12.0"},
               {INT32_MIN, "-214748364.8"}};
  for (const auto& c : cases) EXPECT_EQ(admin::FormatMillimetres(c.value), c.shown) << c.value;
}

TEST(PageSettings, TypedMarginsAreTenthsWithinTheTrackBarsRange) {
  const struct {
    const char* typed;
    int scale;
    std::int32_t most;
    std::int32_t value;
  } cases[] = {
      {"12", 10, 500, 120},   {"12.0", 10, 500, 120}, {" 12.46 ", 10, 500, 125}, {"0.04", 10, 500, 0},
      {"", 10, 500, 0},       {"abc", 10, 500, 0},    {"60", 10, 500, 500},      {"99999999999999", 10, 500, 500},
      {"-5", 10, 500, 0},     {"29", 1, 29, 29},      {"30", 1, 29, 29},         {"7", 1, 29, 7},
      {"1e400", 10, 500, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mainwindow::TypedMargin(c.typed, c.scale, c.most), c.value) << '"' << c.typed << '"';
}

}  // namespace
