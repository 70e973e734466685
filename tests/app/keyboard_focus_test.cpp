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
#include "writing/writer_box.h"

namespace {

namespace ids = mainwindow::ids;
using mainwindow_test::FirstEditableTitle;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::ProgramTest;
using mainwindow_test::ReportShown;
using mainwindow_test::UserScript;

// Keys pressed on the keyboard: they reach the gadget that has the
// keyboard focus in the active window. Letters and spaces only.
void PressKeys(std::string_view letters) {
  for (const char c : letters) {
    const int key = c == ' ' ? plat::Key::kSpace : c - 'a' + 'A';
    ASSERT_TRUE(plat::test::PressKeyboardKey(key)) << "no window takes the keys";
  }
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
  script.Then(MainWindowIdle, [] { mainwindow_test::ClickPupil(1); })  // Amelia Hartley
      .Then([] { return ReportShown(1); },
            [] {
              writing::WriterBox* heading = FirstEditableTitle();
              ASSERT_NE(heading, nullptr);
              ASSERT_TRUE(plat::test::ClickGadget(heading->canvas));
            })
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

}  // namespace
