// Where the keys go after a command: a click on a toolbar button or a menu
// command that opens no window leaves the keyboard with the gadget that had
// it, so that a teacher who types, saves and types on keeps every word.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "editor/report_editor_events.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/toolbars.h"
#include "message_answers.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "program_fixture.h"
#include "support/protocol_values.h"
#include "user_actions.h"
#include "writing/writer_box.h"

namespace {

namespace ids = mainwindow::ids;
using mainwindow_test::ActiveText;
using mainwindow_test::ClickSaveButton;
using mainwindow_test::FirstEditableTitle;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::MessageShown;
using mainwindow_test::MessageTakesKeys;
using mainwindow_test::ProgramTest;
using mainwindow_test::ReportShown;
using mainwindow_test::UserScript;
using mainwindow_test::WaitWindowShown;
using mainwindow_test::user::PressKeyOf;
using mainwindow_test::user::Typist;
using reportserver::Fault;

// Keys pressed on the keyboard one after another.
void PressKeys(std::string_view text) {
  for (const char c : text) ASSERT_TRUE(PressKeyOf(c)) << "no window takes the keys";
}

// Amelia Hartley's English text as the server holds it.
std::string StoredEnglishText(const reportserver::ReportServer& server) {
  return reportserver::DecodeServerValue(server.Record("paragraphs", 1).value("body", std::string())).value_or("?");
}

// The pointer comes onto a toolbar, onto the named button, and clicks it.
void ClickToolbarButton(const mainwindow::Toolbar& bar, std::string_view name) {
  int x = -1;
  for (const mainwindow::ToolbarButton& b : bar.buttons)
    if (b.name == name) x = (b.left + b.right) / 2;
  ASSERT_GT(x, 0) << name;
  const int y = plat::GadgetHeight(bar.canvas) / 2;
  using A = plat::test::MouseAction;
  for (const A action : {A::kEnter, A::kMove, A::kLeftDown, A::kLeftUp})
    ASSERT_TRUE(plat::test::CanvasMouse(bar.canvas, action, x, y));
}

// The teacher clicks Amelia Hartley's row, then into her first report text
// she may change.
UserScript& ClickIntoAmeliasReport(UserScript& script) {
  return script.Then(MainWindowIdle, [] { mainwindow_test::ClickPupil(1); })
      .Then([] { return ReportShown(1); },
            [] {
              writing::WriterBox* heading = FirstEditableTitle();
              ASSERT_NE(heading, nullptr);
              ASSERT_TRUE(plat::test::ClickGadget(heading->canvas));
            });
}

// The English texts of Amelia's report that reached the server, in order.
std::vector<std::string> SentEnglishTexts(const reportserver::ReportServer& server) {
  std::vector<std::string> texts;
  for (const auto& request : server.RequestsFor("saveparagraph"))
    if (request.body.value("paragraph", "") == "1")
      texts.push_back(reportserver::DecodeServerValue(request.body.value("body", "")).value_or("?"));
  return texts;
}

// The teacher clicks into her English text, types, clicks Save on the
// toolbar, types on without clicking anywhere and saves again: both pieces
// reach the server, and nothing says "Nothing to save.".
TEST_F(ProgramTest, KeysTypedAfterAClickOnSaveGoOnIntoTheReport) {
  mainwindow_test::Messages messages;
  std::string started;
  std::string typed;
  UserScript script;
  ClickIntoAmeliasReport(script)
      .Then([] { return MainWindowIdle() && mainwindow::ActiveWriterBox() != nullptr; },
            [&] {
              started = mainwindow::ActiveWriterBox()->text;
              PressKeys(" first");
            })
      .Then(MainWindowIdle, [] { ClickToolbarButton(mainwindow::MainToolbarButtons, "Save"); })
      .Then(MainWindowIdle, [] { PressKeys(" second"); })
      .Then(MainWindowIdle,
            [&] {
              if (const writing::WriterBox* box = mainwindow::ActiveWriterBox()) typed = box->text;
              ClickToolbarButton(mainwindow::MainToolbarButtons, "Save");
            })
      .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  messages.Start();
  RunScript(script);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(typed, started + " first second");
  EXPECT_FALSE(messages.Saw("Nothing to save.")) << testing::PrintToString(messages.texts);
  const std::vector<std::string> sent = SentEnglishTexts(*server_);
  ASSERT_EQ(sent.size(), 2u) << testing::PrintToString(sent);
  EXPECT_EQ(sent[0], started + " first");
  EXPECT_EQ(sent[1], started + " first second");
}

// The teacher clicks into Amelia's English text, clicks Save on the toolbar
// and types on at once, a key every 25 ms, while the server takes its time
// (`holdMs`) over the answer. Every key reaches the report in the order
// typed, and the next Save sends the text as typed. When the server then
// cuts the connection, the keys typed before "Request failed." came up are
// in the report too; Return answers the message, and the keys typed after it
// go on into the report.
// The teacher makes the main window smaller while a save is on its way, then
// larger again while a save that fails is on its way: once the save is in,
// and once the failure's message is answered, the window is laid out for
// the size it has.
TEST_F(ProgramTest, TheMainWindowSizedDuringASaveIsLaidOutForItsNewSize) {
  int width = 0;
  int height = 0;
  std::string amissAfterSave;
  std::string amissAfterMessage;
  UserScript script;
  ClickIntoAmeliasReport(script)
      .Then([] { return MainWindowIdle() && mainwindow::ActiveWriterBox() != nullptr; },
            [&] {
              width = plat::WindowWidth(ids::kMainWindow);
              height = plat::WindowHeight(ids::kMainWindow);
              PressKeys(" more");
              server_->AddFault("saveparagraph", Fault::Delay(1500));
              ClickSaveButton();
            })
      .Then(WaitWindowShown,
            [&] { ASSERT_TRUE(plat::test::DragWindowCorner(ids::kMainWindow, width - 400, height - 200)); })
      .Then(MainWindowIdle,
            [&] {
              amissAfterSave = mainwindow_test::SourceButtonsOutOfPlace();
              PressKeys(" again");
              server_->AddFault("saveparagraph", Fault::Drop().After(500));
              ClickSaveButton();
            })
      .Then(WaitWindowShown,
            [&] { ASSERT_TRUE(plat::test::DragWindowCorner(ids::kMainWindow, width, height)); })
      .Then(MessageTakesKeys, [] { ASSERT_TRUE(plat::test::PressKeyboardKey(plat::Key::kReturn)); })
      .Then(MainWindowIdle, [&] {
        amissAfterMessage = mainwindow_test::SourceButtonsOutOfPlace();
        plat::test::CloseWindowBox(ids::kMainWindow);
      });
  RunScript(script);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(amissAfterSave, "");
  EXPECT_EQ(amissAfterMessage, "");
}

class KeysDuringASave : public ProgramTest {
 protected:
  void TypeOnThroughASave(int holdMs, bool cut) {
    server_->AddFault("saveparagraph", cut ? Fault::Drop().After(holdMs) : Fault::Delay(holdMs));
    Typist typist("Typed straight after Save and on 2 the end", MessageShown);
    const std::string afterTheMessage = " W1 b";
    std::string started;
    std::string message;
    std::string beforeTheMessage;
    std::string typed;
    std::string afterTheSecondSave;
    UserScript script;
    ClickIntoAmeliasReport(script)
        .Then([] { return MainWindowIdle() && mainwindow::ActiveWriterBox() != nullptr; },
              [&] {
                started = ActiveText();
                ClickSaveButton();
                typist.Start();
              });
    if (cut) {
      script
          .Then(MessageTakesKeys,
                [&] {
                  message = core::MessageTextShown();
                  ASSERT_TRUE(plat::test::PressKeyboardKey(plat::Key::kReturn));
                })
          .Then([&] { return typist.Done() && MainWindowIdle(); },
                [&] {
                  beforeTheMessage = ActiveText();
                  PressKeys(afterTheMessage);
                });
    }
    script
        .Then([&] { return typist.Done() && MainWindowIdle(); },
              [&] {
                typed = ActiveText();
                ClickSaveButton();
              })
        .Then([] { return MainWindowIdle() || MessageTakesKeys(); },
              [&] {
                if (!MessageShown()) return;
                afterTheSecondSave = core::MessageTextShown();
                ASSERT_TRUE(plat::test::PressKeyboardKey(plat::Key::kReturn));
              })
        .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
    RunScript(script);
    ASSERT_TRUE(script.Finished());
    EXPECT_EQ(afterTheSecondSave, "");

    EXPECT_EQ(typist.unreached, 0);
    if (cut) {
      EXPECT_NE(message.find("Request failed."), std::string::npos) << message;
      EXPECT_EQ(beforeTheMessage, started + typist.Typed()) << "the keys typed before the message";
      EXPECT_EQ(typed, started + typist.Typed() + afterTheMessage);
    } else {
      EXPECT_EQ(typed, started + typist.Typed());
      EXPECT_EQ(typist.Typed(), "Typed straight after Save and on 2 the end");
    }
    EXPECT_EQ(StoredEnglishText(*server_), typed);
    const std::vector<std::string> sent = SentEnglishTexts(*server_);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), typed);
  }
};

TEST_F(KeysDuringASave, KeysTypedWhileTheServerTakesHalfASecondReachTheReport) { TypeOnThroughASave(500, false); }

TEST_F(KeysDuringASave, KeysTypedWhileTheServerTakesThreeSecondsReachTheReport) { TypeOnThroughASave(3000, false); }

TEST_F(KeysDuringASave, KeysTypedBeforeAFailedSavesMessageReachTheReport) { TypeOnThroughASave(500, true); }

TEST_F(KeysDuringASave, KeysTypedBeforeASlowFailedSavesMessageReachTheReport) { TypeOnThroughASave(3000, true); }

// Saves cut by the connection, one after another: the teacher types a
// word, clicks Save, answers "Request failed." with Return and types on.
// Every time the keys typed after Return reach the report. No window is
// ever hidden while it has the keyboard: the desktop would then choose the
// next window for the keys itself, and tell the program so after its own
// choice, when the progress window and the message close together.
TEST_F(KeysDuringASave, KeysTypedAfterAnsweringACutSaveReachTheReportEveryTime) {
  constexpr int kSaves = 20;
  std::vector<std::string> lost;
  std::vector<int> unreached;
  std::string expected;
  UserScript script;
  ClickIntoAmeliasReport(script).Then([] { return MainWindowIdle() && mainwindow::ActiveWriterBox() != nullptr; },
                                     [] { plat::test::WatchActiveWindowsHidden(); });
  for (int i = 0; i < kSaves; ++i) {
    const std::string before = " Word" + std::to_string(i);
    const std::string after = " W" + std::to_string(i) + " b";
    script
        .Then([] { return MainWindowIdle() && mainwindow::ActiveWriterBox() != nullptr; },
              [&, before] {
                expected = ActiveText() + before;
                PressKeys(before);
                server_->AddFault("saveparagraph", Fault::Drop());
                ClickSaveButton();
              })
        .Then(MessageTakesKeys, [] { ASSERT_TRUE(plat::test::PressKeyboardKey(plat::Key::kReturn)); })
        .Then(MainWindowIdle,
              [&, i, after] {
                if (ActiveText() != expected) lost.push_back(std::to_string(i) + " before Save: " + ActiveText());
                expected = ActiveText() + after;
                for (const char c : after)
                  if (!PressKeyOf(c)) unreached.push_back(i);
              })
        .Then(MainWindowIdle, [&, i] {
          if (ActiveText() != expected) lost.push_back(std::to_string(i) + " after Return: " + ActiveText());
        });
  }
  std::vector<int> hiddenWhileActive;
  script.Then(MainWindowIdle, [&] {
    hiddenWhileActive = plat::test::ActiveWindowsHidden();
    plat::test::CloseWindowBox(ids::kMainWindow);
  });
  RunScript(script);
  ASSERT_TRUE(script.Finished());
  EXPECT_TRUE(lost.empty()) << testing::PrintToString(lost);
  EXPECT_TRUE(unreached.empty()) << "keys that reached no window after save " << testing::PrintToString(unreached);
  int cut = 0;
  for (const reportserver::LoggedRequest& request : server_->RequestsFor("saveparagraph")) cut += request.fault == "drop";
  EXPECT_EQ(cut, kSaves);
  EXPECT_TRUE(hiddenWhileActive.empty())
      << "hidden while they had the keyboard: " << testing::PrintToString(hiddenWhileActive);
}

}  // namespace
