// Choosing a pupil in the program as it is joined together, against the
// local report server, with the program's own wait window: a report the
// server sends at once is drawn without the wait window and without writing
// the stack of unsent texts again; a slow server shows "Loading document
// from the Internet." while the report is on its way, as a portrait the
// server is slow to send shows "Downloading image: " and its name while one
// that comes at once shows no wait window; and the drawing timer draws more
// than one step's boxes in a tick while the tick has time left.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/signed_in_fixture.h"
#include "core/file_util.h"
#include "core/ids.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "editor/editor_driving.h"
#include "files/pending_saves.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/image_list.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace {

using core::ids::kInternetAccessWindow;
using core::ids::kProgressStepText;

class PupilChoiceRun : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    Start();
    mainwindow_test::RunTimers();  // the report chosen at the start
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    layouts::WaitForDrawingThreads();
    SignedInTest::TearDown();
  }

  // A listed pupil without a portrait (whose picture would be a download of
  // its own) and whose report this run has not opened yet.
  static std::int32_t AnotherPupil() {
    for (int i = 0; i < core::StudentArrayCount; ++i) {
      const core::StudentRecord& s = core::StudentArray[std::size_t(i)];
      const auto document = core::DocumentMap.find(core::DocumentKey(core::CurrentReportId, s.id));
      if (s.id != core::CurrentStudentId && s.image_id == 0 &&
          (document == core::DocumentMap.end() || document->second.downloadStamp == 0))
        return s.id;
    }
    return 0;
  }

  std::size_t DownloadsOf(std::int32_t student) const {
    std::size_t n = 0;
    for (const auto& request : server_.RequestsFor("downloaddocument"))
      n += request.body.value("student", "") == std::to_string(student) ? 1 : 0;
    return n;
  }

  static int UndrawnBoxes() {
    int n = 0;
    for (const writing::WriterBox& box : writing::WriterBoxList) n += box.canvas != 0 && box.drawn == 0 ? 1 : 0;
    return n;
  }
};

TEST_F(PupilChoiceRun, AReportThatComesAtOnceShowsNoWaitWindowAndWritesNoStack) {
  // The start leaves the new account's stack of unsent texts written: no
  // choice, the first one included, waits for it.
  const std::optional<std::string> stackBefore = core::ReadWholeFile(core::PendingSavesPath());
  ASSERT_TRUE(stackBefore);
  EXPECT_TRUE(core::ReadPendingSavesFile(*stackBefore).entries.empty());
  std::error_code ec;
  const auto stackTime = std::filesystem::last_write_time(core::PendingSavesPath(), ec);
  ASSERT_NE(AnotherPupil(), 0);
  mainwindow_test::ChooseStudent(AnotherPupil());
  const std::int32_t pupil = AnotherPupil();
  ASSERT_NE(pupil, 0);
  // (Held by the action, which stays waiting for a paint after the test.)
  const auto waitWindowPainted = std::make_shared<bool>(false);
  plat::test::WhenWindowPainted(kInternetAccessWindow, [waitWindowPainted] { *waitWindowPainted = true; });
  server_.ClearRequests();

  mainwindow_test::ChooseStudent(pupil);

  EXPECT_EQ(core::CurrentStudentId, pupil);
  EXPECT_EQ(DownloadsOf(pupil), 1u);
  EXPECT_EQ(server_.Requests().size(), 1u) << "only the report is asked for";
  EXPECT_FALSE(*waitWindowPainted);
  EXPECT_EQ(UndrawnBoxes(), 0);
  // Nothing was typed: the stack of unsent texts stays as it was.
  EXPECT_EQ(core::ReadWholeFile(core::PendingSavesPath()), stackBefore);
  EXPECT_EQ(std::filesystem::last_write_time(core::PendingSavesPath(), ec), stackTime);
}

TEST_F(PupilChoiceRun, ASlowServerShowsTheWaitWindowUntilTheReportComes) {
  const std::int32_t pupil = AnotherPupil();
  ASSERT_NE(pupil, 0);
  server_.AddFault("downloaddocument", reportserver::Fault::Delay(1500));
  const auto stepShown = std::make_shared<std::string>();
  plat::test::WhenWindowPainted(kInternetAccessWindow,
                                [stepShown] { *stepShown = plat::GetGadgetText(kProgressStepText); });
  server_.ClearRequests();

  mainwindow_test::ChooseStudent(pupil);

  EXPECT_EQ(*stepShown, "Loading document from the Internet....");
  EXPECT_TRUE(plat::IsWindowHidden(kInternetAccessWindow));
  EXPECT_EQ(DownloadsOf(pupil), 1u);
  EXPECT_EQ(server_.RequestsFor("downloaddocument").at(0).fault, "delay");
  EXPECT_EQ(core::CurrentStudentId, pupil);
  EXPECT_EQ(UndrawnBoxes(), 0);
}

TEST_F(PupilChoiceRun, APortraitShowsTheWaitWindowOnlyWhenTheServerIsSlowToSendIt) {
  // The sample school's one pupil with a portrait.
  std::int32_t pupil = 0;
  std::int32_t portrait = 0;
  for (int i = 0; i < core::StudentArrayCount; ++i) {
    const core::StudentRecord& s = core::StudentArray[std::size_t(i)];
    if (s.image_id != 0) {
      pupil = s.id;
      portrait = s.image_id;
    }
  }
  ASSERT_NE(pupil, 0);
  struct Case {
    const char* what;
    int delay;  // of the server's answer, in milliseconds
    const char* step;
  };
  for (const Case& c : {Case{"at once", 0, ""}, Case{"slow", 1500, "Downloading image: Portrait K823100000037..."}}) {
    SCOPED_TRACE(c.what);
    // Another pupil's report, and the portrait as a new run finds it: not
    // yet downloaded.
    if (core::CurrentStudentId == pupil) mainwindow_test::ChooseStudent(AnotherPupil());
    for (core::ImageRecord& image : core::ImageTable) {
      if (image.id != portrait) continue;
      if (image.picture != 0 && plat::IsImage(image.picture)) plat::FreeImage(image.picture);
      image.picture = 0;
      image.graphic.clear();
    }
    std::filesystem::remove(server::ImageCopyPath(portrait));
    server_.ClearRequests();
    if (c.delay > 0) server_.AddFault("downloadimage", reportserver::Fault::Delay(c.delay));
    const auto stepShown = std::make_shared<std::string>();
    plat::test::WhenWindowPainted(kInternetAccessWindow,
                                  [stepShown] { *stepShown = plat::GetGadgetText(kProgressStepText); });

    mainwindow_test::ChooseStudent(pupil);

    EXPECT_EQ(core::CurrentStudentId, pupil);
    const auto asked = server_.RequestsFor("downloadimage");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].body.value("image", ""), std::to_string(portrait));
    EXPECT_EQ(*stepShown, c.step);
    EXPECT_TRUE(plat::IsWindowHidden(kInternetAccessWindow));
  }
}

TEST_F(PupilChoiceRun, ATimerTickDrawsFurtherStepsWhileHalfItsIntervalIsLeft) {
  ASSERT_GT(writing::WriterBoxList.size(), 4u);
  core::Settings.RenderThreadCount = 1;
  // No time left after the first step: one step, one counted box at most.
  core::Settings.RenderUpdateInterval = 1;
  writing::ClearAllDrawnFlags();
  const int undrawn = UndrawnBoxes();
  // (A step waits for the boxes it gave its threads.)
  mainwindow::HandleMainWindowTimer(mainwindow::ids::kRenderTimer);
  EXPECT_GT(UndrawnBoxes(), 0);
  EXPECT_LT(UndrawnBoxes(), undrawn);
  // Half of a long interval: the tick goes on until the report is drawn.
  core::Settings.RenderUpdateInterval = 20000;
  mainwindow::HandleMainWindowTimer(mainwindow::ids::kRenderTimer);
  EXPECT_EQ(UndrawnBoxes(), 0);
}

}  // namespace
