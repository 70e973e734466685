/*
 * Fills the bracketed placeholders of report texts with a student's data and with pronouns or
 * names. ReplaceGroups finds the groups in one left-to-right pass; ReplacePlaceholders,
 * ResolvePronounPlaceholders, ReadAsInReportBox and StudentNamedAtEnd differ in the callbacks they
 * hand it. Data groups go through DataPlaceholder to StudentPlaceholderValue, which reads the
 * shared current-student context, so that context must be set before a text is expanded. Gender
 * groups end in GenderGroupWord or StudentNameForGroup, and a flag carried from group to group can
 * decide between the two. DecodeImportedPlaceholders and StripReviewMarkers work on their own,
 * turning escape codes into placeholders and unwrapping short markers.
 */
#include "writing/placeholders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <climits>
#include <cstdio>
#include <utility>

#include "core/builtin_tables.h"
#include "core/number_text.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "writing/text_tags.h"

namespace writing {

namespace {

// Compared exactly as written, before the lower-case table. "He/She" gives "They", while "HE/SHE"
// misses here and comes out as "they" from the other table.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kCapitalisedPairs = {{
    {"He/She", "They"},
    {"His/Her", "Their"},
    {"His/Hers", "Theirs"},
    {"Him/Her", "Them"},
    {"Himself/Herself", "Themself"},
}};

// The keys must stay in lower case, because the pair is lowered before it is compared with them.
// "Boy/Girl" has no capitalised entry, so it also ends here and gives "boy".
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
  // Adding 100 before the second remainder keeps negative numbers in 0 to 99: 2024 gives "24", and
  // -1 gives -1 + 100 = "99". The result is therefore two digits for every input.
  std::snprintf(buffer, sizeof buffer, "%02d", ((n % 100) + 100) % 100);
  return buffer;
}

// The fields of the date placeholders "[dob,f]" and "[date,f]".
constexpr std::array<std::string_view, 10> kDateFields = {"day", "month", "day3", "month3", "d",
                                                          "m",   "dd",    "mm",   "yyyy",   "yy"};

// The data placeholders without a field.
constexpr std::array<std::string_view, 30> kLaterPlaceholders = {
    "sessions",  "attended",   "authorised",    "unauthorised", "late",      "absences",
    "total",     "attended%",  "authorised%",   "unauthorised%", "late%",    "absences%",
    "report",    "teachers",   "teacher",       "classteacher", "head",      "headteacher",
    "deputy",    "deputyhead", "school",        "form",         "class",     "year",
    "upn",       "name",       "forename",      "knownas",      "alias",     "surname"};

}  // namespace

// Codes other than the non-binary one leave at once with an empty string, so a missing alternative
// in a he/she pair stays empty for them in GenderGroupWord.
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
  // Both bounds are tested before the cast to an unsigned index; a negative age would otherwise
  // become a huge one. Ages outside the table, negative ones included, are written in digits.
  if (age >= 0 && age < static_cast<int>(core::AgeWordTable.size())) {
    return std::string(core::AgeWordTable[static_cast<std::size_t>(age)]);
  }
  return std::to_string(age);
}

std::string PronounWord(std::int32_t genderCode) {
  if (genderCode == core::GenderGirl) return "She";
  if (genderCode == core::GenderNonBinary) return "They";
  return "He";
}

std::string GenderNoun(std::int32_t genderCode) {
  if (genderCode == core::GenderGirl) return "girl";
  if (genderCode == core::GenderNonBinary) return "non-binary student";
  return "boy";
}

std::string GenderGroupWord(std::string_view pair, std::int32_t genderCode) {
  const std::int32_t g = core::NormaliseGenderCode(genderCode);
  // Fields count from 1, so code 0 takes the first alternative and code 1 the second: "he/she"
  // with code 1 gives "she". Code 2 asks for a third: "he/she/they" gives "they", but "he/she" has
  // none and falls through to NeutralPronoun, which also gives "they".
  std::string word = core::GetTextField(pair, g + 1, "/");
  if (word.empty()) word = NeutralPronoun(pair, g);
  return word;
}

std::string StudentNameForGroup(std::string_view pair) { return StudentNameForGroup(pair, core::CurrentStudentKnownAs); }

std::string StudentNameForGroup(std::string_view pair, std::string_view knownAs) {
  std::string name(knownAs);
  const std::string lower = core::ToLowerText(pair);
  if (lower == "his/hers") return name + "s";
  if (lower == "his/her") {
    // The empty test must come first, since back() on an empty string is undefined.
    const bool endsInS = !name.empty() && (name.back() == 's' || name.back() == 'S');
    return name + (endsInS ? "'" : "'s");
  }
  return name;
}

PupilWords CurrentPupilWords() {
  return {core::CurrentStudentForename, core::CurrentStudentKnownAs, core::CurrentStudentSurname,
          core::CurrentStudentGender};
}

PupilWords PupilWordsById(std::int32_t studentId) {
  // Id 0 is never taken for the current student, even while CurrentStudentId is 0 itself. For a
  // match the context values are returned as they stand, without the forename fallback that the
  // list search below applies.
  if (studentId != 0 && studentId == core::CurrentStudentId) return CurrentPupilWords();
  PupilWords words;
  for (const core::StudentRecord& student : core::StudentList) {
    if (student.id != studentId) continue;
    words.forename = student.forename;
    words.knownAs = student.knownas.empty() ? student.forename : student.knownas;
    words.surname = student.surname;
    words.gender = student.gender;
    break;
  }
  return words;
}

bool IsPronounGroupName(std::string_view name) {
  // The name is expected to be trimmed and cut at the first comma already, as TagName delivers it;
  // a slash in a later argument would otherwise be counted.
  return std::count(name.begin(), name.end(), '/') == 1 && !name.empty() && name.front() != '/';
}

std::string PronounGroupAsShown(std::string_view inner, bool named, std::string_view knownAs, std::int32_t gender) {
  // The case as written is kept in group because GenderGroupWord cuts its result out of this text:
  // "=He/She" must give "She", not "she". The lowered copy serves the comparisons and the name
  // forms, where case does not matter.
  const std::string group(core::TrimBlanks(TagField(inner, 1)));  // case as written
  const std::string name = core::ToLowerText(group);
  if (group.empty()) return std::string();
  // The prefixes are tested before the rule for "him/her" and "himself/herself", so "[*him/her]"
  // still names the student although "[him/her]" always gives the pronoun.
  if (group.front() == '*') return StudentNameForGroup(std::string_view(name).substr(1), knownAs);
  if (group.front() == '=') return GenderGroupWord(std::string_view(group).substr(1), gender);
  if (named || name == "himself/herself" || name == "him/her") return GenderGroupWord(group, gender);
  return StudentNameForGroup(name, knownAs);
}

AttendanceFigures AttendanceFromCounts(std::int32_t attended, std::int32_t late, std::int32_t unauthorised,
                                       std::int32_t total) {
  AttendanceFigures a;
  a.attended = attended;
  a.late = late;
  a.unauthorised = unauthorised;
  a.total = total;
  // The differences are taken in 64 bits and then clamped, because extreme counts can leave the
  // 32-bit range: 2147483647 - (-1) is 2147483648 and is stored as 2147483647.
  const auto count = [](std::int64_t n) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX));
  };
  a.authorised = count(std::int64_t{total} - attended - unauthorised);
  a.absences = count(std::int64_t{total} - attended);
  // The factor avoids a division by zero for an empty document. With a total of 40, f is 2.5, so 3
  // authorised absences make 7.5 percent.
  const double f = total > 0 ? 100.0 / total : 100.0;
  a.authorisedPercent = f * a.authorised;
  a.unauthorisedPercent = f * a.unauthorised;
  a.latePercent = f * a.late;
  a.absencesPercent = f * a.absences;
  // The shown values are read back so that the three shown percentages add
  // up to 100; rounding is done before the clamp, so "-0" never shows.
  const auto shown = [](double value) {
    // from_chars reads the decimal point whatever the locale is. If the text cannot be read, the
    // value stays 0.
    const std::string text = core::FormatOneDecimal(value);
    double read = 0;
    std::from_chars(text.data(), text.data() + text.size(), read);
    return read;
  };
  // With a total of 3, one attended and one unauthorised, both absence shares are 33.33... and
  // show as 33.3, so attended becomes 33.4 and the three add up to 100. Computing it from its own
  // count would show 33.3 and a sum of 99.9.
  const double attendedPercent = 100.0 - shown(a.authorisedPercent) - shown(a.unauthorisedPercent);
  // Rounding to one decimal removes the binary residue of the subtractions. The order of the
  // arguments matters: for equal values std::max returns the first, so a rounded -0.0 becomes 0.0.
  a.attendedPercent = std::max(0.0, std::round(attendedPercent * 10) / 10);
  return a;
}

std::optional<std::string> DateFieldText(core::DateValue date, std::string_view field) {
  const core::DateFields f = core::SplitDate(date);
  // The day and month names are looked up inside lambdas, so a numeric field never touches the
  // name tables.
  const auto dayName = [&] {
    return std::string(core::DayNames[static_cast<std::size_t>(core::DayOfWeek(date))]);
  };
  const auto monthName = [&] {
    // MonthNames is indexed by the month number itself, 1 to 12. A month outside that range gives
    // an empty string, which still counts as a value, so the placeholder is replaced by nothing
    // instead of being kept.
    return f.month >= 1 && f.month <= 12 ? std::string(core::MonthNames[static_cast<std::size_t>(f.month)])
                                         : std::string();
  };
  if (field == "day") return dayName();
  // substr(0, 3) cuts bytes, so the name tables must hold plain single-byte letters at the start
  // of each name. For "month3" an empty name is fine, as position 0 is valid in an empty string.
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
  // The subtraction is done on the full year before it is cut to two digits: 2000 gives 1999 and
  // then "99".
  if (field == "yy-1") return TwoDigits(f.year - 1);
  return std::nullopt;
}

// Names and fields are compared exactly, so callers must lower them first. A result of none means
// "not a data placeholder", while an empty string is a real value; ReplaceGroups keeps the group
// for the first and removes it for the second.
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
    // An unknown second field gives none instead of falling back to the plain age.
    return std::nullopt;
  }
  if (name == "dob") return DateFieldText(CurrentStudentDateOfBirth, field2);
  if (name == "date") return DateFieldText(EditorBuildDate, field2);
  return std::nullopt;
}

namespace {

// The data placeholder that a group's inner text names, without regard to
// case (the terminology placeholders exactly as written), and its value.
// None for any other group.
std::optional<std::string> DataPlaceholder(std::string_view inner, bool secondBrand) {
  // Tested before the text is lowered, since the case of the word selects the form: "$,Student"
  // and "$,student" are different requests. substr(2) drops the "$," and passes only the word.
  if (inner == "$,Student" || inner == "$,student" || inner == "$,Form" || inner == "$,form") {
    return core::BrandTerminologyWord(inner.substr(2), secondBrand);
  }
  // The longest name accepted below is "unauthorised%" with 13 characters. Raise this limit when
  // adding a longer one, or it will never be found.
  if (inner.empty() || inner.size() > 16) return std::nullopt;  // longer than any placeholder
  const std::string lower = core::ToLowerText(inner);
  const std::int32_t sort = core::Settings.StudentSortMode;
  if (lower == "age") return StudentPlaceholderValue("age", "", sort);
  if (lower == "age,text") return StudentPlaceholderValue("age", "text", sort);
  for (std::string_view source : {"dob", "date"}) {
    // The length test comes first so that the character behind the source name exists when it is
    // compared with the comma. A bare "dob" or "date" fails here and ends as no placeholder.
    if (lower.size() <= source.size() || lower.compare(0, source.size(), source) != 0 ||
        lower[source.size()] != ',') {
      continue;
    }
    const std::string_view field = std::string_view(lower).substr(source.size() + 1);
    // The previous-year fields are accepted for "date" alone. DateFieldText would answer "yy-1"
    // for a birth date too, so this test is what keeps "[dob,yy-1]" from being filled.
    const bool known = std::find(kDateFields.begin(), kDateFields.end(), field) != kDateFields.end() ||
                       (source == "date" && (field == "yyyy-1" || field == "yy-1"));
    if (!known) return std::nullopt;
    return StudentPlaceholderValue(source, field, sort);
  }
  if (std::find(kLaterPlaceholders.begin(), kLaterPlaceholders.end(), lower) == kLaterPlaceholders.end()) {
    return std::nullopt;
  }
  // StudentPlaceholderValue does not know "alias", so it is mapped to "knownas" here. A new name
  // must be added both there and to kLaterPlaceholders, or this function does not reach it.
  return StudentPlaceholderValue(lower == "alias" ? "knownas" : lower, "", sort);
}

// Calls replace(inner) for each bracketed group of the text, from left to
// right (a group runs from the last "[" before the first "]" that follows a
// "[" to that "]"); its result, when there is one, takes the group's place
// and is not read again. Before each group, and for the text after the
// last, passed(text) is called with the text kept as it is.
template <class Replace, class Passed>
std::string ReplaceGroups(std::string_view text, Replace&& replace, Passed&& passed) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t open = text.find('[', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) break;
    // Searching back from the "]" finds the innermost opening. In "[a[he/she]" open is 0 and close
    // is 9, but start is 2, so "[a" is passed on as plain text and inner is "he/she".
    const std::size_t start = text.rfind('[', close);
    // passed runs before replace, so a callback pair that shares state sees text and groups in
    // reading order. Text inside a group is not reported to passed, not even when the group is
    // kept.
    passed(text.substr(pos, start - pos));
    out.append(text.substr(pos, start - pos));
    const std::string_view inner = text.substr(start + 1, close - start - 1);
    if (const std::optional<std::string> value = replace(inner)) {
      out += *value;
    } else {
      out.append(text.substr(start, close - start + 1));
    }
    // Going on behind the "]" of the source, not in the output, is what keeps inserted values from
    // being read as groups.
    pos = close + 1;
  }
  // Takes the rest of the text, including a "[" that has no "]" after it.
  passed(text.substr(pos));
  out.append(text.substr(pos));
  return out;
}

template <class Replace>
std::string ReplaceGroups(std::string_view text, Replace&& replace) {
  return ReplaceGroups(text, std::forward<Replace>(replace), [](std::string_view) {});
}

// A gender group's inner text after its prefix ("=", "*" or "?"), and the prefix.
struct GenderGroup {
  // 0 stands for no prefix. The pair is a view into the caller's text and must not outlive it.
  char prefix = 0;
  std::string_view pair;
};
GenderGroup SplitPrefix(std::string_view inner) {
  if (!inner.empty() && (inner[0] == '=' || inner[0] == '*' || inner[0] == '?')) return {inner[0], inner.substr(1)};
  return {0, inner};
}

}  // namespace

std::string ReplacePlaceholders(std::string_view text, std::int32_t resolveGender, bool secondBrand) {
  const std::int32_t g = core::NormaliseGenderCode(core::CurrentStudentGender);
  return ReplaceGroups(text, [&](std::string_view inner) -> std::optional<std::string> {
    // Data placeholders are tried first and are filled even when resolveGender is 0, which only
    // leaves the gender groups untouched.
    if (auto value = DataPlaceholder(inner, secondBrand)) return value;
    if (resolveGender == 0) return std::nullopt;
    const GenderGroup group = SplitPrefix(inner);
    if (group.pair.find('/') == std::string_view::npos || IsReportTextTag(group.pair)) return std::nullopt;
    if (group.prefix == '*') return StudentNameForGroup(group.pair);
    // The "=" and "?" prefixes make no difference here; only "*" is treated apart.
    return GenderGroupWord(group.pair, g);
  });
}

std::string ResolvePronounPlaceholders(std::string_view text, std::int32_t nameMode, bool secondBrand) {
  const std::int32_t g = core::NormaliseGenderCode(core::CurrentStudentGender);
  // The mode lives outside the callback and carries over from one group to the next. Starting at 1
  // for a girl known as Sam, "[he/she] ran and [he/she] won" becomes "Sam ran and she won".
  std::int32_t mode = nameMode;
  return ReplaceGroups(text, [&](std::string_view inner) -> std::optional<std::string> {
    if (auto value = DataPlaceholder(inner, secondBrand)) return value;
    const GenderGroup group = SplitPrefix(inner);
    // The prefix sets the mode before the slash is looked for, so a group such as "[*note]" gives
    // "note" and also makes the next gender group show the name.
    if (group.prefix == '=') mode = 0;
    if (group.prefix == '*') mode = 1;
    if (group.pair.find('/') == std::string_view::npos) {
      return group.prefix != 0 ? std::string(group.pair) : std::string();
    }
    // Closing tags ("[/b]") and tags whose arguments hold "/" vanish.
    if (group.pair.front() == '/' || IsReportTextTag(group.pair)) return std::string();
    // Only the value 1 counts as on; any other starting mode gives pronouns until a "*" appears.
    if (mode == 1) {
      mode = 0;
      return StudentNameForGroup(group.pair);
    }
    return GenderGroupWord(group.pair, g);
  });
}

std::string ReadAsInReportBox(std::string_view text, const PupilWords& pupil, bool named, bool hideTags,
                              bool secondBrand) {
  const auto passed = [&](std::string_view kept) {
    // named is the function's own copy of the argument and is shared by both callbacks: groups set
    // it and a line break in the text between them clears it.
    if (kept.find_first_of("\r\n") != std::string_view::npos) named = false;
  };
  return ReplaceGroups(
      text,
      [&](std::string_view inner) -> std::optional<std::string> {
        const std::string name = TagName(inner);
        if (IsPronounGroupName(name)) {
          // The word must be made before named is set, or the first group of a paragraph would
          // already read as a pronoun. For Sam, a girl, "[He/She] ran. [He/She] won." gives "Sam
          // ran. She won."
          std::string word = PronounGroupAsShown(inner, named, pupil.knownAs, pupil.gender);
          named = true;
          return word;
        }
        // This looks at the first field only, while the replacements below compare the whole inner
        // text. Keep the rule equal to the one in StudentNamedAtEnd.
        if (name == "forename" || name == "knownas") named = true;
        const std::string lower = core::ToLowerText(inner);
        // The four names are answered from pupil before DataPlaceholder is asked, because that one
        // would give the current student's names, and pupil may be someone else.
        if (lower == "forename") return pupil.forename;
        if (lower == "knownas" || lower == "alias") return pupil.knownAs;
        if (lower == "surname") return pupil.surname;
        if (lower == "name") return core::FormatFullName(pupil.forename, pupil.surname, core::Settings.StudentSortMode);
        if (auto value = DataPlaceholder(inner, secondBrand)) return value;
        const GenderGroup group = SplitPrefix(inner);
        const bool alternatives = group.pair.find('/') != std::string_view::npos;
        // Pairs with a single slash have been handled above, so this is for groups such as
        // "[he/she/they]". They do not set named, and a following "[he/she]" can still show the
        // name.
        if (alternatives && group.pair.front() != '/' && !IsReportTextTag(group.pair)) {
          return GenderGroupWord(group.pair, pupil.gender);
        }
        if (!hideTags) return std::nullopt;
        if (group.prefix != 0 && !alternatives) return std::string(group.pair);
        return std::string();
      },
      passed);
}

bool StudentNamedAtEnd(std::string_view text) {
  bool named = false;
  // The expanded text is thrown away; the pass is run only for its callbacks, so that groups and
  // line breaks are found exactly as in ReadAsInReportBox.
  ReplaceGroups(
      text,
      [&](std::string_view inner) -> std::optional<std::string> {
        const std::string name = TagName(inner);
        if (IsPronounGroupName(name) || name == "forename" || name == "knownas") named = true;
        return std::nullopt;
      },
      [&](std::string_view kept) {
        if (kept.find_first_of("\r\n") != std::string_view::npos) named = false;
      });
  return named;
}

std::string ReportTextAsShown(std::int32_t studentId, std::int32_t subjectId, const std::string& text) {
  std::string out = text;
  for (const core::SubjectRecord& subject : core::SubjectList) {
    if (subject.id != subjectId) continue;
    // The subject's words go in before the group pass, which hides tags and would take these three
    // groups out as unknown. That is also what happens to them when no subject has the id.
    out = core::ReplaceAllNoCase(out, "[subject]", subject.name);
    out = core::ReplaceAllNoCase(out, "[language]", subject.language);
    out = core::ReplaceAllNoCase(out, "[country]", subject.country);
    break;
  }
  return ReadAsInReportBox(out, PupilWordsById(studentId), /*named=*/false, /*hideTags=*/true,
                           core::SecondBrandActive != 0);
}

std::int32_t HasNoAlternativeGroups(std::string_view text) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t open = text.find('[', pos);
    if (open == std::string_view::npos) return 1;
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) return 1;
    // Unlike ReplaceGroups, the inner text starts at the first "[": in "[a/[b]" it is "a/[b",
    // which holds a slash and gives 0.
    if (text.substr(open + 1, close - open - 1).find('/') != std::string_view::npos) return 0;
    pos = close + 1;
  }
}

std::string DecodeImportedPlaceholders(std::string_view text) {
  static constexpr std::array<std::pair<char, std::string_view>, 20> kCodes = {{
      {'M', "[title]"},     {'A', "[forename]"},  {'B', "[forenames]"},       {'C', "[shortname]"},
      {'D', "[shortnames]"}, {'N', "[surname]"},  {'F', "[himself/herself]"}, {'T', "[He/She]"},
      {'U', "[His/Her]"},   {'G', "[he/she]"},    {'H', "[his/hers]"},        {'I', "[his/her]"},
      {'J', "[boy/girl]"},  {'K', "[him/her]"},   {'E', "[subject]"},         {'L', "[country]"},
      {'O', "[age]"},       {'P', "[year]"},      {'Q', "[form]"},            {'V', "[stage]"},
  }};
  std::string out(text);
  // A text without the escape character is returned unchanged, which saves a search for each code.
  if (out.find('\x1b') == std::string::npos) return out;
  for (const auto& [letter, placeholder] : kCodes) {
    // The closing 0 ends the two-character search string. No placeholder in the table holds an
    // escape character, so a later round cannot match inside one inserted earlier.
    const char code[] = {'\x1b', letter, 0};
    out = core::ReplaceAll(out, code, placeholder);
  }
  return out;
}

std::string StripReviewMarkers(std::string_view text) {
  constexpr std::size_t kShortMarker = 25;  // characters from "[" to "]", exclusive
  // Working in UTF-32 makes the distance count characters; in UTF-8 an accented letter would count
  // as two or more and push a short marker over the limit.
  std::u32string out = core::ToUtf32(text);
  // The second pass reads the result of the first: "[?[!a]]" becomes "[!a]" and then "a".
  for (std::u32string_view marker : {std::u32string_view(U"[?"), std::u32string_view(U"[!")}) {
    std::size_t pos = 0;
    for (;;) {
      const std::size_t open = out.find(marker, pos);
      if (open == std::u32string::npos) break;
      const std::size_t close = out.find(U']', open + 2);
      if (close == std::u32string::npos) break;
      // The distance counts the "[" and the marker sign, so the longest text that is unwrapped has
      // 22 characters (24 - 2); with 23 the marker stays.
      if (close - open < kShortMarker) {
        const std::u32string inner = out.substr(open + 2, close - open - 2);
        out.replace(open, close - open + 1, inner);
        // Continues behind the unwrapped text, so this pass does not search it again.
        pos = open + inner.size();
      } else {
        // Steps over the opening only, so a short marker that begins inside a long one is still
        // found.
        pos = open + 2;
      }
    }
  }
  return core::FromUtf32(out);
}

}  // namespace writing
