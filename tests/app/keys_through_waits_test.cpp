// Keys a teacher presses while the program waits: during a save whose
// answer the server holds back, and while the message of a save cut by the
// connection comes up. Each row of keys ends with the report text, caret and
// selection it ends with when nothing waits, and the server stores the text
// the teacher sees. The main window's Report and Form lists, moved during a
// wait, are followed once the wait is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/student_list.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "program_fixture.h"
#include "support/protocol_values.h"
#include "support/test_requests.h"
#include "writing/writer_box.h"

namespace {

namespace ids = mainwindow::ids;
using mainwindow_test::ActiveText;
using mainwindow_test::ClickSaveButton;
using mainwindow_test::Editing;
using mainwindow_test::FirstEditableTitle;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::MessageShown;
using mainwindow_test::ProgramTest;
using mainwindow_test::ReportShown;
using mainwindow_test::UserScript;
using mainwindow_test::WaitWindowShown;
using plat::Key;
using plat::Modifier;
using reportserver::Fault;

struct KeyPress {
  int key;
  int modifiers = 0;
};
using Keys = std::vector<KeyPress>;

// The keys that type a text of letters, digits and spaces.
Keys Typing(std::string_view text) {
  Keys keys;
  for (const char c : text) {
    if (c >= 'a' && c <= 'z') keys.push_back({c - 'a' + 'A'});
    else if (c >= 'A' && c <= 'Z') keys.push_back({c, Modifier::kShift});
    else keys.push_back({c == ' ' ? Key::kSpace : c});
  }
  return keys;
}

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Keys Times(int n, KeyPress key) { return Keys(static_cast<std::size_t>(n), key); }

constexpr int kShift = Modifier::kShift;
constexpr int kCtrl = Modifier::kControl;

struct Row {
  const char* what;
  Keys keys;
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"typing", Typing(" Reads well")},
      {"Shift with the arrows",
       Times(3, {Key::kLeft}) + Times(2, {Key::kLeft, kShift}) + Keys{{Key::kRight, kShift}} + Typing("Q") +
           Times(2, {Key::kLeft, kShift})},
      {"Shift with Home and End",
       Keys{{Key::kEnd}, {Key::kLeft}, {Key::kLeft}, {Key::kHome, kShift}} + Typing("X") + Keys{{Key::kEnd, kShift}}},
      {"undo and redo", Keys{{Key::kEnd}} + Typing(" undoword") + Keys{{'Z', kCtrl}, {'Z', kCtrl}, {'Y', kCtrl}}},
      {"copy then paste",
       Keys{{Key::kEnd}} + Times(4, {Key::kLeft, kShift}) + Keys{{'C', kCtrl}, {Key::kEnd}, {'V', kCtrl}, {'V', kCtrl}}},
      {"cut", Keys{{Key::kEnd}} + Times(3, {Key::kLeft, kShift}) + Keys{{'X', kCtrl}, {Key::kLeft}, {'V', kCtrl}}},
      {"Backspace and Delete over a selection",
       Keys{{Key::kEnd}} + Times(2, {Key::kLeft, kShift}) + Keys{{Key::kBack}} + Times(3, {Key::kLeft}) +
           Times(2, {Key::kRight, kShift}) + Keys{{Key::kDelete}}},
      {"Return", Keys{{Key::kEnd}} + Typing(" line") + Keys{{Key::kReturn}} + Typing("next")},
  };
  return rows;
}

// What the teacher sees of the report text: its text, the caret and the
// selection (none when its ends meet).
struct Seen {
  std::string text;
  int caret = -1;
  int from = -1;
  int to = -1;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << '"' << s.text << "\" caret " << s.caret << " selection " << s.from << ".." << s.to;
}

Seen SeenNow() {
  const writing::WriterBox* box = mainwindow::ActiveWriterBox();
  if (box == nullptr) return {};
  Seen s{box->text, box->caret};
  if (box->selection_start != box->selection_end) {
    s.from = std::min(box->selection_start, box->selection_end);
    s.to = std::max(box->selection_start, box->selection_end);
  }
  return s;
}

// A cut save's message comes up with the main window active, or is
// activated all the same by a desktop that activates each window it shows:
// the keys pressed then reach the message.
enum class Wait { kNone, kHeldAnswer, kCutSave, kCutSaveActivated };

const char* NameOf(Wait wait) {
  switch (wait) {
    case Wait::kNone: return "no wait";
    case Wait::kHeldAnswer: return "a save whose answer is held";
    case Wait::kCutSave: return "a cut save's message";
    case Wait::kCutSaveActivated: return "a cut save's message the desktop activates";
  }
  return "?";
}

class KeysThroughWaits : public mainwindow_test::AmeliasEnglishTest {
 protected:
  // Keys pressed on the keyboard; counts those that reached no window.
  void Press(const Keys& keys) {
    for (const KeyPress& k : keys)
      if (!plat::test::PressKeyboardKey(k.key, k.modifiers)) ++unreached_;
  }
  // Keys that the desktop sends to `window`, which it activated.
  void PressIn(int window, const Keys& keys) {
    for (const KeyPress& k : keys)
      if (!plat::test::PressKey(window, k.key, k.modifiers)) ++unreached_;
  }

  struct Run {
    std::vector<Seen> rows;
    std::string stored;
    std::vector<std::string> notes;  // keys that did not come while the program waited
  };

  // One run of the program: Amelia's English takes the caret, and for each
  // row the teacher types a word, clicks Save and presses the row's keys,
  // after the save, during its wait, or while its message comes up. A last
  // Save stores the whole text.
  Run RunRows(Wait wait) {
    Run run;
    UserScript script;
    OpenAmeliasEnglish(script);
    for (std::size_t r = 0; r < Rows().size(); ++r) {
      const Row& row = Rows()[r];
      script.Then(Editing, [this, wait, r] {
        Press(Typing(" r" + std::to_string(r)));
        if (wait == Wait::kHeldAnswer) server_->AddFault("saveparagraph", Fault::Delay(2000));
        if (wait == Wait::kCutSave || wait == Wait::kCutSaveActivated)
          server_->AddFault("saveparagraph", Fault::Drop());
        ClickSaveButton();
      });
      switch (wait) {
        case Wait::kNone:
          script.Then(Editing, [this, &row] { Press(row.keys); });
          break;
        case Wait::kHeldAnswer:
          script.Then(WaitWindowShown, [this, &row, &run] {
            Press(row.keys);
            if (!WaitWindowShown()) run.notes.push_back(std::string(row.what) + ": the wait was over");
          });
          break;
        case Wait::kCutSave:
        case Wait::kCutSaveActivated:
          script
              .Then(MessageShown,
                    [this, wait, &row, &run] {
                      if (core::MessageTextShown().find("Request failed.") == std::string::npos)
                        run.notes.push_back(std::string(row.what) + ": the message reads " + core::MessageTextShown());
                      if (plat::ActiveWindow() != ids::kMainWindow)
                        run.notes.push_back(std::string(row.what) + ": the message took the keys at once");
                      if (wait == Wait::kCutSaveActivated) PressIn(core::ids::kRequesterWindow, row.keys);
                      else Press(row.keys);
                    })
              // Once the message has taken the keyboard, Return answers it.
              .Then([] { return !MessageShown() || plat::ActiveWindow() == core::ids::kRequesterWindow; },
                    [&row, &run] {
                      if (!MessageShown()) run.notes.push_back(std::string(row.what) + ": the keys answered the message");
                      else plat::test::PressKeyboardKey(Key::kReturn);
                    })
              // The teacher holds Return down a moment longer: its repeats
              // reach the report no more than its press did.
              .Then([] { return !MessageShown(); },
                    [] { plat::test::HoldKeyboardKey(Key::kReturn, 3, false); });
          break;
      }
      script.Then(Editing, [&run] { run.rows.push_back(SeenNow()); });
    }
    script.Then(Editing, [] { ClickSaveButton(); })
        .Then(MainWindowIdle, [&run] {
          run.rows.push_back(SeenNow());
          plat::test::CloseWindowBox(ids::kMainWindow);
        });
    RunScript(script);
    run.stored = ServerText();
    ForgetRun();
    RestoreAmeliasEnglish();
    return run;
  }

  int unreached_ = 0;
};

// The same rows of keys with no wait, during a save whose answer the server
// holds 2 s, and while "Request failed." comes up (also when the desktop
// activates it and the keys reach it): the keys are held while the program
// waits and done in the order pressed once it is over, the editing keys
// (copy, cut, paste, undo, redo) with them; the message takes
// none of them as its answer, and the Return that answers it never reaches
// the report.
TEST_F(KeysThroughWaits, EveryRowEndsAsWithNoWait) {
  const Run plain = RunRows(Wait::kNone);
  ASSERT_EQ(plain.rows.size(), Rows().size() + 1);
  EXPECT_EQ(plain.stored, plain.rows.back().text);
  EXPECT_NE(plain.rows.back().text.find("next"), std::string::npos) << plain.rows.back().text;
  for (const Wait wait : {Wait::kHeldAnswer, Wait::kCutSave, Wait::kCutSaveActivated}) {
    SCOPED_TRACE(NameOf(wait));
    const Run run = RunRows(wait);
    EXPECT_TRUE(run.notes.empty()) << testing::PrintToString(run.notes);
    ASSERT_EQ(run.rows.size(), plain.rows.size());
    for (std::size_t r = 0; r < Rows().size(); ++r) EXPECT_EQ(run.rows[r], plain.rows[r]) << Rows()[r].what;
    EXPECT_EQ(run.rows.back(), plain.rows.back());
    EXPECT_EQ(run.stored, plain.stored);
  }
  EXPECT_EQ(unreached_, 0);
}

// The Report or the Form list moved while a save waits for its answer: once
// it is in, the report period shown is the one the Report list shows, and
// the pupil list holds the pupils of the form the Form list shows.
TEST_F(KeysThroughWaits, ListsMovedDuringAWaitAreFollowedOnceItIsOver) {
  constexpr int kPastPeriodRow = 0;  // "Autumn interim 2024" in the Report list
  constexpr int k7BRow = 2;          // in the Form list
  for (const bool reportList : {false, true}) {
    SCOPED_TRACE(reportList ? "Report list" : "Form list");
    const int gadget = reportList ? ids::kReportCombo : ids::kFormCombo;
    const int row = reportList ? kPastPeriodRow : k7BRow;
    std::int32_t before = -1;
    std::int32_t chosen = -1;
    bool chosenDuringTheWait = false;
    std::int32_t shown = -1;
    std::int32_t reportAfter = -1;
    std::vector<std::int32_t> formsListed;
    UserScript script;
    OpenAmeliasEnglish(script)
        .Then(Editing,
              [&] {
                before = reportList ? core::CurrentReportId : -1;
                Press(Typing(" more"));
                server_->AddFault("saveparagraph", Fault::Delay(1500));
                ClickSaveButton();
              })
        .Then(WaitWindowShown,
              [&] {
                ASSERT_TRUE(plat::test::ChangeGadgetState(gadget, row));
                chosen = static_cast<std::int32_t>(plat::GetGadgetItemData(gadget, row));
                chosenDuringTheWait = WaitWindowShown();
              })
        .Then(MainWindowIdle, [&] {
          reportAfter = core::CurrentReportId;
          const int state = plat::GetGadgetState(gadget);
          shown = state >= 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(gadget, state)) : -1;
          for (int i = 0; i < core::StudentArrayCount; ++i)
            formsListed.push_back(core::StudentArray[static_cast<std::size_t>(i)].form_id);
          plat::test::CloseWindowBox(ids::kMainWindow);
        });
    RunScript(script);
    EXPECT_TRUE(chosenDuringTheWait);
    ASSERT_GT(chosen, 0);
    EXPECT_EQ(shown, chosen);
    if (reportList) {
      EXPECT_NE(chosen, before);
      EXPECT_EQ(reportAfter, chosen);
    } else {
      ASSERT_FALSE(formsListed.empty());
      for (const std::int32_t form : formsListed) EXPECT_EQ(form, chosen);
    }
    EXPECT_NE(ServerText().find(" more"), std::string::npos);
    ForgetRun();
    RestoreAmeliasEnglish();
  }
}

// Both lists moved in one wait, the Report list first: its change refills the
// Form list, and the form chosen after it is still the one followed, as when
// the teacher picks it from the refilled list with nothing waiting.
TEST_F(KeysThroughWaits, BothListsMovedInOneWaitAreFollowedInTurn) {
  constexpr int kPastPeriodRow = 0;  // "Autumn interim 2024" in the Report list
  constexpr int k7BRow = 2;          // in the Form list
  std::int32_t chosenReport = -1;
  std::string chosenForm;
  std::int32_t chosenFormId = -1;
  std::int32_t reportAfter = -1;
  std::string formShown;
  std::vector<std::int32_t> formsListed;
  UserScript script;
  OpenAmeliasEnglish(script)
      .Then(Editing,
            [&] {
              Press(Typing(" more"));
              server_->AddFault("saveparagraph", Fault::Delay(1500));
              ClickSaveButton();
            })
      .Then(WaitWindowShown,
            [&] {
              ASSERT_TRUE(plat::test::ChangeGadgetState(ids::kReportCombo, kPastPeriodRow));
              ASSERT_TRUE(plat::test::ChangeGadgetState(ids::kFormCombo, k7BRow));
              chosenReport = static_cast<std::int32_t>(plat::GetGadgetItemData(ids::kReportCombo, kPastPeriodRow));
              chosenForm = plat::GetGadgetText(ids::kFormCombo);
              chosenFormId = static_cast<std::int32_t>(plat::GetGadgetItemData(ids::kFormCombo, k7BRow));
            })
      .Then(MainWindowIdle, [&] {
        reportAfter = core::CurrentReportId;
        formShown = plat::GetGadgetText(ids::kFormCombo);
        for (int i = 0; i < core::StudentArrayCount; ++i)
          formsListed.push_back(core::StudentArray[static_cast<std::size_t>(i)].form_id);
        plat::test::CloseWindowBox(ids::kMainWindow);
      });
  RunScript(script);
  EXPECT_EQ(reportAfter, chosenReport);
  ASSERT_FALSE(chosenForm.empty());
  EXPECT_EQ(formShown, chosenForm);
  ASSERT_FALSE(formsListed.empty());
  for (const std::int32_t form : formsListed) EXPECT_EQ(form, chosenFormId);
  EXPECT_NE(ServerText().find(" more"), std::string::npos);
}

}  // namespace
