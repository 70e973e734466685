// The Save list (47) and Local restore information (48) windows: their rows
// from the unsent texts and the restore copies, the owner kept between
// openings, and the checks of a restore on the selected row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_folders.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/sample_records.h"
#include "core/temp_folder.h"
#include "files/local_backups.h"
#include "kit/local_restore_window.h"
#include "kit/save_list_window.h"
#include "kit_fixture.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace {

namespace ids = core::ids;

// Each list runs past its valid range: states 0 to 2 and levels 1 to 3 have words, and numbers
// outside them give "- - -" instead of failing.
TEST(SaveListTexts, SaveStatesAndAssessmentLevels) {
  const std::vector<std::string> states = {core::SaveStateText(0), core::SaveStateText(1), core::SaveStateText(2),
                                           core::SaveStateText(3), core::SaveStateText(-1)};
  EXPECT_EQ(states, (std::vector<std::string>{"Not saved", "Error", "Saved", "- - -", "- - -"}));
  const std::vector<std::string> levels = {core::AssessmentLevelText(0), core::AssessmentLevelText(1),
                                           core::AssessmentLevelText(2), core::AssessmentLevelText(3),
                                           core::AssessmentLevelText(4)};
  EXPECT_EQ(levels, (std::vector<std::string>{"- - -", "Below", "At", "Above", "- - -"}));
}

// Gives each case a data folder of its own, empty record lists and an open main window to act as
// owner.
class ToolWindowsTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    core::SetServerDataFolder(data_.path());
    core::SetUpAccountFolders("SCHOOL1", "JSMITH");
    // These lists are globals that outlive a case. A record left in one would add rows to the save
    // list or change the texts that a row looks up.
    core::PendingSaveList.Clear();
    core::UserList.Clear();
    core::ReportList.Clear();
    core::StudentList.Clear();
    core::SubjectList.Clear();
    plat::OpenWindow(ids::kMainWindow, 0, 0, 600, 400, "Main", 0);
  }
  void TearDown() override {
    // Emptied again on the way out, so that no unsent text reaches a test that does not use this
    // fixture.
    core::PendingSaveList.Clear();
    KitTest::TearDown();
  }
  // A member, so the folder object exists before SetUp asks for its path and lasts until TearDown
  // is over.
  core_test::TempFolder data_;
};

TEST_F(ToolWindowsTest, TheSaveListShowsEveryUnsentTextAndKeepsItsOwner) {
  core::UserRecord teacher;
  teacher.id = 7;
  teacher.login = "jsmith";
  core::UserList.Add(teacher);
  core::PendingSaveList.Add(core_test::SamplePendingSave(3456, "He tries."));
  // The 1 is the save state, the one SaveStateText words as "Error"; the second row is searched
  // for that word below.
  core::PendingSaveRecord fresh = core_test::SamplePendingSave(3457, "She tries.", 1);
  fresh.id = 0;  // a paragraph the server does not hold yet
  core::PendingSaveList.Add(fresh);

  core::OpenSaveListWindow(ids::kMainWindow);
  ASSERT_TRUE(plat::IsWindow(ids::kSaveListWindow));
  EXPECT_FALSE(plat::IsWindowHidden(ids::kSaveListWindow));
  EXPECT_EQ(plat::GetWindowData(ids::kSaveListWindow), ids::kMainWindow);
  EXPECT_EQ(core::WindowBannerTable[ids::kSaveListWindow].caption, "Save list");
  const std::vector<std::string> rows = plat::test::GadgetItems(ids::kSaveListList);
  ASSERT_EQ(rows.size(), 2u);
  // A row's cells are joined by line feeds, and only the leading ones are compared. The login is
  // found through the user added above, while the student, report and subject lists are empty in
  // this case.
  EXPECT_TRUE(rows[0].starts_with("jsmith\n- - -\n*DELETED*\n- - -\nStarted\nAbove\nGood\n4\n")) << rows[0];
  EXPECT_TRUE(rows[1].find("\nError\n") != std::string::npos) << rows[1];
  // The row's data is the id of its record, so a paragraph the server does not hold yet carries 0.
  // That makes 0 a valid value here, not a sign of a missing row.
  EXPECT_EQ(plat::GetGadgetItemData(ids::kSaveListList, 0), 501);
  EXPECT_EQ(plat::GetGadgetItemData(ids::kSaveListList, 1), 0);
  EXPECT_EQ(plat::GetGadgetItemColour(ids::kSaveListList, 0, plat::ColourKind::kFront),
            plat::RgbColour(32, 48, 112));

  // Opened again without an owner: the same owner, the rows refilled.
  core::PendingSaveList.Add(core_test::SamplePendingSave(3458, "They try."));
  plat::HideWindow(ids::kSaveListWindow, true);
  // The window was only hidden, so it still carries its owner in the window data; passing 0 leaves
  // that value as it is and shows the window again.
  core::OpenSaveListWindow(0);
  EXPECT_EQ(plat::GetWindowData(ids::kSaveListWindow), ids::kMainWindow);
  EXPECT_FALSE(plat::IsWindowHidden(ids::kSaveListWindow));
  // Two earlier records and the new one make 3. Adding to the old rows instead of refilling them
  // would give 5.
  EXPECT_EQ(plat::test::GadgetItems(ids::kSaveListList).size(), 3u);
}

TEST_F(ToolWindowsTest, TheLocalRestoreTreeListsCopiesBySubjectAndChecksTheSelectedRow) {
  // The report id comes back below as the text of the period row, and the student id has to match
  // the copies for a restore to be allowed.
  core::CurrentReportId = 12;
  core::CurrentStudentId = 3456;
  // The order of writing matters: "Second." is the newer copy of its subject, so it is expected
  // above "First." in the tree.
  ASSERT_TRUE(core::WriteLocalBackup(core_test::SamplePendingSave(3456, "First.")));
  ASSERT_TRUE(core::WriteLocalBackup(core_test::SamplePendingSave(3456, "Second.")));
  ASSERT_TRUE(core::WriteLocalBackup(core_test::SamplePendingSave(3456, "Other subject.", 0, 79)));

  core::OpenLocalRestoreWindow(ids::kMainWindow);
  ASSERT_TRUE(plat::IsWindow(ids::kLocalRestoreWindow));
  EXPECT_EQ(core::WindowBannerTable[ids::kLocalRestoreWindow].caption, "Local restore information");
  const int count = plat::CountGadgetItems(ids::kLocalRestoreTree);
  std::vector<int> levels;
  std::vector<std::int64_t> data;
  for (int i = 0; i < count; ++i) {
    levels.push_back(plat::GetGadgetItemLevel(ids::kLocalRestoreTree, i));
    data.push_back(plat::GetGadgetItemData(ids::kLocalRestoreTree, i));
  }
  // Period, student, subject 78 with two copies (newest first), subject 79 with one.
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 3, 2, 3}));
  // Headings carry -1, while copies are numbered from 0 down the whole tree, not afresh for each
  // subject. Row 6, the only copy of subject 79, therefore carries 2.
  EXPECT_EQ(data, (std::vector<std::int64_t>{-1, -1, -1, 0, 1, -1, 2}));
  EXPECT_EQ(plat::GetGadgetItemText(ids::kLocalRestoreTree, 0), "12");  // no such period: the folder's name
  EXPECT_EQ(plat::GetGadgetItemColour(ids::kLocalRestoreTree, 0, plat::ColourKind::kFront), plat::RgbColour(0, 160, 0));
  EXPECT_EQ(plat::GetGadgetItemColour(ids::kLocalRestoreTree, 2, plat::ColourKind::kFront),
            plat::RgbColour(32, 48, 112));

  struct Case {
    int row;
    std::string warning;
    std::string text;
  };
  // Row -1 is no selection and row 2 is a subject heading with data -1, so each gives its own
  // warning and no copy. Rows 3 and 4 carry 0 and 1 and lead to the newer and the older text.
  for (const Case& c : {Case{-1, "You must first select an item to restore.", ""},
                        Case{2, "Select an actual date to restore.", ""}, Case{3, "", "Second."},
                        Case{4, "", "First."}}) {
    plat::SetGadgetState(ids::kLocalRestoreTree, c.row);
    const core::BackupRestoreChoice choice = core::ChooseSelectedBackupToRestore();
    EXPECT_EQ(choice.warning, c.warning) << c.row;
    EXPECT_EQ(choice.copy ? choice.copy->text : "", c.text) << c.row;
  }
  // Another student's copies are refused.
  core::CurrentStudentId = 1;
  // The same row gave "Second." a moment ago and the tree has not been refilled, so the refusal
  // comes from the changed student id alone. The warning keeps its [student] mark unreplaced at
  // this point.
  plat::SetGadgetState(ids::kLocalRestoreTree, 3);
  EXPECT_EQ(core::ChooseSelectedBackupToRestore().warning, "You can only restore from the current [student].");
}

}  // namespace
