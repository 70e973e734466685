// The placeholder language: data placeholders of the current student,
// gender groups, the neutral pronouns and age words.
#include "writing/placeholders.h"

#include <gtest/gtest.h>

#include "core/date_text.h"
#include "core/personal_settings.h"
#include "core/records.h"

namespace writing {
namespace {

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
    CurrentStudentDateOfBirth = core::MakeDate(2015, 3, 5);
    EditorBuildDate = core::MakeDate(2026, 7, 10, 9, 30);
    ClassTeacherName = "Ann, Bob and Cid";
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
      {"[forename", "[forename"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplacePlaceholders(c.text, 0, false), c.expanded) << c.text;
  EXPECT_EQ(ReplacePlaceholders("[$,Student] [$,student] [$,Form] [$,form]", 0, true), "Pupil pupil Class class");
  core::Settings.StudentSortMode = 1;
  EXPECT_EQ(ReplacePlaceholders("[name]", 0, false), "Smith, Thomas");
}

TEST_F(Placeholders, ValuesAreExpandedInTurn) {
  // A value holding a placeholder filled later in the order is filled too.
  core::SchoolDetails.name = "[surname] Academy";
  EXPECT_EQ(ReplacePlaceholders("[school]", 0, false), "Smith Academy");
}

TEST_F(Placeholders, AgesAndAttendance) {
  const core::DateFields today = core::SplitDate(core::NowDateValue());
  CurrentStudentDateOfBirth = core::MakeDate(today.year - 21, 1, 1);
  EXPECT_EQ(ReplacePlaceholders("[age] [age,text]", 0, false), "21 Twenty One");
  CurrentStudentDateOfBirth = core::MakeDate(today.year - 22, 1, 1);
  EXPECT_EQ(ReplacePlaceholders("[AGE,TEXT]", 0, false), "22");
  EXPECT_EQ(AgeWords(core::MakeDate(today.year - 7, 1, 1)), "Seven");
  EXPECT_EQ(AgeWords(0), std::to_string(today.year - 1970));

  CurrentStudentAttendance = {.attended = 180, .authorised = 10, .unauthorised = 6, .late = 4, .absences = 16,
                              .total = 196, .attendedPercent = 91.8, .authorisedPercent = 5.1,
                              .unauthorisedPercent = 3.1, .latePercent = 2.0408, .absencesPercent = 8.16};
  EXPECT_EQ(ReplacePlaceholders("[attended] [authorised] [unauthorised] [late] [absences] [total]", 0, false),
            "180 10 6 4 16 196");
  EXPECT_EQ(ReplacePlaceholders("[attended%] [authorised%] [unauthorised%] [late%] [absences%] [total%]", 0, false),
            "91.8 5.1 3.1 2 8.2 [total%]");
}

TEST_F(Placeholders, GenderGroupsFollowTheStudentsGender) {
  struct Case {
    std::int32_t gender;
    const char* text;
    const char* resolved;
  };
  const Case cases[] = {
      {1, "[he/she] [his/her]", "she her"},
      {0, "[He/She] [himself/herself]", "He himself"},
      {2, "[he/she]", "they"},
      {2, "[He/She]", "They"},
      {2, "[HIS/HER]", "their"},
      {2, "[he/she/they]", "they"},
      {2, "[she/he]", "????????"},
      {1, "[he/]", ""},
      {0, "[=he/she] [*he/she]", "=he *he"},  // every group holding "/" is resolved by its fields
      {1, "a [b] c [x[he/she]y] d", "a [b] c [xshey] d"},
      {0, "[/b]bold", "bold"},
      {1, "[he/she", "[he/she"},
  };
  for (const Case& c : cases) {
    core::CurrentStudentGender = c.gender;
    EXPECT_EQ(ReplacePlaceholders(c.text, 1, false), c.resolved) << c.text;
  }
  core::CurrentStudentGender = core::GenderGirl;
  EXPECT_EQ(ReplacePlaceholders("[he/she]", 0, false), "[he/she]");
}

TEST_F(Placeholders, NeutralPronouns) {
  EXPECT_EQ(NeutralPronoun("He/She", 2), "They");
  EXPECT_EQ(NeutralPronoun("Himself/Herself", 2), "Themself");
  EXPECT_EQ(NeutralPronoun("his/hers", 2), "theirs");
  EXPECT_EQ(NeutralPronoun("HIM/HER", 2), "them");
  EXPECT_EQ(NeutralPronoun("boy/girl", 2), "boy");
  EXPECT_EQ(NeutralPronoun("she/he", 2), "????????");
  EXPECT_EQ(NeutralPronoun("he/she", 0), "");
  EXPECT_EQ(NeutralPronoun("he/she", 1), "");
}

TEST_F(Placeholders, DateFields) {
  const core::DateValue date = core::MakeDate(2009, 12, 31);
  EXPECT_EQ(DateFieldText(date, "yy"), "09");
  EXPECT_EQ(DateFieldText(date, "yy-1"), "08");
  EXPECT_EQ(DateFieldText(date, "day"), "Thursday");
  EXPECT_EQ(DateFieldText(date, "dd"), "31");
  EXPECT_EQ(DateFieldText(date, "DD"), std::nullopt);  // fields arrive in lower case
  EXPECT_EQ(DateFieldText(date, ""), std::nullopt);
}

}  // namespace
}  // namespace writing
