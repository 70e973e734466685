#pragma once
// Whole numbers read from texts of the server and of layouts, the way the
// school's settings have always been written: leading blanks are skipped,
// then an optional sign and either decimal digits, "$" and hexadecimal digits,
// or "%" and binary digits, up to the first other character.

#include <cstdint>
#include <string_view>

namespace core {

// The number at the start of text; 0 when no digit follows. A value beyond
// 32 bits keeps its lowest 32 bits, so "$FFFFFFFF" reads as -1.
std::int32_t ReadWholeNumber(std::string_view text);

}  // namespace core
