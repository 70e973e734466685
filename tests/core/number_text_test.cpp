/*
 * Fixes how numbers, sizes, durations and versions are written for display. The tests are
 * independent and compare whole strings, so spaces, plurals and dropped zeros count as part of the
 * result, as does the text given for values out of range.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(NumberText, FormatThousands) {
  // The minus sign is not counted when digits are grouped in threes: -123 gets no comma.
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0"},           {999, "999"},         {1000, "1,000"},
      {12345, "12,345"},  {1234567890, "1,234,567,890"},
      {2147483647, "2,147,483,647"}, {-1234, "-1,234"}, {-123, "-123"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(core::FormatThousands(n), text) << n;
}

TEST(NumberText, FormatByteSize) {
  // The unit changes at exactly 1024, and trailing zeros are dropped: 1100 / 1024 is 1.0742, shown
  // as 1.074. TB is the largest unit used, so 2048 of them stay in TB. Negative sizes and NaN
  // count as zero.
  const std::pair<double, const char*> cases[] = {
      {0, "0 bytes"},         {-5, "0 bytes"},       {NAN, "0 bytes"},
      {1, "1 byte"},          {2, "2 bytes"},        {1023, "1023 bytes"},
      {1024, "1 KB"},         {1536, "1.5 KB"},      {1100, "1.074 KB"},
      {1048576, "1 MB"},      {1.5 * 1024 * 1024 * 1024, "1.5 GB"},
      {1024.0 * 1024 * 1024 * 1024 * 2048, "2048 TB"},
  };
  for (const auto& [size, text] : cases) EXPECT_EQ(core::FormatByteSize(size), text) << size;
}

TEST(NumberText, FormatOneDecimal) {
  EXPECT_EQ(core::FormatOneDecimal(2.0), "2");
  EXPECT_EQ(core::FormatOneDecimal(3.14159), "3.1");
  // Rounding comes before the fraction is dropped: 2.96 rounds to 3.0 and is shown as 3. Likewise
  // -0.04 rounds to zero and must not keep its minus sign.
  EXPECT_EQ(core::FormatOneDecimal(2.96), "3");
  EXPECT_EQ(core::FormatOneDecimal(-1.5), "-1.5");
  // With true as the second argument, a negative number is shown as 0.
  EXPECT_EQ(core::FormatOneDecimal(-1.5, true), "0");
  EXPECT_EQ(core::FormatOneDecimal(-0.04), "0");
  EXPECT_EQ(core::FormatOneDecimal(123456789012.34), "123456789012.3");
  EXPECT_EQ(core::FormatOneDecimal(1.5e15), "1500000000000000");
  EXPECT_EQ(core::FormatOneDecimal(-2e15), "-2000000000000000");
  EXPECT_EQ(core::FormatOneDecimal(-1e308, true), "0");
  // Numbers too large for a tenth to be kept are written whole, in digits.
  for (double large : {1e308, std::numeric_limits<double>::max(), -1e300}) {
    const std::string text = core::FormatOneDecimal(large);
    const std::string digits = text.substr(text.front() == '-' ? 1 : 0);
    // The digit count is the whole part of the base-10 logarithm plus one: 1e308 needs 309 digits.
    // This catches an exponent form or a cut buffer without spelling out the digits.
    EXPECT_EQ(digits.size(), static_cast<std::size_t>(std::log10(std::fabs(large))) + 1) << text;
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << text;
    EXPECT_EQ(text.front() == '-', large < 0) << text;
  }
}

TEST(NumberText, ToRomanNumerals) {
  // Zero, negatives and 4000 give empty text, yet 10014 reads like 14, so exceeding 3999 is not
  // enough by itself to get nothing.
  const std::pair<std::int32_t, const char*> cases[] = {
      {1999, "MCMXCIX"}, {14, "XIV"}, {4000, ""}, {0, ""}, {-3, ""},
      {3999, "MMMCMXCIX"}, {10014, "XIV"}, {4, "IV"}, {90, "XC"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(core::ToRomanNumerals(n), text) << n;
}

TEST(NumberText, FormatDuration) {
  EXPECT_EQ(core::FormatDuration(61, "", true), "1 minute 1 second");
  EXPECT_EQ(core::FormatDuration(125, "", false), "2 mins 5 secs");
  // The space after the minutes stays even when no seconds follow.
  EXPECT_EQ(core::FormatDuration(120, "", true), "2 minutes ");
  EXPECT_EQ(core::FormatDuration(45, "", true), "45 seconds");
  // The second argument stands in for a duration of zero; a negative duration gives empty text
  // instead.
  EXPECT_EQ(core::FormatDuration(0, "Now...", true), "Now...");
  EXPECT_EQ(core::FormatDuration(-1, "", true), "");
}

TEST(NumberText, FormatVersionTextCutsByCharacters) {
  struct Case {
    const char* version;
    const char* shown;
  };
  // A version comes from the server: letters of two or three bytes count as
  // one character each and are never split.
  for (const Case& c : {Case{"2024r6.5.74", "2024 (release 6.5.74)"}, Case{"2024", "2024 (release )"},
                        Case{"20245", "2024 (release )"}, Case{"", " (release )"},
                        Case{"\xC3\x85r\xE2\x82\xAC" "4r1.0", "\xC3\x85r\xE2\x82\xAC" "4 (release 1.0)"},
                        Case{"2024\xC3\xA9" "1.0", "2024 (release 1.0)"},
                        Case{"24\xC3\xA9", "24\xC3\xA9 (release )"}}) {
    EXPECT_EQ(core::FormatVersionText(c.version), c.shown) << c.version;
  }
}

}  // namespace
