#pragma once
// A CSV file's text as a spreadsheet saves it in UTF-16, its byte-order mark
// first, for the tests of the CSV imports.

#include <string>
#include <string_view>

#include "core/unicode_text.h"

namespace roster_test {

inline std::string Utf16File(std::string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : core::ToUtf16(text)) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

}  // namespace roster_test
