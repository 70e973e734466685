#pragma once
// Small text operations shared across the program: character filters, counts,
// fields of separated texts, names. Texts are UTF-8; "letters" are the 26
// letters a to z in either case. Field numbers count from 1 unless a function
// says otherwise.
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Every occurrence of from (not empty) replaced by to, left to right.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// The same with from matched without regard to ASCII letter case.
std::string ReplaceAllNoCase(std::string_view text, std::string_view from, std::string_view to);

// Character filters: the text without the characters outside the set, in
// their order and case. Membership ignores the case of the letters a to z.
std::string FilterToCharacterSet(std::string_view text, std::string_view set);
std::string KeepLettersAndDigits(std::string_view text);
std::string KeepIdentifierCharacters(std::string_view text);  // also "_", "-"
std::string KeepFileNameCharacters(std::string_view text);    // also " ", "/", "-", "_"
std::string KeepNameCharacters(std::string_view text);        // also " ", "/", "-", "_", "(", ")"

// For the file names of PDF output: drops everything before the first letter
// or digit, then keeps letters, digits, blank, "_", "-" and ",".
std::string KeepAllowedCharacters(std::string_view text);

// The path with "\" appended unless it already ends with one.
std::string AddTrailingBackslash(std::string_view path);

// one when count is exactly 1, else many.
std::string ChooseByCount(std::int64_t count, std::string_view one, std::string_view many);

std::int32_t CountLetters(std::string_view text);
std::int32_t CountDigits(std::string_view text);

// True when nothing is left after removing CR, LF, TAB, blanks, character 20
// and every pair of the characters 26 and 7.
bool IsBlankText(std::string_view text);

// The first character of the text that is one of
// "!@£$%^&*()+=[]{}\/?.,<>~§±|;:#€ (and the double quote); empty when none.
std::string FirstSpecialCharacter(std::string_view text);

// Field number (from 1) of the text split at separator; empty when none.
std::string GetTextField(std::string_view text, std::int32_t number, std::string_view separator);

// Field index + 1 of a ":"-separated text (index from 0).
std::string ColonFieldByIndex(std::string_view text, std::int32_t index);

// The escape character (27) as a value of ReplaceDelimitedField: removes the field.
inline constexpr std::string_view kRemoveFieldValue = "\x1b";

// Field number (from 1) of a separated text set to value; kRemoveFieldValue
// removes the field with the separator after it (for the last field, the one
// before it). A number outside the fields leaves the text unchanged.
std::string ReplaceDelimitedField(std::string_view text, std::int32_t number, std::string_view value,
                                  std::string_view separator);

// Edits field index (from 0) of a ":"-separated text: with keep, value goes in
// before the field; without, value replaces it (an empty value removes it).
// An index past the end appends a non-empty value. Trailing ":" are removed,
// except after an append.
std::string RemoveColonField(std::string_view text, std::int32_t index, std::string_view value,
                             bool keep);

// A name with the usual capitals: the first character of each part (after a
// blank, "-" or "'") in upper case, the rest in lower case; with mc, a
// leading "mc" becomes "Mc" before the capitalised rest.
std::string CapitaliseName(std::string_view name, bool mc);

// "last, first" when bit 0 of the SortStudents setting (passed as
// sortStudents) is set, else "first last"; first alone for a blank last name.
std::string FormatFullName(std::string_view first, std::string_view last, std::int32_t sortStudents);

}  // namespace core
