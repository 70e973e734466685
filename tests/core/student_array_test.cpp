#include "core/student_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ids.h"
#include "core/personal_settings.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "school_state.h"

namespace core {
namespace {

using testing::AddDocument;
using testing::AddForm;
using testing::AddLayout;
using testing::AddReport;
using testing::AddStudent;
using testing::AddSubject;

LayoutRecord& Layout(std::int32_t id) {
  return *LayoutList.FindKeep([id](const LayoutRecord& l) { return l.id == id; });
}

// Records what the student array asks of the windows above it.
class StudentArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetSchoolState();
    Settings.StudentSortMode = 1;
    SelectionHooks.formFilter = [this] { return filter; };
    SelectionHooks.userMayEditForm = [this](std::string_view name) { return name != forbiddenForm; };
    SelectionHooks.loadStudentDocument = [this](const std::string& user, const std::string& password, int reload,
                                                int flag) {
      loads.push_back(user + "/" + password + "/" + std::to_string(reload) + "/" + std::to_string(flag) +
                      " student " + std::to_string(CurrentStudentId));
    };
    SelectionHooks.setScrollBarMaximum = [this](int gadget, std::int32_t max) {
      maxima.emplace_back(gadget, max);
    };
    SelectionHooks.drawStudentList = [this] { ++listDraws; };
    SelectionHooks.buildAssessmentGrid = [this](std::int32_t id) { gridBuilds.push_back(id); };
    SelectionHooks.studentManagerOpen = [this] { return managerOpen; };
    SelectionHooks.drawStudentManagerList = [this](std::int32_t id) { managerDraws.push_back(id); };

    // Two seasons' layouts per form; the school's current period is 10.
    AddForm(1, "3A", 31).profile1_id = 41;
    AddForm(2, "3B", 32).profile1_id = 42;
    AddForm(3, "!Leavers", 33);
    for (int id : {31, 32, 33, 41, 42, 50}) AddLayout(id, "Layout " + std::to_string(id));
    AddReport(9, "Summer 2024", SeasonSummer);
    AddReport(10, "Spring 2025", SeasonSpring);
    SchoolDetails.report = 10;
    CurrentReportId = 10;
    CurrentReportLayoutId = SeasonSpring;
  }

  std::vector<std::int32_t> ArrayIds() const {
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < StudentArrayCount; ++i) ids.push_back(StudentArray[i].id);
    return ids;
  }

  std::optional<FormFilterChoice> filter = FormFilterChoice{0, 0};
  std::string forbiddenForm;
  bool managerOpen = false;
  std::vector<std::string> loads;
  std::vector<std::pair<int, std::int32_t>> maxima;
  int listDraws = 0;
  std::vector<std::int32_t> gridBuilds;
  std::vector<std::int32_t> managerDraws;
};

TEST_F(StudentArrayTest, NoVisiblePeriodGivesAnEmptyArrayAndTheEmptyDocument) {
  ReportList[0].name = "!Summer 2024";
  ReportList[1].name = "!Spring 2025";
  AddStudent(100, "Amy", "Jones", 1);
  CurrentStudentId = 100;
  BuildStudentArray("jsmith", "pw");
  EXPECT_EQ(StudentArrayCount, 0);
  EXPECT_EQ(CurrentStudentId, 0);
  EXPECT_EQ(loads, std::vector<std::string>{"jsmith/pw/0/1 student 0"});
  ASSERT_EQ(maxima.size(), 1u);
  EXPECT_EQ(maxima[0], std::make_pair(ids::kStudentListScrollBar, 0));
  EXPECT_EQ(listDraws, 1);
  EXPECT_TRUE(gridBuilds.empty());
}

TEST_F(StudentArrayTest, SchoolPeriodListsEveryStudentOfThePermittedForms) {
  AddStudent(100, "Amy", "Jones", 1);
  AddStudent(101, "Ben", "Brown", 2);
  AddStudent(102, "Cat", "Cole", 0);                // no form
  AddStudent(103, "Dan", "Dale", 1).deleted_id = 5;  // deleted
  AddStudent(104, "Eve", "Earl", 2).profile_id = 50;
  forbiddenForm = "3B";
  BuildStudentArray("", "");
  EXPECT_EQ(ArrayIds(), (std::vector<std::int32_t>{100}));

  forbiddenForm.clear();
  BuildStudentArray("", "");
  EXPECT_EQ(ArrayIds(), (std::vector<std::int32_t>{100, 101, 104}));
  const StudentRecord& amy = StudentArray[0];
  EXPECT_EQ(amy.documentState, 0);
  EXPECT_EQ(amy.effectiveFormId, 1);
  EXPECT_EQ(amy.layoutId, 41);  // the form's layout of the period's season (Spring)
  EXPECT_EQ(amy.formName, "3A");
  EXPECT_EQ(amy.layoutName, "Layout 41");
  EXPECT_EQ(amy.displayName, "Jones, Amy");
  EXPECT_EQ(amy.listRecord.lock().get(), &StudentList[0]);
  EXPECT_EQ(StudentArray[2].layoutId, 50);  // own layout first

  filter = FormFilterChoice{2, 2};  // form 3B chosen
  BuildStudentArray("", "");
  EXPECT_EQ(ArrayIds(), (std::vector<std::int32_t>{101, 104}));

  filter = FormFilterChoice{4, 0};  // the administrator's "- - -": students without a form
  BuildStudentArray("", "");
  EXPECT_EQ(ArrayIds(), (std::vector<std::int32_t>{102}));
  EXPECT_EQ(StudentArray[0].formName, "- - -");

  filter = std::nullopt;  // nothing selected in the combo
  BuildStudentArray("", "");
  EXPECT_EQ(StudentArrayCount, 0);
}

TEST_F(StudentArrayTest, PastPeriodListsOnlyStudentsWithADocumentThere) {
  CurrentReportId = 9;
  CurrentReportLayoutId = SeasonSummer;
  AddStudent(100, "Amy", "Jones", 1);
  AddStudent(101, "Ben", "Brown", 2);  // moved from 3A to 3B since
  AddStudent(102, "Cat", "Cole", 0);
  AddStudent(103, "Dan", "Dale", 2);
  DocumentRecord& doc = AddDocument(9, 101, 901, 1);
  doc.state_id = 2;
  doc.profile_id = 33;
  doc.attended = 150;
  doc.total = 160;
  doc.app2 = "B+";
  AddDocument(9, 103, 903, 0);  // no form on the document: the student's own

  BuildStudentArray("", "");
  EXPECT_EQ(ArrayIds(), (std::vector<std::int32_t>{101, 103}));
  const StudentRecord& ben = StudentArray[0];
  EXPECT_EQ(ben.effectiveFormId, 1);
  EXPECT_EQ(ben.formName, "3A");
  EXPECT_EQ(ben.layoutId, 33);  // the document's layout
  EXPECT_EQ(ben.documentState, 3);
  EXPECT_EQ(ben.attended, 150);
  EXPECT_EQ(ben.total, 160);
  EXPECT_EQ(ben.app2, "B+");
  EXPECT_EQ(StudentList[1].attended, 150);  // written to the list record too
  EXPECT_EQ(doc.form_id, 1);                // a past document keeps its values
  EXPECT_EQ(StudentArray[1].effectiveFormId, 2);
  EXPECT_EQ(StudentArray[1].layoutId, 32);  // no layout on the document: the form's, Summer

  // "- - -" in a past period: only students without a form of their own.
  filter = FormFilterChoice{3, 0};
  BuildStudentArray("", "");
  EXPECT_EQ(ArrayIds(), (std::vector<std::int32_t>{102}));
}

TEST_F(StudentArrayTest, SchoolPeriodDocumentTakesTheStudentsCurrentValues) {
  StudentRecord& amy = AddStudent(100, "Amy", "Jones", 2);
  amy.profile_id = 50;
  amy.year_id = 7;
  amy.attended = 99;  // stale figures of another period
  DocumentRecord& doc = AddDocument(10, 100, 700, 1);
  doc.profile_id = 31;
  doc.year = 4;
  doc.state_id = 1;
  AddStudent(101, "Ben", "Brown", 1).attended = 12;

  BuildStudentArray("", "");
  EXPECT_EQ(ArrayIds(), (std::vector<std::int32_t>{100, 101}));
  EXPECT_EQ(doc.profile_id, 50);
  EXPECT_EQ(doc.year, 7);
  EXPECT_EQ(doc.form_id, 2);
  EXPECT_EQ(StudentArray[0].layoutId, 50);
  EXPECT_EQ(StudentArray[0].effectiveFormId, 2);
  EXPECT_EQ(StudentArray[0].documentState, 2);
  EXPECT_EQ(StudentArray[0].attended, 0);
  EXPECT_EQ(StudentList[0].attended, 0);
  EXPECT_EQ(StudentArray[1].attended, 0);  // without a document the counts are 0
  EXPECT_EQ(StudentList[1].attended, 0);
}

TEST_F(StudentArrayTest, CurrentStudentIsKeptOrReplacedByTheFirst) {
  AddStudent(100, "Amy", "Jones", 1);
  AddStudent(101, "Ben", "Brown", 2);
  CurrentStudentId = 101;
  BuildStudentArray("u", "p");
  EXPECT_EQ(CurrentStudentId, 101);
  EXPECT_TRUE(loads.empty());
  EXPECT_EQ(gridBuilds, std::vector<std::int32_t>{101});
  EXPECT_EQ(maxima.back(), std::make_pair(ids::kStudentListScrollBar, 1));

  filter = FormFilterChoice{1, 1};
  BuildStudentArray("u", "p");
  EXPECT_EQ(CurrentStudentId, 100);
  EXPECT_EQ(loads, std::vector<std::string>{"u/p/0/1 student 100"});
  EXPECT_EQ(listDraws, 2);
}

TEST_F(StudentArrayTest, AtMost3000Entries) {
  for (int i = 0; i < 3005; ++i) AddStudent(1000 + i, "S", "N" + std::to_string(i), 1);
  BuildStudentArray("", "");
  EXPECT_EQ(StudentArrayCount, StudentArrayLimit);
  EXPECT_EQ(StudentArray[2999].id, 3999);
  EXPECT_EQ(maxima.back(), std::make_pair(ids::kStudentListScrollBar, 2999));
}

std::vector<std::int32_t> ListIds() {
  std::vector<std::int32_t> ids;
  for (const StudentRecord& s : StudentList) ids.push_back(s.id);
  return ids;
}

const StudentRecord& ListStudent(std::int32_t id) {
  return *StudentList.FindKeep([id](const StudentRecord& s) { return s.id == id; });
}

TEST_F(StudentArrayTest, SortKeysFollowTheMode) {
  AddStudent(100, "Émile", "zola", 2);
  AddStudent(101, "amy", "Jones-Smith", 1);
  AddStudent(102, "Ben", "o'Brien 2", 1);
  AddDocument(10, 101, 701).app2 = "3c";
  AddDocument(10, 102, 702).app2 = "2b";

  Settings.StudentSortMode = 1;  // surname, forename; letters only, in either case
  BuildStudentSortKeys();
  EXPECT_EQ(ListIds(), (std::vector<std::int32_t>{101, 102, 100}));
  EXPECT_EQ(ListStudent(101).sortKey, "JonesSmithamy");
  EXPECT_EQ(ListStudent(102).sortKey, "oBrienBen");
  EXPECT_EQ(ListStudent(100).sortKey, "zolaÉmile");

  Settings.StudentSortMode = 0;  // forename surname
  BuildStudentSortKeys();
  EXPECT_EQ(ListIds(), (std::vector<std::int32_t>{101, 102, 100}));
  EXPECT_EQ(ListStudent(101).sortKey, "amyJonesSmith");

  // Writing (app2): students without one first, then by app2 and name.
  Settings.StudentSortMode = 5;
  BuildStudentSortKeys();
  EXPECT_EQ(ListIds(), (std::vector<std::int32_t>{100, 102, 101}));
  EXPECT_EQ(ListStudent(102).sortKey, "2boBrienBen");
  EXPECT_EQ(ListStudent(100).sortKey, "zolaÉmile");

  Settings.StudentSortMode = 10;  // form
  BuildStudentSortKeys();
  EXPECT_EQ(ListIds(), (std::vector<std::int32_t>{101, 102, 100}));
  EXPECT_EQ(ListStudent(101).sortKey, "3AamyJonesSmith");
  EXPECT_EQ(ListStudent(100).sortKey, "3BÉmilezola");

  // Year: the student's own year (year_id is the year's id + 3), else the form's.
  FormList[0].year = 4;
  StudentList.FindKeep([](const StudentRecord& s) { return s.id == 100; })->year_id = 1;
  Settings.StudentSortMode = 12;
  BuildStudentSortKeys();
  EXPECT_EQ(ListStudent(100).sortKey, "Nursery 13BÉmilezola");
  EXPECT_EQ(ListStudent(101).sortKey, YearNameById(4) + "3AamyJonesSmith");
}

TEST_F(StudentArrayTest, LinksToDocumentsOfTheCurrentPeriod) {
  AddStudent(100, "A", "A", 1).documentId = 55;
  AddStudent(101, "B", "B", 1);
  AddDocument(10, 101, 701);
  AddDocument(9, 100, 601);
  StudentList.SetCurrentIndex(0);
  LinkStudentsToDocuments();
  EXPECT_EQ(StudentList[0].documentId, 0);
  EXPECT_EQ(StudentList[1].documentId, 701);
  EXPECT_EQ(StudentList.CurrentIndex(), 0u);
  CurrentReportId = 0;
  LinkStudentsToDocuments();
  EXPECT_EQ(StudentList[1].documentId, 0);
}

TEST_F(StudentArrayTest, ManagerStatusesFromTheFirstSourceThatKnowsTheParagraph) {
  AddSubject(-5, "Mathematics");
  AddSubject(7, "!Forest School [club]");
  AddSubject(8, "English>Reading");
  // Report text of 8 twice, a grid of 7, a title of -5, a switched-off report
  // text of -5, a report text of an unknown subject.
  Layout(41).sectionlist = "6,1,8:6,1,8: 12,0,7 :0,0,-5:*6,1,-5:6,1,99";  // Amy's (3A, Spring)
  AddStudent(100, "Amy", "Jones", 1);
  AddStudent(101, "Ben", "Brown", 2);  // layout 42 has no sections
  AddStudent(102, "Cat", "Cole", 1).profile_id = 77;  // a layout that is not in the list
  managerOpen = true;
  BuildStudentArray("", "");
  ASSERT_EQ(StudentArrayCount, 3);
  EXPECT_EQ(managerDraws, std::vector<std::int32_t>{100});  // the array refreshes the manager too
  managerDraws.clear();

  ParagraphStatusRecord status;
  status.report_id = 10;
  status.student_id = 100;
  status.subject_id = 8;
  status.state_id = 2;
  status.words = 120;
  ParagraphStatusList.Add(status);
  status.report_id = 9;  // another period
  status.subject_id = 7;
  ParagraphStatusList.Add(status);
  PendingSaveRecord pending;
  pending.report = 10;
  pending.student = 100;
  pending.subject = 7;
  pending.state = 0;
  pending.words = 3;
  pending.invalid = 1;  // replaced by a newer change
  PendingSaveList.Add(pending);
  pending.invalid = 0;
  pending.words = 4;
  PendingSaveList.Add(pending);
  ParagraphRecord paragraph;
  paragraph.report_id = 10;
  paragraph.student_id = 100;
  paragraph.subject_id = 7;
  paragraph.state_id = 3;
  paragraph.words = 50;
  ParagraphMap["9001"] = paragraph;

  UpdateStudentStatuses(100);
  EXPECT_EQ(StudentArray[0].statusText, "|8,3,120|8,3,120|7,1,4|");
  EXPECT_EQ(StudentArray[1].statusText, "|");
  EXPECT_EQ(StudentArray[2].statusText, "|");
  // Sorted by the whole name ("English>Reading" before "Forest School "),
  // titled by the part after ">".
  EXPECT_EQ(ManagerSubjectColumns, "Reading~8|Forest School ~7|");
  EXPECT_EQ(managerDraws, std::vector<std::int32_t>{100});
  EXPECT_EQ(maxima[maxima.size() - 2], std::make_pair(ids::kStudentManagerSubjectScrollBar, 1));
  EXPECT_EQ(maxima.back(), std::make_pair(ids::kStudentManagerStudentScrollBar, 2));

  PendingSaveList.Clear();
  UpdateStudentStatuses(100);
  EXPECT_EQ(StudentArray[0].statusText, "|8,3,120|8,3,120|7,4,50|");
  ParagraphMap.clear();
  UpdateStudentStatuses(100);
  EXPECT_EQ(StudentArray[0].statusText, "|8,3,120|8,3,120|7,2,0|");
}

// A grid's column is titled by the subject's name as a reader knows it: the
// marks that hide a subject or keep its heading out of the reports are no
// part of it, nor is what stands in brackets; a strand is titled by its own
// part.
TEST_F(StudentArrayTest, GridColumnsAreTitledWithoutTheNamesMarkers) {
  AddSubject(7, ";Form tutor");
  AddSubject(8, "!;Club [after school]");
  AddSubject(9, "English>Reading");
  AddSubject(10, "Art");
  Layout(41).sectionlist = "6,1,7:6,1,8:6,1,9:6,1,10";
  AddStudent(100, "Amy", "Jones", 1);
  managerOpen = true;
  BuildStudentArray("", "");
  UpdateStudentStatuses(100);
  EXPECT_EQ(ManagerSubjectColumns, "Art~10|Club ~8|Reading~9|Form tutor~7|");
}

TEST_F(StudentArrayTest, ManagerStatusesOnlyInTheSchoolPeriodWithTheWindowOpen) {
  AddStudent(100, "Amy", "Jones", 1);
  BuildStudentArray("", "");
  StudentArray[0].statusText = "old";
  UpdateStudentStatuses(100);  // window closed
  EXPECT_EQ(StudentArray[0].statusText, "old");
  managerOpen = true;
  CurrentReportId = 9;
  UpdateStudentStatuses(100);  // a past period
  EXPECT_EQ(StudentArray[0].statusText, "old");
  EXPECT_TRUE(managerDraws.empty());
}

TEST_F(StudentArrayTest, NormalLayoutsAreExpandedFirst) {
  AddSubject(8, "Art");
  Layout(41).advanced = 0;
  Layout(41).sectionlist = "1:A";
  SelectionHooks.expandLayoutSectionList = [](std::string_view list) {
    return list == "1:A" ? std::string("1:6,0,8") : std::string();
  };
  AddStudent(100, "Amy", "Jones", 1);
  managerOpen = true;
  BuildStudentArray("", "");
  EXPECT_EQ(StudentArray[0].statusText, "|8,2,0|");
}

}  // namespace
}  // namespace core
