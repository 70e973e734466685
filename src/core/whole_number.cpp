#include "core/whole_number.h"

#include <limits>

namespace core {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

struct ReadNumber {
  std::int32_t wrapped = 0;  // the lowest 32 bits, with the sign applied
  bool fits = true;          // the digits' value fits the field
};

ReadNumber Read(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i < text.size() && text[i] == '%') {
    base = 2;
    ++i;
  }
  // A decimal number is a signed value; "$" and "%" numbers are bit
  // patterns of up to 32 bits.
  const std::uint64_t largest = base != 10 ? std::numeric_limits<std::uint32_t>::max()
                                : negative ? std::uint64_t{1} << 31
                                           : std::numeric_limits<std::int32_t>::max();
  // Unsigned arithmetic wraps, which keeps the lowest bits of a long number.
  std::uint32_t value = 0;
  std::uint64_t exact = 0;  // held at largest + 1 once it passes largest
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i]);
    if (digit >= static_cast<int>(base)) break;
    value = value * base + static_cast<std::uint32_t>(digit);
    if (exact <= largest) exact = exact * base + static_cast<std::uint64_t>(digit);
    if (exact > largest) exact = largest + 1;
  }
  if (negative) value = 0u - value;
  return {static_cast<std::int32_t>(value), exact <= largest};
}

}  // namespace

std::int32_t ReadWholeNumber(std::string_view text) { return Read(text).wrapped; }

std::optional<std::int32_t> ReadCheckedWholeNumber(std::string_view text) {
  const ReadNumber number = Read(text);
  if (!number.fits) return std::nullopt;
  return number.wrapped;
}

}  // namespace core
