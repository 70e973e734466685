#pragma once
// Whole numbers read from texts of the server and of layouts, the way the
// school's settings have always been written: leading blanks are skipped,
// then an optional sign and either decimal digits, "$" and hexadecimal digits,
// or "%" and binary digits, up to the first other character.

#include <cstdint>
#include <optional>
#include <string_view>

namespace core {

// The number at the start of text; 0 when no digit follows. A value beyond
// 32 bits keeps its lowest 32 bits, so "$FFFFFFFF" reads as -1. For the
// server's texts, whose numbers are read that way.
std::int32_t ReadWholeNumber(std::string_view text);

// The same number for the program's own files and the files a user opens,
// where a number that does not fit is damage, not a value: none when a
// decimal number lies outside the int32 range or a "$" or "%" number needs
// more than 32 bits ("$FFFFFFFF" still reads as -1). No digit still gives 0.
std::optional<std::int32_t> ReadCheckedWholeNumber(std::string_view text);

}  // namespace core
