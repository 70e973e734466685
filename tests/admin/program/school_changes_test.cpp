// What an administrator's change does to the others, in the program as it is
// joined together against the local report server: each change is made as
// the administrator makes it (Forms and Students windows), then the school is
// looked at again as its teachers see it, each signing in to the same server
// in her own program: every teacher still reaches the pupils she reached (or
// the ones a move gives her), and a past report reads as it did before,
// the pupil shown in the form she was in then, with that form's tutors and
// the layout the pupil list names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "admin/ids.h"
#include "admin/program/admin_signed_in.h"
#include "app/program_fixture.h"
#include "core/ids.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "roster/ids.h"
#include "support/protocol_values.h"
#include "writing/placeholders.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace {

constexpr std::int32_t kAmelia = 1;  // 7A in both periods of the sample school
constexpr std::int32_t kForm8B = 4;
constexpr std::int32_t kPupilOf8A = 16;
constexpr std::int32_t kEnglish = 1;  // written for Amelia in both periods
constexpr std::int32_t kOkafor = 3;   // tutor of 8A
constexpr std::int32_t kPastPeriodId = 1;
constexpr const char* kPastPeriod = "Autumn interim 2024";
constexpr const char* kCurrentPeriod = "Summer report 2025";

// A report as the program shows it: the form and tutors its placeholders
// read, the layout the pupil list names, the subjects of the editor's report
// boxes, and the subjects of the same report built on the list's layout.
struct ShownReport {
  std::string form;
  std::string tutors;
  std::string listLayout;
  std::vector<std::int32_t> subjects;
  std::vector<std::int32_t> listLayoutSubjects;
  int written = 0;  // report boxes that hold a text
  bool operator==(const ShownReport&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShownReport& r) {
  out << "form " << r.form << ", tutors " << r.tutors << ", list layout " << r.listLayout << ", subjects";
  for (std::int32_t s : r.subjects) out << " " << s;
  out << ", list layout's subjects";
  for (std::int32_t s : r.listLayoutSubjects) out << " " << s;
  return out << ", " << r.written << " written";
}

// The pupils a teacher's list holds with every form chosen, per period.
struct Reach {
  std::set<std::int32_t> current;
  std::set<std::int32_t> past;
  bool operator==(const Reach&) const = default;
};

std::ostream& operator<<(std::ostream& out, const std::set<std::int32_t>& ids) {
  for (std::int32_t id : ids) out << id << " ";
  return out;
}

std::ostream& operator<<(std::ostream& out, const Reach& r) {
  return out << "current: " << r.current << "| past: " << r.past;
}

struct Teacher {
  const char* login;
  const char* password;
};
constexpr Teacher kWright{server_test::kTutor, server_test::kTutorPassword};  // 7A, 7B | every form
constexpr Teacher kBrennan{server_test::kBrennan, server_test::kBrennanPassword};  // 8B | 8B

class SchoolChanges : public admin_test::AdminSignedInTest {
 protected:
  static int ItemWithText(int gadget, std::string_view text) {
    for (int i = 0; i < plat::CountGadgetItems(gadget); ++i)
      if (plat::GetGadgetItemText(gadget, i, 0) == text) return i;
    return -1;
  }
  static int ItemWithData(int gadget, std::int64_t data) {
    for (int i = 0; i < plat::CountGadgetItems(gadget); ++i)
      if (plat::GetGadgetItemData(gadget, i) == data) return i;
    return -1;
  }
  static void ChoosePeriod(std::string_view name) {
    const int row = ItemWithText(mainwindow::ids::kReportCombo, name);
    ASSERT_GE(row, 0) << name;
    if (plat::GetGadgetState(mainwindow::ids::kReportCombo) != row) {
      ASSERT_TRUE(plat::test::ChangeGadgetState(mainwindow::ids::kReportCombo, row));
      RunWaitingEvents();
    }
    // Every form the teacher may write for.
    if (plat::GetGadgetState(mainwindow::ids::kFormCombo) != 0) {
      ASSERT_TRUE(plat::test::ChangeGadgetState(mainwindow::ids::kFormCombo, 0));
      RunWaitingEvents();
    }
  }
  static std::set<std::int32_t> Listed() {
    std::set<std::int32_t> ids;
    for (int i = 0; i < core::StudentArrayCount; ++i) ids.insert(core::StudentArray[static_cast<std::size_t>(i)].id);
    return ids;
  }
  static std::vector<std::int32_t> ReportSubjects() {
    std::vector<std::int32_t> subjects;
    for (const writing::WriterBox& box : writing::WriterBoxList)
      if (box.type == writing::BoxReportText) subjects.push_back(box.subject);
    return subjects;
  }

  // The pupil's report in the period, opened with a click in the pupil list.
  static void ReadReport(std::int32_t studentId, std::string_view period, ShownReport& shown) {
    ChoosePeriod(period);
    mainwindow_test::ClickPupil(studentId);
    RunWaitingEvents();
    ASSERT_EQ(core::CurrentStudentId, studentId);
    shown.form = core::CurrentStudentFormName;
    shown.tutors = writing::ClassTeacherName;
    shown.subjects = ReportSubjects();
    shown.written = static_cast<int>(std::count_if(
        writing::WriterBoxList.begin(), writing::WriterBoxList.end(),
        [](const writing::WriterBox& box) { return box.type == writing::BoxReportText && !box.text.empty(); }));
    std::int32_t listLayout = 0;
    for (int i = 0; i < core::StudentArrayCount; ++i) {
      const core::StudentRecord& entry = core::StudentArray[static_cast<std::size_t>(i)];
      if (entry.id == studentId) {
        shown.listLayout = entry.layoutName;
        listLayout = entry.layoutId;
      }
    }
    // The same report built on the layout the list names: a document's own
    // layout comes before every other in a past period.
    auto document = core::DocumentMap.find(core::DocumentKey(core::CurrentReportId, studentId));
    ASSERT_NE(document, core::DocumentMap.end());
    const std::int32_t own = document->second.profile_id;
    document->second.profile_id = listLayout;
    writing::BuildWriterBoxes();
    shown.listLayoutSubjects = ReportSubjects();
    document->second.profile_id = own;
    writing::BuildWriterBoxes();
  }

  // The teacher signs in to the same server in her own program.
  void ReachOf(const Teacher& teacher, Reach& reach) {
    SignInAgain(server_test::kAccount, teacher.login, teacher.password);
    Start();
    ChoosePeriod(kCurrentPeriod);
    reach.current = Listed();
    ChoosePeriod(kPastPeriod);
    reach.past = Listed();
  }
  void BackAsAdministrator() {
    SignInAgain(server_test::kAccount, server_test::kAdmin, server_test::kAdminPassword);
    Start();
  }

  // --- The administrator's changes ------------------------------------------------------
 public:

  static void RenameForm(std::string_view from, std::string_view to) {
    Menu(mainwindow::ids::kMenuForms);
    ASSERT_TRUE(Shown(admin::ids::kFormsWindow));
    const int row = ItemWithText(admin::ids::kFormsList, from);
    ASSERT_GE(row, 0) << from;
    ASSERT_TRUE(plat::test::ClickGadgetItem(admin::ids::kFormsList, row));
    RunWaitingEvents();
    Click(admin::ids::kFormsEditButton);
    ASSERT_TRUE(Shown(admin::ids::kFormEditWindow));
    Retype(admin::ids::kFormNameField, to);
    Click(admin::ids::kFormOkButton);
    ASSERT_FALSE(Shown(admin::ids::kFormEditWindow));
  }
  void HideForm(std::string_view name) {
    Menu(mainwindow::ids::kMenuForms);
    const int row = ItemWithText(admin::ids::kFormsList, name);
    ASSERT_GE(row, 0) << name;
    ASSERT_TRUE(plat::test::ClickGadgetItem(admin::ids::kFormsList, row));
    RunWaitingEvents();
    messages_.Answer(core::ids::kMessageYesButton);  // rather hide it
    Click(admin::ids::kFormsDeleteButton);
    ASSERT_EQ(ItemWithText(admin::ids::kFormsList, name), -1);
  }
  // Delete answered No (rather than hide) and then confirmed.
  void DeleteFromList(int menuItem, int list, int deleteButton, std::int64_t id) {
    Menu(menuItem);
    const int row = ItemWithData(list, id);
    ASSERT_GE(row, 0) << id;
    ASSERT_TRUE(plat::test::ClickGadgetItem(list, row));
    RunWaitingEvents();
    messages_.Answer(core::ids::kMessageNoButton);   // not hidden
    messages_.Answer(core::ids::kMessageYesButton);  // sure
    Click(deleteButton);
  }
  void DeleteForm(std::int32_t id) {
    DeleteFromList(mainwindow::ids::kMenuForms, admin::ids::kFormsList, admin::ids::kFormsDeleteButton, id);
  }
  void DeleteSubject(std::int32_t id) {
    DeleteFromList(mainwindow::ids::kMenuSubjects, admin::ids::kSubjectsList, admin::ids::kSubjectsDeleteButton, id);
  }
  void DeletePeriod(std::int32_t id) {
    DeleteFromList(mainwindow::ids::kMenuReports, admin::ids::kReportsList, admin::ids::kReportsDeleteButton, id);
  }
  void DeleteTeacher(std::int32_t id) {
    Menu(mainwindow::ids::kMenuTeachers);
    const int row = ItemWithData(admin::ids::kTeachersList, id);
    ASSERT_GE(row, 0) << id;
    ASSERT_TRUE(plat::test::ClickGadgetItem(admin::ids::kTeachersList, row));
    RunWaitingEvents();
    messages_.Answer(core::ids::kMessageYesButton);  // sure
    Click(admin::ids::kTeachersDeleteButton);
  }
  // No report of the form's pupils was opened yet in any period, as in a
  // form set up for a new school year (a report's document is made when it
  // is first opened).
  void ForgetDocumentsOfForm(std::int32_t formId) {
    server_.Mutate([&](reportserver::School& school) {
      std::erase_if(school.List("documents"),
                    [&](const reportserver::Json& d) { return d.value("form_id", 0LL) == formId; });
      // The documents' stamp travels in each period's record.
      for (reportserver::Json& report : school.List("reports")) report["documents"] = school.NextStamp();
      school.BumpStamp("reports");
    });
  }
  void MovePupil(std::int32_t studentId, std::int32_t formId) {
    ChoosePeriod(kCurrentPeriod);
    Menu(mainwindow::ids::kMenuStudents);
    ASSERT_TRUE(Shown(roster::ids::kStudentsWindow));
    const int row = ItemWithData(roster::ids::kStudentsList, studentId);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(plat::test::ClickGadgetItem(roster::ids::kStudentsList, row));
    RunWaitingEvents();
    Click(roster::ids::kStudentsEditButton);
    ASSERT_TRUE(Shown(roster::ids::kStudentEditWindow));
    const int item = ItemWithData(roster::ids::kStudentFormCombo, formId);
    ASSERT_GE(item, 0);
    Choose(roster::ids::kStudentFormCombo, item);
    Click(roster::ids::kStudentOkButton);
    ASSERT_FALSE(Shown(roster::ids::kStudentEditWindow));
    const core::StudentRecord* moved =
        core::StudentList.FindKeep([&](const core::StudentRecord& s) { return s.id == studentId; });
    ASSERT_NE(moved, nullptr);
    ASSERT_EQ(moved->form_id, formId);
  }
};

struct Row {
  const char* name;
  std::function<void(SchoolChanges&)> change;
  // What the change rightly does to the teachers' current lists.
  std::function<void(Reach& wright, Reach& brennan)> expected;
  // The past report looked at: Amelia's unless the change concerns
  // another pupil's, and what the change rightly does to it.
  std::int32_t pupil = kAmelia;
  std::function<void(ShownReport&)> expectedPast = [](ShownReport&) {};
  // What the administrator is told of the change (nullptr: nothing to say).
  const char* told = nullptr;
  // The school as the change finds it (nullptr: as the teachers left it).
  std::function<void(SchoolChanges&)> prepare = nullptr;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class SchoolChangeRows : public SchoolChanges, public ::testing::WithParamInterface<Row> {
 protected:
  void Change() { GetParam().change(*this); }
};

// Each change, then the checks that matter to the others.
TEST_P(SchoolChangeRows, TeachersKeepTheirPupilsAndPastReportsReadAsBefore) {
  const Row& row = GetParam();
  // The school as the change finds it, before the first look and again
  // after the teachers' look (which opens reports).
  const auto prepare = [&] {
    if (!row.prepare) return;
    row.prepare(*this);
    BackAsAdministrator();
  };
  prepare();
  ShownReport pastBefore;
  ReadReport(row.pupil, kPastPeriod, pastBefore);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(pastBefore.form.empty());
  ASSERT_FALSE(pastBefore.tutors.empty());
  Reach wright;
  Reach brennan;
  ReachOf(kWright, wright);
  ReachOf(kBrennan, brennan);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(wright.current.empty());
  ASSERT_FALSE(brennan.current.empty());
  GetParam().expected(wright, brennan);
  BackAsAdministrator();

  prepare();
  messages_.texts.clear();
  Change();
  ASSERT_FALSE(HasFatalFailure());
  if (row.told != nullptr) {
    std::string shown;
    for (const std::string& text : messages_.texts) shown += text + "\n";
    EXPECT_TRUE(messages_.Saw(row.told)) << "the administrator was told:\n" << shown;
  }

  ShownReport pastAfter;
  ReadReport(row.pupil, kPastPeriod, pastAfter);
  row.expectedPast(pastBefore);
  EXPECT_EQ(pastAfter, pastBefore);
  // The list and the editor agree on the layout.
  EXPECT_EQ(pastAfter.subjects, pastAfter.listLayoutSubjects);
  Reach wrightAfter;
  Reach brennanAfter;
  ReachOf(kWright, wrightAfter);
  EXPECT_EQ(wrightAfter, wright) << "hwright";
  ReachOf(kBrennan, brennanAfter);
  EXPECT_EQ(brennanAfter, brennan) << "tbrennan";
}

const Row kRows[] = {
    {"RenameAForm", [](SchoolChanges& t) { t.RenameForm("8B", "8R"); }, [](Reach&, Reach&) {}},
    {"HideAForm", [](SchoolChanges& t) { t.HideForm("8B"); }, [](Reach&, Reach&) {}},
    // Documents use the form and the period: both are refused with a word.
    {"DeleteAForm", [](SchoolChanges& t) { t.DeleteForm(kForm8B); }, [](Reach&, Reach&) {}, kAmelia,
     [](ShownReport&) {}, "Documents exist that uses it"},
    {"DeleteAPeriod", [](SchoolChanges& t) { t.DeletePeriod(kPastPeriodId); }, [](Reach&, Reach&) {}, kAmelia,
     [](ShownReport&) {}, "Documents exist that uses it"},
    // A form whose pupils have no report yet: no document keeps it, its
    // pupils and its tutor do.
    {"DeleteAFormWithoutReports", [](SchoolChanges& t) { t.DeleteForm(kForm8B); }, [](Reach&, Reach&) {},
     kAmelia, [](ShownReport&) {}, "are in it", [](SchoolChanges& t) { t.ForgetDocumentsOfForm(kForm8B); }},
    // Texts written for the subject leave the reports, past ones too: the
    // question said so and how many.
    {"DeleteASubject", [](SchoolChanges& t) { t.DeleteSubject(kEnglish); }, [](Reach&, Reach&) {}, kAmelia,
     [](ShownReport& past) {
       std::erase(past.subjects, kEnglish);
       std::erase(past.listLayoutSubjects, kEnglish);
       --past.written;
     },
     "texts were written for it"},
    // The tutor of 8A leaves: his form's reports, past ones too, no longer
    // name him, as the question said; the teachers keep their pupils.
    {"DeleteATeacher", [](SchoolChanges& t) { t.DeleteTeacher(kOkafor); }, [](Reach&, Reach&) {}, kPupilOf8A,
     [](ShownReport& past) { past.tutors.clear(); }, "Daniel Okafor is the form tutor of 8A"},
    {"MoveAPupilToAnotherForm", [](SchoolChanges& t) { t.MovePupil(kAmelia, kForm8B); },
     [](Reach& wright, Reach& brennan) {
       wright.current.erase(kAmelia);
       brennan.current.insert(kAmelia);
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, SchoolChangeRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A past report is read as the pupil was in its period: a pupil moved on
// shows her form of then, its tutor, and the layout of that form for the
// period's season, the one the pupil list names; in the current period she
// is in her new form.
// A form renamed after one of its teachers' records changed on the server
// (her own program, another administrator): the rename carries the form's
// new name to her access and leaves the rest of her record as the server
// holds it.
TEST_F(SchoolChanges, ARenamedFormLeavesTheRestOfItsTeachersRecordsAsTheServerHoldsThem) {
  long long brennan = 0;
  for (const reportserver::Json& user : server_.Records("users"))
    if (user.value("login", std::string()) == server_test::kBrennan) brennan = user.value("id", 0LL);
  ASSERT_NE(brennan, 0);
  ASSERT_TRUE(server_.EditRecord("users", brennan,
                                 {{"fullname", "Tom Brennan-Hale"}, {"email", "t.brennan-hale@school.example"}}));
  RenameForm("8B", "8R");
  ASSERT_FALSE(HasFatalFailure());
  const reportserver::Json stored = server_.Record("users", brennan);
  EXPECT_NE(stored.value("access", std::string()).find("8R"), std::string::npos) << stored.dump();
  EXPECT_EQ(reportserver::DecodeServerValue(stored.value("fullname", std::string())).value_or("?"),
            "Tom Brennan-Hale");
  EXPECT_EQ(reportserver::DecodeServerValue(stored.value("email", std::string())).value_or("?"),
            "t.brennan-hale@school.example");
  RenameForm("8R", "8B");
}

TEST_F(SchoolChanges, AMovedPupilsPastReportShowsTheFormOfItsPeriod) {
  MovePupil(kAmelia, kForm8B);
  ASSERT_FALSE(HasFatalFailure());
  ShownReport past;
  ReadReport(kAmelia, kPastPeriod, past);
  EXPECT_EQ(past.form, "7A");
  EXPECT_EQ(past.tutors, "Helen Wright");
  // 7A's layout for the winter, the season of the autumn period: a normal
  // layout with round borders, its English, Mathematics and Science.
  EXPECT_EQ(past.listLayout, core::LayoutNameById(2));
  EXPECT_EQ(past.subjects, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(past.subjects, past.listLayoutSubjects);
  ShownReport current;
  ReadReport(kAmelia, kCurrentPeriod, current);
  EXPECT_EQ(current.form, "8B");
  EXPECT_EQ(current.tutors, "Tom Brennan");
  EXPECT_EQ(current.listLayout, core::LayoutNameById(3));
}

// With either period the school's current one, the other's reports take
// their form's layout for that other period's season, in the list and in the
// editor alike, and the layout builds the report's boxes.
TEST_F(SchoolChanges, TheListAndTheEditorTakeTheLayoutOfThePeriodShown) {
  struct Case {
    std::int32_t schoolPeriod;
    const char* shown;
    std::int32_t layout;  // 7A's for the season of the period shown
  };
  for (const Case c : {Case{2, kPastPeriod, 2}, Case{1, kCurrentPeriod, 4}, Case{1, kPastPeriod, 2},
                       Case{2, kCurrentPeriod, 4}}) {
    SCOPED_TRACE(testing::Message() << c.shown << " with period " << c.schoolPeriod << " the school's");
    ASSERT_TRUE(server_.EditDetails({{"report", c.schoolPeriod}}));
    BackAsAdministrator();
    ShownReport shown;
    ReadReport(kAmelia, c.shown, shown);
    EXPECT_EQ(shown.listLayout, core::LayoutNameById(c.layout));
    EXPECT_FALSE(shown.subjects.empty());
    EXPECT_EQ(shown.subjects, shown.listLayoutSubjects);
  }
}

}  // namespace
