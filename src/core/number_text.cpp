/*
 * Turns numbers into the texts shown to the user and splits a version text into year and release.
 * The functions keep no state. Sizes and one-decimal values get their digits from FixedDecimals
 * and then lose their trailing zeros; the others build their text digit by digit or from whole
 * numbers.
 */
#include "core/number_text.h"

#include "core/text_util.h"
#include "core/unicode_text.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace core {

namespace {

// A number with a fixed count of decimals, with "." as the decimal point.
std::string FixedDecimals(double value, int decimals) {
  // Room for the largest double, which has 309 digits before the point, with a sign and the few
  // decimals asked for here.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

}  // namespace

std::string FormatThousands(std::int32_t n) {
  // Widened first, because the lowest 32-bit value, -2147483648, has no positive counterpart in 32
  // bits.
  const std::int64_t wide = n;
  std::string digits = std::to_string(wide < 0 ? -wide : wide);
  std::string out = wide < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits is still to come: in "12345" at i = 2,
    // giving "12,345". The test i > 0 keeps "123" from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string FormatByteSize(double size) {
  // Written as a negated test so that NaN ends here too, along with zero and negative sizes.
  if (!(size > 0)) return "0 bytes";
  if (size == 1) return "1 byte";
  if (size < 1024) return FixedDecimals(std::round(size), 0) + " bytes";
  static constexpr std::array<const char*, 4> kUnits = {"KB", "MB", "GB", "TB"};
  std::size_t unit = 0;
  size /= 1024;
  // Stops at the last unit, so a size of 2048 TB stays in TB.
  while (size >= 1024 && unit + 1 < kUnits.size()) {
    size /= 1024;
    ++unit;
  }
  std::string number = FixedDecimals(size, unit == 0 ? 3 : 2);
  // 1536 bytes give "1.500" and then "1.5"; 1048576 give "1.00", then "1." and at last "1". An
  // infinite size prints without a point and is left alone.
  if (number.find('.') != std::string::npos) {
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
  }
  return number + " " + kUnits[unit];
}

std::string FormatOneDecimal(double value, bool clamp) {
  std::string text;
  if (std::fabs(value) >= 1e15) {
    // Whole already to the last digit a double keeps; value * 10 could
    // overflow to infinity.
    text = FixedDecimals(value, 0);
  } else {
    // Halves round away from zero: 2.25 becomes 22.5, then 23, then 2.3.
    double rounded = std::round(value * 10) / 10;
    if (rounded == 0) rounded = 0;  // no "-0"
    text = FixedDecimals(rounded, 1);
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  }
  // Works on the finished text, so a value such as -0.3 gives "0".
  if (clamp && !text.empty() && text.front() == '-') text = "0";
  return text;
}

std::string AttendanceCountText(std::int64_t count) { return count < 0 ? "?" : std::to_string(count); }

std::string ToRomanNumerals(std::int32_t n) {
  if (n <= 0) return {};
  static constexpr std::array<std::array<const char*, 10>, 4> kDigits = {{
      {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"},
      {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"},
      {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"},
      {"", "M", "MM", "MMM", "", "", "", "", "", ""},
  }};
  std::string out;
  int scale = 1000;
  for (int place = 3; place >= 0; --place, scale /= 10) {
    // One table row for each decimal place, from thousands down to units: 1994 gives "M", "CM",
    // "XC" and "IV".
    out += kDigits[place][(n / scale) % 10];
  }
  return out;
}

std::string FormatDuration(std::int32_t seconds, std::string_view fallback, bool longWords) {
  if (seconds <= 0) return std::string(fallback);
  const char* minuteWord = longWords ? "minute" : "min";
  const char* secondWord = longWords ? "second" : "sec";
  const std::int32_t m = seconds / 60;
  const std::int32_t s = seconds % 60;
  std::string out;
  // The blank at the end parts the minutes from the seconds: 125 gives "2 mins 5 secs", and 60
  // gives "1 min " with the blank kept.
  if (m > 0) out += std::to_string(m) + " " + minuteWord + (m > 1 ? "s " : " ");
  if (s > 0) out += std::to_string(s) + " " + secondWord + ChooseByCount(s, "", "s");
  return out;
}

std::string FormatVersionText(std::string_view version) {
  // Cut by characters: a version text comes from the server and may hold
  // letters of more than one byte, which are never split.
  std::size_t yearEnd = 0;
  for (int i = 0; i < 4 && yearEnd < version.size(); ++i) NextCodePoint(version, yearEnd);
  std::size_t releaseStart = yearEnd;
  // Skips the separator, whatever character it is. With four characters or fewer the release part
  // comes out empty.
  if (releaseStart < version.size()) NextCodePoint(version, releaseStart);
  return std::string(version.substr(0, yearEnd)) + " (release " + std::string(version.substr(releaseStart)) + ")";
}

}  // namespace core
