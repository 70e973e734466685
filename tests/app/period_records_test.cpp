// A period's documents and texts in the signed-in program against the local
// report server: a document the server made in this run stays when the
// Report list moves away and back (online and offline), a text whose change
// waits while the server no longer holds it goes at the next Save as a new
// text, and a save the server refuses is told each time, naming its text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/message_answers.h"
#include "app/program_fixture.h"
#include "app/signed_in_fixture.h"
#include "core/records.h"
#include "files/offline_cache.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/student_list.h"
#include "mainwindow/toolbars.h"
#include "platform/gadget.h"
#include "platform/menu.h"
#include "platform/test_driver.h"
#include "server/server_globals.h"
#include "support/protocol_values.h"
#include "writing/writer_box.h"

namespace period_records_test {

namespace fs = std::filesystem;
using namespace mainwindow::ids;

constexpr std::int32_t kPeriod = 2;     // "Summer report 2025", the current one
constexpr std::int32_t kAmelia = 1;     // her English (text 1) is the tutor's
constexpr std::int32_t kOliver = 2;     // 7A, like Amelia
constexpr std::int32_t kEnglish = 1;
constexpr int kPastPeriodRow = 0;       // "Autumn interim 2024"
constexpr int kCurrentPeriodRow = 1;

class PeriodRecords : public mainwindow_test::SignedInTest {
 protected:
  void TearDown() override {
    plat::test::CancelRunLater();
    core::OfflineMode.store(0);
    server_.RefuseConnections(false);
    server_.ClearFaults();
    core::PendingSaveList.Clear();
    SignedInTest::TearDown();
  }
  void StartProgram() {
    Start();
    messages_.Start();
  }

  static void ClickPupil(std::int32_t studentId) {
    mainwindow_test::ClickPupil(studentId);
    RunWaitingEvents();
    ASSERT_EQ(core::CurrentStudentId, studentId);
    DrawReport();
  }
  static void ChoosePeriod(int row) {
    ASSERT_TRUE(plat::test::ChangeGadgetState(kReportCombo, row));
    RunWaitingEvents();
  }
  static std::int32_t ListedDocument(std::int32_t studentId) {
    for (int i = 0; i < core::StudentArrayCount; ++i)
      if (core::StudentArray[static_cast<std::size_t>(i)].id == studentId)
        return core::StudentArray[static_cast<std::size_t>(i)].documentId;
    return -1;
  }
  // The report box of the subject, which a click on its title makes active.
  static writing::WriterBox* SubjectBox(std::int32_t subject) {
    for (writing::WriterBox& box : writing::WriterBoxList)
      if (box.type == writing::BoxReportText && box.subject == subject) return &box;
    return nullptr;
  }
  static void TypeInto(std::int32_t subject, std::string_view text) {
    writing::WriterBox* title = nullptr;
    for (writing::WriterBox& box : writing::WriterBoxList) {
      if (box.type == writing::BoxTitle) title = &box;
      if (&box == SubjectBox(subject)) break;
    }
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(plat::test::ClickGadget(title->canvas));
    RunWaitingEvents();
    ASSERT_NE(mainwindow::ActiveWriterBox(), nullptr);
    ASSERT_EQ(mainwindow::ActiveWriterBox()->subject, subject);
    ASSERT_TRUE(plat::test::TypeText(mainwindow::ActiveWriterBox()->canvas, text));
    RunWaitingEvents();
  }
  // A click on the main toolbar's Save button.
  static void Save() {
    mainwindow::PaintMainToolbar(0, true);
    int x = -1;
    for (const mainwindow::ToolbarButton& b : mainwindow::MainToolbarButtons.buttons)
      if (b.name == "Save") x = (b.left + b.right) / 2;
    ASSERT_GT(x, 0);
    const int y = plat::GadgetHeight(kMainToolbar) / 2;
    for (auto action : {plat::test::MouseAction::kMove, plat::test::MouseAction::kLeftDown,
                        plat::test::MouseAction::kLeftUp})
      ASSERT_TRUE(plat::test::CanvasMouse(kMainToolbar, action, x, y));
    RunWaitingEvents();
    RunWaitingEvents();  // the posted menu event
  }
  // The program ends and starts again as the same teacher.
  void StartAgain() {
    core::ParagraphMap.clear();
    SignInAgain(server_test::kAccount, login_, password_);
  }
  std::vector<reportserver::LoggedRequest> Saves(std::size_t from) const {
    const auto all = server_.RequestsFor("saveparagraph");
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }

  mainwindow_test::Messages messages_;
};

// Oliver's document of the period was taken off the server before the
// start.
class DocumentMadeInThisRun : public PeriodRecords {
 protected:
  void SetUp() override {
    server_test::ListsTest::SetUp();
    server_.Mutate([](reportserver::School& school) {
      std::erase_if(school.List("documents"), [](const reportserver::Json& d) {
        return d["report_id"] == kPeriod && d["student_id"] == kOliver;
      });
    });
    SignIn();
  }
};

// A click on Oliver makes his document on the server, and it is his while
// the Report list moves to the past period and back, online and then
// offline.
TEST_F(DocumentMadeInThisRun, StaysWhenTheReportListMovesAwayAndBack) {
  StartProgram();
  ASSERT_FALSE(core::DocumentMap.contains(core::DocumentKey(kPeriod, kOliver)));
  ClickPupil(kOliver);
  const auto made = core::DocumentMap.find(core::DocumentKey(kPeriod, kOliver));
  ASSERT_NE(made, core::DocumentMap.end());
  const std::int32_t id = made->second.id;
  ASSERT_GT(id, 0);
  ClickPupil(3);
  for (const bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "offline" : "online");
    core::OfflineMode.store(offline ? 1 : 0);
    ChoosePeriod(kPastPeriodRow);
    ASSERT_EQ(core::CurrentReportId, 1);
    ChoosePeriod(kCurrentPeriodRow);
    ASSERT_EQ(core::CurrentReportId, kPeriod);
    const auto held = core::DocumentMap.find(core::DocumentKey(kPeriod, kOliver));
    ASSERT_NE(held, core::DocumentMap.end());
    EXPECT_EQ(held->second.id, id);
    // The pupil list has his report as started.
    EXPECT_EQ(ListedDocument(kOliver), id);
  }
  EXPECT_TRUE(messages_.texts.empty()) << messages_.texts.front();
}

// The tutor changes Amelia's English while the server cannot be reached;
// the text is then taken off the server. After a new start her report is
// opened again: her change is still shown, and Save sends it as a new text
// of her English, which the server then holds; nothing is left queued.
TEST_F(PeriodRecords, AWaitingChangeOfATextTheServerNoLongerHoldsIsSentAsANewText) {
  constexpr std::string_view kTyped = " Typed while away.";
  StartProgram();
  ClickPupil(kAmelia);
  TypeInto(kEnglish, kTyped);
  const std::string text = mainwindow::ActiveWriterBox()->text;
  server_.RefuseConnections(true);
  Save();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  server_.Mutate([](reportserver::School& school) {
    std::erase_if(school.List("paragraphs"), [](const reportserver::Json& p) { return p["id"] == 1; });
  });
  server_.RefuseConnections(false);

  StartAgain();
  StartProgram();
  ClickPupil(kAmelia);
  ASSERT_NE(SubjectBox(kEnglish), nullptr);
  EXPECT_EQ(SubjectBox(kEnglish)->text, text);
  const std::size_t before = server_.RequestsFor("saveparagraph").size();
  Save();
  Save();
  const auto saves = Saves(before);
  ASSERT_FALSE(saves.empty());
  EXPECT_FALSE(saves[0].body.contains("paragraph")) << saves[0].body.dump();
  EXPECT_EQ(saves[0].body.value("oldcheck", ""), "0");
  EXPECT_EQ(reportserver::DecodeServerValue(saves[0].body.value("body", "")), text);
  EXPECT_EQ(saves.size(), 1u);
  // The server holds her English again, with her text.
  std::size_t held = 0;
  for (const reportserver::Json& p : server_.Records("paragraphs")) {
    if (p["report_id"] != kPeriod || p["student_id"] != kAmelia || p["subject_id"] != kEnglish) continue;
    ++held;
    EXPECT_EQ(reportserver::DecodeServerValue(p.value("body", std::string())), text);
  }
  EXPECT_EQ(held, 1u);
  EXPECT_TRUE(core::PendingSaveList.empty());
  EXPECT_FALSE(core::ParagraphMap.contains("1"));
  core::FinishOfflineCopies();
  EXPECT_FALSE(fs::exists(core::OfflineDataFolder / "2" / "1" / "1.txt"));
  EXPECT_FALSE(messages_.Saw("could not be found"));
}

// The server refuses Amelia's English at every Save: each Save tells the
// tutor, naming the subject, the pupil and the period, with the server's
// reason.
TEST_F(PeriodRecords, ASaveTheServerRefusesIsToldEachTime) {
  StartProgram();
  ClickPupil(kAmelia);
  TypeInto(kEnglish, " One more line.");
  server_.AddFault("saveparagraph", reportserver::Fault::Refusal("Locked by the office.").Always());
  const std::size_t before = server_.RequestsFor("saveparagraph").size();
  for (int save = 1; save <= 2; ++save) {
    Save();
    EXPECT_EQ(Saves(before).size(), static_cast<std::size_t>(save));
    std::size_t told = 0;
    for (const std::string& message : messages_.texts)
      told += message.find("English for Amelia Hartley (Summer report 2025): Locked by the office.") !=
              std::string::npos;
    EXPECT_EQ(told, static_cast<std::size_t>(save));
  }
  EXPECT_EQ(core::PendingSaveList.size(), 1u);
}

}  // namespace period_records_test
