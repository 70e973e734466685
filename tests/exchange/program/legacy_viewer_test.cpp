// The legacy past-reports viewer in the program as it is joined together,
// signed in as the sample school's form tutor: menu 181 finds the report
// files of the older program in the chosen folder, the choosers and the
// filters list its pupils, a drag on the grid selects the old text and Copy
// puts it on the clipboard for the pupil chosen in the main list; a file
// that cannot be read is named in a warning.
#include "exchange/legacy_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../legacy_file_maker.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "app/user_actions.h"
#include "core/personal_settings.h"
#include "editor/editor_driving.h"
#include "exchange/ids.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/system.h"
#include "platform/test_driver.h"
#include "support/seed_school_ids.h"

namespace {

using exchange::ids::kLegacyCanvas;
using exchange::ids::kLegacyCopyButton;
using exchange::ids::kLegacyFileCombo;
using exchange::ids::kLegacyFormCombo;
using exchange::ids::kLegacyPastReportsWindow;
using exchange::ids::kLegacyStudentCombo;
using exchange::ids::kLegacySubjectCountCombo;
using exchange_test::MadeReportsFile;
using exchange_test::MadeStudent;
using mainwindow_test::DispatchWaitingEvents;
using mainwindow_test::user::Shown;

const MadeStudent kLeeAnn = {"Ann",
                             "Lee",
                             "7A",
                             {{"English", "\x1b" "AAnn\x07 reads. \x1b" "Ashe\x07 and \x1b" "Bher\x07 pen."},
                              {"Maths", "Adds."},
                              {"Art", "Draws."},
                              {"Music", "Sings."}}};
const MadeStudent kBenHart = {"Ben", "Hart", "7b", {{"Maths", "Adds."}}};
const MadeStudent kCaraMoss = {"Cara", "Moss", "8C", {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}, {"E", "e"}}};

class LegacyViewerTest : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    folder_ = data_.path() / "old reports";
    std::filesystem::create_directories(folder_ / "past reports");
    std::ofstream(folder_ / "2019.rp", std::ios::binary) << MadeReportsFile({kLeeAnn, kBenHart, kCaraMoss});
    std::ofstream(folder_ / "past reports" / "2018.er", std::ios::binary) << MadeReportsFile({kLeeAnn}, '1');
    std::ofstream(folder_ / "demo.rp", std::ios::binary) << MadeReportsFile({kBenHart});
    core::Settings.PastReportsFolder = folder_.string();
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    core::Settings.PastReportsFolder.clear();
    SignedInTest::TearDown();
  }
  static void Choose(int combo, int item) {
    ASSERT_TRUE(plat::test::ClickGadgetItem(combo, item)) << combo;
    DispatchWaitingEvents();
  }
  std::filesystem::path folder_;
  mainwindow_test::Messages messages_;
};

TEST_F(LegacyViewerTest, APupilsOldTextIsSelectedOnTheGridAndCopiedForTheChosenPupil) {
  Start();
  messages_.Start();
  mainwindow_test::ChooseStudent(seed::kAmelia);
  ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kBackupMenu, mainwindow::ids::kMenuLegacyPastReports,
                                         mainwindow::ids::kMainWindow));
  DispatchWaitingEvents();
  ASSERT_TRUE(Shown(kLegacyPastReportsWindow));
  // Sorted by path: the folder's own file before the sub-folder's; no demo.
  EXPECT_EQ(plat::test::GadgetItems(kLegacyFileCombo), (std::vector<std::string>{"2019", "2018"}));
  EXPECT_EQ(plat::test::GadgetItems(kLegacyFormCombo), (std::vector<std::string>{"All forms", "7A", "7b", "8C"}));
  // At first only pupils with four subjects or more.
  EXPECT_EQ(plat::test::GadgetItems(kLegacyStudentCombo), (std::vector<std::string>{"Ann Lee", "Cara Moss"}));
  Choose(kLegacySubjectCountCombo, 0);
  EXPECT_EQ(plat::test::GadgetItems(kLegacyStudentCombo),
            (std::vector<std::string>{"Ann Lee", "Ben Hart", "Cara Moss"}));
  Choose(kLegacyFormCombo, 2);
  EXPECT_EQ(plat::test::GadgetItems(kLegacyStudentCombo), (std::vector<std::string>{"Ben Hart"}));
  EXPECT_EQ(exchange::LegacyReportText, "\x1c" "Maths\x1d" "Adds.");
  Choose(kLegacyFormCombo, 0);
  Choose(kLegacyStudentCombo, 2);
  EXPECT_EQ(exchange::LegacyReportText.substr(0, 4), "\x1c" "A\x1d" "a");
  Choose(kLegacyStudentCombo, 0);

  // The teacher drags over the grid from its first cell to its far corner
  // and copies: the marked words become Amelia's name and pronouns.
  plat::test::ClearRequesterLog();
  ASSERT_TRUE(plat::test::DragOnCanvas(kLegacyCanvas, 1, 1, plat::GadgetWidth(kLegacyCanvas) - 2,
                                       plat::GadgetHeight(kLegacyCanvas) - 2));
  DispatchWaitingEvents();
  EXPECT_TRUE(exchange::LegacyViewerGrid().At(0, 0).selected);
  plat::SetClipboardText("");
  mainwindow_test::user::Click(kLegacyCopyButton);
  const std::string copied = plat::GetClipboardText();
  EXPECT_EQ(copied.substr(0, 32), "English\r\n\r\nAmelia reads. She and") << copied;
  EXPECT_NE(copied.find("\r\nMusic\r\n\r\nSings."), std::string::npos) << copied;
  EXPECT_EQ(copied.find('['), std::string::npos) << copied;

  // The enciphered file is refused, and its pupils list shows nothing.
  Choose(kLegacyFileCombo, 1);
  EXPECT_EQ(plat::test::GadgetItems(kLegacyStudentCombo), (std::vector<std::string>{"- - -"}));
  EXPECT_TRUE(messages_.Saw("Unable to read encrypted files.")) << ::testing::PrintToString(messages_.texts);
}

// A file that holds more records than a year of the largest school (here
// 20,001 records of one byte, 100 KB) is read to the bound and named too big.
TEST_F(LegacyViewerTest, AFileWithMoreRecordsThanASchoolHasIsNamedTooBig) {
  std::string many = "er0";
  exchange_test::PutInt32(many, 20001);
  exchange_test::PutInt32(many, 1);
  many += 'h';
  for (int i = 0; i < 20001; ++i) {
    exchange_test::PutInt32(many, 1);
    many += '\0';
  }
  std::ofstream(folder_ / "2020.rp", std::ios::binary) << many;
  Start();
  messages_.Start();
  ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kBackupMenu, mainwindow::ids::kMenuLegacyPastReports,
                                         mainwindow::ids::kMainWindow));
  DispatchWaitingEvents();
  ASSERT_TRUE(Shown(kLegacyPastReportsWindow));
  EXPECT_EQ(plat::test::GadgetItems(kLegacyFileCombo), (std::vector<std::string>{"2019", "2020", "2018"}));
  EXPECT_FALSE(messages_.Saw("too big to read"));
  Choose(kLegacyFileCombo, 1);
  EXPECT_TRUE(messages_.Saw("Student data missing or too big to read.")) << ::testing::PrintToString(messages_.texts);
  EXPECT_EQ(exchange::LegacyStudentList.students.size(), 20000u);
}

}  // namespace
