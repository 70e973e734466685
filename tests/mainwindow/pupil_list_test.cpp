// The student list's rules on their own: the layout a layout menu item
// names, who counts as selected, a typed attendance value put into a cell,
// and the changes counted against the copy taken when editing began.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "mainwindow/attendance_editing.h"
#include "mainwindow/ids.h"
#include "mainwindow/pupil_list_commands.h"

namespace {

using mainwindow::ids::kMenuFirstForcedLayout;
using mainwindow::ids::kMenuFirstSetLayout;
using mainwindow::ids::kMenuFormLayoutSetting;

// Checks the student list's rules on plain records, without building a window. The rules read
// global state: the layout list, the student array with its count, and the current student's id.
// Tests fill these through List or directly, call one rule and compare the result, and the fixture
// resets them so that nothing carries over.
class PupilListRules : public testing::Test {
 protected:
  void SetUp() override { core::LayoutList.Clear(); }
  void TearDown() override {
    core::LayoutList.Clear();
    core::StudentArrayCount = 0;
    core::CurrentStudentId = 0;
  }
  // Records are written from slot 0 and the count is set to match. Slots beyond the count keep
  // their old contents, so the count alone says where the list ends.
  static void List(const std::vector<core::StudentRecord>& students) {
    for (std::size_t i = 0; i < students.size(); ++i) core::StudentArray[i] = students[i];
    core::StudentArrayCount = static_cast<std::int32_t>(students.size());
  }
  static core::StudentRecord Student(std::int32_t id, std::int32_t selected = 0) {
    core::StudentRecord s;
    s.id = id;
    s.selected = selected;
    return s;
  }
};

TEST_F(PupilListRules, SetLayoutItemsCountShownLayoutsAndForcedItemsCountEveryLayout) {
  // The "!" in front of the second name keeps it out of the set layout items. One step past the
  // first item is therefore id 3 there, but id 2 among the forced items.
  for (auto [id, name] : {std::pair{1, "Standard"}, std::pair{2, "!Old"}, std::pair{3, "Infant"}}) {
    core::LayoutRecord layout;
    layout.id = id;
    layout.name = name;
    core::LayoutList.Add(layout);
  }
  struct Case {
    int menu;
    std::int32_t id;
    std::string name;
  };
  for (const Case& c : std::vector<Case>{{kMenuFirstSetLayout, 1, "Standard"},
                                         {kMenuFirstSetLayout + 1, 3, "Infant"},
                                         {kMenuFirstSetLayout + 2, 0, "[form]"},  // past the shown layouts
                                         {kMenuFormLayoutSetting, 0, "[form]"},
                                         {kMenuFirstForcedLayout, 1, "Standard"},
                                         {kMenuFirstForcedLayout + 1, 2, "!Old"},
                                         {kMenuFirstForcedLayout + 2, 3, "Infant"},
                                         {kMenuFirstForcedLayout + 3, 0, "[form]"}}) {
    const mainwindow::LayoutChoice choice = mainwindow::LayoutOfMenu(c.menu);
    EXPECT_EQ(choice.id, c.id) << c.menu;
    EXPECT_EQ(choice.name, c.name) << c.menu;
  }
}

TEST_F(PupilListRules, TheSelectedAreTheMarkedOnesAndAlwaysTheCurrentOne) {
  List({Student(4), Student(7, 1), Student(9), Student(12, 1)});
  // Student 9 is not marked but is the current one, so it joins 7 and 12.
  core::CurrentStudentId = 9;
  EXPECT_EQ(mainwindow::SelectedStudentIds(), (std::vector<std::int32_t>{7, 9, 12}));
  // The longer list before this left the marked student 12 in slot 3. With a count of 2 it must no
  // longer be seen.
  List({Student(4), Student(7)});
  core::CurrentStudentId = 7;
  EXPECT_EQ(mainwindow::SelectedStudentIds(), (std::vector<std::int32_t>{7}));  // nobody marked
}

TEST_F(PupilListRules, ATypedValueGoesIntoItsCountAndNoCountBecomesNegative) {
  struct Case {
    // Column 6 takes the authorised figure, which is not compared here as a stored value: it shows
    // up in unauthorised as total - attended - typed. Typing 4 gives 20 - 15 - 4 = 1, typing 0
    // gives 5, and typing 6 would give -1 and is refused. Late is not subtracted.
    int column;
    std::int32_t typed;
    bool taken;
    std::int32_t attended, late, unauthorised, total;  // after
  };
  // Before each case: attended 15, late 2, unauthorised 1, total 20 (authorised 4).
  for (const Case& c : std::vector<Case>{{5, 17, true, 17, 2, 1, 20},
                                         {6, 4, true, 15, 2, 1, 20},
                                         {6, 0, true, 15, 2, 5, 20},
                                         {6, 5, true, 15, 2, 0, 20},
                                         {6, 6, false, 15, 2, 1, 20},  // unauthorised would be -1
                                         {7, 3, true, 15, 2, 3, 20},
                                         {8, 0, true, 15, 0, 1, 20},
                                         {9, 30, true, 15, 2, 1, 30},
                                         {4, 9, false, 15, 2, 1, 20},  // age: not a count
                                         {5, -1, false, 15, 2, 1, 20}}) {
    // A new record for each case, because the call changes the one it is given.
    core::StudentRecord s;
    s.attended = 15;
    s.late = 2;
    s.unauthorised = 1;
    s.total = 20;
    EXPECT_EQ(mainwindow::PutAttendanceValue(s, c.column, c.typed), c.taken) << c.column << " " << c.typed;
    // The four figures are compared for refused values too, so a refusal must leave the record as
    // it was.
    EXPECT_EQ((std::vector<std::int32_t>{s.attended, s.late, s.unauthorised, s.total}),
              (std::vector<std::int32_t>{c.attended, c.late, c.unauthorised, c.total}))
        << c.column << " " << c.typed;
  }
}

TEST_F(PupilListRules, ChangesAreCountedPerFigureAndPerStudent) {
  core::StudentRecord a = Student(1);
  // Late equals its saved copy and so does attended below; only the total differs, which makes one
  // change for this student.
  a.late = a.savedLate = 2;
  a.total = 30;  // saved 0
  a.attended = 25;
  a.savedAttended = 25;
  core::StudentRecord b = Student(2);
  b.late = 3;
  b.savedLate = 3;  // changed and changed back: no change
  core::StudentRecord c = Student(3);
  c.unauthorised = 1;
  List({a, b, c});
  const mainwindow::AttendanceChanges changes = mainwindow::CountAttendanceChanges();
  // One change comes from the first student's total and one from the third's unauthorised; the
  // second adds none, so two figures and two students are counted.
  EXPECT_EQ(changes.counts, 2);
  EXPECT_EQ(changes.students, 2);
}

}  // namespace
