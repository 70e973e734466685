/*
 * Turns the cells of student import files into the texts the wizard's rows hold, and words the
 * closing message. Date parts from either reader end in ImportedDateCell, so one check decides
 * what counts as a date. An explicit gender text is preferred to a guess from the forename.
 */
#include "roster/student_imports.h"

#include <algorithm>
#include <cstdio>

#include "core/date_text.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "roster/student_import_parts.h"
#include "roster/student_wizard.h"

namespace roster {
namespace {

std::string PluralS(int count) { return count == 1 ? "" : "s"; }

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int LeadingImportNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The cap keeps value * 10 + 9 far inside the type however many digits follow. "2024x" gives
  // 2024, and "99999999" stays at 1000000.
  long long value = 0;
  for (char c : text) {
    if (!IsAsciiDigit(c)) break;
    value = std::min<long long>(value * 10 + (c - '0'), 1000000);
  }
  return static_cast<int>(value);
}

std::string ImportedDateCell(int year, int month, int day) {
  core::DateFields fields;
  fields.year = year;
  fields.month = month;
  fields.day = day;
  // Checked before formatting: a real date fills ten characters, which fits the buffer with its
  // closing zero.
  if (!core::IsValidDate(fields)) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year);
  return text;
}

std::string IsoDateCell(std::string_view text) {
  if (text.empty()) return std::string(kNoImportValue);
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return {};
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t widths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    for (std::size_t k = 0; k < widths[i]; ++k) {
      const char c = text[starts[i] + k];
      if (!IsAsciiDigit(c)) return {};
      parts[i] = parts[i] * 10 + (c - '0');
    }
  }
  // The digits may still form no real date, so "2010-09-03" gives "03/09/2010" while "2010-02-30"
  // gives "".
  return ImportedDateCell(parts[0], parts[1], parts[2]);
}

std::string ImportClosingBody(int added, int missing, std::string_view more) {
  std::string body = "Completed!\r\rAdded " + std::to_string(added) + " [student]" + PluralS(added) + ".";
  if (missing > 0) {
    body += "\r\rMissing UPN " + std::to_string(missing) + " [student]" + PluralS(missing) + ".\r\r[Student]" +
            PluralS(missing) + " have a missing/blank UPN.";
  }
  body += more;
  // Replaced last, so that placeholders in the caller's extra text are put into the school's words
  // too.
  return core::ApplyTerminology(body);
}

std::string ImportedPronouns(std::string_view genderText, std::string_view forename) {
  if (const std::int32_t code = WizardPronounCode(genderText); code != 0) return std::string(WizardPronounWord(code));
  std::string guessed = GuessedPronoun(forename);
  return guessed.empty() ? std::string(kNoImportValue) : guessed;
}

}  // namespace roster
