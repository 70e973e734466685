#include "writing/placeholders.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "core/builtin_tables.h"
#include "core/number_text.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"

namespace writing {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kCapitalisedPairs = {{
    {"He/She", "They"},
    {"His/Her", "Their"},
    {"His/Hers", "Theirs"},
    {"Him/Her", "Them"},
    {"Himself/Herself", "Themself"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kLowerPairs = {{
    {"he/she", "they"},
    {"his/her", "their"},
    {"his/hers", "theirs"},
    {"him/her", "them"},
    {"himself/herself", "themself"},
    {"boy/girl", "boy"},
}};

std::string TwoDigits(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", ((n % 100) + 100) % 100);
  return buffer;
}

// The date fields in the order ReplacePlaceholders fills them.
constexpr std::array<std::string_view, 10> kDateFields = {"day", "month", "day3", "month3", "d",
                                                          "m",   "dd",    "mm",   "yyyy",   "yy"};

// The data placeholders after the date fields, in the order they are filled.
constexpr std::array<std::string_view, 30> kLaterPlaceholders = {
    "sessions",  "attended",   "authorised",    "unauthorised", "late",      "absences",
    "total",     "attended%",  "authorised%",   "unauthorised%", "late%",    "absences%",
    "report",    "teachers",   "teacher",       "classteacher", "head",      "headteacher",
    "deputy",    "deputyhead", "school",        "form",         "class",     "year",
    "upn",       "name",       "forename",      "knownas",      "alias",     "surname"};

}  // namespace

std::string NeutralPronoun(std::string_view pair, std::int32_t genderCode) {
  if (genderCode != core::GenderNonBinary) return {};
  for (const auto& [from, word] : kCapitalisedPairs) {
    if (pair == from) return std::string(word);
  }
  const std::string lower = core::ToLowerText(pair);
  for (const auto& [from, word] : kLowerPairs) {
    if (lower == from) return std::string(word);
  }
  return "????????";
}

std::string AgeWords(core::DateValue dateOfBirth) {
  const int age = core::AgeInYears(dateOfBirth);
  if (age >= 0 && age < static_cast<int>(core::AgeWordTable.size())) {
    return std::string(core::AgeWordTable[static_cast<std::size_t>(age)]);
  }
  return std::to_string(age);
}

std::optional<std::string> DateFieldText(core::DateValue date, std::string_view field) {
  const core::DateFields f = core::SplitDate(date);
  const auto dayName = [&] {
    return std::string(core::DayNames[static_cast<std::size_t>(core::DayOfWeek(date))]);
  };
  const auto monthName = [&] {
    return f.month >= 1 && f.month <= 12 ? std::string(core::MonthNames[static_cast<std::size_t>(f.month)])
                                         : std::string();
  };
  if (field == "day") return dayName();
  if (field == "day3") return dayName().substr(0, 3);
  if (field == "d") return std::to_string(f.day);
  if (field == "dd") return TwoDigits(f.day);
  if (field == "month") return monthName();
  if (field == "month3") return monthName().substr(0, 3);
  if (field == "m") return std::to_string(f.month);
  if (field == "mm") return TwoDigits(f.month);
  if (field == "yyyy") return std::to_string(f.year);
  if (field == "yy") return TwoDigits(f.year);
  if (field == "yyyy-1") return std::to_string(f.year - 1);
  if (field == "yy-1") return TwoDigits(f.year - 1);
  return std::nullopt;
}

std::optional<std::string> StudentPlaceholderValue(std::string_view name, std::string_view field2,
                                                   std::int32_t sortStudents) {
  const AttendanceFigures& a = CurrentStudentAttendance;
  if (name == "forename") return core::CurrentStudentForename;
  if (name == "knownas") return core::CurrentStudentKnownAs;
  if (name == "surname") return core::CurrentStudentSurname;
  if (name == "name") {
    return core::FormatFullName(core::CurrentStudentForename, core::CurrentStudentSurname, sortStudents);
  }
  if (name == "upn") return core::CurrentStudentUpn;
  if (name == "form" || name == "class") return core::CurrentStudentFormName;
  if (name == "year") return core::CurrentStudentYearName;
  if (name == "school") return core::SchoolDetails.name;
  if (name == "report") return core::CurrentReportName;
  if (name == "teachers") return ClassTeachersPlural;
  if (name == "teacher" || name == "classteacher") return ClassTeacherName;
  if (name == "head" || name == "headteacher") return HeadTeacherName;
  if (name == "deputy" || name == "deputyhead") return DeputyHeadName;
  if (name == "sessions") return SessionsWord;
  if (name == "attended") return std::to_string(a.attended);
  if (name == "authorised") return std::to_string(a.authorised);
  if (name == "unauthorised") return std::to_string(a.unauthorised);
  if (name == "late") return std::to_string(a.late);
  if (name == "absences") return std::to_string(a.absences);
  if (name == "total") return std::to_string(a.total);
  if (name == "attended%") return core::FormatOneDecimal(a.attendedPercent);
  if (name == "authorised%") return core::FormatOneDecimal(a.authorisedPercent);
  if (name == "unauthorised%") return core::FormatOneDecimal(a.unauthorisedPercent);
  if (name == "late%") return core::FormatOneDecimal(a.latePercent);
  if (name == "absences%") return core::FormatOneDecimal(a.absencesPercent);
  if (name == "age") {
    if (field2.empty()) return std::to_string(core::AgeInYears(CurrentStudentDateOfBirth));
    if (field2 == "text") return AgeWords(CurrentStudentDateOfBirth);
    return std::nullopt;
  }
  if (name == "dob") return DateFieldText(CurrentStudentDateOfBirth, field2);
  if (name == "date") return DateFieldText(EditorBuildDate, field2);
  return std::nullopt;
}

namespace {

// Replaces "[" + placeholder + "]" without regard to case by its value.
void FillPlaceholder(std::string& text, std::string_view placeholder, std::string_view name,
                     std::string_view field2, std::int32_t sortStudents) {
  std::string tag;
  tag.reserve(placeholder.size() + 2);
  tag.append("[").append(placeholder).append("]");
  const auto same = [](char a, char b) {
    return core::AsciiLower(static_cast<unsigned char>(a)) == core::AsciiLower(static_cast<unsigned char>(b));
  };
  if (std::search(text.begin(), text.end(), tag.begin(), tag.end(), same) == text.end()) return;
  if (const auto value = StudentPlaceholderValue(name, field2, sortStudents)) {
    text = core::ReplaceAllNoCase(text, tag, *value);
  }
}

// Each bracketed group holding "/" becomes its field for gender code g.
std::string ResolveGenderGroups(std::string text, std::int32_t g) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t open = text.find('[', pos);
    if (open == std::string::npos) break;
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string::npos) break;
    const std::size_t start = text.rfind('[', close);  // the innermost group
    const std::string inner = text.substr(start + 1, close - start - 1);
    if (inner.find('/') == std::string::npos) {
      pos = close + 1;
      continue;
    }
    std::string word = core::GetTextField(inner, g + 1, "/");
    if (word.empty()) word = NeutralPronoun(inner, g);
    text.replace(start, close - start + 1, word);
    pos = start + word.size();
  }
  return text;
}

}  // namespace

std::string ReplacePlaceholders(std::string_view text, std::int32_t resolveGender, bool secondBrand) {
  const std::int32_t sort = core::Settings.StudentSortMode;
  std::string out = core::ApplyBrandTerminology(text, secondBrand);
  FillPlaceholder(out, "age", "age", "", sort);
  FillPlaceholder(out, "age,text", "age", "text", sort);
  for (std::string_view source : {"dob", "date"}) {
    for (std::string_view field : kDateFields) {
      FillPlaceholder(out, std::string(source) + "," + std::string(field), source, field, sort);
    }
  }
  FillPlaceholder(out, "date,yyyy-1", "date", "yyyy-1", sort);
  FillPlaceholder(out, "date,yy-1", "date", "yy-1", sort);
  for (std::string_view name : kLaterPlaceholders) {
    FillPlaceholder(out, name, name == "alias" ? "knownas" : name, "", sort);
  }
  if (resolveGender == 0) return out;
  return ResolveGenderGroups(std::move(out), core::CurrentStudentGender);
}

std::string StripReviewMarkers(std::string_view text) {
  constexpr std::size_t kShortMarker = 25;  // characters from "[" to "]", exclusive
  std::u32string out = core::ToUtf32(text);
  for (std::u32string_view marker : {std::u32string_view(U"[?"), std::u32string_view(U"[!")}) {
    std::size_t pos = 0;
    for (;;) {
      const std::size_t open = out.find(marker, pos);
      if (open == std::u32string::npos) break;
      const std::size_t close = out.find(U']', open + 2);
      if (close == std::u32string::npos) break;
      if (close - open < kShortMarker) {
        const std::u32string inner = out.substr(open + 2, close - open - 2);
        out.replace(open, close - open + 1, inner);
        pos = open + inner.size();
      } else {
        pos = open + 2;
      }
    }
  }
  return core::FromUtf32(out);
}

}  // namespace writing
