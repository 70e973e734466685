/*
 * Checks the lookups that turn an id or login into a name, image id, count or combo box filling by
 * reading lists shared across the program. A test starts from reset state, adds a few records with
 * the Add helpers, calls the lookups and compares the results. Beyond the returned value, the
 * tests pin down a list's current element: some lookups restore it, while others leave it where
 * their walk stopped. An absent record gives a fallback value instead of a failure.
 */
#include "core/record_lookups.h"

#include <gtest/gtest.h>

#include "core/records.h"
#include "school_state.h"

namespace core {
namespace {

using testing::AddForm;
using testing::AddLayout;
using testing::AddReport;
using testing::AddStudent;
using testing::AddSubject;

// The lists are globals, so records added by one test would still be there for the next. SetUp
// resets them before each test body runs.
class RecordLookupsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ResetSchoolState(); }
};

// Returns the reference that UserList.Add gives. The address is built from u.login because the
// login parameter has already been moved from, and it keeps the letter case of the login.
UserRecord& AddUser(std::int32_t id, std::string login, std::string fullname, std::int32_t image = 0) {
  UserRecord u;
  u.id = id;
  u.login = std::move(login);
  u.fullname = std::move(fullname);
  u.email = u.login + "@school.test";
  u.image_id = image;
  return UserList.Add(std::move(u));
}

// Forms and layouts lose a leading "!" in the returned name, while reports keep it. A missing
// student has its own text instead of "- - -".
TEST_F(RecordLookupsTest, NamesByIdAndTheirAbsentTexts) {
  AddForm(1, "3A");
  AddForm(2, "!Old form");
  AddLayout(7, "!Hidden layout");
  AddLayout(8, "Standard");
  AddReport(20, "!Summer 2019");
  AddReport(21, "Autumn 2025");
  AddStudent(100, "Amy", "Jones");
  AddStudent(101, "", "Smith");
  AddUser(5, "MRSB", "Mrs Brown");

  EXPECT_EQ(FormNameById(1), "3A");
  EXPECT_EQ(FormNameById(2), "Old form");
  EXPECT_EQ(FormNameById(99), "- - -");
  EXPECT_EQ(LayoutNameById(7), "Hidden layout");
  EXPECT_EQ(LayoutNameById(8), "Standard");
  EXPECT_EQ(LayoutNameById(0), "- - -");
  EXPECT_EQ(ReportNameById(20), "!Summer 2019");  // the mark stays
  EXPECT_EQ(ReportNameById(22), "- - -");
  EXPECT_EQ(StudentNameById(100), "Amy Jones");
  EXPECT_EQ(StudentNameById(101), " Smith");
  EXPECT_EQ(StudentNameById(102), "*DELETED*");
  EXPECT_EQ(UsernameById(5), "MRSB");
  EXPECT_EQ(UsernameById(6), "- - -");
}

TEST_F(RecordLookupsTest, MissingOrHiddenTests) {
  AddForm(1, "3A");
  AddForm(2, "!Old");
  AddLayout(7, "!Hidden");
  AddLayout(8, "Shown");
  AddReport(20, "!Past");
  AddReport(21, "Now");
  EXPECT_FALSE(IsFormMissingOrHidden(1));
  EXPECT_TRUE(IsFormMissingOrHidden(2));
  EXPECT_TRUE(IsFormMissingOrHidden(3));
  EXPECT_TRUE(IsLayoutMissingOrHidden(7));
  EXPECT_FALSE(IsLayoutMissingOrHidden(8));
  EXPECT_TRUE(IsReportMissingOrHidden(0));
  EXPECT_TRUE(IsReportMissingOrHidden(20));
  EXPECT_FALSE(IsReportMissingOrHidden(21));
  EXPECT_EQ(CountVisibleReports(), 1);
  ReportList.Clear();
  EXPECT_EQ(CountVisibleReports(), 0);
}

TEST_F(RecordLookupsTest, UserLookups) {
  AddUser(1, "Admin", "   ", 40);
  AddUser(2, "jsmith", "John Smith", 41);
  AddUser(3, "last", "Last User", 42);
  // The stored full name is three spaces. False returns it untouched, while true replaces a blank
  // name with the login; user 2 has a real name and keeps it.
  EXPECT_EQ(UserFullNameById(1, false), "   ");
  EXPECT_EQ(UserFullNameById(1, true), "Admin");
  EXPECT_EQ(UserFullNameById(2, true), "John Smith");
  EXPECT_EQ(UserFullNameById(9, true), "");
  EXPECT_EQ(UserFullNameByLogin("JSMITH", "nobody"), "John Smith");
  EXPECT_EQ(UserFullNameByLogin("jsmyth", "nobody"), "nobody");
  EXPECT_EQ(UserEmailByLogin("admin", "-"), "Admin@school.test");
  EXPECT_EQ(UserEmailByLogin("x", "-"), "-");

  // UserImageIdById leaves the list at the record found, or on the last one.
  UserList.SetCurrentIndex(0);
  EXPECT_EQ(UserImageIdById(2), 41);
  EXPECT_EQ(UserList.Current()->id, 2);
  EXPECT_EQ(UserImageIdById(9), 0);
  EXPECT_EQ(UserList.Current()->id, 3);
  UserList.SetCurrentIndex(0);
  // Id 0 returns before touching the list. A walk without a hit would have ended on id 3, as it
  // did for id 9.
  EXPECT_EQ(UserImageIdById(0), 0);  // no walk
  EXPECT_EQ(UserList.Current()->id, 1);
}

// These lookups must leave the current element alone, because a caller may be walking the same
// list and would skip or repeat records if its position moved.
TEST_F(RecordLookupsTest, KeepingLookupsRestoreTheCurrentElement) {
  AddForm(1, "3A", 0, 4);
  AddForm(2, "3B");
  AddLayout(7, "L");
  AddLayout(8, "M");
  AddReport(20, "R");
  AddReport(21, "S");
  AddStudent(100, "Amy", "Jones", 1);
  AddStudent(101, "Ben", "Brown", 1);
  AddSubject(-5, "Mathematics");
  AddSubject(3, "Forest School");
  AddUser(1, "a", "A");
  AddUser(2, "b", "B");
  // The starting positions differ from the records looked up below: forms start at index 1 while
  // id 1 sits at index 0. A lookup that failed to restore the position would therefore show.
  FormList.SetCurrentIndex(1);
  LayoutList.SetCurrentIndex(0);
  ReportList.SetCurrentIndex(0);
  StudentList.SetCurrentIndex(0);
  SubjectList.SetCurrentIndex(1);
  UserList.SetCurrentIndex(0);

  FormNameById(1);
  FormImageIdById(1);
  FormYearNameById(1);
  IsFormMissingOrHidden(99);
  LayoutNameById(8);
  IsLayoutMissingOrHidden(8);
  ReportNameById(21);
  IsReportMissingOrHidden(21);
  CountVisibleReports();
  StudentNameById(101);
  CountActiveStudents(1);
  SubjectNameById(-5);
  SubjectNumberById(-5);
  UsernameById(2);
  UserFullNameById(2, true);
  UserFullNameByLogin("b", "");
  UserEmailByLogin("b", "");

  EXPECT_EQ(FormList.CurrentIndex(), 1u);
  EXPECT_EQ(LayoutList.CurrentIndex(), 0u);
  EXPECT_EQ(ReportList.CurrentIndex(), 0u);
  EXPECT_EQ(StudentList.CurrentIndex(), 0u);
  EXPECT_EQ(SubjectList.CurrentIndex(), 1u);
  EXPECT_EQ(UserList.CurrentIndex(), 0u);
}

// The "* " mark goes on the subjects with ids 3 and 0 but not on -5, so 0 falls on the marked
// side. An absent id gives "- - -" without the mark.
TEST_F(RecordLookupsTest, SubjectLookups) {
  AddSubject(-5, "Mathematics", "Maths bank");
  AddSubject(3, "Forest School", "");
  AddSubject(0, "Zero");
  SubjectList[1].layoutOrder = 4;

  EXPECT_EQ(SubjectNameById(-5), "Mathematics");
  EXPECT_EQ(SubjectNameById(3), "* Forest School");
  EXPECT_EQ(SubjectNameById(0), "* Zero");
  EXPECT_EQ(SubjectNameById(9), "- - -");
  EXPECT_EQ(SubjectNumberById(3), 4);
  EXPECT_EQ(SubjectNumberById(9), 0);

  SubjectList.SetCurrentIndex(0);
  EXPECT_EQ(SubjectNameByIdMarkOptional(3, true), "Forest School");
  EXPECT_EQ(SubjectList.Current()->id, 3);
  EXPECT_EQ(SubjectNameByIdMarkOptional(3, false), "* Forest School");
  EXPECT_EQ(SubjectNameByIdMarkOptional(9, false), "- - -");
  EXPECT_EQ(SubjectList.Current()->id, 0);  // the walk ended on the last subject

  EXPECT_EQ(SubjectBankById(-5), "Maths bank");
  EXPECT_EQ(SubjectList.Current()->id, -5);
  EXPECT_EQ(SubjectBankById(3), "");
  EXPECT_EQ(SubjectBankById(9), "- - -");
}

TEST_F(RecordLookupsTest, CountsAndYears) {
  AddForm(1, "3A", 0, 4);
  AddForm(2, "3B", 0, 99);
  AddStudent(100, "A", "A", 1);
  AddStudent(101, "B", "B", 1).deleted_id = 7;
  AddStudent(102, "C", "C", 0);
  AddStudent(103, "D", "D", 2);
  EXPECT_EQ(CountActiveStudents(1), 1);
  EXPECT_EQ(CountActiveStudents(2), 1);
  // Form id 0 counts students who are in some form: 100 and 103 make 2. Student 102 has form 0 and
  // is left out, and 101 is out because its deleted_id is not 0.
  EXPECT_EQ(CountActiveStudents(0), 2);  // any form, not deleted
  EXPECT_EQ(CountActiveStudents(5), 0);

  EXPECT_EQ(YearNameById(-2), "Nursery 1");
  EXPECT_EQ(YearNameById(99), "- - -");
  EXPECT_EQ(FormYearNameById(1), YearNameById(4));
  EXPECT_EQ(FormYearNameById(2), "- - -");  // year not in the list
  EXPECT_EQ(FormYearNameById(3), "- - -");
}

TEST_F(RecordLookupsTest, ImageIds) {
  AddForm(1, "3A").image_id = 77;
  EXPECT_EQ(FormImageIdById(1), 77);
  EXPECT_EQ(FormImageIdById(2), 0);
  EXPECT_EQ(FormImageIdById(0), 0);
}

TEST_F(RecordLookupsTest, StateTextsAndSeasons) {
  EXPECT_EQ(DocumentStateText(0), "Not started");
  EXPECT_EQ(DocumentStateText(1), "Empty");
  EXPECT_EQ(DocumentStateText(2), "Started");
  EXPECT_EQ(DocumentStateText(3), "Finished");
  EXPECT_EQ(DocumentStateText(4), "- - -");
  EXPECT_EQ(DocumentStateText(-1), "- - -");

  // Indexed by month number, so entry 0 is only padding. January to April give 1, May to July 0,
  // and August to December 2.
  const int expected[13] = {0, 1, 1, 1, 1, 0, 0, 0, 2, 2, 2, 2, 2};
  for (int month = 1; month <= 12; ++month) {
    EXPECT_EQ(SeasonOfCurrentMonth(MakeDate(2025, month, 15)), expected[month]) << month;
  }
}

// The calls pass the requested id, whether to keep the shown choice, the id shown before, and
// whether a "- - -" entry comes first. Subjects -1 and 5 get no entry because their names start
// with "!".
TEST_F(RecordLookupsTest, SubjectComboItems) {
  AddSubject(-1, "!Hidden built-in");
  AddSubject(-2, "English");
  AddSubject(4, "Forest School");
  AddSubject(5, "!Old club");

  // Without "none" and nothing chosen, the first subject shown is chosen.
  ComboFill fill = BuildSubjectComboItems(0, false, std::nullopt, false);
  ASSERT_EQ(fill.items.size(), 2u);
  EXPECT_EQ(fill.items[0].text, "English");
  EXPECT_EQ(fill.items[0].data, -2);
  EXPECT_EQ(fill.items[1].text, "* Forest School");
  EXPECT_EQ(fill.selected, 0u);
  EXPECT_EQ(fill.chosen, -2);

  fill = BuildSubjectComboItems(4, false, std::nullopt, true);
  ASSERT_EQ(fill.items.size(), 3u);
  EXPECT_EQ(fill.items[0].text, "- - -");
  EXPECT_EQ(fill.items[0].data, 0);
  EXPECT_EQ(fill.selected, 2u);

  // With "none" and nothing chosen, "- - -" is selected.
  fill = BuildSubjectComboItems(0, false, std::nullopt, true);
  EXPECT_EQ(fill.selected, 0u);
  EXPECT_EQ(fill.chosen, 0);

  // Refreshed as one of a group: the combo keeps what it showed.
  fill = BuildSubjectComboItems(-2, true, 4, true);
  EXPECT_EQ(fill.selected, 2u);
  EXPECT_EQ(fill.chosen, 4);

  // A subject that is not listed (hidden) selects the first entry.
  fill = BuildSubjectComboItems(5, false, std::nullopt, false);
  EXPECT_EQ(fill.selected, 0u);
  // chosen keeps the requested 5 although entry 0 is selected, so the selected entry's data and
  // chosen can differ.
  EXPECT_EQ(fill.chosen, 5);

  SubjectList.Clear();
  fill = BuildSubjectComboItems(4, false, std::nullopt, false);
  ASSERT_EQ(fill.items.size(), 1u);
  EXPECT_EQ(fill.items[0].text, "- - -");
}

TEST_F(RecordLookupsTest, YearComboItems) {
  SchoolDetails.class_ = 0;
  ComboFill fill = BuildYearComboItems(-3, false, std::nullopt, true);
  // Seventeen years plus the extra first entry with data -3, whose wording follows class_. The
  // size is asserted before the items are indexed, so a short list stops the test here.
  ASSERT_EQ(fill.items.size(), 18u);
  EXPECT_EQ(fill.items[0].text, "Use form setting");
  EXPECT_EQ(fill.items[0].data, -3);
  EXPECT_EQ(fill.selected, 0u);
  EXPECT_EQ(fill.items[1].text, "Nursery 1");

  SchoolDetails.class_ = 1;
  fill = BuildYearComboItems(-3, false, std::nullopt, true);
  EXPECT_EQ(fill.items[0].text, "Use class setting");

  fill = BuildYearComboItems(3, false, std::nullopt, false);
  ASSERT_EQ(fill.items.size(), 17u);
  EXPECT_EQ(fill.items[fill.selected].data, 3);

  // Kept choice: the selected entry's data, or -3 (not listed: the first entry).
  fill = BuildYearComboItems(3, true, 5, false);
  EXPECT_EQ(fill.items[fill.selected].data, 5);
  fill = BuildYearComboItems(3, true, std::nullopt, false);
  EXPECT_EQ(fill.chosen, -3);
  EXPECT_EQ(fill.selected, 0u);
}

TEST_F(RecordLookupsTest, SeasonComboItems) {
  ComboFill fill = BuildSeasonComboItems(2, false, std::nullopt);
  ASSERT_EQ(fill.items.size(), 3u);
  EXPECT_EQ(fill.items[0].text, "Summer");
  EXPECT_EQ(fill.items[1].text, "Spring");
  EXPECT_EQ(fill.items[2].text, "Winter");
  EXPECT_EQ(fill.selected, 2u);
  // A request of -1 falls back to the season in the last argument, or to the first entry without
  // one. With true, that argument wins even over a valid request of 2. The unlisted 7 also selects
  // entry 0.
  EXPECT_EQ(BuildSeasonComboItems(-1, false, 1).selected, 1u);
  EXPECT_EQ(BuildSeasonComboItems(-1, false, std::nullopt).selected, 0u);
  EXPECT_EQ(BuildSeasonComboItems(2, true, 1).selected, 1u);
  EXPECT_EQ(BuildSeasonComboItems(7, false, std::nullopt).selected, 0u);
}

}  // namespace
}  // namespace core
