// Clicks a teacher makes while the program waits, each followed by typing:
// on the pupil list's Next arrow and on the editor toolbar's Undo; with the keyboard first in Amelia's English, the
// statements' search field or the pupil list; during a save whose answer
// the server holds and under a cut save's message. Each row ends as it does
// with no wait: the same pupil shown, the keys typed after the click in the
// same box at the caret, the search field as it was left.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids.h"
#include "core/records.h"
#include "kit/message_window.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/student_list.h"
#include "mainwindow/toolbars.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "program_fixture.h"
#include "support/protocol_values.h"
#include "support/test_requests.h"
#include "writing/writer_box.h"

namespace {

namespace ids = mainwindow::ids;
using mainwindow_test::ClickSaveButton;
using mainwindow_test::Editing;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::MessageShown;
using mainwindow_test::MessageTakesKeys;
using mainwindow_test::ReportShown;
using mainwindow_test::UserScript;
using mainwindow_test::WaitWindowShown;
using plat::test::MouseAction;
using reportserver::Fault;

enum class Start { kReportBox, kSearchField, kPupilList };
enum class Click { kNextArrow, kUndo };
enum class Wait { kNone, kHeldSave, kMessage };

const char* NameOf(Start s) {
  switch (s) {
    case Start::kReportBox: return "keyboard in the report box";
    case Start::kSearchField: return "keyboard in the search field";
    case Start::kPupilList: return "keyboard in the pupil list";
  }
  return "?";
}
const char* NameOf(Click c) {
  switch (c) {
    case Click::kNextArrow: return "click on the Next arrow";
    case Click::kUndo: return "click on the editor's Undo";
  }
  return "?";
}
const char* NameOf(Wait w) {
  switch (w) {
    case Wait::kNone: return "no wait";
    case Wait::kHeldSave: return "a save whose answer is held";
    case Wait::kMessage: return "a cut save's message";
  }
  return "?";
}

bool PressText(std::string_view text) {
  bool reached = true;
  for (const char c : text) {
    const int key = c == ' ' ? plat::Key::kSpace : (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    reached &= plat::test::PressKeyboardKey(key, c >= 'A' && c <= 'Z' ? plat::Modifier::kShift : 0);
  }
  return reached;
}

// Clicks the named button of a toolbar canvas.
void ClickToolbar(const mainwindow::Toolbar& bar, int canvas, std::string_view name) {
  int x = -1;
  for (const mainwindow::ToolbarButton& b : bar.buttons)
    if (b.name == name) x = (b.left + b.right) / 2;
  ASSERT_GT(x, 0) << name;
  const int y = plat::GadgetHeight(canvas) / 2;
  for (auto action : {MouseAction::kMove, MouseAction::kLeftDown, MouseAction::kLeftUp})
    ASSERT_TRUE(plat::test::CanvasMouse(canvas, action, x, y));
}

// Where the keys typed after the click went: the pupil shown, the subject of
// the box with the caret, whether the box shows " Z9" just before its caret
// and how often Amelia's English does, and the search field's text.
std::string Outcome() {
  std::ostringstream out;
  out << "pupil " << core::CurrentStudentId;
  const writing::WriterBox* box = mainwindow::ActiveWriterBox();
  if (box == nullptr) {
    out << ", no box with the caret";
  } else {
    const bool atCaret = box->caret >= 3 && box->text.compare(std::size_t(box->caret - 3), 3, " Z9") == 0;
    out << ", caret in subject " << box->subject << (atCaret ? " after the keys" : " (keys not at the caret)");
  }
  out << ", search field \"" << plat::GetGadgetText(ids::kSearchField) << "\"";
  return out.str();
}

class ClicksThroughWaits : public mainwindow_test::AmeliasEnglishTest {
 protected:
  // One program run playing every row with `wait`; the outcome of each.
  std::vector<std::string> Run(Wait wait, std::vector<std::string>& notes) {
    std::vector<std::string> outcomes;
    UserScript script;
    for (const Start start : {Start::kReportBox, Start::kSearchField, Start::kPupilList}) {
      for (const Click click : {Click::kNextArrow, Click::kUndo}) {
        const std::string row = std::string(NameOf(start)) + ", " + NameOf(click);
        script.Then(MainWindowIdle, [] { mainwindow_test::ClickPupil(1); })
            .Then([] { return ReportShown(1); },
                  [] { ASSERT_TRUE(plat::test::ClickGadget(mainwindow_test::FirstEditableTitle()->canvas)); })
            .Then(Editing,
                  [start] {
                    // Typed into her English, then the keyboard goes where the row starts.
                    PressText(" A1");
                    if (start == Start::kSearchField) ASSERT_TRUE(plat::test::DesktopClick(ids::kSearchField));
                    if (start == Start::kPupilList) mainwindow_test::ClickPupil(1);
                  })
            .Then([] { return ReportShown(1); },
                  [this, wait] {
                    if (wait == Wait::kHeldSave) server_->AddFault("saveparagraph", Fault::Delay(1500));
                    if (wait == Wait::kMessage) server_->AddFault("saveparagraph", Fault::Drop());
                    if (wait != Wait::kNone) ClickSaveButton();
                  })
            .Then(wait == Wait::kHeldSave ? WaitWindowShown
                  : wait == Wait::kMessage ? MessageShown
                                           : MainWindowIdle,
                  [wait, click, row, &notes] {
                    switch (click) {
                      case Click::kNextArrow:
                        ClickToolbar(mainwindow::StudentToolbarButtons, ids::kStudentToolbar, "Next");
                        break;
                      case Click::kUndo:
                        ClickToolbar(mainwindow::EditorToolbarButtons, ids::kEditorToolbar, "Undo");
                        break;
                    }
                    if (wait == Wait::kNone) return;  // typed once the click is done, as a person would
                    PressText(" Z9");
                    const bool waiting = wait == Wait::kHeldSave ? WaitWindowShown() : MessageShown();
                    if (!waiting) notes.push_back(row + ": the wait was over before the keys");
                  });
        if (wait == Wait::kNone) script.Then(MainWindowIdle, [] { PressText(" Z9"); });
        if (wait == Wait::kMessage)
          script.Then([] { return !MessageShown() || MessageTakesKeys(); },
                      [row, &notes] {
                        if (!MessageShown()) notes.push_back(row + ": the keys or the click answered the message");
                        else ASSERT_TRUE(plat::test::PressKeyboardKey(plat::Key::kReturn));
                      });
        script.Then([] { return MainWindowIdle() && !writing::WriterBoxList.empty(); },
                    [&outcomes] { outcomes.push_back(Outcome()); });
      }
    }
    script.Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
    RunScript(script);
    ForgetRun();
    RestoreAmeliasEnglish();
    return outcomes;
  }
};

TEST_F(ClicksThroughWaits, EachClickIsDoneInItsTurnAndTheKeysFollowIt) {
  std::vector<std::string> notes;
  const std::vector<std::string> plain = Run(Wait::kNone, notes);
  ASSERT_EQ(plain.size(), 6u);
  for (const Wait wait : {Wait::kHeldSave, Wait::kMessage}) {
    SCOPED_TRACE(NameOf(wait));
    const std::vector<std::string> seen = Run(wait, notes);
    ASSERT_EQ(seen.size(), plain.size());
    std::size_t r = 0;
    for (const Start start : {Start::kReportBox, Start::kSearchField, Start::kPupilList})
      for (const Click click : {Click::kNextArrow, Click::kUndo}) {
        EXPECT_EQ(seen[r], plain[r]) << NameOf(start) << ", " << NameOf(click);
        ++r;
      }
  }
  EXPECT_TRUE(notes.empty()) << testing::PrintToString(notes);
}

// Clicks a desktop gives no command: a right click into Amelia's English
// with the keyboard in the Form list (the box's menu shut again before the
// keys), and a drag begun on the Next arrow and let go beside it with the
// keyboard in the pupil list. As on a desktop the right click puts the
// keyboard in her English at the point clicked, and the drag does nothing:
// the keys go where they go with no click at all. During a held save and
// under a cut save's message each ends as with no wait.
enum class Aside { kRightClickIntoEnglish, kDragOffNext, kNoClick };

const char* NameOf(Aside a) {
  switch (a) {
    case Aside::kRightClickIntoEnglish: return "keyboard in the Form list, right click into her English";
    case Aside::kDragOffNext: return "keyboard in the pupil list, drag from the Next arrow to beside it";
    case Aside::kNoClick: return "keyboard in the pupil list, no click";
  }
  return "?";
}

class ClicksThatGiveNoCommand : public mainwindow_test::AmeliasEnglishTest {
 protected:
  std::vector<std::string> Run(Wait wait, std::vector<std::string>& notes) {
    std::vector<std::string> outcomes;
    UserScript script;
    for (const Aside aside : {Aside::kRightClickIntoEnglish, Aside::kDragOffNext, Aside::kNoClick}) {
      const std::string row = NameOf(aside);
      auto english = std::make_shared<int>(0);
      script.Then(MainWindowIdle, [] { mainwindow_test::ClickPupil(1); })
          .Then([] { return ReportShown(1); },
                [] { ASSERT_TRUE(plat::test::ClickGadget(mainwindow_test::FirstEditableTitle()->canvas)); })
          .Then(Editing,
                [aside, english] {
                  PressText(" A1");
                  *english = mainwindow::ActiveWriterBox()->canvas;
                  if (aside == Aside::kRightClickIntoEnglish) plat::SetActiveGadget(ids::kFormCombo);
                  else mainwindow_test::ClickPupil(1);
                })
          // Her report opened again by the click on her name, and the words
          // typed before it kept, before she saves.
          .Then([] { return MainWindowIdle() && ReportShown(1); },
                [this, wait] {
                  if (wait == Wait::kHeldSave) server_->AddFault("saveparagraph", Fault::Delay(1500));
                  if (wait == Wait::kMessage) server_->AddFault("saveparagraph", Fault::Drop());
                  if (wait != Wait::kNone) ClickSaveButton();
                })
          .Then(wait == Wait::kHeldSave ? WaitWindowShown
                : wait == Wait::kMessage ? MessageShown
                                         : MainWindowIdle,
                [wait, aside, row, english, &notes] {
                  if (aside == Aside::kRightClickIntoEnglish) {
                    const int x = plat::GadgetWidth(*english) / 2;
                    const int y = plat::GadgetHeight(*english) / 2;
                    for (auto action : {MouseAction::kMove, MouseAction::kRightDown, MouseAction::kRightUp})
                      ASSERT_TRUE(plat::test::CanvasMouse(*english, action, x, y));
                  }
                  if (aside == Aside::kDragOffNext) {
                    int x = -1;
                    for (const mainwindow::ToolbarButton& b : mainwindow::StudentToolbarButtons.buttons)
                      if (b.name == "Next") x = (b.left + b.right) / 2;
                    ASSERT_GT(x, 0);
                    const int canvas = ids::kStudentToolbar;
                    const int y = plat::GadgetHeight(canvas) / 2;
                    ASSERT_TRUE(plat::test::CanvasMouse(canvas, MouseAction::kMove, x, y));
                    ASSERT_TRUE(plat::test::CanvasMouse(canvas, MouseAction::kLeftDown, x, y));
                    for (const int dx : {10, 20, 40}) {
                      const plat::test::MouseAction move = MouseAction::kMove;
                      ASSERT_TRUE(plat::test::CanvasMouse(canvas, move, x + dx, y));
                    }
                    ASSERT_TRUE(plat::test::CanvasMouse(canvas, MouseAction::kLeftUp, x + 40, y));
                  }
                  if (wait == Wait::kNone) return;  // typed once the click is done
                  PressText(" Z9");
                  const bool waiting = wait == Wait::kHeldSave ? WaitWindowShown() : MessageShown();
                  if (!waiting) notes.push_back(row + ": the wait was over before the keys");
                });
      if (wait == Wait::kNone)
        script.Then(MainWindowIdle, [] {
          plat::test::ShutPopupMenu();  // the box's menu, shut before she types
          PressText(" Z9");
        });
      if (wait == Wait::kMessage)
        script.Then([] { return !MessageShown() || MessageTakesKeys(); },
                    [row, &notes] {
                      if (!MessageShown()) notes.push_back(row + ": the keys or the click answered the message");
                      else ASSERT_TRUE(plat::test::PressKeyboardKey(plat::Key::kReturn));
                    });
      script.Then([] { return MainWindowIdle() && !writing::WriterBoxList.empty(); },
                  [english, &outcomes] {
                    plat::test::ShutPopupMenu();
                    const writing::WriterBox* box = mainwindow::ActiveWriterBox();
                    const bool keyboardInIt = box != nullptr && plat::ActiveGadget() == box->canvas;
                    outcomes.push_back(Outcome() + (keyboardInIt ? ", the keyboard in that box" : ""));
                  });
    }
    script.Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
    RunScript(script);
    ForgetRun();
    RestoreAmeliasEnglish();
    return outcomes;
  }
};

TEST_F(ClicksThatGiveNoCommand, EndAsOnADesktopWithAndWithoutAWait) {
  std::vector<std::string> notes;
  const std::vector<std::string> plain = Run(Wait::kNone, notes);
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_NE(plain[0].find("after the keys"), std::string::npos) << NameOf(Aside::kRightClickIntoEnglish) << ": "
                                                                 << plain[0];
  EXPECT_NE(plain[0].find("the keyboard in that box"), std::string::npos) << plain[0];
  EXPECT_EQ(plain[1], plain[2]) << "a drag off the Next arrow does as no click";
  for (const Wait wait : {Wait::kHeldSave, Wait::kMessage}) {
    SCOPED_TRACE(NameOf(wait));
    const std::vector<std::string> seen = Run(wait, notes);
    ASSERT_EQ(seen.size(), plain.size());
    std::size_t r = 0;
    for (const Aside aside : {Aside::kRightClickIntoEnglish, Aside::kDragOffNext, Aside::kNoClick}) {
      EXPECT_EQ(seen[r], plain[r]) << NameOf(aside);
      ++r;
    }
  }
  EXPECT_TRUE(notes.empty()) << testing::PrintToString(notes);
}

// A click into another subject's report text, single or double, while the
// program waits for a save whose answer is held, and the keys typed after
// it. Each ends as with no wait: the caret at the place clicked in the box
// clicked, the keys there, and the first subject's text without them.
enum class Into { kClick, kDoubleClick };
enum class During { kNone, kHeldSave };

class ClicksIntoAnotherBox : public mainwindow_test::AmeliasEnglishTest {
 protected:
  // The first report text the tutor may change whose subject is not `subject`.
  static writing::WriterBox* OtherEditableText(std::int32_t subject) {
    for (writing::WriterBox& box : writing::WriterBoxList)
      if (box.type == writing::BoxReportText && box.locked == 0 && box.subject != subject) return &box;
    return nullptr;
  }
  static std::string TextOf(std::int32_t subject) {
    for (const writing::WriterBox& box : writing::WriterBoxList)
      if (box.type == writing::BoxReportText && box.subject == subject) return box.text;
    return "(no box)";
  }

  std::string Play(Into into, During during) {
    std::string outcome;
    std::int32_t first = 0;
    std::int32_t other = 0;
    int canvas = 0;
    long long otherParagraph = 0;
    std::string otherText;
    long long otherBy = 0;
    UserScript script;
    OpenAmeliasEnglish(script)
        .Then(Editing,
              [&] {
                first = mainwindow::ActiveWriterBox()->subject;
                writing::WriterBox* box = OtherEditableText(first);
                ASSERT_NE(box, nullptr) << "Amelia's report has a second subject she may write";
                other = box->subject;
                canvas = box->canvas;
                otherParagraph = box->paragraph_id;
                const reportserver::Json stored = server_->Record("paragraphs", otherParagraph);
                otherText = reportserver::DecodeServerValue(stored.value("body", std::string())).value_or("");
                otherBy = stored.value("user_id", 0LL);
                if (during == During::kHeldSave) {
                  PressText(" A1");
                  server_->AddFault("saveparagraph", Fault::Delay(3000));
                  ClickSaveButton();
                }
              })
        .Then(during == During::kNone ? MainWindowIdle : WaitWindowShown, [&] {
          const int x = plat::GadgetWidth(canvas) / 2;
          const int y = plat::GadgetHeight(canvas) / 2;
          // The wait window stands aside, off the box clicked.
          if (WaitWindowShown())
            plat::ResizeWindow(core::ids::kInternetAccessWindow,
                               plat::WindowX(ids::kMainWindow) + plat::WindowOuterWidth(ids::kMainWindow) + 20,
                               plat::WindowY(ids::kMainWindow), plat::kLeaveUnchanged, plat::kLeaveUnchanged);
          ASSERT_TRUE(plat::test::DesktopClick(canvas));
          if (into == Into::kDoubleClick) {
            ASSERT_TRUE(plat::test::CanvasMouse(canvas, MouseAction::kLeftDoubleClick, x, y));
            ASSERT_TRUE(plat::test::CanvasMouse(canvas, MouseAction::kLeftUp, x, y));
          }
          if (during == During::kNone) return;
          PressText(" Z9");
          if (!WaitWindowShown()) outcome = "the wait was over before the keys; ";
          server_->EndHolds();
        });
    if (during == During::kNone)
      script.Then(MainWindowIdle, [&] {
        const int focus = plat::ActiveGadget();
        if (!PressText(" Z9")) outcome += "the keys reached no window; ";
        if (focus != canvas) outcome += "the keyboard not in the box clicked; ";
      });
    script
        .Then([] { return MainWindowIdle() && mainwindow::ActiveWriterBox() != nullptr; },
              [&] {
                const writing::WriterBox* box = mainwindow::ActiveWriterBox();
                outcome += box->subject == other ? "caret in the box clicked" : "caret in another box";
                outcome += TextOf(other).find(" Z9") != std::string::npos ? ", the keys in it" : ", not the keys";
                const std::string firstText = TextOf(first);
                outcome += firstText.find("Z9") != std::string::npos ? ", the keys in the first subject" : "";
                outcome += ", the box clicked reads \"" + TextOf(other) + "\", the box with the caret \"" +
                           box->text + "\"";
              })
        .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
    RunScript(script);
    server_->ClearFaults();
    ForgetRun();
    RestoreAmeliasEnglish();
    if (otherParagraph != 0)
      server_->Mutate([&](reportserver::School& school) {
        reportserver::testing::StoreParagraphText(school, otherParagraph, otherText, otherBy);
      });
    return outcome;
  }
};

TEST_F(ClicksIntoAnotherBox, EndsAsWithNoWait) {
  for (const Into into : {Into::kClick, Into::kDoubleClick}) {
    const std::string plain = Play(into, During::kNone);
    ASSERT_NE(plain.find("caret in the box clicked, the keys in it"), std::string::npos) << plain;
    SCOPED_TRACE(into == Into::kClick ? "click" : "double click");
    EXPECT_EQ(Play(into, During::kHeldSave), plain);
  }
}

// A click on the Edit Attendance button while a save's answer is held: the
// button and the list end as with no wait, the attendance being edited.
TEST_F(ClicksIntoAnotherBox, AToggleButtonClickedDuringAWaitIsDoneInItsTurn) {
  for (const During during : {During::kNone, During::kHeldSave}) {
    SCOPED_TRACE(during == During::kNone ? "no wait" : "during a held save");
    int pressed = -1;
    std::int32_t editing = -1;
    UserScript script;
    OpenAmeliasEnglish(script)
        .Then(Editing,
              [&] {
                if (during == During::kNone) return;
                PressText(" A1");
                server_->AddFault("saveparagraph", Fault::Delay(3000));
                ClickSaveButton();
              })
        .Then(during == During::kNone ? MainWindowIdle : WaitWindowShown,
              [&] {
                ASSERT_TRUE(plat::test::ClickGadget(ids::kEditAttendanceButton));
                server_->EndHolds();
              })
        .Then(MainWindowIdle,
              [&] {
                pressed = plat::GetGadgetState(ids::kEditAttendanceButton);
                editing = mainwindow::AttendanceEditing;
                if (pressed != 0) ASSERT_TRUE(plat::test::ClickGadget(ids::kEditAttendanceButton));
              })
        .Then([] { return MainWindowIdle() || MessageShown(); },
              [] {
                // "No changes to attendance detected."
                if (MessageShown()) ASSERT_TRUE(plat::test::ClickGadget(core::ids::kMessageOkButton));
              })
        .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
    RunScript(script);
    server_->ClearFaults();
    ForgetRun();
    RestoreAmeliasEnglish();
    EXPECT_EQ(pressed, 1) << "the button shows attendance being edited";
    EXPECT_EQ(editing, 1) << "the attendance is being edited";
  }
}

}  // namespace
