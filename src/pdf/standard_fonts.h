#pragma once
// Width tables of the standard PDF fonts (1000 units per em, codes 0 to 255).
// Courier is 600 throughout; the oblique Helveticas share the upright tables.

#include <array>
#include <cstdint>

namespace pdf {

extern const std::array<std::uint16_t, 256> kHelvetica;
extern const std::array<std::uint16_t, 256> kHelveticaBold;
extern const std::array<std::uint16_t, 256> kTimesRoman;
extern const std::array<std::uint16_t, 256> kTimesBold;
extern const std::array<std::uint16_t, 256> kTimesItalic;
extern const std::array<std::uint16_t, 256> kTimesBoldItalic;
extern const std::array<std::uint16_t, 256> kSymbol;
extern const std::array<std::uint16_t, 256> kZapfDingbats;

}  // namespace pdf
