#pragma once
// What the student CSV and Common Transfer File readers share: the cells of
// a wizard row and the closing message.

#include <string>
#include <string_view>

namespace roster {

// The "no value" cell of the wizard's list.
inline constexpr std::string_view kNoImportValue = "- - -";

// The value of a text's leading digits, after blanks; 0 without any (capped
// far above any day, month, year or year group).
int LeadingImportNumber(std::string_view text);

// "dd/mm/yyyy" for a real date (year 1 to 9999); "" otherwise.
std::string ImportedDateCell(int year, int month, int day);

// A "%yyyy-%mm-%dd" date text as a DOB cell: "- - -" for an empty text, ""
// for one that is not exactly such a date.
std::string IsoDateCell(std::string_view text);

// The body of the closing message: "Completed!", the count of students added
// and, when some came without a UPN, the "Missing UPN" paragraph; with the
// school's words put in.
std::string ImportClosingBody(int added, int missing, std::string_view more = {});

}  // namespace roster
