// The program as it ships, started through RunProgram (the composition and
// the start-up of ProgramMain) against the local report server and signed in
// from the command line: unsent texts kept across starts, pictures made from
// the server's images, the teacher's own words in the dictionary, the lists
// refreshed into the main window, a forced update handed over when the
// log-in ends in a quit, and a run offline that tries no connection.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/date_text.h"
#include "core/file_util.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "editor/report_editor_events.h"
#include "editor/spellchecker.h"
#include "files/local_backups.h"
#include "files/pending_saves.h"
#include "kit/local_restore_window.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "kit/window_banner.h"
#include "layouts/image_store.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/statement_panel.h"
#include "mainwindow/toolbars.h"
#include "platform/font.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "server/ids.h"
#include "server/image_list.h"
#include "server/list_downloads.h"
#include "server/server_globals.h"
#include "server/transport.h"
#include "program_fixture.h"
#include "startup_fixture.h"
#include "support/child_process.h"
#include "support/held_port.h"
#include "support/protocol_values.h"
#include "support/test_requests.h"
#include "writing/spelling.h"
#include "writing/statement_banks.h"
#include "writing/statement_text.h"
#include "writing/student_document.h"
#include "writing/writer_box.h"

namespace {

namespace fs = std::filesystem;
namespace ids = mainwindow::ids;
using mainwindow_test::ActiveText;
using mainwindow_test::ClickMessageButton;
using mainwindow_test::ClickFirstEditableTitle;
using mainwindow_test::ClickPupil;
using mainwindow_test::Editing;
using mainwindow_test::FirstEditableTitle;
using mainwindow_test::kTutor;
using mainwindow_test::kTutorId;
using mainwindow_test::kTutorPassword;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::MessageCaption;
using mainwindow_test::MessageShown;
using mainwindow_test::ProgramTest;
using mainwindow_test::ClickSaveButton;
using mainwindow_test::ClickToolbarButton;
using mainwindow_test::ToolbarButtonPlaced;
using mainwindow_test::ReadBytes;
using mainwindow_test::ReportShown;
using mainwindow_test::UserScript;
using mainwindow_test::WriteBytes;

TEST_F(ProgramTest, AnUnsentTextSurvivesTwoMoreStarts) {
  // The first run queues a change that cannot be sent: the connection drops
  // at every save. The shutdown shows the network failure, then the count
  // of unsent texts.
  server_->AddFault("saveparagraph", reportserver::Fault::Drop().Always());
  RunSignedIn([] { core::PendingSaveList.Add(UnsentChange()); });
  ASSERT_EQ(shutdownWarnings_.size(), 2u);
  ForgetRun();

  // Two more starts: each reads the stack at start-up and keeps it; the
  // last one shows it in the Save list window (menu 122).
  std::size_t seen[2] = {0, 0};
  std::vector<std::string> rows;
  for (std::size_t& count : seen) {
    RunSignedIn([&] {
      count = core::PendingSaveList.size();
      ASSERT_TRUE(plat::test::ChooseMenuItem(ids::kViewMenu, ids::kMenuSaveList, ids::kMainWindow));
      plat::test::Pump(20);
      for (const plat::Event& e : plat::test::TakeAllEvents()) mainwindow::DispatchEvent(e);
      rows = plat::test::GadgetItems(ids::kSaveListList);
    });
    ForgetRun();
  }
  EXPECT_EQ(seen[0], 1u);
  EXPECT_EQ(seen[1], 1u);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].starts_with("hwright\nSummer report 2025\nIsla Kowalczyk\n* English\nStarted\n- - -\n\n4\n"))
      << rows[0];
  EXPECT_NE(rows[0].find("\nNot saved\n"), std::string::npos) << rows[0];
  core::AccountFolder = AccountFolder();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].text, UnsentChange().text);
  EXPECT_EQ(core::PendingSaveList[0].student, 3);
  // The screens went to the server with the log-in.
  ASSERT_FALSE(server_->RequestsFor("validate").empty());
  EXPECT_FALSE(server_->RequestsFor("validate").back().body.value("sysdesk", "").empty());
}

// The run before was ended after the server had stored a text but before
// the stack recorded that: the stack still holds the text as a change of
// the text it replaced. The teacher presses Save: no edit-conflict window
// names her as the other teacher, the paragraph is sent with that text only,
// and it leaves the stack.
TEST_F(ProgramTest, ATextTheServerAlreadyHoldsLeavesTheStackWithoutAConflict) {
  const reportserver::Json stored = server_->Record("paragraphs", 1);  // Amelia's English, the tutor's
  core::PendingSaveRecord sent = UnsentChange();
  sent.id = 1;
  sent.student = 1;
  sent.assessment = 3;
  sent.assesstext = "Above expected";
  sent.grade = sent.ograde = "A";
  sent.text = "Amelia reads widely and writes with real flair.";
  sent.original = reportserver::DecodeServerValue(stored.value("body", std::string())).value_or("");
  sent.checksum = static_cast<std::int32_t>(stored.value("checksum", 0LL));
  ASSERT_FALSE(sent.original.empty());
  WriteBytes(AccountFolder() / "istack.txt", core::PendingSavesFileText({&sent}));
  server_->Mutate([&](reportserver::School& school) {
    reportserver::testing::StoreParagraphText(school, 1, sent.text, kTutorId);
  });

  std::string conflictShown;
  std::function<void()> watchConflicts = [&] {
    if (plat::IsWindow(server::kEditConflictWindow) && !plat::IsWindowHidden(server::kEditConflictWindow)) {
      conflictShown = plat::GetGadgetText(server::kConflictOtherLabel);
      plat::test::ClickGadget(server::kConflictDecideLaterButton);
    }
    plat::test::RunLater(50, watchConflicts);
  };
  plat::test::RunLater(50, watchConflicts);
  std::size_t queuedAtStart = 0;
  RunSignedIn([&] {
    queuedAtStart = core::PendingSaveList.size();
    ClickToolbarButton("Save");
  }, [] { return MainWindowIdle() && ToolbarButtonPlaced("Save"); });

  EXPECT_EQ(queuedAtStart, 1u);
  EXPECT_EQ(conflictShown, "");
  std::size_t english = 0;
  for (const auto& request : server_->RequestsFor("saveparagraph")) {
    if (request.body.value("paragraph", "") != "1") continue;
    ++english;
    EXPECT_EQ(reportserver::DecodeServerValue(request.body.value("body", "")), sent.text);
  }
  EXPECT_GE(english, 1u);
  const reportserver::Json now = server_->Record("paragraphs", 1);
  EXPECT_EQ(reportserver::DecodeServerValue(now.value("body", std::string())), sent.text);
  EXPECT_EQ(now.value("user_id", 0LL), kTutorId);
  const auto stack = core::ReadWholeFile(AccountFolder() / "istack.txt");
  ASSERT_TRUE(stack);
  for (const core::PendingSaveRecord& entry : core::ReadPendingSavesFile(*stack).entries)
    EXPECT_NE(entry.id, 1) << entry.text;
  EXPECT_TRUE(shutdownWarnings_.empty()) << shutdownWarnings_.front();  // no "not transferred" count

  server_->Mutate([&](reportserver::School& school) {
    reportserver::testing::StoreParagraphText(school, 1, sent.original, kTutorId);
  });
}

// A run ended abruptly while its Save was on the way: the server stored the
// text, but the run never heard so and its stack still holds the text. After
// the restart the teacher types on and presses Save: the paragraph goes
// once, with everything typed, no edit-conflict window names her as the
// other teacher, and the stack is left empty. Whichever answer the window
// would get, nothing typed after the restart is dropped.
TEST_F(ProgramTest, ASaveCutByTheProgramsEndIsNoConflictWhenTheTeacherTypesOn) {
  SaveCutByTheProgramsEndThenTypeOn(server::kConflictDecideLaterButton);
}

TEST_F(ProgramTest, ASaveCutByTheProgramsEndNeverOffersTheOtherTeachersTextOverTheTyping) {
  SaveCutByTheProgramsEndThenTypeOn(server::kConflictUseOthersButton);
}

// After the restart a save comes while the server cannot be reached; the
// next save, once it can, still finds the text of the cut save the
// teacher's own.
TEST_F(ProgramTest, ASaveCutByTheProgramsEndThenASaveThatCannotConnectIsNoConflict) {
  SaveCutByTheProgramsEndThenTypeOn(server::kConflictUseOthersButton, /*cannotConnectFirst=*/true);
}

// Within one run: a Save whose text the server stores but whose answer is
// lost on the way; more typing and a Save while the server cannot be
// reached; then a Save once it can. The server's text is the teacher's own
// from the first Save: no edit-conflict window names her, the text with
// everything typed is stored, and the stack is left empty. (Were the window
// to come, "Use other teacher's text" would drop the typing.)
TEST_F(ProgramTest, ASaveWhoseAnswerWasLostThenASaveThatCannotConnectIsNoConflict) {
  const std::string kFirst = " She reads aloud with expression.";
  const std::string kMore = " She writes neatly.";
  const auto type = [](const std::string& text) {
    ASSERT_TRUE(plat::test::TypeText(mainwindow::ActiveWriterBox()->canvas, text));
  };
  AnswerConflicts(server::kConflictUseOthersButton);
  std::string original;
  std::string typedFirst;
  std::string typed;
  std::vector<std::string> failuresShown;
  const auto answerFailure = [&] {
    failuresShown.push_back(MessageCaption());
    ClickMessageButton(core::ids::kMessageOkButton);
  };
  const std::size_t refusedBefore = server_->ConnectionsRefused();
  UserScript script;
  script.Then([] { return ReportShown(); }, ClickFirstEditableTitle)
      .Then(Editing,
            [&] {
              original = ActiveText();
              type(kFirst);
            })
      .Then(Editing,
            [&] {
              typedFirst = ActiveText();
              server_->AddFault("saveparagraph", reportserver::Fault::LostAnswer());
              ClickSaveButton();
            })
      .Then(MessageShown, answerFailure)
      .Then(Editing, [&] { type(kMore); })
      .Then(Editing,
            [&] {
              typed = ActiveText();
              server_->RefuseConnections(true);
              ClickSaveButton();
            })
      .Then(MessageShown,
            [&] {
              server_->RefuseConnections(false);
              answerFailure();
            })
      .Then(Editing, [] { ClickSaveButton(); })
      .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  RunScript(script);

  EXPECT_EQ(conflictShown_, "");
  EXPECT_EQ(typedFirst, original + kFirst);
  EXPECT_EQ(typed, original + kFirst + kMore);
  EXPECT_EQ(failuresShown, (std::vector<std::string>{"Network system message:", "Network system message:"}));
  EXPECT_GT(server_->ConnectionsRefused(), refusedBefore);
  // The first Save's text was stored, its answer lost; the second never
  // reached the server. The last goes first as a change of the report's
  // first text; the server answers with the teacher's own text of the
  // first Save, and the paragraph goes again as a change of that.
  const std::vector<reportserver::LoggedRequest> saves = server_->RequestsFor("saveparagraph");
  ASSERT_EQ(saves.size(), 3u);
  EXPECT_EQ(saves[0].fault, "lost answer");
  EXPECT_EQ(reportserver::DecodeServerValue(saves[0].body.value("body", "")), typedFirst);
  const auto samePlace = [&](const reportserver::Json& a, const reportserver::Json& b) {
    return a.value("report", "") == b.value("report", "") && a.value("student", "") == b.value("student", "") &&
           a.value("subject", "") == b.value("subject", "");
  };
  for (std::size_t i = 1; i < saves.size(); ++i) {
    EXPECT_EQ(saves[i].fault, "");
    EXPECT_TRUE(samePlace(saves[i].body, saves[0].body));
    EXPECT_EQ(reportserver::DecodeServerValue(saves[i].body.value("body", "")), typed);
  }
  reportserver::Json stored;
  for (const reportserver::Json& record : server_->Records("paragraphs"))
    if (std::to_string(record.value("report_id", 0LL)) == saves[0].body.value("report", "") &&
        std::to_string(record.value("student_id", 0LL)) == saves[0].body.value("student", "") &&
        std::to_string(record.value("subject_id", 0LL)) == saves[0].body.value("subject", ""))
      stored = record;
  ASSERT_TRUE(stored.is_object());
  const long long paragraph = stored.value("id", 0LL);
  EXPECT_EQ(reportserver::DecodeServerValue(stored.value("body", std::string())), typed);
  EXPECT_EQ(stored.value("user_id", 0LL), kTutorId);
  const auto stack = core::ReadWholeFile(AccountFolder() / "istack.txt");
  ASSERT_TRUE(stack);
  EXPECT_TRUE(core::ReadPendingSavesFile(*stack).entries.empty());
  EXPECT_TRUE(shutdownWarnings_.empty()) << shutdownWarnings_.front();

  server_->Mutate([&](reportserver::School& school) {
    reportserver::testing::StoreParagraphText(school, paragraph, original, kTutorId);
  });
}

// Twenty Saves in a row whose answers are lost: the server stores the first
// one's text and refuses the others (each goes as a change of the report's
// first text). The Save that then gets through finds the first text on the
// server, the teacher's own however many lost answers came after it: no
// edit-conflict window, the text with everything typed stored once, and the
// stack left empty.
TEST_F(ProgramTest, TwentyLostAnswersInARowThenASaveIsNoConflict) {
  constexpr int kLost = 20;
  AnswerConflicts(server::kConflictUseOthersButton);
  std::string original;
  std::string firstSent;
  std::string typed;
  int failuresShown = 0;
  const auto type = [](const std::string& text) {
    ASSERT_TRUE(plat::test::TypeText(mainwindow::ActiveWriterBox()->canvas, text));
  };
  UserScript script;
  script.Then([] { return ReportShown(); }, ClickFirstEditableTitle).Then(Editing, [&] { original = ActiveText(); });
  for (int n = 1; n <= kLost; ++n) {
    script.Then(Editing, [&, n] { type(" W" + std::to_string(n) + "."); })
        .Then(Editing,
              [&, n] {
                if (n == 1) firstSent = ActiveText();
                server_->AddFault("saveparagraph", reportserver::Fault::LostAnswer());
                ClickSaveButton();
              })
        .Then(MessageShown, [&] {
          ++failuresShown;
          ClickMessageButton(core::ids::kMessageOkButton);
        });
  }
  script.Then(Editing, [&] { type(" Last."); })
      .Then(Editing,
            [&] {
              typed = ActiveText();
              ClickSaveButton();
            })
      .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  RunScript(script);

  EXPECT_EQ(conflictShown_, "");
  EXPECT_EQ(failuresShown, kLost);
  const std::vector<reportserver::LoggedRequest> saves = server_->RequestsFor("saveparagraph");
  ASSERT_GT(saves.size(), static_cast<std::size_t>(kLost));
  EXPECT_EQ(reportserver::DecodeServerValue(saves[0].body.value("body", "")), firstSent);
  for (std::size_t i = kLost; i < saves.size(); ++i) {
    EXPECT_EQ(saves[i].fault, "");
    EXPECT_EQ(reportserver::DecodeServerValue(saves[i].body.value("body", "")), typed);
  }
  EXPECT_EQ(typed.find(original), 0u);
  EXPECT_TRUE(typed.ends_with(" W20. Last.")) << typed;
  // One paragraph of the pupil's subject holds the text (the first Save
  // made it when the pupil had none).
  std::vector<reportserver::Json> stored;
  for (const reportserver::Json& record : server_->Records("paragraphs"))
    if (std::to_string(record.value("report_id", 0LL)) == saves[0].body.value("report", "") &&
        std::to_string(record.value("student_id", 0LL)) == saves[0].body.value("student", "") &&
        std::to_string(record.value("subject_id", 0LL)) == saves[0].body.value("subject", ""))
      stored.push_back(record);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(reportserver::DecodeServerValue(stored[0].value("body", std::string())), typed);
  EXPECT_EQ(stored[0].value("user_id", 0LL), kTutorId);
  const auto stack = core::ReadWholeFile(AccountFolder() / "istack.txt");
  ASSERT_TRUE(stack);
  EXPECT_TRUE(core::ReadPendingSavesFile(*stack).entries.empty());
  EXPECT_TRUE(shutdownWarnings_.empty()) << shutdownWarnings_.front();

  server_->Mutate([&](reportserver::School& school) {
    reportserver::testing::StoreParagraphText(school, stored[0].value("id", 0LL), original, kTutorId);
  });
}

// The demo's report-server program, started as scripts/run.sh starts it; its
// output is not read.
class DemoServerRun {
 public:
  explicit DemoServerRun(std::vector<std::string> arguments) {
    const std::string program = std::string(VELTRANO_BINARY_DIR) + "/tests/support/report-server";
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~DemoServerRun() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    reportserver::AwaitOrKillChild(pid_);
  }
  // Waits a minute at most for the program to end by itself; its exit
  // status, -1 while it runs on.
  int Wait() {
    int status = 0;
    for (int i = 0; i < 600; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

// Two teachers on the demo side by side: the second run of the demo finds
// the first one's server through the lock of the school's file (a second
// server on that file does not start: it would write its own copy of the
// school over the first one's saves). Each teacher saves a text for a pupil
// of her own, and the school's file then holds both.
TEST_F(ProgramTest, TwoTeachersOnTheDemoServerBothKeepTheirTexts) {
  const fs::path saved = root_.path() / "demo" / "school.json";
  fs::create_directories(saved.parent_path());
  DemoServerRun server({"--data", reportserver::SeedSchoolFolder().string(), "--save", saved.string(), "--cert-dir",
                        (root_.path() / "demo" / "certs").string()});
  std::string named;
  for (int i = 0; i < 600 && named.find("\nCertificate authority: ") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (fs::exists(reportserver::SaveFileLock(saved))) named = ReadBytes(reportserver::SaveFileLock(saved));
  }
  const auto line = [&named](std::string_view name) {
    const std::size_t start = named.find(name);
    if (start == std::string::npos) return std::string();
    const std::size_t end = named.find('\n', start);
    return named.substr(start + name.size(), end - start - name.size());
  };
  const std::string base = line("Base address: ");
  const std::string ca = line("Certificate authority: ");
  ASSERT_FALSE(base.empty()) << named;
  DemoServerRun second({"--data", saved.string(), "--cert-dir", (root_.path() / "demo" / "certs").string()});
  EXPECT_EQ(second.Wait(), 1);
  WriteBytes(DataFolder("veltrano") / "proxy.txt",
             "\xEF\xBB\xBF\r\nServerAddress = " + base + "\r\nCaFile = " + ca + "\r\n");

  // Each teacher chooses a pupil of her list (the first one the other has
  // not written for), types at the end of the first text she may change in
  // that pupil's report and saves.
  std::int32_t chosen[2] = {0, 0};
  const auto writeAndSave = [&chosen](std::size_t run, std::string typed) {
    UserScript script;
    script.Then(MainWindowIdle,
                [&chosen, run] {
                  for (int i = core::StudentArrayCount - 1; i >= 0; --i)
                    if (core::StudentArray[static_cast<std::size_t>(i)].id != chosen[0])
                      chosen[run] = core::StudentArray[static_cast<std::size_t>(i)].id;
                  ClickPupil(chosen[run]);
                })
        .Then([&chosen, run] { return ReportShown(chosen[run]); },
              [] {
                writing::WriterBox* title = FirstEditableTitle();
                ASSERT_NE(title, nullptr);
                ASSERT_TRUE(plat::test::ClickGadget(title->canvas));
              })
        .Then([] { return MainWindowIdle() && mainwindow::ActiveWriterBox() != nullptr; },
              [typed] { ASSERT_TRUE(plat::test::TypeText(mainwindow::ActiveWriterBox()->canvas, typed)); })
        .Then([] { return MainWindowIdle() && ToolbarButtonPlaced("Save"); }, [] { ClickToolbarButton("Save"); })
        .Then([] { return MainWindowIdle() && core::PendingSaveList.empty(); },
              [] { plat::test::CloseWindowBox(ids::kMainWindow); });
    return script;
  };
  UserScript tutor = writeAndSave(0, " Reads every evening.");
  RunScript(tutor);
  ForgetRun();
  WriteBytes(DataFolder("veltrano") / "brookfield" / "dokafor" / "personal.txt",
             "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\n");
  UserScript deputy = writeAndSave(1, " Checks each answer.");
  RunScript(deputy, "dokafor", "O'Kafor maths 7");
  ASSERT_TRUE(chosen[0] != 0 && chosen[1] != 0 && chosen[0] != chosen[1]);

  std::string error;
  const auto school = reportserver::LoadSchool(saved, reportserver::DefaultProtocolConstants(), &error);
  ASSERT_TRUE(school) << error;
  std::vector<std::string> texts;  // "pupil teacher: text typed"
  for (const reportserver::Json& paragraph : *school->FindList("paragraphs")) {
    const std::string body =
        reportserver::DecodeServerValue(paragraph.value("body", std::string())).value_or("");
    for (const char* typed : {"Reads every evening.", "Checks each answer."})
      if (body.ends_with(typed))
        texts.push_back(std::to_string(paragraph.value("student_id", 0LL)) + " " +
                        std::to_string(paragraph.value("user_id", 0LL)) + ": " + typed);
  }
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> expected = {std::to_string(chosen[0]) + " 4: Reads every evening.",
                                       std::to_string(chosen[1]) + " 3: Checks each answer."};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(texts, expected);
}

TEST_F(ProgramTest, AnImageTheServerHoldsBecomesAPictureWithALocalCopy) {
  int picture = 0;
  RunSignedIn([&picture] { picture = layouts::FetchImageById(kTutor, kTutorPassword, 3, 0, 0); });
  EXPECT_NE(picture, 0);
  EXPECT_TRUE(plat::IsImage(picture));
  EXPECT_FALSE(core::FailedImageSet.contains("3"));
  // Asked for once (the report opened at the start fetches the school's
  // logo and the head's signature too).
  std::size_t asked = 0;
  for (const auto& request : server_->RequestsFor("downloadimage")) asked += request.body.value("image", "") == "3";
  EXPECT_EQ(asked, 1u);
  EXPECT_TRUE(fs::exists(server::ImageCopyPath(3)));
}

// Choosing a pupil in the pupil list opens her report: her document is
// asked for once in the run, her boxes are built from her form's layout and
// the drawing timer draws every one of them.
TEST_F(ProgramTest, ChoosingAPupilShowsHerReport) {
  std::vector<std::string> titles;
  UserScript script;
  script.Then(MainWindowIdle, [] { ClickPupil(1); })  // Amelia Hartley
      .Then([] { return ReportShown(1); }, [] { ClickPupil(3); })
      .Then([] { return ReportShown(3); }, [] { ClickPupil(1); })
      .Then([] { return ReportShown(1); },
            [&] {
              for (const writing::WriterBox& box : writing::WriterBoxList)
                if (box.type == writing::BoxTitle) titles.push_back(box.text);
            })
      .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  script.Start();
  AnswerShutdownMessages();
  mainwindow::RunProgram(Options("veltrano", {"-licence", "brookfield", "-username", kTutor, "-password", kTutorPassword}));
  plat::test::CancelRunLater();
  ASSERT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
  std::size_t asked = 0;
  for (const auto& request : server_->RequestsFor("downloaddocument")) asked += request.body.value("student", "") == "1";
  EXPECT_EQ(asked, 1u);
  ASSERT_GE(titles.size(), 3u);
  EXPECT_EQ(titles[0], "English");
  EXPECT_EQ(titles[1], "Science");
}

// The teacher writes in a report: a click on a subject's title puts the
// caret at the end of its text, and what is typed lands there, the typed
// pronoun turned into the pupil's placeholder; the box grows with a long
// text, Undo takes the typing back a word at a time and Redo brings it again.
TEST_F(ProgramTest, TypingIntoAReportWritesTheText) {
  std::string before;
  std::string after;
  std::string longText;
  std::string undone;
  std::string redone;
  std::int32_t shortHeight = 0;
  std::int32_t longHeight = 0;
  std::int32_t gender = -1;
  UserScript script;
  script.Then([] { return ReportShown(); },
              [&] {
                writing::WriterBox* heading = FirstEditableTitle();
                ASSERT_NE(heading, nullptr);
                ASSERT_TRUE(plat::test::ClickGadget(heading->canvas));
              })
      .Then([] { return MainWindowIdle() && mainwindow::ActiveWriterBox() != nullptr; },
            [&] {
              before = mainwindow::ActiveWriterBox()->text;
              gender = core::CurrentStudentGender;
              ASSERT_TRUE(plat::test::TypeText(mainwindow::ActiveWriterBox()->canvas,
                                               gender == core::GenderGirl ? " Then she reads." : " Then he reads."));
            })
      .Then(MainWindowIdle,
            [&] {
              const writing::WriterBox* box = mainwindow::ActiveWriterBox();
              ASSERT_NE(box, nullptr);
              after = box->text;
              shortHeight = box->height;
              // A long paragraph more: the box is measured again as it grows.
              std::string more;
              for (int i = 0; i < 12; ++i) more += " Every week the class reads a new chapter together.";
              ASSERT_TRUE(plat::test::TypeText(box->canvas, more));
            })
      .Then(MainWindowIdle,
            [&] {
              const writing::WriterBox* box = mainwindow::ActiveWriterBox();
              ASSERT_NE(box, nullptr);
              longHeight = box->height;
              longText = box->text;
              // Undo steps back through the typing a word at a time.
              for (int i = 0; i < 20; ++i) ASSERT_TRUE(plat::test::PressKey(ids::kMainWindow, 'Z', plat::Modifier::kControl));
            })
      .Then(MainWindowIdle,
            [&] {
              const writing::WriterBox* box = mainwindow::ActiveWriterBox();
              ASSERT_NE(box, nullptr);
              undone = box->text;
              for (int i = 0; i < 20; ++i) ASSERT_TRUE(plat::test::PressKey(ids::kMainWindow, 'Y', plat::Modifier::kControl));
            })
      .Then(MainWindowIdle,
            [&] {
              if (const writing::WriterBox* box = mainwindow::ActiveWriterBox()) redone = box->text;
              plat::test::CloseWindowBox(ids::kMainWindow);
            });
  RunScript(script);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(after, before + " Then [=he/she] reads.") << "gender " << gender;
  EXPECT_GT(longHeight, shortHeight);
  EXPECT_LT(undone.size(), longText.size());
  EXPECT_GE(undone.size(), after.size());
  EXPECT_EQ(longText.compare(0, undone.size(), undone), 0) << undone;
  EXPECT_EQ(redone, longText);
}

// A statement double-clicked in the statement panel right after a typed
// sentence's full stop stands one space after it and keeps the school's
// spacing after its own end.
TEST_F(ProgramTest, AStatementAfterATypedSentenceStandsOneSpaceAfterIt) {
  WriteBytes(AccountFolder() / "personal.txt",
             "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\nStatementSelect = 1\r\n");
  std::string typed;
  std::string statement;
  std::string subject;
  std::string after;
  std::int32_t twoSpaces = -1;
  UserScript script;
  script
      .Then([] { return ReportShown(); },
            [] {
              writing::WriterBox* heading = FirstEditableTitle();
              ASSERT_NE(heading, nullptr);
              ASSERT_TRUE(plat::test::ClickGadget(heading->canvas));
            })
      .Then([] { return MainWindowIdle() && mainwindow::ActiveWriterBox() != nullptr; },
            [] { ASSERT_TRUE(plat::test::TypeText(mainwindow::ActiveWriterBox()->canvas, " Good work this term.")); })
      .Then(MainWindowIdle,
            [&] {
              typed = mainwindow::ActiveWriterBox()->text;
              twoSpaces = core::SchoolDetails.twospaces;
              subject = core::CurrentSubjectName;
              // The list's first sentence, double-clicked where it is drawn.
              std::int32_t row = -1;
              for (std::int32_t i = 0; i < writing::FoundStatements.count && row < 0; ++i) {
                const writing::FoundStatement& found = writing::FoundStatements.rows[static_cast<std::size_t>(i)];
                if (found.heading == 0 && found.text.ends_with(".") && !found.text.starts_with("*")) row = i;
              }
              ASSERT_GE(row, 0);
              statement = writing::FoundStatements.rows[static_cast<std::size_t>(row)].text;
              int y = 0;
              while (y < plat::GadgetHeight(ids::kStatementsCanvas) && mainwindow::DrawStatementList(0, y) != row) ++y;
              ASSERT_LT(y, plat::GadgetHeight(ids::kStatementsCanvas));
              ASSERT_TRUE(plat::test::CanvasMouse(ids::kStatementsCanvas, plat::test::MouseAction::kLeftDoubleClick,
                                                  40, y));
            })
      .Then(MainWindowIdle,
            [&] {
              if (const writing::WriterBox* box = mainwindow::ActiveWriterBox()) after = box->text;
              plat::test::CloseWindowBox(ids::kMainWindow);
            });
  RunScript(script);
  ASSERT_TRUE(script.Finished());
  ASSERT_TRUE(typed.ends_with(" Good work this term.")) << typed;
  EXPECT_EQ(twoSpaces, 1);  // the sample school's setting
  EXPECT_EQ(after, typed + " " + writing::StatementForInsertion(statement, true, subject)) << statement;
  EXPECT_TRUE(after.ends_with(".  ")) << after;
}

TEST_F(ProgramTest, TheTeachersOwnWordsJoinTheDictionary) {
  bool inWordList = true;
  bool found = false;
  RunSignedIn(
      [&] {
        inWordList = writing::DictionarySnapshot()->contains("Kowalczyk");
        found = writing::IsDictionaryKey("Kowalczyk");
      },
      [] { return MainWindowIdle() && writing::DictionaryReady() && mainwindow::UserWordsAdded != 0; });
  EXPECT_FALSE(inWordList);  // only the teacher's words hold it
  EXPECT_TRUE(found);
}

TEST_F(ProgramTest, ARefreshOfTheListsReachesTheMainWindow) {
  // Meanwhile the school adds a form that the tutor may write for, and her
  // groups and favourites change.
  std::vector<std::string> formsBefore, formsAfter;
  bool groupShownBefore = true, groupShownAfter = false;
  static constexpr const char* kFavourites = "T\tEnglish\rS\t[forename] reads widely.\r";
  std::string favouritesBank;
  RunSignedIn([&] {
    formsBefore = plat::test::GadgetItems(ids::kFormCombo);
    groupShownBefore = plat::test::IsGadgetShown(ids::kFirstGroupSlotButton);
    server_->AddRecord("forms", {{"name", "9C"}, {"profile_id", 1}, {"profile1_id", 2}, {"profile2_id", 2}});
    server_->BumpStamp("forms");
    server_->EditRecord("users", kTutorId,
                        {{"groups", "Readers,1,2|"}, {"access", "7A,7B,9C|*"}, {"favourites", kFavourites}});
    server_->BumpStamp("users");
    server::RefreshAllLists();
    formsAfter = plat::test::GadgetItems(ids::kFormCombo);
    groupShownAfter = plat::test::IsGadgetShown(ids::kFirstGroupSlotButton);
    favouritesBank = writing::BankList.front().text.value_or("");
  });
  EXPECT_EQ(std::count(formsBefore.begin(), formsBefore.end(), "9C"), 0);
  EXPECT_EQ(std::count(formsAfter.begin(), formsAfter.end(), "9C"), 1);
  EXPECT_FALSE(groupShownBefore);
  EXPECT_TRUE(groupShownAfter);
  EXPECT_EQ(core::CurrentUserGroups, "Readers,1,2|");
  EXPECT_EQ(favouritesBank, kFavourites);  // the statement search's favourites
}

TEST_F(ProgramTest, AForcedUpdateAcceptedAtLogInIsHandedOverToTheDownload) {
  // A server that offers a forced release and serves the new program: a
  // script that notes how it was started (whole, by a rename: the test reads
  // the note as soon as it is there).
  const fs::path marker = root_ / "update-started.txt";
  reportserver::ServerOptions options = reportserver::SeedSchoolOptions();
  options.commands.releases = {{"9999r1.0", true, false, {{1, "Reports keep their pictures."}}}};
  options.downloads["Veltrano.exe"] = "#!/bin/sh\necho \"$@\" > '" + marker.string() + ".part'\nmv '" +
                                      marker.string() + ".part' '" + marker.string() +
                                      "'\nrm -rf \"$(dirname \"$0\")\"\n";
  reportserver::ReportServer updates;
  std::string error;
  ASSERT_TRUE(updates.Start(options, &error)) << error;
  WriteBytes(DataFolder("veltrano") / "proxy.txt", "\xEF\xBB\xBF\r\nServerAddress = " + updates.BaseUrl() +
                                                       "\r\nCaFile = " + updates.CaFile().string() + "\r\n");

  UserScript script;
  std::string question;
  script.Then(MessageShown, [&question] {
    question = MessageCaption();
    plat::test::ClickGadget(core::ids::kMessageYesButton);
  });
  script.Start();
  mainwindow::RunProgram(
      Options("veltrano", {"-licence", "brookfield", "-username", kTutor, "-password", kTutorPassword}));
  plat::test::CancelRunLater();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(question, "Important software update available.");
  EXPECT_FALSE(plat::IsWindow(ids::kMainWindow));
  EXPECT_EQ(updates.RequestsFor("download").size(), 1u);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string arguments = ReadBytes(marker);
  EXPECT_NE(arguments.find("-licence BROOKFIELD -username hwright"), std::string::npos) << arguments;
  EXPECT_EQ(arguments.find("-password"), std::string::npos) << arguments;
}

// The Local restore window (menu 123) lists the restore copies by report
// period, student and subject; a copy of the current student passes the
// restore checks, a subject row does not.
TEST_F(ProgramTest, TheLocalRestoreWindowListsTheRestoreCopies) {
  std::vector<std::string> rows;
  std::vector<int> levels;
  std::string subjectRowWarning;
  std::string restoredText;
  RunSignedIn([&] {
    core::PendingSaveRecord change = UnsentChange();
    change.student = core::CurrentStudentId;
    ASSERT_TRUE(core::WriteLocalBackup(change));
    change.text = "A later text.";
    ASSERT_TRUE(core::WriteLocalBackup(change));
    ASSERT_TRUE(plat::test::ChooseMenuItem(ids::kBackupMenu, ids::kMenuLocalRestore, ids::kMainWindow));
    plat::test::Pump(20);
    for (const plat::Event& e : plat::test::TakeAllEvents()) mainwindow::DispatchEvent(e);
    rows = plat::test::GadgetItems(ids::kLocalRestoreList);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
      levels.push_back(plat::GetGadgetItemLevel(ids::kLocalRestoreList, i));

    plat::SetGadgetState(ids::kLocalRestoreList, 2);  // the subject's row
    subjectRowWarning = core::ChooseSelectedBackupToRestore().warning;
    plat::SetGadgetState(ids::kLocalRestoreList, 3);  // the newest copy
    const core::BackupRestoreChoice newest = core::ChooseSelectedBackupToRestore();
    if (newest.copy) restoredText = newest.copy->text;
    plat::HideWindow(ids::kLocalRestoreWindow, true);
  });
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 3}));
  EXPECT_EQ(rows[0], "Summer report 2025");
  EXPECT_EQ(subjectRowWarning, "Select an actual date to restore.");
  EXPECT_EQ(restoredText, "A later text.");
}

// A file of the teacher's work that cannot be written is told to the user.
TEST_F(ProgramTest, AFileThatCannotBeWrittenIsShownToTheTeacher) {
  std::string shown;
  RunSignedIn([&shown] {
    plat::test::RunLater(50, [&shown] {
      shown = MessageCaption();
      plat::test::ClickGadget(core::ids::kMessageOkButton);
    });
    core::ReportFileFailure("The settings could not be saved. No space left.");
  });
  EXPECT_EQ(shown, "Warning");
}

// The statement panel through the program's composition: the school's banks
// in the bank combo, the starting subject's bank shown under the source the
// teacher chose last, and a search of every bank put into the history.
TEST_F(ProgramTest, TheStatementPanelShowsTheSubjectsBankAndSearchesEveryBank) {
  WriteBytes(AccountFolder() / "personal.txt",
             "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\nStatementSelect = 1\r\n");
  std::vector<std::string> combo;
  std::vector<std::string> history;
  std::int32_t browsed = 0;
  int tabs = 0;
  int curriculum = 0;
  std::vector<std::string> found;
  UserScript script;
  script
      .Then(MainWindowIdle,
            [&] {
              combo = plat::test::GadgetItems(ids::kBankCombo);
              browsed = writing::FoundStatements.count;
              tabs = plat::CountGadgetItems(ids::kBankTabs);
              curriculum = plat::GetGadgetState(ids::kCurriculumToggle);
              plat::SetGadgetText(ids::kSearchField, "carefully");
              plat::PostMenuEvent(ids::kMainWindow, ids::kMenuSearchStatements);
            })
      .Then(MainWindowIdle,
            [&] {
              for (std::int32_t i = 0; i < writing::FoundStatements.count; ++i)
                found.push_back(writing::FoundStatements.rows[static_cast<std::size_t>(i)].text);
              history = plat::test::GadgetItems(ids::kSearchHistoryList);
            })
      .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  script.Start();
  AnswerShutdownMessages();
  mainwindow::RunProgram(Options("veltrano", {"-licence", "brookfield", "-username", kTutor, "-password", kTutorPassword}));
  plat::test::CancelRunLater();
  ASSERT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
  ASSERT_FALSE(combo.empty());
  EXPECT_EQ(combo.front(), "- - -");
  for (const char* bank : {"English", "Science", "Art", "General", "Pastoral"})
    EXPECT_NE(std::find(combo.begin(), combo.end(), bank), combo.end()) << bank;
  EXPECT_EQ(curriculum, 1);
  EXPECT_GT(browsed, 0);
  EXPECT_GT(tabs, 0);
  EXPECT_GE(found.size(), 10u);
  for (const std::string& row : found) EXPECT_NE(row.find("carefully"), std::string::npos) << row;
  // In alphabetical order without regard to case.
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return core::ToLowerText(a) < core::ToLowerText(b);
  }));
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.front(), "carefully");
}

// The spellchecker through the program's composition: opened from its menu
// command, "Check all listed" opens each pupil's report in list order and
// walks its misspelt words until the closing message.
// Started as `veltrano`, the program names its brand: the dialogs' title and
// the main window's while a dialog holds it; the data stays in the folder
// named after the file.
TEST_F(ProgramTest, DialogsAndTheMainWindowBehindThemAreTitledWithTheBrandsName) {
  std::string dialog;
  std::string behind;
  bool blocked = false;
  std::string after;
  UserScript script;
  script.Then(MainWindowIdle, [] { plat::PostMenuEvent(ids::kMainWindow, ids::kMenuSpellchecker); })
      .Then([] { return plat::IsWindow(ids::kSpellcheckerWindow) && !plat::IsWindowHidden(ids::kSpellcheckerWindow); },
            [&] {
              dialog = plat::GetWindowTitle(ids::kSpellcheckerWindow);
              blocked = plat::IsWindowDisabled(ids::kMainWindow);
              behind = plat::ShownWindowTitle(ids::kMainWindow);
              plat::test::CloseWindowBox(ids::kSpellcheckerWindow);
            })
      .Then(MainWindowIdle, [&] {
        after = plat::ShownWindowTitle(ids::kMainWindow);
        plat::test::CloseWindowBox(ids::kMainWindow);
      });
  RunScript(script);
  EXPECT_EQ(dialog, "Veltrano");
  EXPECT_TRUE(blocked);
  EXPECT_EQ(behind, "Veltrano");
  EXPECT_EQ(after.substr(0, 11), "Veltrano - ");
  EXPECT_TRUE(fs::exists(AccountFolder()));
}

// The check of every listed pupil, once with the dictionary ready and once
// begun while it is still being indexed (as on a slow computer straight
// after the start-up): the check waits for it and finds the pupils' words,
// never "No spelling errors found" from a dictionary not there yet. It is
// begun, as a quick teacher may, while the start-up's showing of the
// current subject still waits for its idle moment: each word found stays
// selected until Skip, and the walk finds every word, none passed over.
TEST_F(ProgramTest, TheSpellcheckerChecksEveryListedPupil) {
  constexpr int kSpellWord = 843;
  constexpr int kSpellSkip = 855;
  constexpr int kSpellCheckAll = 860;
  std::ifstream file(std::string(VELTRANO_GENERATED_RESOURCES_DIR) + "/dictionary.dat", std::ios::binary);
  const std::vector<std::uint8_t> dictionary{std::istreambuf_iterator<char>(file), {}};
  ASSERT_FALSE(dictionary.empty());
  for (const bool indexing : {false, true}) {
    SCOPED_TRACE(indexing ? "the dictionary still being indexed" : "the dictionary ready");
    std::vector<std::string> words;
    int listed = 0;
    bool ended = false;
    bool closingMessage = false;
    bool readyAtTheClick = false;
    std::int32_t lastStudent = 0;
    const auto walk = [&] {
      if (MessageShown()) {
        // The check ends with its one information message; no question is expected.
        const bool information = MessageCaption() == "Information";
        closingMessage |= information;
        if (information) lastStudent = core::CurrentStudentId;
        ClickMessageButton(information ? core::ids::kMessageOkButton : core::ids::kMessageNoButton);
        return false;
      }
      if (closingMessage) return ended = true;
      // The teacher reads the word shown and skips it once the program waits
      // for her: not while it fetches a report (a click then is ignored).
      const std::string word = plat::GetGadgetText(kSpellWord);
      if (plat::PendingEventCount() == 0 && !plat::test::InsideEventWait() && !word.empty() && words.size() < 200) {
        if (words.empty() || words.back() != word + "@" + std::to_string(core::CurrentStudentId))
          words.push_back(word + "@" + std::to_string(core::CurrentStudentId));
        plat::test::ClickGadget(kSpellSkip);
      }
      return false;
    };
    UserScript script;
    script
        .Then(MainWindowIdle,
              [&] {
                if (indexing) {
                  // Indexed anew from a source that takes a second to unpack.
                  writing::StartDictionaryThread([dictionary]() -> std::optional<std::vector<std::uint8_t>> {
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    return dictionary;
                  });
                }
                // Straight after the start-up (the test's first idle moment
                // may come before the main loop's).
                mainwindow::ShowSubjectWhenIdle = 1;
                plat::PostMenuEvent(ids::kMainWindow, ids::kMenuSpellchecker);
              })
        .Then([] { return plat::IsWindow(ids::kSpellcheckerWindow) && !plat::IsWindowHidden(ids::kSpellcheckerWindow); },
              [&] {
                listed = core::StudentArrayCount;
                readyAtTheClick = writing::DictionaryReady();
                plat::test::ClickGadget(kSpellCheckAll);
              })
        .Then(walk, [] { plat::test::CloseWindowBox(ids::kSpellcheckerWindow); })
        .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
    script.Start();
    AnswerShutdownMessages();
    mainwindow::RunProgram(
        Options("veltrano", {"-licence", "brookfield", "-username", kTutor, "-password", kTutorPassword}));
    plat::test::CancelRunLater();
    ASSERT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
    if (indexing) EXPECT_FALSE(readyAtTheClick);
    EXPECT_TRUE(ended);
    ASSERT_GT(listed, 1);
    EXPECT_EQ(mainwindow::SpellcheckMode, 0);
    EXPECT_EQ(mainwindow::SpellcheckStudentList.size(), static_cast<std::size_t>(listed));
    // The walk ended on the last listed pupil, whose report is the one open.
    EXPECT_EQ(lastStudent, mainwindow::SpellcheckStudentList.back());
    // Every misspelt word of every listed pupil, in order: only Amelia's
    // French report has any (those after its placeholder included).
    const std::string amelia = "@1";
    EXPECT_EQ(words, (std::vector<std::string>{"Très" + amelia, "bien" + amelia, "au" + amelia, "lait" + amelia}));
    ForgetRun();
  }
}

// Signed in from the command line while the report server cannot be
// reached, the teacher agrees to work offline, opens a pupil, writes in her
// report and quits. From the Yes on nothing tries to connect: the pupil's
// texts come at once from the offline copies of an earlier run, the change
// stays queued in "istack.txt", and the only messages are the question, the
// offline notice and the count of unsent texts.
class OfflineProgramTest : public ProgramTest {
 protected:
  // This suite's server keeps its certificate authority in a folder of the
  // suite's: the program trusts the same one when the server cannot be
  // reached, as with a real one: only the connection fails.
  static void SetUpTestSuite() {
    certificates_ = std::make_unique<mainwindow_test::TempFolder>();
    server_ = std::make_unique<reportserver::ReportServer>();
    ASSERT_TRUE(server_->Start(ServerOptions())) << server_->LastError();
  }
  static void TearDownTestSuite() {
    server_.reset();
    certificates_.reset();
  }
  static reportserver::ServerOptions ServerOptions() {
    reportserver::ServerOptions options = reportserver::SeedSchoolOptions();
    options.cert_dir = certificates_->path();
    return options;
  }

  int Run() {
    return mainwindow::RunProgram(
        Options("veltrano", {"-licence", "brookfield", "-username", kTutor, "-password", kTutorPassword}));
  }

  // Every message of the run is noted and answered: Yes to a question, Ok
  // to anything else. The connections tried so far are noted at the
  // question of the offline log-in.
  void AnswerEveryMessage() {
    plat::test::RunLater(50, [this] {
      if (MessageShown() && core::MessageNumberShown() != answered_) {
        answered_ = core::MessageNumberShown();
        const std::string text = core::MessageTextShown();
        const std::string body = text.substr(text.find('\x1b') + 1);  // without its title
        shown_.push_back(MessageCaption() + ": " + body.substr(0, body.find('\r')));
        errors_ += core::WindowBannerTable[core::ids::kRequesterWindow].icon ==
                   core::MessageKindDetails(core::MessageKind::kError).icon;
        if (text.starts_with("Unable to validate online:")) attemptsAtQuestion_ = server::ConnectionAttemptCount();
        const bool question =
            plat::IsGadget(core::ids::kMessageYesButton) && !plat::IsGadgetHidden(core::ids::kMessageYesButton);
        ClickMessageButton(question ? core::ids::kMessageYesButton : core::ids::kMessageOkButton);
      }
      AnswerEveryMessage();
    });
  }

  // Notes every step the wait window shows.
  void WatchTheWaitWindow() {
    plat::test::RunLater(10, [this] {
      if (plat::IsWindow(core::ids::kInternetAccessWindow) && !plat::IsWindowHidden(core::ids::kInternetAccessWindow)) {
        const std::string text = plat::GetGadgetText(core::ids::kProgressStepText);
        if (waits_.empty() || waits_.back() != text) waits_.push_back(text);
      }
      WatchTheWaitWindow();
    });
  }

  static inline std::unique_ptr<mainwindow_test::TempFolder> certificates_;
  std::vector<std::string> shown_;  // caption: first line of the body
  int errors_ = 0;
  std::int64_t attemptsAtQuestion_ = -1;
  std::vector<std::string> waits_;
};

TEST_F(OfflineProgramTest, WorkingOfflineNothingTriesTheNetworkAndTheTypedTextStaysQueued) {
  constexpr std::int32_t kAmelia = 1;
  constexpr std::int32_t kIsla = 3;
  const std::string kTyped = " Written while offline.";

  // A run online first opens Amelia and Isla: their texts are kept in the
  // offline copies, and the answer of the log-in for an offline one.
  std::string ameliaOnline;
  {
    UserScript script;
    script.Then(MainWindowIdle, [] { ClickPupil(kAmelia); })
        .Then([] { return ReportShown(kAmelia); }, ClickFirstEditableTitle)
        .Then(Editing,
              [&] {
                ameliaOnline = ActiveText();
                ClickPupil(kIsla);
              })
        .Then([] { return ReportShown(kIsla); }, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
    script.Start();
    AnswerEveryMessage();
    Run();
    plat::test::CancelRunLater();
    ASSERT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
  }
  ASSERT_FALSE(ameliaOnline.empty());
  ASSERT_EQ(shown_, std::vector<std::string>{});
  ForgetRun();
  // The news offer would come at this start online.
  core::PrefsFile settings = core::PrefsFile::Load(AccountFolder() / "personal.txt");
  settings.SetNumber("Settings", "SeenNewsletter", 0);
  ASSERT_TRUE(settings.Save(AccountFolder() / "personal.txt"));

  // Now the server cannot be reached: the settings name a port this test
  // holds without listening.
  const reportserver::HeldPort unreachable;
  ASSERT_GT(unreachable.Port(), 0);
  WriteBytes(DataFolder("veltrano") / "proxy.txt", "\xEF\xBB\xBF\r\nServerAddress = " + unreachable.BaseUrl() +
                                                    "\r\nCaFile = " + server_->CaFile().string() + "\r\n");
  const std::int64_t attemptsBefore = server::ConnectionAttemptCount();
  std::string ameliaOffline;
  std::string typed;
  UserScript script;
  script.Then([] { return ReportShown(); }, [] { ClickPupil(kAmelia); })
      .Then([] { return ReportShown(kAmelia); }, ClickFirstEditableTitle)
      .Then(Editing,
            [&] {
              ameliaOffline = ActiveText();
              ASSERT_TRUE(plat::test::TypeText(mainwindow::ActiveWriterBox()->canvas, kTyped));
            })
      .Then(Editing,
            [&] {
              typed = ActiveText();
              plat::test::CloseWindowBox(ids::kMainWindow);
            });
  script.Start();
  AnswerEveryMessage();
  WatchTheWaitWindow();
  Run();
  plat::test::CancelRunLater();
  ASSERT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();

  // The log-in tried the server, and nothing after the teacher's Yes did.
  EXPECT_GT(attemptsAtQuestion_, attemptsBefore);
  EXPECT_EQ(server::ConnectionAttemptCount(), attemptsAtQuestion_);
  EXPECT_EQ(core::OfflineMode.load(), 1);

  // The pupil came from the offline copies, without a wait.
  EXPECT_EQ(ameliaOffline, ameliaOnline);
  for (const std::string& wait : waits_)
    EXPECT_EQ(wait.find("Loading document from the Internet."), std::string::npos) << wait;

  // The text typed stays queued in the stack for the next run online.
  EXPECT_EQ(typed, ameliaOnline + kTyped);
  ASSERT_TRUE(fs::exists(AccountFolder() / "istack.txt"));
  core::AccountFolder = AccountFolder();
  core::LoadPendingSaves();
  bool queued = false;
  for (const core::PendingSaveRecord& entry : core::PendingSaveList)
    queued |= entry.student == kAmelia && entry.text == typed;
  EXPECT_TRUE(queued);

  // The question said what happened; then came the offline notice and, at
  // the end, the count of texts not sent. No error, no network message, no
  // news form.
  EXPECT_EQ(errors_, 0);
  ASSERT_EQ(shown_.size(), 3u) << testing::PrintToString(shown_);
  EXPECT_TRUE(shown_[0].starts_with("Question: Unable to validate online: The report server could not be reached. "))
      << shown_[0];
  EXPECT_EQ(shown_[1], "Offline Mode: You are about to work in offline mode.");
  EXPECT_EQ(shown_[2], "Warning: There are 1 item(s) that have not been transferred online.");
}

}  // namespace
