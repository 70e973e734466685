// The student wizard's rules without its window: the rows a pasted list of
// names gives, and what Ok makes of a row against the stored students.
#include "roster/student_wizard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "core/date_text.h"
#include "core/forename_genders.h"
#include "core/records.h"
#include "roster/student_wizard_events.h"

namespace {

using roster::PlanWizardRow;
using roster::WizardRow;
using roster::WizardRowOutcome;

class WizardRules : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any other value than 1 and 2 names no gender.
    core::ForenameGenderMap = {{"john", 1}, {"ali", 1}, {"mary", 2}, {"sam", 0}, {"kim", 9}};
    core::FormList.Clear();
    core::FormRecord form;
    form.id = 4;
    form.name = "7 Blue";
    core::FormList.Add(form);
    core::StudentList.Clear();
    core::StudentRecord stored;
    stored.id = 12;
    stored.upn = " K8231000 ";
    stored.forename = "Alexandra";
    stored.knownas = "Sasha";
    stored.surname = "Petrov";
    stored.dob = core::MakeDate(2011, 9, 27);
    stored.gender = 1;
    stored.form_id = 4;
    stored.profile_id = 6;
    stored.year_id = 5;
    stored.image_id = 30;
    stored.email = "home@example.org";
    stored.copies = 2;
    core::StudentList.Add(stored);
  }
  void TearDown() override {
    core::ForenameGenderMap.clear();
    core::FormList.Clear();
    core::StudentList.Clear();
  }

  static WizardRow Row(std::string upn, std::string forename, std::string knownAs, std::string surname,
                       std::string dob, std::string pronouns, std::string form, std::string email = "") {
    return {upn, forename, knownAs, surname, dob, pronouns, form, email, "", ""};
  }
};

TEST_F(WizardRules, PastedNamesGiveOneRowPerNameWithTheGuessedPronoun) {
  struct Case {
    const char* line;
    const char* forename;
    const char* surname;
    const char* pronouns;
  };
  const Case cases[] = {
      {"Smith, John", "John", "Smith", "He"},
      {"John Smith", "John", "Smith", "He"},
      {"  Mary Ann\xC2\xA0" "Jones  ", "Mary Ann", "Jones", "- - -"},
      {"Mary", "Mary", "", "She"},
      {"Jones ,  Mary , 7B", "Mary", "Jones", "She"},
      {"Sam Lee", "Sam", "Lee", "- - -"},
      {"Zebedee Quill", "Zebedee", "Quill", "- - -"},
      {"Kim Park", "Kim", "Park", "- - -"},
  };
  for (const Case& c : cases) {
    const auto rows = roster::PastedStudentRows(c.line, "7 Blue");
    ASSERT_EQ(rows.size(), 1u) << c.line;
    const WizardRow expected = Row("- - -", c.forename, c.forename, c.surname, "- - -", c.pronouns, "7 Blue");
    EXPECT_EQ(rows[0], expected) << c.line;
  }
  // Line feeds, carriage returns and blank lines between the names.
  EXPECT_EQ(roster::PastedStudentRows("Smith, John\r\n\r\n   \nAli Khan\rMary", "- - -").size(), 3u);
  EXPECT_TRUE(roster::PastedStudentRows(" \r\n\t", "- - -").empty());
}

// One pronoun vocabulary: the cells and combo use He, She and They; other
// words for the same are read as them.
TEST_F(WizardRules, PronounWordsAreReadByTheirFirstLetter) {
  struct Case {
    const char* text;
    std::int32_t code;
  };
  const Case cases[] = {{"He", 1},   {"Male", 1},  {"boy", 1},   {"She", 2},   {"Female", 2}, {"girl", 2},
                        {"They", 3}, {"they", 3},  {"- - -", 0}, {"", 0},      {"X", 0}};
  for (const Case& c : cases) EXPECT_EQ(roster::WizardPronounCode(c.text), c.code) << c.text;
  EXPECT_EQ(roster::WizardPronounWord(2), "She");
  EXPECT_EQ(roster::WizardPronounWord(0), "- - -");
}

TEST_F(WizardRules, ARowWithAStoredUpnChangesThatStudentAndKeepsWhatItLeavesEmpty) {
  // Typed in lower case, with blanks: still the stored student.
  const auto plan = PlanWizardRow(Row(" k8231000", "- - -", "- - -", "- - -", "- - -", "- - -", "- - -"), false, {});
  ASSERT_EQ(plan.outcome, WizardRowOutcome::kUpdate);
  const core::StudentRecord& s = plan.student;
  EXPECT_EQ(s.id, 12);
  EXPECT_EQ(s.upn, "K8231000");
  EXPECT_EQ(s.forename, "Alexandra");
  EXPECT_EQ(s.knownas, "Sasha");
  EXPECT_EQ(s.surname, "Petrov");
  EXPECT_EQ(s.dob, core::MakeDate(2011, 9, 27));
  EXPECT_EQ(s.gender, 1);
  EXPECT_EQ(s.form_id, 4);
  EXPECT_EQ(s.image_id, 30);
  EXPECT_EQ(s.email, "home@example.org");
  EXPECT_EQ(s.copies, 2);
  // The wizard has no cells for the student's own layout and year.
  EXPECT_EQ(s.profile_id, 6);
  EXPECT_EQ(s.year_id, 5);

  // What the row gives replaces the stored values; a date that could not be
  // read keeps the stored one.
  const auto changed =
      PlanWizardRow(Row("K8231000", "Alex", "Sasha Lee", "Peters", "", "They", "7 blue", "a@b.org"), false, {});
  ASSERT_EQ(changed.outcome, WizardRowOutcome::kUpdate);
  EXPECT_EQ(changed.student.forename, "Alex");
  EXPECT_EQ(changed.student.knownas, "Sasha Lee");
  EXPECT_EQ(changed.student.surname, "Peters");
  EXPECT_EQ(changed.student.dob, core::MakeDate(2011, 9, 27));
  EXPECT_EQ(changed.student.gender, 2);
  EXPECT_EQ(changed.student.email, "a@b.org");
}

TEST_F(WizardRules, NewStudentsNeedAFormAndPronouns) {
  struct Case {
    WizardRow row;
    bool rowsWithoutUpn;
    WizardRowOutcome outcome;
  };
  const Case cases[] = {
      {Row("n1", "Mary Ann", "- - -", "Jones", "03/09/2012", "She", "7 Blue"), false, WizardRowOutcome::kAdd},
      {Row("N2", "Ali", "- - -", "Khan", "- - -", "- - -", "7 Blue"), false, WizardRowOutcome::kIncomplete},
      {Row("N3", "Ali", "- - -", "Khan", "- - -", "He", "- - -"), false, WizardRowOutcome::kIncomplete},
      {Row("N4", "Ali", "- - -", "Khan", "- - -", "He", "8 Red"), false, WizardRowOutcome::kIncomplete},
      {Row("- - -", "Ali", "- - -", "Khan", "- - -", "He", "7 Blue"), false, WizardRowOutcome::kNoUpn},
      {Row(" ", "Ali", "- - -", "Khan", "- - -", "He", "7 Blue"), true, WizardRowOutcome::kAdd},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlanWizardRow(c.row, c.rowsWithoutUpn, {}).outcome, c.outcome) << c.row[0] << " " << c.row[5];

  const auto added = PlanWizardRow(cases[0].row, false, {});
  EXPECT_EQ(added.student.id, 0);
  EXPECT_EQ(added.student.upn, "N1");
  EXPECT_EQ(added.student.knownas, "Mary");  // an empty known-as name: the forename's first word
  EXPECT_EQ(added.student.dob, core::MakeDate(2012, 9, 3));
  EXPECT_EQ(added.student.gender, 1);
  EXPECT_EQ(added.student.form_id, 4);
  EXPECT_EQ(added.student.profile_id, 0);
  EXPECT_EQ(added.student.year_id, 0);
  EXPECT_EQ(added.student.image_id, 0);
  EXPECT_EQ(added.student.copies, 1);
}

// A UPN added earlier in the same run is not sent again (the added student's
// id is not known before the list is downloaded again).
TEST_F(WizardRules, AUpnAddedEarlierInTheRunIsRefused) {
  const std::set<std::string> added = {"N1"};
  EXPECT_EQ(PlanWizardRow(Row("n1 ", "Mary", "- - -", "Jones", "- - -", "She", "7 Blue"), false, added).outcome,
            WizardRowOutcome::kRepeatedUpn);
  EXPECT_EQ(PlanWizardRow(Row("N5", "Mary", "- - -", "Jones", "- - -", "She", "7 Blue"), false, added).outcome,
            WizardRowOutcome::kAdd);
}

}  // namespace
