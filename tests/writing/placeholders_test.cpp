// The placeholder language: data placeholders of the current student,
// gender groups, the neutral pronouns and age words.
#include "writing/placeholders.h"

#include <gtest/gtest.h>

#include "core/date_text.h"
#include "core/personal_settings.h"
#include "core/records.h"

namespace writing {
namespace {

// Checks how bracketed placeholders in report text turn into a student's data, pronouns and names.
// Most of the values come from globals, which SetUp fills before each test, so a test may
// overwrite them without disturbing the next one here. ReplacePlaceholders fills in data and, on
// request, gender groups, leaving tags in place, while ResolvePronounPlaceholders gives plain text
// without tags. ReadAsInReportBox works on a pupil passed to it and follows who has been named,
// paragraph by paragraph. The remaining tests cover the smaller functions for ages, dates,
// attendance and pronouns.
class Placeholders : public ::testing::Test {
 protected:
  void SetUp() override {
    core::CurrentStudentForename = "Thomas";
    core::CurrentStudentKnownAs = "Tom";
    core::CurrentStudentSurname = "Smith";
    core::CurrentStudentGender = core::GenderBoy;
    core::CurrentStudentFormName = "7A";
    core::CurrentStudentYearName = "Year 7";
    core::CurrentStudentUpn = "A1";
    core::CurrentReportName = "Summer 2026";
    core::SchoolDetails.name = "Hill School";
    core::Settings.StudentSortMode = 0;
    // 5 March 2015 was a Thursday, which the day name cases rely on.
    CurrentStudentDateOfBirth = core::MakeDate(2015, 3, 5);
    // The [date,...] placeholders read this value and not the clock, so their expected texts stay
    // fixed: 2026 with "yyyy-1" gives 2025.
    EditorBuildDate = core::MakeDate(2026, 7, 10, 9, 30);
    ClassTeacherName = "Ann, Bob and Cid";
    // The plural ending is a value of its own, so "Teacher[teachers]" becomes "Teachers".
    ClassTeachersPlural = "s";
    HeadTeacherName = "Mrs Head";
    DeputyHeadName = "Mr Deputy";
    SessionsWord = "sessions";
    CurrentStudentAttendance = {};
  }
};

TEST_F(Placeholders, DataPlaceholdersIgnoreCase) {
  struct Case {
    const char* text;
    const char* expanded;
  };
  // Letter case is ignored for data names, but in the [$,...] words it picks the case of the
  // result: [$,Student] gives "Student", [$,form] gives "form", and [$,STUDENT] matches neither
  // and stays. A space inside the brackets, a missing closing bracket or an unknown date field
  // also leaves the text as written.
  const Case cases[] = {
      {"[FORENAME] and [Forename] [knownas] [alias] [surname]", "Thomas and Thomas Tom Tom Smith"},
      {"[name], [upn], [form]/[class], [year]", "Thomas Smith, A1, 7A/7A, Year 7"},
      {"[school]: [report]", "Hill School: Summer 2026"},
      {"Teacher[teachers]: [teacher] ([classteacher])", "Teachers: Ann, Bob and Cid (Ann, Bob and Cid)"},
      {"[head] [headteacher] [deputy] [deputyhead]", "Mrs Head Mrs Head Mr Deputy Mr Deputy"},
      {"[dob,dd]/[dob,mm]/[dob,yyyy] [dob,yy]", "05/03/2015 15"},
      {"[dob,day] [dob,day3] [dob,month] [dob,month3] [dob,d] [dob,m]", "Thursday Thu March Mar 5 3"},
      {"[date,yy-1] [date,yyyy-1] [date,dd] [DATE,Month]", "25 2025 10 July"},
      {"[sessions]", "sessions"},
      {"[stage] [title] [subject] [dob,xyz]", "[stage] [title] [subject] [dob,xyz]"},
      {"[$,STUDENT] [$,Student] [$,form]", "[$,STUDENT] Student form"},
      {"[dob, dd] [ forename] [forename ]", "[dob, dd] [ forename] [forename ]"},
      {"[forename", "[forename"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplacePlaceholders(c.text, 0, false), c.expanded) << c.text;
  // The last argument switches the wording from student and form to pupil and class.
  EXPECT_EQ(ReplacePlaceholders("[$,Student] [$,student] [$,Form] [$,form]", 0, true), "Pupil pupil Class class");
  // Sort mode 1 puts the surname first, with a comma. SetUp returns it to 0 for the next test.
  core::Settings.StudentSortMode = 1;
  EXPECT_EQ(ReplacePlaceholders("[name]", 0, false), "Smith, Thomas");
}

TEST_F(Placeholders, ValuesAreInsertedAsTheyAre) {
  // A value from the server holding a placeholder or a gender group is text,
  // never expanded again.
  core::SchoolDetails.name = "[surname] Academy";
  // The same characters stand in the text and in a value: the written [he/she] becomes "she",
  // while the one brought in by [knownas] stays.
  core::CurrentStudentKnownAs = "[he/she]";
  // This value ends in an open "[forename", and the text puts a "]" right after it. The two join
  // into a whole placeholder in the output, which must still not be expanded, so a second pass
  // over the result would break this test.
  core::CurrentReportName = "[$,Student] [forename";
  core::CurrentStudentGender = core::GenderGirl;
  EXPECT_EQ(ReplacePlaceholders("[school] [knownas] [he/she] [report]]", 1, true),
            "[surname] Academy [he/she] she [$,Student] [forename]");
  EXPECT_EQ(ResolvePronounPlaceholders("[school]: [alias] [b]x[/b]", 0, false), "[surname] Academy: [he/she] x");
}

TEST_F(Placeholders, AgesAndAttendance) {
  const core::DateFields today = core::SplitDate(core::NowDateValue());
  // With a birthday on 1 January the age is the plain difference of the years on whatever day the
  // test runs.
  CurrentStudentDateOfBirth = core::MakeDate(today.year - 21, 1, 1);
  // Ages are spelled out up to 21. From 22 on, [age,text] gives digits.
  EXPECT_EQ(ReplacePlaceholders("[age] [age,text]", 0, false), "21 Twenty One");
  CurrentStudentDateOfBirth = core::MakeDate(today.year - 22, 1, 1);
  EXPECT_EQ(ReplacePlaceholders("[AGE,TEXT]", 0, false), "22");
  EXPECT_EQ(AgeWords(core::MakeDate(today.year - 7, 1, 1)), "Seven");
  // A date value of 0 counts as a birth in 1970, so the expected age grows with the current year.
  EXPECT_EQ(AgeWords(0), std::to_string(today.year - 1970));

  // The arguments are attended, late, unauthorised and total. Authorised absences are what is
  // left, 196 - 180 - 6 = 10, and all absences are 10 + 6 = 16.
  CurrentStudentAttendance = AttendanceFromCounts(180, 4, 6, 196);
  EXPECT_EQ(ReplacePlaceholders("[attended] [authorised] [unauthorised] [late] [absences] [total]", 0, false),
            "180 10 6 4 16 196");
  // 5.1 + 3.1 shown, so attended shows 91.8 (not 91.84 rounded on its own).
  EXPECT_EQ(ReplacePlaceholders("[attended%] [authorised%] [unauthorised%] [late%] [absences%] [total%]", 0, false),
            "91.8 5.1 3.1 2 8.2 [total%]");
}

TEST_F(Placeholders, AttendancePercentages) {
  struct Case {
    std::int32_t attended, late, unauthorised, total;
    const char* percentages;  // attended%, authorised%, unauthorised%, late%, absences%
  };
  // The attended share is what the two rounded absence shares leave of 100. For 2 of 3 sessions,
  // 100 - 33.3 leaves 66.7. A total of 0 must not lead to a division and shows full attendance.
  // Whole numbers are shown without a decimal.
  const Case cases[] = {
      {0, 0, 0, 0, "100 0 0 0 0"},  // no sessions yet
      {0, 0, 1, 7, "0 85.7 14.3 0 100"},  // 100 - 85.7 - 14.3 shows "0", never "-0"
      {2, 1, 0, 3, "66.7 33.3 0 33.3 33.3"},
      {199, 0, 1, 200, "99.5 0 0.5 0 0.5"},
  };
  const char* text = "[attended%] [authorised%] [unauthorised%] [late%] [absences%]";
  for (const Case& c : cases) {
    CurrentStudentAttendance = AttendanceFromCounts(c.attended, c.late, c.unauthorised, c.total);
    EXPECT_EQ(ReplacePlaceholders(text, 0, false), c.percentages) << c.attended << "/" << c.total;
  }
  // Lateness does not enter the absences: 9 - 5 - 1 leaves 3 authorised, and with the 1
  // unauthorised that makes 4, whatever the 2 late sessions say.
  const AttendanceFigures a = AttendanceFromCounts(5, 2, 1, 9);
  EXPECT_EQ(a.authorised, 3);
  EXPECT_EQ(a.absences, 4);
}

TEST_F(Placeholders, GenderGroupsFollowTheStudentsGender) {
  struct Case {
    std::int32_t gender;
    const char* text;
    const char* resolved;
  };
  // Code 0 takes the word before the slash and code 1 the one after it, so "[he/]" gives a girl
  // nothing. Code 2 looks the group up among the neutral pronouns, and an unlisted one such as
  // "[she/he]" shows eight question marks. Brackets may nest: in "[x[he/she]y]" the inner group is
  // replaced and the outer brackets stay. A slash alone does not make a group, as [/b], [/] and
  // the image tag show.
  const Case cases[] = {
      {1, "[he/she] [his/her]", "she her"},
      {0, "[He/She] [himself/herself]", "He himself"},
      {2, "[he/she]", "they"},
      {2, "[He/She]", "They"},
      {2, "[HIS/HER]", "their"},
      {2, "[he/she/they]", "they"},
      {2, "[she/he]", "????????"},
      {1, "[he/]", ""},
      {0, "[he/]", "he"},
      {9, "[he/she]", "she"},  // a code outside 0 to 2 reads as a girl
      {-1, "[boy/girl]", "girl"},
      // Prefixes: "=" and "?" the pronoun, "*" the known-as name.
      {0, "[=he/she] [?He/She] [*he/she]", "he He Tom"},
      {1, "[*his/her] [*his/hers] [=his/hers]", "Tom's Toms hers"},
      {2, "[=him/her]", "them"},
      // Tags are no gender groups.
      {1, "[/b]bold[b] [image,logos/crest.png] [/]", "[/b]bold[b] [image,logos/crest.png] [/]"},
      {1, "a [b] c [x[he/she]y] d", "a [b] c [xshey] d"},
      {1, "[he/she", "[he/she"},
      {0, "[forename]/[surname] [his/her]", "Thomas/Smith his"},
  };
  for (const Case& c : cases) {
    core::CurrentStudentGender = c.gender;
    EXPECT_EQ(ReplacePlaceholders(c.text, 1, false), c.resolved) << c.gender << " " << c.text;
  }
  core::CurrentStudentGender = core::GenderGirl;
  // With 0 as the second argument, gender groups are left for a later step.
  EXPECT_EQ(ReplacePlaceholders("[he/she]", 0, false), "[he/she]");
}

TEST_F(Placeholders, ResolvePronounPlaceholders) {
  struct Case {
    std::int32_t gender;
    std::int32_t nameMode;
    const char* text;
    const char* plain;
  };
  core::CurrentStudentKnownAs = "Sam";
  // In name mode 1 the first group reads as the known-as name and the later ones as pronouns. "="
  // asks for the pronoun and "*" for the name in either mode. Formatting tags and placeholders
  // without a value vanish but the spaces around them remain, so "[=x]" and four dropped items
  // leave "x" and four spaces. In "[a [b]c]" only the inner tag goes.
  const Case cases[] = {
      {0, 1, "[he/she] said [his/her] work", "Sam said his work"},
      {1, 1, "[he/she] said [his/her] work", "Sam said her work"},
      {2, 1, "[he/she] said [his/her] work", "Sam said their work"},
      {0, 0, "[he/she] said [his/her] work", "he said his work"},
      {1, 1, "[=He/She] then [he/she]", "She then she"},  // "=" ends the name mode
      {1, 0, "[*He/She] and [?his/her] and [*his/hers]", "Sam and her and Sams"},
      {1, 1, "[?He/She] and [?his/her]", "Sam and her"},  // "?" follows the mode
      {0, 0, "[b]Good[/b] [smile,2] [?well]", "Good  well"},
      {0, 0, "[=x] [stage] [subject] [$,STUDENT] [image,a/b.png]", "x    "},
      {0, 0, "[forename] [dob,month3]? [DOB,yyyy]", "Thomas Mar? 2015"},
      {2, 0, "[she/he] [he/] [him/her/them]", "???????? ???????? them"},
      {1, 0, "[a [b]c] [he", "[a c] [he"},
  };
  for (const Case& c : cases) {
    core::CurrentStudentGender = c.gender;
    EXPECT_EQ(ResolvePronounPlaceholders(c.text, c.nameMode, false), c.plain) << c.gender << " " << c.text;
  }
  core::CurrentStudentKnownAs = "James";
  // A name ending in s takes a bare apostrophe for his/her, "James'", but his/hers still adds a
  // plain s, giving "Jamess".
  EXPECT_EQ(ResolvePronounPlaceholders("[*his/her] [*his/hers] [*he/she]", 0, false), "James' Jamess James");
  EXPECT_EQ(ResolvePronounPlaceholders("[$,Student] [$,form]", 0, true), "Pupil class");
}

// A text as its report box shows it, tags hidden: the first name or
// pronoun group of each paragraph names the student, the later ones are
// words; the words are those of the pupil given.
TEST_F(Placeholders, ReadAsInReportBox) {
  struct Case {
    std::int32_t gender;
    bool named;
    const char* text;
    const char* shown;
  };
  // A line break starts the naming afresh, so both paragraphs of the second case open with
  // "Kit's". [forename] counts as naming too, and the groups after it are pronouns. [him/her]
  // reads as "her" even when it comes first, and after it [he/she] is "she" rather than the name.
  const Case cases[] = {
      {0, false, "[He/She] reads. [He/She] writes [his/her] name.", "Kit reads. He writes his name."},
      {1, false, "[his/her] book.\n[his/her] pen; [*his/hers]\r\n[=He/She] and [he/she].",
       "Kit's book.\nKit's pen; Kits\r\nShe and she."},
      {0, false, "[forename] [SURNAME] helps [him/her]self; [he/she] is [name].",
       "Christopher Jones helps himself; he is Christopher Jones."},
      {1, false, "For [him/her] and [himself/herself]: [he/she].", "For her and herself: she."},
      {2, true, "[He/She] and [he/she/they]: [b]bold[/b] [smile,2] [?well] [image,a/b.png] [stage]",
       "They and they: bold  well  "},
      {0, false, "[$,Student] of [form], [upn]", "Student of 7A, A1"},
  };
  // Only names and gender are set on the pupil. The form and UPN in the last case, 7A and A1, are
  // those that SetUp gave the current student.
  PupilWords pupil;
  pupil.forename = "Christopher";
  pupil.knownAs = "Kit";
  pupil.surname = "Jones";
  core::CurrentStudentGender = core::GenderGirl;  // the pupil's gender counts, not the current student's
  for (const Case& c : cases) {
    pupil.gender = c.gender;
    EXPECT_EQ(ReadAsInReportBox(c.text, pupil, c.named, true, false), c.shown) << c.text;
  }
  // Tags stay as written when they are not hidden.
  pupil.gender = 0;
  // The kept [b] does not count as naming, so the group after it still reads as "Kit".
  EXPECT_EQ(ReadAsInReportBox("[b][he/she] [stage]", pupil, false, false, false), "[b]Kit [stage]");
}

// Whether the text before a caret names the student in its last paragraph,
// as the report box decides how the next placeholder reads.
TEST_F(Placeholders, StudentNamedAtEndOfTheLastParagraph) {
  const struct {
    const char* text;
    bool named;
  } cases[] = {
      {"", false},
      {"A good year. ", false},                         // plain words name no one
      {"Kit read well. ", false},                       // not even the name typed out
      {"[forename] reads well. ", true},
      {"[KnownAs] reads. ", true},
      {"[He/She] reads. ", true},
      {"[*his/her] work. ", true},
      {"[himself/herself] ", true},                     // names too, though it never reads as the name
      {"[surname] ", false},
      {"[b]bold[/b] ", false},                          // tags name no one
      {"[He/She] reads.\n", false},                     // a line break starts a paragraph
      {"[He/She] reads.\r\nNew ", false},
      {"Line one.\n[forename] ", true},
      {"[He/Sh", false},                                 // a group cut off by the caret
  };
  // The answer fits the named argument of ReadAsInReportBox: after "[forename] reads well. " it is
  // true, and a following [He/She] would read as a pronoun instead of the name.
  for (const auto& c : cases) EXPECT_EQ(StudentNamedAtEnd(c.text), c.named) << c.text;
}

TEST_F(Placeholders, PlainTextForEachGender) {
  const core::DateFields today = core::SplitDate(core::NowDateValue());
  // 1 January fixes both the age of 11 and the words "1 January", whichever day the test runs.
  CurrentStudentDateOfBirth = core::MakeDate(today.year - 11, 1, 1);
  CurrentStudentAttendance = AttendanceFromCounts(180, 4, 6, 196);
  // One text mixes data, dates, percentages and the marked groups, to show that they do not
  // disturb each other. The opening [he/she] uses up the name in mode 1, [*His/Her] still gives
  // "Tom's" afterwards, and [=He/She] stays a pronoun. Verbs are plain text and are not adjusted,
  // hence "They enjoys".
  const char* text =
      "[he/she] is [age] ([age,text]), born on [dob,d] [dob,month]. [*His/Her] attendance is [attended%]% "
      "([attended] of [total] [sessions]). [=He/She] enjoys [his/her] work; [*his/hers] is neat.";
  struct Case {
    std::int32_t gender;
    std::int32_t nameMode;
    const char* plain;
  };
  const Case cases[] = {
      {0, 1, "Tom is 11 (Eleven), born on 1 January. Tom's attendance is 91.8% (180 of 196 sessions). "
             "He enjoys his work; Toms is neat."},
      {1, 1, "Tom is 11 (Eleven), born on 1 January. Tom's attendance is 91.8% (180 of 196 sessions). "
             "She enjoys her work; Toms is neat."},
      {2, 1, "Tom is 11 (Eleven), born on 1 January. Tom's attendance is 91.8% (180 of 196 sessions). "
             "They enjoys their work; Toms is neat."},
      {1, 0, "she is 11 (Eleven), born on 1 January. Tom's attendance is 91.8% (180 of 196 sessions). "
             "She enjoys her work; Toms is neat."},
      {2, 0, "they is 11 (Eleven), born on 1 January. Tom's attendance is 91.8% (180 of 196 sessions). "
             "They enjoys their work; Toms is neat."},
  };
  for (const Case& c : cases) {
    core::CurrentStudentGender = c.gender;
    EXPECT_EQ(ResolvePronounPlaceholders(text, c.nameMode, false), c.plain) << c.gender << " " << c.nameMode;
  }
}

TEST_F(Placeholders, WordsOfAGender) {
  EXPECT_EQ(PronounWord(0), "He");
  EXPECT_EQ(PronounWord(1), "She");
  EXPECT_EQ(PronounWord(2), "They");
  // Codes outside 0 to 2 fall back to the boy's words here and in GenderNoun, whereas the gender
  // groups read them as a girl. Code that shares a gender value between the two has to allow for
  // this.
  EXPECT_EQ(PronounWord(3), "He");
  EXPECT_EQ(PronounWord(-1), "He");
  EXPECT_EQ(GenderNoun(7), "boy");
  EXPECT_EQ(GenderNoun(0), "boy");
  EXPECT_EQ(GenderNoun(1), "girl");
  EXPECT_EQ(GenderNoun(2), "non-binary student");
}

TEST_F(Placeholders, AlternativeGroups) {
  // The answer is 1 when no bracket pair with a slash between its ends is found. A closing tag
  // such as [/b] is enough for 0, an unclosed "[a/b" is not, and the search goes on past a pair
  // without a slash, as in "x [x] [he/she]".
  EXPECT_EQ(HasNoAlternativeGroups("[b]x[/b]"), 0);
  EXPECT_EQ(HasNoAlternativeGroups("a [] b"), 1);
  EXPECT_EQ(HasNoAlternativeGroups("[forename] is [age]"), 1);
  EXPECT_EQ(HasNoAlternativeGroups("[a/b"), 1);
  EXPECT_EQ(HasNoAlternativeGroups("x [x] [he/she]"), 0);
  EXPECT_EQ(HasNoAlternativeGroups(""), 1);
}

TEST_F(Placeholders, ImportedPlaceholders) {
  EXPECT_EQ(DecodeImportedPlaceholders("\x1bT is \x1bG"), "[He/She] is [he/she]");
  // The literal is split after the first escape because A is a hex digit. An unknown code and an
  // escape byte at the very end are both kept as they are.
  EXPECT_EQ(DecodeImportedPlaceholders("\x1b" "A \x1bN, \x1bK\x1bH\x1bZ \x1b"), "[forename] [surname], [him/her][his/hers]\x1bZ \x1b");
  const std::string stage = DecodeImportedPlaceholders("\x1bV \x1bM");
  EXPECT_EQ(stage, "[stage] [title]");
  // These two decode to placeholders that ReplacePlaceholders has no value for, so they stay
  // visible in the text.
  EXPECT_EQ(ReplacePlaceholders(stage, 1, false), "[stage] [title]");
}

TEST_F(Placeholders, NeutralPronouns) {
  // The capital follows the way the group is written: "He/She" gives "They", but "HIM/HER" in full
  // capitals gives small "them". "boy/girl" has no neutral word here and gives "boy".
  EXPECT_EQ(NeutralPronoun("He/She", 2), "They");
  EXPECT_EQ(NeutralPronoun("Himself/Herself", 2), "Themself");
  EXPECT_EQ(NeutralPronoun("his/hers", 2), "theirs");
  EXPECT_EQ(NeutralPronoun("HIM/HER", 2), "them");
  EXPECT_EQ(NeutralPronoun("boy/girl", 2), "boy");
  EXPECT_EQ(NeutralPronoun("she/he", 2), "????????");
  // For genders other than 2 the result is empty, which tells the caller to choose from the group
  // itself.
  EXPECT_EQ(NeutralPronoun("he/she", 0), "");
  EXPECT_EQ(NeutralPronoun("he/she", 1), "");
}

TEST_F(Placeholders, DateFields) {
  const core::DateValue date = core::MakeDate(2009, 12, 31);
  EXPECT_EQ(DateFieldText(date, "yy"), "09");
  // The year is lowered before it is cut to two digits, and the leading zero stays: 2009 - 1 =
  // 2008 gives "08".
  EXPECT_EQ(DateFieldText(date, "yy-1"), "08");
  EXPECT_EQ(DateFieldText(date, "day"), "Thursday");
  EXPECT_EQ(DateFieldText(date, "dd"), "31");
  EXPECT_EQ(DateFieldText(date, "DD"), std::nullopt);  // fields arrive in lower case
  // An unknown field gives no value rather than an empty text. That difference lets a caller leave
  // a placeholder such as [dob,xyz] as written.
  EXPECT_EQ(DateFieldText(date, ""), std::nullopt);
}

}  // namespace
}  // namespace writing
