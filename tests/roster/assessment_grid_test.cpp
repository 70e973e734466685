// The assessment grid's rows and columns as the build makes them, and how a
// cell of a row text is read and coloured.
#include "roster/assessment_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "core/records.h"
#include "core/school_state.h"
#include "core/student_array.h"

namespace roster {
namespace {

using core::testing::AddForm;
using core::testing::AddLayout;
using core::testing::AddReport;
using core::testing::AddStudent;
using core::testing::AddSubject;

class AssessmentRows : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::ResetSchoolState();
    AddForm(1, "3A", 41);
    AddReport(10, "Summer 2025", core::SeasonSummer);
    core::SchoolDetails.report = 10;
    core::CurrentReportId = 10;
    core::CurrentReportLayoutId = core::SeasonSummer;
  }
  void TearDown() override { core::testing::ResetSchoolState(); }

  // The student as the array holds it (its own layout, else its form's).
  static void List(std::int32_t id, std::int32_t formId, std::int32_t layoutId = 0) {
    core::StudentRecord& s = core::StudentArray[static_cast<std::size_t>(core::StudentArrayCount++)];
    s = core::StudentRecord{};
    s.id = id;
    s.form_id = formId;
    s.profile_id = layoutId;
  }
  static void Status(std::int32_t student, std::int32_t subject, std::int32_t judgement, std::string text,
                     std::int32_t report = 10) {
    core::ParagraphStatusRecord p;
    p.report_id = report;
    p.student_id = student;
    p.subject_id = subject;
    p.assessment_id = judgement;
    p.assesstext = std::move(text);
    core::ParagraphStatusList.Add(std::move(p));
  }
};

TEST_F(AssessmentRows, EachSectionGivesItsSubjectsValueFromTheFirstSourceThatHasIt) {
  AddSubject(1, "English");
  AddSubject(2, "!Forest School [club]");
  AddSubject(3, "English>Reading");
  AddSubject(4, "art");
  // English twice, a grid of Forest School, a title, a switched-off text, an
  // unknown subject, Reading and Art.
  AddLayout(41, "Full").sectionlist = "6,1,1:6,1,1:12,0,2:0,0,4:*6,1,4:6,1,99:6,1,3:6,0,4";
  AddLayout(42, "Empty");
  List(100, 1);
  List(101, 0, 42);
  List(102, 0, 77);  // a layout the school does not have
  List(103, 0);      // neither a layout nor a form

  Status(100, 1, 3, "");
  Status(100, 2, 1, "Working towards", 9);  // another period
  core::PendingSaveRecord pending;
  pending.report = 10;
  pending.student = 100;
  pending.subject = 2;
  pending.assessment = 1;
  pending.assesstext = "replaced";
  pending.invalid = 1;
  core::PendingSaveList.Add(pending);
  pending.assesstext = "Working towards";
  pending.invalid = 0;
  core::PendingSaveList.Add(pending);
  core::ParagraphRecord loaded;
  loaded.report_id = 10;
  loaded.student_id = 100;
  loaded.subject_id = 3;
  loaded.assessment_id = 0;
  loaded.assesstext = "Fluent";
  core::ParagraphMap["77"] = loaded;

  const std::string columns = BuildAssessmentRows();
  EXPECT_EQ(core::StudentArray[0].assessmentText, "|1,3,|1,3,|2,1,Working towards|3,0,Fluent|4,0,|");
  EXPECT_EQ(core::StudentArray[1].assessmentText, "|");
  EXPECT_EQ(core::StudentArray[2].assessmentText, "|");
  EXPECT_EQ(core::StudentArray[3].assessmentText, "|");
  // By the whole name without "!", cut before "[", whatever the case; titled
  // after the first ">".
  EXPECT_EQ(columns, "art~4|English~1|Reading~3|Forest School ~2|");
}

TEST_F(AssessmentRows, ACellIsReadFromItsSubjectsFirstEntry) {
  const std::string row = "|1,3,|12,2,Secure, with help|2,0,Fluent|1,1,second|";
  const struct {
    std::int32_t subject;
    bool found;
    std::string_view first;
    std::string_view second;
  } cases[] = {
      {1, true, "3", ""},
      {12, true, "2", "Secure, with help"},
      {2, true, "0", "Fluent"},
      {5, false, "", ""},
      {22, false, "", ""},  // "|2," inside "|12," is not subject 2's
  };
  for (const auto& c : cases) {
    const GridCellText cell = FindGridCell(row, c.subject);
    EXPECT_EQ(cell.found, c.found) << c.subject;
    EXPECT_EQ(cell.first, c.first) << c.subject;
    EXPECT_EQ(cell.second, c.second) << c.subject;
  }
  EXPECT_FALSE(FindGridCell("|", 1).found);
}

TEST_F(AssessmentRows, JudgementsHaveTheirWordAndEachStylesColour) {
  const struct {
    std::int32_t judgement;
    std::string_view word;
    plat::Colour first;
    plat::Colour other;
  } cases[] = {
      {1, "BELOW", plat::RGB(242, 33, 33), plat::RGB(255, 128, 128)},
      {2, "AT", plat::RGB(254, 170, 0), plat::RGB(255, 208, 112)},
      {3, "ABOVE", plat::RGB(116, 170, 1), plat::RGB(64, 160, 64)},
      {0, "", plat::kWhite, plat::kWhite},
      {4, "", plat::kWhite, plat::kWhite},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JudgementWord(c.judgement), c.word);
    EXPECT_EQ(JudgementColour(c.judgement, 1), c.first) << c.judgement;
    for (std::int32_t style : {0, 2, -1}) EXPECT_EQ(JudgementColour(c.judgement, style), c.other) << c.judgement;
  }
}

}  // namespace
}  // namespace roster
