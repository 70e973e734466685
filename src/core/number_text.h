#pragma once
// Texts of numbers: word counts, file sizes, one-decimal values, Roman
// numerals, durations and the program's version.
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// n in decimal with "," between groups of three digits ("12,345").
std::string FormatThousands(std::int32_t n);

// A size in bytes: "0 bytes", "1 byte", "1023 bytes", "1.5 KB", "1 MB"; KB
// with up to 3 decimals, MB, GB and TB with up to 2, trailing zeros removed.
std::string FormatByteSize(double size);

// value rounded to one decimal place, without a trailing ".0"; from 1e15 on
// (where a double holds no tenths) the whole number in digits. With clamp a
// negative result gives "0".
std::string FormatOneDecimal(double value, bool clamp = false);

// A count of sessions as the lists show it: a count below 0 cannot be (the
// figures it comes from disagree with each other) and shows as "?".
std::string AttendanceCountText(std::int64_t count);

// n in Roman numerals up to 3999 (only the lowest four decimal digits count;
// a thousands digit above 3 writes nothing); empty for 0 and below.
std::string ToRomanNumerals(std::int32_t n);

// Minutes and seconds as words ("1 minute 1 second", "2 mins 5 secs");
// fallback for 0 seconds or fewer. Ends with a blank when the seconds are 0.
std::string FormatDuration(std::int32_t seconds, std::string_view fallback, bool longWords);

// "2024r6.5.74" gives "2024 (release 6.5.74)": the first four characters, then
// the characters from the sixth on (counted as characters, not bytes).
std::string FormatVersionText(std::string_view version);

}  // namespace core
