// The offline copies of report texts in the program as it is joined
// together, against the local report server, with the copies' writer held
// back as a slow disk would hold it: choosing a pupil draws the report
// without waiting for the copies; "Clear cache data" while copies are on
// their way leaves no pupil folder behind; the program's end writes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/message_answers.h"
#include "app/shutdown.h"
#include "app/signed_in_fixture.h"
#include "core/data_folders.h"
#include "core/ids.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/server_value.h"
#include "editor/editor_driving.h"
#include "files/offline_cache.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "platform/test_driver.h"
#include "support/seed_school_ids.h"

namespace {

namespace fs = std::filesystem;

class OfflineCopiesRun : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    Start();
    mainwindow_test::RunTimers();  // the report chosen at the start
    core::FinishOfflineCopies();
    pupil_ = UnchosenPupil();
    ASSERT_NE(pupil_, 0);
    // The pupil's texts were never kept on this computer.
    fs::remove_all(PupilFolder());
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    core::FinishOfflineCopies();
    layouts::WaitForDrawingThreads();
    SignedInTest::TearDown();
  }

  // A listed pupil with texts, other than the one shown.
  static std::int32_t UnchosenPupil() {
    return core::CurrentStudentId == seed::kAmelia ? seed::kOliver : seed::kAmelia;
  }
  fs::path PupilFolder() const {
    return core::OfflineDataFolder / std::to_string(core::CurrentReportId) / std::to_string(pupil_);
  }
  // The map keys of the pupil's texts of the period shown.
  std::vector<std::string> PupilTexts() const {
    std::vector<std::string> keys;
    for (const auto& [key, p] : core::ParagraphMap)
      if (p.student_id == pupil_ && p.report_id == core::CurrentReportId) keys.push_back(key);
    return keys;
  }
  // Every text of the pupil has its file, holding the text.
  void ExpectEveryTextKept() const {
    const std::vector<std::string> keys = PupilTexts();
    ASSERT_FALSE(keys.empty());
    for (const std::string& key : keys) {
      const core::PrefsFile file = core::PrefsFile::Load(PupilFolder() / (key + ".txt"));
      EXPECT_EQ(file.Text("", "Body"), core::EncodeServerValue(core::ParagraphMap.at(key).body)) << key;
    }
  }

  std::int32_t pupil_ = 0;
  mainwindow_test::Messages messages_;
};

TEST_F(OfflineCopiesRun, ThePupilsReportIsDrawnBeforeItsCopiesAreWritten) {
  core::HoldOfflineCopiesForTesting();
  mainwindow_test::ChooseStudent(pupil_);
  ASSERT_EQ(core::CurrentStudentId, pupil_);
  ASSERT_FALSE(PupilTexts().empty());
  for (const std::string& key : PupilTexts()) EXPECT_EQ(core::ParagraphMap.at(key).cached, 1) << key;
  EXPECT_FALSE(fs::exists(PupilFolder()));

  core::FinishOfflineCopies();
  ExpectEveryTextKept();
}

TEST_F(OfflineCopiesRun, ClearingTheCacheWhileCopiesAreOnTheirWayLeavesNoPupilFolder) {
  core::HoldOfflineCopiesForTesting();
  mainwindow_test::ChooseStudent(pupil_);
  messages_.Answer(core::ids::kMessageYesButton);  // "Sure?"
  messages_.Start();
  ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kAdvancedMenu, mainwindow::ids::kMenuClearCache,
                                         mainwindow::ids::kMainWindow));
  mainwindow_test::DispatchWaitingEvents();
  plat::test::CancelRunLater();
  EXPECT_TRUE(messages_.Saw("Cache cleared and reset.")) << ::testing::PrintToString(messages_.texts);
  core::FinishOfflineCopies();
  std::vector<std::string> folders;
  std::error_code ec;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(core::OfflineDataFolder / std::to_string(core::CurrentReportId), ec))
    if (entry.is_directory()) folders.push_back(entry.path().filename().string());
  EXPECT_TRUE(folders.empty()) << ::testing::PrintToString(folders);
}

TEST_F(OfflineCopiesRun, TheProgramsEndWritesTheCopiesStillOnTheirWay) {
  core::HoldOfflineCopiesForTesting();
  mainwindow_test::ChooseStudent(pupil_);
  EXPECT_FALSE(fs::exists(PupilFolder()));
  mainwindow::ShutDown();
  ExpectEveryTextKept();
}

}  // namespace
