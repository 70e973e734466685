/*
 * Checks how the built-in templates fill the school's subject list, how the school's override text
 * renames those entries, and how subject names are reduced to keys for the teacher's set. The
 * functions under test take their input from globals and leave their results there, so the fixture
 * resets that state before each test. A test sets up the list or the text, makes the call, then
 * reads the outcome back through the two lookup helpers.
 */
#include "core/subject_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/builtin_tables.h"
#include "core/records.h"
#include "school_state.h"

namespace core {
namespace {

class SubjectListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetSchoolState();
    UserSubjectSet.clear();
  }
};

const SubjectRecord* Subject(std::int32_t id) {
  return SubjectList.FindKeep([id](const SubjectRecord& s) { return s.id == id; });
}

// Returns a reference, so it has no null to give for an unknown id; the exception fails the
// calling test instead.
const TemplateSubjectRecord& Template(std::int32_t id) {
  for (const TemplateSubjectRecord& t : TemplateSubjectList) {
    if (t.id == id) return t;
  }
  throw std::logic_error("no template");
}

TEST_F(SubjectListTest, BuiltInSubjectsHaveNegatedIdsAndLeaveOutTemplate41) {
  AppendTemplateSubjects();
  // One fewer than the templates, because template 41 is left out and nothing else is.
  EXPECT_EQ(SubjectList.size(), TemplateSubjectList.size() - 1);
  EXPECT_EQ(Subject(-41), nullptr);
  EXPECT_EQ(SubjectList[0].id, -TemplateSubjectList[0].id);
  const SubjectRecord* maths = Subject(-20);
  ASSERT_NE(maths, nullptr);
  EXPECT_EQ(maths->name, Template(20).name);
  EXPECT_EQ(maths->templateName, Template(20).name);
  EXPECT_EQ(maths->bank, Template(20).title);
  EXPECT_EQ(maths->templateBank, Template(20).title);
  for (const SubjectRecord& s : SubjectList) EXPECT_LT(s.id, 0);
}

TEST_F(SubjectListTest, OverridesRenameAndAreUndoneWhenRemoved) {
  AppendTemplateSubjects();
  SchoolDetails.vsubjects =
      "3\tMovement\tPE bank\r"
      "  25\tLocal History  \r"       // only a number and a name: empty bank
      "\r"
      "999\tNo such subject\tx\r"      // matches nothing
      "21\tScience & Nature\tScience bank";
  ApplySubjectOverrides();
  EXPECT_EQ(Subject(-3)->name, "Movement");
  EXPECT_EQ(Subject(-3)->bank, "PE bank");
  EXPECT_EQ(Subject(-25)->name, "Local History");
  EXPECT_EQ(Subject(-25)->bank, "");
  EXPECT_EQ(Subject(-21)->name, "Science & Nature");  // applied to the end of the text

  // An empty text must bring back the template's own name and bank, so applying cannot just add to
  // what earlier overrides left.
  SchoolDetails.vsubjects.clear();
  ApplySubjectOverrides();
  EXPECT_EQ(Subject(-3)->name, Template(3).name);
  EXPECT_EQ(Subject(-3)->bank, Template(3).title);
  EXPECT_EQ(Subject(-25)->name, Template(25).name);
}

TEST_F(SubjectListTest, OverridesAppliedByAppendAndLinesEndedByCrLf) {
  // A first line of 5000 blanks and the \n left after each \r must not spoil the numbers 3 and 25.
  // Nothing here calls ApplySubjectOverrides: appending has to apply the text itself.
  SchoolDetails.vsubjects = std::string(5000, ' ') + "\r\n3\tMovement\tPE\r\n25\tLocal\tH\r\n";
  AppendTemplateSubjects();
  EXPECT_EQ(Subject(-3)->name, "Movement");
  EXPECT_EQ(Subject(-25)->bank, "H");
}

TEST_F(SubjectListTest, OverridesTouchOnlyBuiltInSubjectsAndKeepThePosition) {
  AppendTemplateSubjects();
  testing::AddSubject(7, "Forest School", "Outdoor");
  SubjectList.SetCurrentIndex(2);
  // Negating this number gives 7, the id of the school's own subject, which must not be renamed.
  SchoolDetails.vsubjects = "-7\tRenamed\tx";
  ApplySubjectOverrides();
  EXPECT_EQ(Subject(7)->name, "Forest School");
  EXPECT_EQ(SubjectList.CurrentIndex(), 2u);
}

TEST_F(SubjectListTest, NormalisedNames) {
  EXPECT_EQ(NormaliseSubjectNameKey("Art [c]"), "art");
  EXPECT_EQ(NormaliseSubjectNameKey(" Design and Technology"), "designandtechnology");
  EXPECT_EQ(NormaliseSubjectNameKey("Maths [Set 1]"), "maths");
  EXPECT_EQ(NormaliseSubjectNameKey("Shape, Space & Measures"), "shapespace&measures");
  EXPECT_EQ(NormaliseSubjectNameKey("[Set 1]"), "");
}

TEST_F(SubjectListTest, TeacherSubjectSet) {
  // The empty piece between the two commas and "[x]", whose key is empty, must both stay out of
  // the set.
  UserSubjectsText = "Art [c], Design and Technology,,[x]";
  RebuildSubjectNameSet();
  EXPECT_EQ(UserSubjectSet, (std::set<std::string, std::less<>>{"art", "designandtechnology"}));

  // With no text of the teacher's, the set is filled from the subject list, built-in and added
  // subjects alike.
  UserSubjectsText.clear();
  AppendTemplateSubjects();
  testing::AddSubject(7, "Forest School");
  RebuildSubjectNameSet();
  EXPECT_TRUE(UserSubjectSet.contains("forestschool"));
  EXPECT_TRUE(UserSubjectSet.contains("mathematics"));
  EXPECT_TRUE(UserSubjectSet.contains("grid0"));
}

}  // namespace
}  // namespace core
