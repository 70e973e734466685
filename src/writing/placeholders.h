#pragma once
// The placeholder language of report texts: data placeholders such as
// "[forename]", "[age]", "[dob,dd]" or "[attended%]" and gender groups such
// as "[he/she]", "[=his/her]" or "[*he/she]", filled for the current student.
//
// The values come from the current-student context: the names of
// core/records.h (CurrentStudentForename ...) and the values below, which
// the building of the writer boxes and the loading of a student's document
// publish on the window thread. The renderer's drawing threads read them
// while they draw; they are written only while no box is being drawn.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_text.h"

namespace writing {

// ---- The current-student context --------------------------------------------

inline core::DateValue CurrentStudentDateOfBirth = 0;  // 0 when unknown (1 January 1970)
inline std::string ClassTeacherName;     // "Ann, Bob and Cid"
inline std::string ClassTeachersPlural;  // "s" with two or more class teachers, else empty
inline std::string HeadTeacherName;
inline std::string DeputyHeadName;
inline std::string SessionsWord = "days";  // "sessions" or "days"
inline core::DateValue EditorBuildDate = 0;  // when the writer boxes were built

// Attendance of the current document. authorised = total - attended -
// unauthorised; absences = total - attended.
struct AttendanceFigures {
  std::int32_t attended = 0;
  std::int32_t authorised = 0;
  std::int32_t unauthorised = 0;
  std::int32_t late = 0;
  std::int32_t absences = 0;
  std::int32_t total = 0;
  double attendedPercent = 0;
  double authorisedPercent = 0;
  double unauthorisedPercent = 0;
  double latePercent = 0;
  double absencesPercent = 0;
};
inline AttendanceFigures CurrentStudentAttendance;

// Image numbers of the pictures the report may show; 0 when none.
inline std::int32_t HeadSignatureImage = 0;
inline std::int32_t DeputySignatureImage = 0;
inline std::int32_t StudentPortraitImage = 0;
inline std::int32_t FormImage = 0;
// The class teachers' signature image numbers, each followed by "|".
inline std::string TeacherSignatureList;

// Fills CurrentStudentAttendance's figures from the counts of the student's
// document: authorised = total - attended - unauthorised, absences = total -
// attended; each percentage is f x count with f = 100 / total (100 when the
// total is 0 or less), and attended% is 100 less authorised% and
// unauthorised% as they are shown (one decimal), so that the three shown
// values add up to 100; it is never below 0.
AttendanceFigures AttendanceFromCounts(std::int32_t attended, std::int32_t late, std::int32_t unauthorised,
                                       std::int32_t total);

// ---- Word tables ---------------------------------------------------------------

// The neutral word of a pronoun pair, only for gender code 2 ("He/She" ->
// "They", "his/her" -> "their", ..., "boy/girl" -> "boy"); "????????" for
// an unknown pair; "" for any other gender code.
std::string NeutralPronoun(std::string_view pair, std::int32_t genderCode);

// "She" for gender code 1, "They" for 2, "He" for any other code; "girl",
// "non-binary student" and "boy" likewise.
std::string PronounWord(std::int32_t genderCode);
std::string GenderNoun(std::int32_t genderCode);

// "Zero" to "Twenty One" for an age (AgeInYears of the date) of 0 to 21,
// else the age in digits.
std::string AgeWords(core::DateValue dateOfBirth);

// The word of a gender group's alternatives ("he/she", "his/her/their", as
// written, without prefix) for a gender code: field code + 1 of the text
// split at "/", or NeutralPronoun of the pair when that field is empty or
// missing. A code outside 0 to 2 reads as 1.
std::string GenderGroupWord(std::string_view pair, std::int32_t genderCode);

// The current student's known-as name standing for a gender group (pair
// without prefix, any case): the name, "Sams" for "his/hers", "Sam's" (or
// "James'" after a final "s") for "his/her".
std::string StudentNameForGroup(std::string_view pair);
// The same with another known-as name.
std::string StudentNameForGroup(std::string_view pair, std::string_view knownAs);

// The names and the gender code a text is read with.
struct PupilWords {
  std::string forename;
  std::string knownAs;
  std::string surname;
  std::int32_t gender = 0;
};
// The current student's (CurrentStudentForename ...).
PupilWords CurrentPupilWords();
// A student's of StudentList (the known-as name is the forename when it is
// empty); the current student's for the current student; empty names for
// a student not in the list.
PupilWords PupilWordsById(std::int32_t studentId);

// ---- Pronoun groups as a report box shows them ---------------------------------

// True when a tag's name (its first ","-field, trimmed, any case) makes it
// a pronoun group of a report box: it holds exactly one "/", and not at its
// start ("[he/she]", "[=His/Her]", "[*his/her]"; not "[/b]", nor
// "[he/she/they]").
bool IsPronounGroupName(std::string_view name);

// The words a report box shows for a pronoun group (`inner`: the text
// between the brackets as written): "*" names the student (the known-as
// name, "Sam's" for "his/her", "Sams" for "his/hers"); "=" gives the word
// for the gender (GenderGroupWord); any other group names the student while
// `named` is false (nothing before it in its paragraph named the student),
// and otherwise gives the word, "[him/her]" and "[himself/herself]" always
// the word.
std::string PronounGroupAsShown(std::string_view inner, bool named, std::string_view knownAs, std::int32_t gender);

// A text as a report box shows it for `pupil`, from a paragraph start where
// the student is already named when `named` is true: data placeholders
// filled (the names from `pupil`, the others from the current-student
// context), pronoun groups read by PronounGroupAsShown (a line break starts
// a paragraph; "[forename]", "[knownas]" and every pronoun group name the
// student), a group of more alternatives ("[he/she/they]") by its word for
// the gender. With hideTags every other group is taken out (a prefixed one
// without "/" leaves its inner text, "[?well]" -> "well"); without, it
// stays as written.
std::string ReadAsInReportBox(std::string_view text, const PupilWords& pupil, bool named, bool hideTags,
                              bool secondBrand);

// Whether, at the end of `text`, the student is named in its last paragraph
// by ReadAsInReportBox's rule: a pronoun group, "[forename]" or "[knownas]"
// since the last line break. A group cut off by the end does not count.
bool StudentNamedAtEnd(std::string_view text);

// ---- Values ----------------------------------------------------------------------

// A date field of the date placeholders "[dob,f]" and "[date,f]": "day",
// "day3", "d", "dd", "month", "month3", "m", "mm", "yyyy", "yy", "yyyy-1",
// "yy-1" (lower case). None for any other field.
std::optional<std::string> DateFieldText(core::DateValue date, std::string_view field);

// The value of a data placeholder of the current student by its name in
// lower case ("forename", "attended%", "teachers" ...), with field 2 of the
// tag in lower case for "age" ("text" gives the age in words) and for "dob"
// and "date" (the date field). None for a name that is not a data
// placeholder or a field that has no value. "[subject]", "[language]",
// "[country]" and the terminology placeholders are not handled here.
// sortStudents is the SortStudents setting that "[name]" follows.
std::optional<std::string> StudentPlaceholderValue(std::string_view name, std::string_view field2,
                                                   std::int32_t sortStudents);

// ---- Expanding texts ---------------------------------------------------------------
//
// The operations below read a text once, from left to right, one bracketed
// group at a time: a group is the text from a "[" to the first "]" after
// it, started at the last "[" before that "]" (so "[a[he/she]" holds the
// group "[he/she]"). What replaces a group is never read again: a name or a
// school name holding brackets is inserted as it is.

// The text with the data placeholders of the current student filled: the
// four terminology placeholders "[$,Student]", "[$,student]", "[$,Form]",
// "[$,form]" exactly as written (the second brand shows Pupil and Class),
// the others ("[forename]", "[dob,dd]", "[attended%]" ...) in any letter
// case. Unknown placeholders, "[subject]", "[language]" and "[country]"
// stay. With resolveGender not 0 each gender group then becomes its word
// for the student's gender (GenderGroupWord): "[he/she]", "[=he/she]" and
// "[?he/she]" the pronoun, "[*he/she]" the student's known-as name
// (StudentNameForGroup). Tags ("[/b]", "[image,a/b]") are no gender groups
// and stay.
std::string ReplacePlaceholders(std::string_view text, std::int32_t resolveGender, bool secondBrand);

// The text as plain text for the current student: data placeholders filled
// as by ReplacePlaceholders; a gender group gives the student's known-as
// name (StudentNameForGroup) while the name mode is on, and the name mode
// then goes off, else its pronoun; nameMode starts the mode; a "*" prefix
// turns it on, "=" off, "?" leaves it. A prefixed group without "/" gives
// its inner text ("[?well]" -> "well"); every other group (tags, pictures,
// unknown placeholders, "[/b]") is removed.
std::string ResolvePronounPlaceholders(std::string_view text, std::int32_t nameMode, bool secondBrand);

// A report text of a student's subject as its report box shows it, with
// the tags hidden (ReadAsInReportBox from a paragraph start): "[subject]",
// "[language]" and "[country]" (any case) the subject's, the names and the
// pronouns the student's (PupilWordsById).
std::string ReportTextAsShown(std::int32_t studentId, std::int32_t subjectId, const std::string& text);

// 1 when the text holds no bracketed group (from a "[" to the first "]"
// after it, the search going on behind that "]") whose inner text contains
// "/" (closing tags count); else 0.
std::int32_t HasNoAlternativeGroups(std::string_view text);

// Statements imported from other products mark placeholders with the escape
// character (27) and a capital letter: ESC "T" is "[He/She]", ESC "A"
// "[forename]" ... Every code of the table is replaced, in the table's order;
// codes it does not list stay.
std::string DecodeImportedPlaceholders(std::string_view text);

// ---- Texts from the server ------------------------------------------------------

// The text with its short review markers reduced to their inner text: a
// group that begins with "[?" (first pass) or "[!" (second pass) and whose
// "]" lies fewer than 25 characters after its "[" becomes the text between
// the two-character opening and the "]" ("[?check this]" gives "check
// this"); a longer marker stays whole and the search goes on behind its
// opening. A marker without a later "]" ends the pass.
std::string StripReviewMarkers(std::string_view text);

}  // namespace writing
