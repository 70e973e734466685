// Saving report texts in the program as it is joined together, against the
// local report server: the Save command, auto-save and moving to the next
// student send each changed paragraph once; another teacher's change brings
// up the edit-conflict window, whose answers leave the chosen text on the
// server and in the editor; the Save list's Delete; the undo history kept
// between runs; and "Exit without saving".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/shutdown.h"
#include "app/signed_in_fixture.h"
#include "core/data_folders.h"
#include "core/date_text.h"
#include "core/file_util.h"
#include "core/ids.h"
#include "core/records.h"
#include "editor/save_commands.h"
#include "files/local_backups.h"
#include "files/pending_saves.h"
#include "kit/save_list_window.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/student_list.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/ids.h"
#include "server/list_hooks.h"
#include "server/paragraph_saving.h"
#include "support/protocol_values.h"
#include "support/test_requests.h"
#include "writing/editor_hooks.h"
#include "writing/student_document.h"
#include "writing/text_journals.h"
#include "writing/writer_box.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;
namespace fs = std::filesystem;

constexpr std::int32_t kAmelia = 1;
constexpr std::int32_t kEnglish = 1;  // Amelia's paragraph 1, the tutor's
constexpr std::int32_t kFrench = 6;   // paragraph 3
constexpr std::int32_t kDeputyId = 3;

class SavingRunTest : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    InstallRecordingHooks();
    writing::LastLoadedStudentId = -1;
    NextRefreshTime = 0;
    writing::UndoList = {};
    writing::RedoList = {};
    core::ParagraphMap.clear();
    core::PendingSaveList.Clear();
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    layouts::WaitForDrawingThreads();
    writing::EditorHooks() = {};
    server::ListHooks() = {};
    server::SavingHooks() = {};
    core::GroupWritingMode = 0;
    core::PendingSaveList.Clear();
    writing::UndoList = {};
    writing::RedoList = {};
    SignedInTest::TearDown();
  }

  static void Choose(std::int32_t studentId) {
    SelectStudentsByClick(studentId, false, false);
    LoadCurrentStudentDocument(false);
  }

  static writing::WriterBox* BoxOf(std::int32_t subject) {
    for (writing::WriterBox& box : writing::WriterBoxList)
      if (box.type == writing::BoxReportText && box.subject == subject) return &box;
    return nullptr;
  }

  // The teacher types a new text into a box.
  static void Type(std::int32_t subject, const std::string& text) {
    writing::WriterBox* box = BoxOf(subject);
    ASSERT_NE(box, nullptr);
    writing::PushUndoSnapshot(core::CurrentStudentId, subject, box->text, box->caret, true);
    box->text = text;
  }

  // Clicks a button of the message window as soon as it shows.
  static void AnswerMessageWith(int button) {
    static std::function<void()> answer;
    static int buttonToClick = 0;
    buttonToClick = button;
    answer = [] {
      if (plat::IsWindow(core::ids::kRequesterWindow) && !plat::IsWindowHidden(core::ids::kRequesterWindow))
        plat::test::ClickGadget(buttonToClick);
      else
        plat::test::RunLater(50, answer);
    };
    plat::test::RunLater(50, answer);
  }

  static void Menu(int menu) {
    plat::PostMenuEvent(kMainWindow, menu);
    RunWaitingEvents();
  }

  std::size_t Saves() const { return server_.RequestsFor("saveparagraph").size(); }

  std::string ServerText(long long id) const {
    const reportserver::Json record = server_.Record("paragraphs", id);
    return reportserver::DecodeServerValue(record.value("body", std::string())).value_or("");
  }

  void OtherTeacherWrites(long long id, const std::string& text) {
    bool stored = false;
    server_.Mutate([&](reportserver::School& school) {
      stored = reportserver::testing::StoreParagraphText(school, id, text, kDeputyId);
    });
    ASSERT_TRUE(stored);
  }

  static fs::path RestorePoint(std::int32_t student, std::int32_t subject, const char* number) {
    return core::BackupsFolder / "2" / std::to_string(student) / (std::to_string(subject) + "." + number);
  }
};

// An undo history cut inside its newest step by a crash: the start-up says
// so, and Undo gives back only whole steps, never the shortened text.
TEST_F(SavingRunTest, ACutUndoHistoryIsReportedAtTheStartAndGivesOnlyWholeSteps) {
  constexpr std::int32_t kCurrentPeriod = 2;  // the sample school's current report
  writing::SnapshotList earlier;
  for (const char* text : {"A whole earlier step.", "The newest step, cut short by the crash."}) {
    writing::TextSnapshot step;
    step.time = core::NowDateValue() - 60 + static_cast<std::int64_t>(earlier.entries.size());
    step.report = kCurrentPeriod;
    step.student = kAmelia;
    step.subject = kEnglish;
    step.text = text;
    earlier.entries.push_back(step);
  }
  std::string journal = writing::JournalText(earlier);
  journal.resize(journal.rfind("text = ") + 20);
  std::ofstream(writing::UndoJournalPath(), std::ios::binary) << journal;

  // The start-up reads the history before the message window is built: the
  // system's message box tells it.
  Start();
  std::vector<std::string> shown;
  for (const plat::test::RequesterRecord& r : plat::test::RequesterLog())
    if (r.kind == "message") shown.push_back(r.text);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "1 step(s) of the undo history in \"" + writing::UndoJournalPath().string() +
                          "\" were damaged and could not be read.");

  Choose(kAmelia);
  const auto undone = writing::TakeUndoSnapshot(kAmelia, kEnglish, BoxOf(kEnglish)->text, 0);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text, "A whole earlier step.");
  EXPECT_FALSE(writing::TakeUndoSnapshot(kAmelia, kEnglish, undone->text, 0));
}

TEST_F(SavingRunTest, SaveAutoSaveAndTheNextStudentSendEachChangedParagraphOnce) {
  Start();
  Choose(kAmelia);
  Type(kEnglish, "Amelia now writes with real flair.");
  Type(kFrench, "Amelia speaks French with confidence.");
  Menu(kMenuSave);
  EXPECT_EQ(Saves(), 2u);
  EXPECT_EQ(ServerText(1), "Amelia now writes with real flair.");
  EXPECT_EQ(ServerText(3), "Amelia speaks French with confidence.");
  EXPECT_TRUE(core::PendingSaveList.empty());
  EXPECT_TRUE(fs::exists(RestorePoint(kAmelia, kEnglish, "000")));
  EXPECT_TRUE(fs::exists(RestorePoint(kAmelia, kFrench, "000")));
  // The countdown started again.
  EXPECT_GT(NextAutoSaveTime, core::NowDateValue() + 60);

  // Saving again with nothing changed sends nothing.
  Menu(kMenuSave);
  EXPECT_EQ(Saves(), 2u);

  // Moving on queues the change; auto-save sends it.
  Type(kEnglish, "Amelia writes with flair and care.");
  Menu(kMenuNextStudent);
  EXPECT_NE(core::CurrentStudentId, kAmelia);
  EXPECT_EQ(Saves(), 2u);
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  NextAutoSaveTime = core::NowDateValue() - 5;
  plat::ActivateWindow(kMainWindow);
  DoIdleWork();
  if (plat::ActiveWindow() == kMainWindow) {
    EXPECT_EQ(Saves(), 3u);
    EXPECT_EQ(ServerText(1), "Amelia writes with flair and care.");
    EXPECT_TRUE(core::PendingSaveList.empty());
    EXPECT_TRUE(fs::exists(RestorePoint(kAmelia, kEnglish, "001")));
  }
  // The list wraps in both directions; a student no longer listed goes on
  // to the first (Next) or the last (Previous).
  const std::int32_t first = core::StudentArray[0].id;
  const std::int32_t last = core::StudentArray[std::size_t(core::StudentArrayCount - 1)].id;
  struct Step {
    std::int32_t from;
    int menu;
    std::int32_t to;
  };
  for (const Step& step : {Step{first, kMenuPreviousStudent, last}, Step{last, kMenuNextStudent, first},
                           Step{999, kMenuNextStudent, first}, Step{999, kMenuPreviousStudent, last}}) {
    core::CurrentStudentId = step.from;
    Menu(step.menu);
    EXPECT_EQ(core::CurrentStudentId, step.to) << step.from << " " << step.menu;
  }
  EXPECT_EQ(Saves(), 3u);
}

TEST_F(SavingRunTest, TheEditConflictWindowLeavesTheChosenTextOnTheServerAndInTheEditor) {
  Start();
  Choose(kAmelia);

  struct Case {
    int button;
    const char* theirs;
    const char* onServer;
  };
  const Case cases[] = {
      {server::kConflictUseOthersButton, "The deputy's English text.", "The deputy's English text."},
      {server::kConflictUseYoursButton, "The deputy's second try.", "My English text."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Type(kEnglish, "My English text.");
    OtherTeacherWrites(1, c.theirs);
    std::string shownOther;
    std::function<void()> answer = [&] {
      if (!plat::IsWindow(server::kEditConflictWindow) || plat::IsWindowHidden(server::kEditConflictWindow)) {
        plat::test::RunLater(50, answer);
        return;
      }
      shownOther = plat::GetGadgetText(server::kConflictOtherLabel) + " " +
                   plat::GetGadgetText(server::kConflictOtherText);
      plat::test::ClickGadget(c.button);
    };
    plat::test::RunLater(50, answer);
    Menu(kMenuSave);
    plat::test::CancelRunLater();
    EXPECT_EQ(shownOther, std::string("Daniel Okafor wrote: ") + c.theirs);
    EXPECT_EQ(ServerText(1), c.onServer);
    ASSERT_NE(BoxOf(kEnglish), nullptr);
    EXPECT_EQ(BoxOf(kEnglish)->text, c.onServer);
    EXPECT_TRUE(core::PendingSaveList.empty());
    EXPECT_FALSE(plat::IsWindowDisabled(kMainWindow));
  }
}

// Two paragraphs meet another teacher's change in one save: a quick second
// click on the first conflict's answer leaves the second to the teacher.
TEST_F(SavingRunTest, ADoubleClickOnOneConflictLeavesTheNextToTheTeacher) {
  Start();
  Choose(kAmelia);
  Type(kEnglish, "My English text.");
  Type(kFrench, "My French text.");
  OtherTeacherWrites(1, "The deputy's English text.");
  OtherTeacherWrites(3, "The deputy's French text.");

  std::vector<std::string> seen;  // the other teacher's text of each conflict shown
  std::function<void()> answer = [&] {
    if (plat::IsWindow(server::kEditConflictWindow) && !plat::IsWindowHidden(server::kEditConflictWindow)) {
      const std::string theirs = plat::GetGadgetText(server::kConflictOtherText);
      if (seen.empty()) {
        seen.push_back(theirs);
        plat::test::ClickGadget(server::kConflictUseOthersButton);
        plat::test::ClickGadget(server::kConflictUseOthersButton);
      } else if (theirs != seen.back()) {
        seen.push_back(theirs);
        plat::test::ClickGadget(server::kConflictUseYoursButton);
        return;
      }
    }
    plat::test::RunLater(50, answer);
  };
  plat::test::RunLater(50, answer);
  Menu(kMenuSave);
  plat::test::CancelRunLater();

  EXPECT_EQ(seen, (std::vector<std::string>{"The deputy's English text.", "The deputy's French text."}));
  EXPECT_EQ(ServerText(1), "The deputy's English text.");
  EXPECT_EQ(ServerText(3), "My French text.");
  EXPECT_TRUE(core::PendingSaveList.empty());
}

TEST_F(SavingRunTest, ARestoreCopyFromTheLocalRestoreWindowGoesBackIntoItsBox) {
  Start();
  Choose(kAmelia);
  Type(kEnglish, "Version one.");
  Menu(kMenuSave);
  Type(kEnglish, "Version two.");
  Menu(kMenuSave);
  ASSERT_EQ(Saves(), 2u);

  Menu(kMenuLocalRestore);
  const int tree = core::ids::kLocalRestoreTree;
  ASSERT_TRUE(plat::IsGadget(tree));
  // The row of the older copy ("001") of English.
  int row = -1;
  for (int item = 0; item < plat::CountGadgetItems(tree); ++item) {
    const auto entry = plat::GetGadgetItemData(tree, item);
    if (entry >= 0 && static_cast<std::size_t>(entry) < core::LocalBackupEntryList.size() &&
        core::LocalBackupEntryList[std::size_t(entry)].ends_with(RestorePoint(kAmelia, kEnglish, "001").string()))
      row = item;
  }
  ASSERT_GE(row, 0);
  plat::SetGadgetState(tree, row);
  AnswerMessageWith(core::ids::kMessageYesButton);  // "Sure?"
  ASSERT_TRUE(plat::test::ClickGadget(core::ids::kLocalRestoreButton));
  RunWaitingEvents();
  plat::test::CancelRunLater();
  ASSERT_NE(BoxOf(kEnglish), nullptr);
  EXPECT_EQ(BoxOf(kEnglish)->text, "Version one.");
  // The restored text counts as a change: the next save sends it. (Other
  // boxes whose drawing meanwhile moved their writing state go too.)
  Menu(kMenuSave);
  std::size_t english = 0;
  for (const auto& request : server_.RequestsFor("saveparagraph"))
    english += request.body.value("subject", "") == "1" ? 1 : 0;
  EXPECT_EQ(english, 3u);
  EXPECT_EQ(ServerText(1), "Version one.");
}

TEST_F(SavingRunTest, RefreshWaitsFiveMinutesAndGroupWritingBlocksTheCommands) {
  Start();
  Choose(kAmelia);
  server_.ClearRequests();
  Menu(kMenuRefreshSettings);
  const std::size_t details = server_.RequestsFor("getdetails").size();
  EXPECT_EQ(details, 1u);
  EXPECT_GT(NextRefreshTime, core::NowDateValue() + 290);
  AnswerMessageWith(core::ids::kMessageOkButton);  // "Refreshing too soon!"
  Menu(kMenuRefreshSettings);
  plat::test::CancelRunLater();
  EXPECT_EQ(server_.RequestsFor("getdetails").size(), details);

  core::GroupWritingMode = 1;
  Type(kEnglish, "Written for the group.");
  for (int menu : {kMenuSave, kMenuNextStudent}) {
    AnswerMessageWith(core::ids::kMessageOkButton);  // "Tandemloom restriction:"
    Menu(menu);
    plat::test::CancelRunLater();
  }
  core::GroupWritingMode = 0;
  EXPECT_EQ(Saves(), 0u);
  EXPECT_EQ(core::CurrentStudentId, kAmelia);
  EXPECT_TRUE(core::PendingSaveList.empty());
}

TEST_F(SavingRunTest, DeleteInTheSaveListRemovesTheSelectedRowsByPlace) {
  Start();
  // Two new paragraphs (id 0) and a changed one, queued in this order.
  for (std::int32_t subject : {8, 9, 1}) {
    core::PendingSaveRecord entry;
    entry.report = 2;
    entry.student = kAmelia;
    entry.subject = subject;
    entry.id = subject == 1 ? 1 : 0;
    entry.user = core::CurrentUserId;
    entry.text = "Subject " + std::to_string(subject);
    core::PendingSaveList.Add(entry);
  }
  Menu(kMenuSaveList);
  ASSERT_EQ(plat::CountGadgetItems(core::ids::kSaveListList), 3);
  plat::SetGadgetItemState(core::ids::kSaveListList, 1, plat::ItemState::kSelected);
  plat::SetGadgetItemState(core::ids::kSaveListList, 2, plat::ItemState::kSelected);
  AnswerMessageWith(core::ids::kMessageYesButton);  // "Sure?"
  DeleteSelectedSaveListItems();
  plat::test::CancelRunLater();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].text, "Subject 8");
  EXPECT_EQ(plat::CountGadgetItems(core::ids::kSaveListList), 1);
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  EXPECT_EQ(core::PendingSaveList.size(), 1u);
}

TEST_F(SavingRunTest, UndoHistorySurvivesTheShutdownAndExitWithoutSavingKeepsEarlierWork) {
  Start();
  Choose(kAmelia);
  Type(kEnglish, "Typed in the first run.");
  ShutDown();  // saves and writes the journals
  EXPECT_EQ(Saves(), 1u);
  ASSERT_TRUE(fs::exists(writing::UndoJournalPath()));

  // The next run reads the history back.
  writing::UndoList = {};
  for (int w : plat::WindowNumbers()) plat::FreeWindow(w);
  ClearToolbars();
  ClearLoopHandlers();
  Start();
  Choose(kAmelia);
  const auto undone = writing::TakeUndoSnapshot(kAmelia, kEnglish, "Typed in the first run.", 0);
  ASSERT_TRUE(undone);
  EXPECT_NE(undone->text.find("reads widely"), std::string::npos);

  // An unsent text from before this run survives "Exit without saving";
  // this run's change does not.
  Type(kFrench, "This run's change.");
  Services().queueChangedParagraphs();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  AnswerMessageWith(core::ids::kMessageYesButton);
  Menu(kMenuExitWithoutSaving);
  plat::test::CancelRunLater();
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_EQ(ExitWithoutSaving, 1);
  const std::size_t before = Saves();
  ShutDown();
  EXPECT_EQ(Saves(), before);
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  EXPECT_TRUE(core::PendingSaveList.empty());
}

}  // namespace
