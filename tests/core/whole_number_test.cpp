// Whole numbers as the server's texts are read (the lowest 32 bits of a long
// number) and as the program's files are read (a number that does not fit is
// none), and the section numbers of a layout's section list.
#include "core/whole_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "core/section_list.h"

namespace {

TEST(WholeNumber, ALongNumberWrapsForTheServerAndIsNoneForFiles) {
  struct Case {
    const char* text;
    std::int32_t wrapped;
    std::optional<std::int32_t> checked;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"abc", 0, 0},
      {"  \t42 pupils", 42, 42},
      {"+7", 7, 7},
      {"-15", -15, -15},
      {"2147483647", 2147483647, 2147483647},
      {"-2147483648", INT32_MIN, INT32_MIN},
      {"00000000000000000012", 12, 12},
      {"$7fffffff", 2147483647, 2147483647},
      {"$FFFFFFFF", -1, -1},  // a 32-bit pattern
      {"%101", 5, 5},
      {"2147483648", INT32_MIN, std::nullopt},
      {"-2147483649", 2147483647, std::nullopt},
      {"99999999999", 1215752191, std::nullopt},  // the pupil id that became another
      {"4294967297", 1, std::nullopt},
      {"$100000000", 0, std::nullopt},
      {"%111111111111111111111111111111111", -1, std::nullopt},
      {"123456789012345678901234567890", 0x4E3F0AD2, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core::ReadWholeNumber(c.text), c.wrapped) << c.text;
    EXPECT_EQ(core::ReadCheckedWholeNumber(c.text), c.checked) << c.text;
  }
}

TEST(WholeNumber, ASectionNumberThatDoesNotFitReadsAsNone) {
  const std::string_view section = "S, 99999999999 ,,,,-4,2147483648,12";
  EXPECT_EQ(core::SectionNumber(section, 1), 0);  // a letter
  EXPECT_EQ(core::SectionNumber(section, 2), 0);  // not 1215752191, another subject's id
  EXPECT_EQ(core::SectionNumber(section, 6), -4);
  EXPECT_EQ(core::SectionNumber(section, 7), 0);
  EXPECT_EQ(core::SectionNumber(section, 8), 12);
  EXPECT_EQ(core::SectionNumber(section, 9), 0);  // missing
}

}  // namespace
