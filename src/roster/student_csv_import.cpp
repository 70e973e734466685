// The student wizard's CSV import: a school information system's export,
// its columns found by their header names.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "roster/csv_file.h"
#include "roster/csv_table.h"
#include "roster/student_import_parts.h"
#include "roster/student_imports.h"

namespace roster {
namespace {

// The header names of each role, in the order they are tried.
constexpr std::string_view kCsvEmail =
    "email|parentemail|parentsemail|pupilemail|studentemail|emailcontact|contactprimaryemail|primaryemail|"
    "highestpriorityprimaryguardianemailaddress";
constexpr std::string_view kCsvUpn = "ref|upn|upnnationaluniquepupilnumber|uniquepupilnumber|upnnumber|reference|pupilupn";
constexpr std::string_view kCsvLegalForename =
    "legalforename|propername|studentlegalfirstname|legalfirst|legalfirstname|christianname";
constexpr std::string_view kCsvForename =
    "forename|firstname|forenames|forname|namefirstname|christianname|pupilforename|studentfirstname";
constexpr std::string_view kCsvKnownAsWithLegal =
    "knownas|alias|nickname|chosenname|forename|firstname|forenames|forname|namefirstname|christianname|"
    "pupilforename|studentfirstname";
constexpr std::string_view kCsvKnownAs = "knownas|alias|nickname|chosenname|nameknownname";
constexpr std::string_view kCsvSurname =
    "surname|lastname|legalsurname|namelegalsurname|legallastname|pupilsurname|studentlastname|namesurname|legallast";
constexpr std::string_view kCsvGender = "gender|sex|mf|fm|sexmmaleffemale|pronoun|pronouns";
constexpr std::string_view kCsvDob = "dateofbirth|dob|studentdateofbirth";
constexpr std::string_view kCsvFullName = "name|fullname";
constexpr std::string_view kCsvForm =
    "reg|class|form|reggroup|id|studenttutorgroup|registration|registrationform|studenttutorgroup|"
    "registrationformsthisterm|registrationformsthisacademicyear";
constexpr std::string_view kCsvYear =
    "year|yg|yeartaughtin|yeargroup|ncyear|pupilyeargroup|ncyeargroup|yeargroupsthisacademicyear";

std::string_view TrimCsvValue(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string WithoutBlanksLower(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '\t') kept += c;
  }
  return core::ToLowerText(kept);
}

bool StartsWithLower(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
    if (core::AsciiLower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(lowerPrefix[i])) {
      return false;
    }
  }
  return true;
}

// A date of birth as schools write it: "yyyy-mm-dd", or day, month and year
// separated by blanks, "-", "/" or "." (the month may be a name, the year
// two digits). "" when the parts form no date.
std::string CsvDateCell(std::string_view text) {
  if (text.size() >= 8 && text[4] == '-' && text[7] == '-') return IsoDateCell(text);
  char separator = ' ';
  for (char c : {'-', '/', '.'}) {
    if (text.find(c) != std::string_view::npos) separator = c;
  }
  std::string_view fields[3];
  std::string_view rest = text;
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = rest.find(separator);
    fields[i] = rest.substr(0, at);
    if (at == std::string_view::npos) {
      rest = {};
      break;
    }
    rest.remove_prefix(at + 1);
  }
  const int day = LeadingImportNumber(fields[0]);
  int month = LeadingImportNumber(fields[1]);
  int year = LeadingImportNumber(fields[2]);
  if (year < 100) year += year <= 60 ? 2000 : 1900;
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  const std::string_view monthText = TrimCsvValue(fields[1]);
  for (int m = 0; m < 12; ++m) {
    if (StartsWithLower(monthText, kMonths[m])) month = m + 1;
  }
  return ImportedDateCell(year, month, day);
}

// The year text made comparable: "Year 7" and "Y7" give "7", a nursery year
// "N", reception or foundation "R".
std::string TidyYearText(std::string_view year) {
  std::string_view text = year;
  if (StartsWithLower(text, "year")) text = TrimCsvValue(text.substr(4));
  if (StartsWithLower(text, "y")) text = TrimCsvValue(text.substr(1));
  if (StartsWithLower(text, "n")) return "N";
  if (StartsWithLower(text, "f") || StartsWithLower(text, "r")) return "R";
  return std::string(text);
}

// The eight ways a form text names a form (n: the form's name or one of its
// alternative names, without blanks, in lower case).
bool FormTextNames(std::string_view v, std::string_view y, const std::string& n) {
  if (n.empty()) return false;
  const std::string value(v);
  return value == n || "year" + value == n || "class" + value == n || "form" + value == n ||
         value == "year" + n || value == "class" + n || value == "form" + n ||
         core::ToLowerText(value + "(" + std::string(y) + ")") == n;
}

std::string MatchCsvForm(std::string_view formText, std::string_view tidiedYear) {
  const std::string v = WithoutBlanksLower(formText);
  // An empty form text names no form (it would otherwise match a form named
  // "Year", "Class" or "Form").
  if (v.empty()) return std::string(kNoImportValue);
  for (const core::FormRecord& form : core::FormList) {
    if (!form.name.empty() && form.name.front() == '!') continue;
    if (FormTextNames(v, tidiedYear, WithoutBlanksLower(form.name))) return form.name;
    std::string_view matched = form.matched;
    while (!matched.empty()) {
      const std::size_t comma = matched.find(',');
      if (FormTextNames(v, tidiedYear, WithoutBlanksLower(matched.substr(0, comma)))) return form.name;
      if (comma == std::string_view::npos) break;
      matched.remove_prefix(comma + 1);
    }
  }
  return std::string(kNoImportValue);
}

// Forename and surname from a whole name: "Surname, Forename" or "Forename
// Surname ..." (the first word is the forename).
void SplitCsvFullName(std::string_view name, std::string& forename, std::string& surname) {
  const std::size_t comma = name.find(',');
  if (comma != std::string_view::npos) {
    surname = core::CapitaliseName(TrimCsvValue(name.substr(0, comma)), true);
    forename = core::CapitaliseName(TrimCsvValue(name.substr(comma + 1)), false);
    return;
  }
  const std::size_t blank = name.find(' ');
  if (blank == std::string_view::npos) return;
  forename = core::CapitaliseName(TrimCsvValue(name.substr(0, blank)), false);
  surname = core::CapitaliseName(TrimCsvValue(name.substr(blank + 1)), true);
}

// A value longer than any name, code or date is cut, as the Common Transfer
// File reader cuts its values (at a character's first byte).
constexpr std::size_t kCsvMaxValueBytes = 4096;

std::string CappedCsvValue(std::string value) {
  if (value.size() <= kCsvMaxValueBytes) return value;
  std::size_t cut = kCsvMaxValueBytes;
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  value.resize(cut);
  return value;
}

std::string CsvValue(const CsvTable& table, int record, std::string_view names) {
  return CappedCsvValue(table.FieldByHeader(record, names));
}

std::string CsvName(const CsvTable& table, int record, std::string_view names) {
  return core::CapitaliseName(CsvValue(table, record, names), true);
}

bool NamesAColumn(const CsvTable& table, std::initializer_list<std::string_view> roles) {
  return std::any_of(roles.begin(), roles.end(), [&](std::string_view names) { return table.ColumnOf(names) != 0; });
}

// A file that gives no rows, and why.
StudentFileImport RefusedCsv(const std::string& why) {
  StudentFileImport refused;
  refused.warningTitle = "CSV import:";
  refused.warningBody = core::ApplyTerminology("No [student]s were imported: " + why);
  return refused;
}

StudentFileImport ReadCsvRows(std::string_view bytes) {
  const CsvFileText file = ReadCsvFileText(bytes, "UPN, Forename, Surname, DOB, Gender and [Form]");
  if (!file.refusal.empty()) return RefusedCsv(file.refusal);
  const std::string prepared = ParseStudentTable(file.text);
  const std::string_view header = std::string_view(prepared).substr(0, prepared.find('\r'));
  const CsvTable table(prepared);
  if (!NamesAColumn(table, {kCsvLegalForename, kCsvForename, kCsvFullName})) {
    return RefusedCsv(
        "the header line names no column that holds a forename or a name (such as Forename, Legal Forename, "
        "First Name or Name).\r\rThe header line read:\r" +
        QuotedCsvHeader(header));
  }
  StudentFileImport result;
  int added = 0;
  int missing = 0;
  std::set<std::string> upns;          // the UPNs read so far
  std::vector<std::string> repeated;   // those given on more than one row, once each
  for (int record = 1; record <= table.RecordCount(); ++record) {
    if (table.FieldByHeader(record, "*").empty()) continue;
    ImportedStudentRow row;
    row.email = CsvValue(table, record, kCsvEmail);
    row.upn = core::UpnKey(CsvValue(table, record, kCsvUpn));
    row.forename = CsvName(table, record, kCsvLegalForename);
    if (!row.forename.empty()) {
      row.knownAs = CsvName(table, record, kCsvKnownAsWithLegal);
    } else {
      row.forename = CsvName(table, record, kCsvForename);
      row.knownAs = CsvName(table, record, kCsvKnownAs);
    }
    row.surname = CsvName(table, record, kCsvSurname);
    const std::string gender = CsvValue(table, record, kCsvGender);
    const std::string dobText = CsvValue(table, record, kCsvDob);
    if (row.forename.empty() && row.surname.empty()) {
      SplitCsvFullName(CsvValue(table, record, kCsvFullName), row.forename, row.surname);
    }
    if (row.knownAs.empty()) row.knownAs = row.forename;
    std::string formText = CsvValue(table, record, kCsvForm);
    std::string yearText = CsvValue(table, record, kCsvYear);
    if (formText.empty()) {
      formText = std::move(yearText);
      yearText.clear();
    }
    if (row.forename.empty()) continue;
    row.dob = dobText.empty() ? std::string(kNoImportValue) : CsvDateCell(dobText);
    row.pronouns = ImportedPronouns(gender, row.forename);
    row.form = MatchCsvForm(formText, TidyYearText(yearText));
    if (row.upn.empty()) ++missing;
    // A pupil is counted once, however many rows give his UPN.
    if (!row.upn.empty() && !upns.insert(row.upn).second) {
      if (std::find(repeated.begin(), repeated.end(), row.upn) == repeated.end()) repeated.push_back(row.upn);
    } else {
      ++added;
    }
    result.rows.push_back(std::move(row));
  }
  result.doneTitle = "CSV import:";
  std::string more;
  if (!repeated.empty()) {
    more = "\r\rGiven on more than one row (Ok sends one of them): ";
    for (std::size_t i = 0; i < repeated.size(); ++i) more += (i == 0 ? "" : ", ") + repeated[i];
    more += ".";
  }
  result.doneBody = ImportClosingBody(added, missing, more);
  return result;
}

}  // namespace

StudentFileImport ReadStudentCsvFile(std::string_view bytes) {
  try {
    return ReadCsvRows(bytes);
  } catch (...) {
    // Only running out of memory gets here: the file is left as unread.
    StudentFileImport refused;
    refused.warningTitle = "Cannot open CSV file.";
    refused.warningBody = "The file is too large to be read.";
    return refused;
  }
}

}  // namespace roster
