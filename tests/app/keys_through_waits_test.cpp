// Keys a teacher presses while the program waits: during a save whose
// answer the server holds back, and while the message of a save cut by the
// connection comes up. Each row of keys ends with the report text, caret and
// selection it ends with when nothing waits, and the server stores the text
// the teacher sees. The main window's Report and Form lists, moved during a
// wait, are followed once the wait is over. The AI rewrite's wait for the
// service holds the keys and a click on another pupil the same way, whatever
// the service answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_util.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "editor/editor_driving.h"
#include "kit/message_window.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/student_list.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "program_fixture.h"
#include "support/chat_service.h"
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
using mainwindow_test::WriteBytes;
using plat::Key;
using plat::Modifier;
using reportserver::ChatAnswer;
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

// What a report box shows; nothing when there is no box.
Seen SeenOf(const writing::WriterBox* box) {
  if (box == nullptr) return {};
  Seen s{box->text, box->caret};
  if (box->selection_start != box->selection_end) {
    s.from = std::min(box->selection_start, box->selection_end);
    s.to = std::max(box->selection_start, box->selection_end);
  }
  return s;
}

Seen SeenNow() { return SeenOf(mainwindow::ActiveWriterBox()); }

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
            server_->EndHolds();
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
              .Then([] { return !MessageShown() || mainwindow_test::MessageTakesKeys(); },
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
// holds until the keys are in, and while "Request failed." comes up (also
// when the desktop activates it and the keys reach it): the keys are held
// while the program waits and done in the order pressed once it is over,
// the editing keys (copy, cut, paste, undo, redo) with them; the message
// takes none of them as its answer, and the Return that answers it never reaches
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

// Typing, a click into the statements' search field, then typing, with no
// wait and during a save whose answer the server holds: the report takes
// the keys typed before the click, the field those typed after it, as with
// nothing waiting.
TEST_F(KeysThroughWaits, AClickIntoTheSearchFieldTakesTheKeysTypedAfterIt) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "during the held save" : "no wait");
    bool clicked = false;
    bool duringTheWait = false;
    std::string before;
    std::string searched;
    std::string after;
    UserScript script;
    OpenAmeliasEnglish(script)
        .Then(Editing,
              [&] {
                Press(Typing(" more"));
                if (held) server_->AddFault("saveparagraph", Fault::Delay(1500));
                ClickSaveButton();
              })
        .Then(held ? WaitWindowShown : MainWindowIdle,
              [&] {
                before = SeenNow().text + " A1";
                Press(Typing(" A1"));
                clicked = plat::test::DesktopClick(ids::kSearchField);
                Press(Typing("reads"));
                duringTheWait = WaitWindowShown();
                server_->EndHolds();
              })
        .Then(MainWindowIdle, [&] {
          searched = plat::GetGadgetText(ids::kSearchField);
          after = SeenNow().text;
          plat::test::CloseWindowBox(ids::kMainWindow);
        });
    RunScript(script);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(duringTheWait, held);
    EXPECT_EQ(searched, "reads");
    EXPECT_EQ(after, before);
    EXPECT_EQ(ServerText(), before);
    ForgetRun();
    RestoreAmeliasEnglish();
  }
  EXPECT_EQ(unreached_, 0);
}

// A press on the report box as a cut save's message comes up (before it
// takes the keyboard), released once it has (the release reaches the
// window the message disables): once the message is answered, the press
// is a click at its point, as with no message, and no drag. A move of the
// pointer then selects nothing, and the letter typed goes in at the click.
TEST_F(KeysThroughWaits, APressAsAMessageComesUpIsNoDragOnceItIsAnswered) {
  constexpr std::int32_t kAt = 11;
  constexpr std::int32_t kMovedTo = 30;
  using plat::test::MouseAction;
  const auto mouse = [](MouseAction action, std::int32_t at) {
    writing::WriterBox& box = *mainwindow::ActiveWriterBox();
    const auto [x, y] = mainwindow_test::PointOfPosition(box, at);
    return plat::test::CanvasMouse(box.canvas, action, x, y);
  };
  std::vector<Seen> seen;
  std::vector<std::string> notes;
  for (const bool message : {false, true}) {
    UserScript script;
    OpenAmeliasEnglish(script).Then([] { return Editing() && mainwindow::ActiveWriterBox()->drawn != 0; },
                                    [this, message] {
                                      Press(Typing(" more"));
                                      if (message) server_->AddFault("saveparagraph", Fault::Drop());
                                      ClickSaveButton();
                                    });
    if (message) {
      script
          .Then(MessageShown,
                [&] {
                  if (plat::ActiveWindow() != ids::kMainWindow) notes.push_back("the message took the keyboard at once");
                  EXPECT_TRUE(mouse(MouseAction::kLeftDown, kAt));
                })
          .Then(mainwindow_test::MessageTakesKeys,
                [&] {
                  mouse(MouseAction::kLeftUp, kAt);
                  plat::test::PressKeyboardKey(Key::kReturn);
                });
    } else {
      script.Then(MainWindowIdle, [&] {
        EXPECT_TRUE(mouse(MouseAction::kLeftDown, kAt));
        EXPECT_TRUE(mouse(MouseAction::kLeftUp, kAt));
      });
    }
    script.Then([] { return Editing() && !MessageShown(); },
                [&] {
                  EXPECT_TRUE(mouse(MouseAction::kMove, kMovedTo));
                  Press(Typing("Z"));
                })
        .Then(Editing, [&] {
          seen.push_back(SeenNow());
          plat::test::CloseWindowBox(ids::kMainWindow);
        });
    RunScript(script);
    ForgetRun();
    RestoreAmeliasEnglish();
  }
  EXPECT_TRUE(notes.empty()) << testing::PrintToString(notes);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], seen[0]);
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
                server_->EndHolds();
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
// the teacher picks it from the refilled list with nothing waiting. Also when
// the form chosen has no documents yet in the period left: opening the past
// period then waits for its downloads again, and the Form choice still held
// must keep the form it was made for.
TEST_F(KeysThroughWaits, BothListsMovedInOneWaitAreFollowedInTurn) {
  constexpr int kPastPeriodRow = 0;  // "Autumn interim 2024" in the Report list
  constexpr int k7BRow = 2;          // in the Form list
  std::vector<reportserver::Json> removed;
  for (const bool without7BDocuments : {true, false}) {
    SCOPED_TRACE(without7BDocuments ? "7B without documents in the period left" : "7B with its documents");
    if (without7BDocuments) {
      server_->Mutate([&](reportserver::School& school) {
        long long form7B = 0;
        for (const reportserver::Json& form : school.List("forms"))
          if (form.value("name", std::string()) == "7B") form7B = form.value("id", 0LL);
        ASSERT_GT(form7B, 0);
        std::set<long long> pupils7B;
        for (const reportserver::Json& pupil : school.List("students"))
          if (pupil.value("form_id", 0LL) == form7B) pupils7B.insert(pupil.value("id", 0LL));
        std::erase_if(school.List("documents"), [&](const reportserver::Json& d) {
          const bool of7B = d.value("report_id", 0LL) == 2 &&
                            (d.value("form_id", 0LL) == form7B || pupils7B.count(d.value("student_id", 0LL)) != 0);
          if (of7B) removed.push_back(d);
          return of7B;
        });
        school.BumpStamp("documents");
      });
      ASSERT_FALSE(removed.empty());
    } else {
      server_->Mutate([&](reportserver::School& school) {
        for (reportserver::Json& d : removed) school.List("documents").push_back(std::move(d));
        school.BumpStamp("documents");
      });
    }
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
                // Opening the past period waits for its documents too.
                server_->AddFault("getdocuments", Fault::Delay(800));
                ASSERT_TRUE(plat::test::ChangeGadgetState(ids::kReportCombo, kPastPeriodRow));
                ASSERT_TRUE(plat::test::ChangeGadgetState(ids::kFormCombo, k7BRow));
                chosenReport = static_cast<std::int32_t>(plat::GetGadgetItemData(ids::kReportCombo, kPastPeriodRow));
                chosenForm = plat::GetGadgetText(ids::kFormCombo);
                chosenFormId = static_cast<std::int32_t>(plat::GetGadgetItemData(ids::kFormCombo, k7BRow));
                // The save's answer comes now (the documents' hold begins
                // with their request).
                server_->EndHolds();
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
    ASSERT_EQ(chosenForm, "7B");
    EXPECT_EQ(formShown, chosenForm);
    ASSERT_FALSE(formsListed.empty());
    for (const std::int32_t form : formsListed) EXPECT_EQ(form, chosenFormId);
    EXPECT_NE(ServerText().find(" more"), std::string::npos);
    ForgetRun();
    RestoreAmeliasEnglish();
  }
}

// The answers the AI service can give to a rewrite.
struct AiAnswerRow {
  const char* what;
  ChatAnswer answer;
};

const std::vector<AiAnswerRow>& AiAnswerRows() {
  static const std::vector<AiAnswerRow> rows = {
      {"a rewrite", ChatAnswer::Completion("enjoys many kinds of books")},
      {"a refusal", ChatAnswer::Error(429, "Rate limit reached for requests.")},
      {"a lost answer", ChatAnswer::Lost()},
      {"an answer that is not JSON", ChatAnswer::Raw("Internal error: the model is not available.\n")},
  };
  return rows;
}

// The AI rewrite from the margin of Amelia's English, with the service's
// answer in at once or held back while the teacher types on and clicks
// Oliver in the pupil list: the answer, the keys and the click end as they
// do when she does the same once the answer is in.
class AiRewriteThroughWaits : public KeysThroughWaits {
 protected:
  static constexpr const char* kAiKey = "sk-brookfield-5d1e";
  static constexpr std::int32_t kOliver = 2;
  static constexpr std::int32_t kEnglish = 1;
  static constexpr long long kOliversEnglish = 4;
  // "reads widely" in "[forename] reads widely and writes with flair. ..."
  static constexpr std::int32_t kFrom = 11;
  static constexpr std::int32_t kTo = 23;

  void SetUp() override {
    KeysThroughWaits::SetUp();
    ASSERT_TRUE(chat_.Start(server_->CaFile().parent_path()));
    chat_.SetKey(kAiKey);
    // The school's AI key, and no assessment labels: the margin shows the AI button.
    ASSERT_TRUE(server_->EditDetails({{"variables", {{"openaikey", kAiKey}, {"assessment", "0"}}}}));
    WriteBytes(DataFolder("veltrano") / "proxy.txt", "\xEF\xBB\xBF\r\nServerAddress = " + server_->BaseUrl() +
                                                          "\r\nCaFile = " + server_->CaFile().string() +
                                                          "\r\nAiAddress = " + chat_.Address() + "\r\n");
    const reportserver::Json stored = server_->Record("paragraphs", kOliversEnglish);
    oliversText_ = reportserver::DecodeServerValue(stored.value("body", std::string())).value_or("");
  }
  void TearDown() override {
    chat_.Stop();
    RestoreOliversEnglish();
    KeysThroughWaits::TearDown();
  }
  void RestoreOliversEnglish() {
    server_->Mutate([&](reportserver::School& school) {
      reportserver::testing::StoreParagraphText(school, kOliversEnglish, oliversText_, mainwindow_test::kTutorId);
    });
  }
  std::string OliversServerText() const {
    const reportserver::Json stored = server_->Record("paragraphs", kOliversEnglish);
    return reportserver::DecodeServerValue(stored.value("body", std::string())).value_or("");
  }

  // The English text of the report shown, with its caret and selection.
  static Seen EnglishSeen() { return SeenOf(mainwindow_test::ReportBoxOf(kEnglish)); }

  struct AiRun {
    std::string highlighted;
    std::string asked;  // the prompt the service received
    std::vector<std::string> messages;
    std::string ameliaBeforeTheClick;  // her English as the teacher clicks Oliver (with no wait)
    std::int32_t pupilShown = 0;
    Seen english;  // Oliver's English at the end
    std::string ameliaStored;
    std::string oliverStored;
    std::size_t requests = 0;
    std::vector<std::string> notes;
  };

  // Highlights "reads widely" in Amelia's English, asks for the first
  // rewrite of the margin's AI menu and, with the answer in at once or held
  // 3 s, types " A1", clicks Oliver in the pupil list and types " Z9": with
  // no wait once the answer's message is answered (and Oliver's report is
  // open for " Z9"), else during the wait. Each message is answered Ok; a
  // last Save stores the texts.
  AiRun RunRewrite(const ChatAnswer& answer, bool held) {
    AiRun run;
    UserScript script;
    OpenAmeliasEnglish(script)
        .Then([] { return Editing() && mainwindow::ActiveWriterBox()->drawn != 0; },
              [] {
                writing::WriterBox& box = *mainwindow::ActiveWriterBox();
                using plat::test::MouseAction;
                for (const auto& [action, at] : {std::pair{MouseAction::kLeftDown, kFrom},
                                                 std::pair{MouseAction::kMove, kTo}, std::pair{MouseAction::kLeftUp, kTo}}) {
                  const auto [x, y] = mainwindow_test::PointOfPosition(box, at);
                  ASSERT_TRUE(plat::test::CanvasMouse(box.canvas, action, x, y));
                }
              })
        .Then([] { return Editing() && SeenNow().to > SeenNow().from; },
              [this, &run, answer, held] {
                writing::WriterBox& box = *mainwindow::ActiveWriterBox();
                const Seen s = SeenNow();
                run.highlighted = box.text.substr(std::size_t(s.from), std::size_t(s.to - s.from));
                chat_.Answer(held ? answer.Held(3000) : answer);
                const auto [x, y] = mainwindow_test::AiButtonOf(box);
                for (auto action : {plat::test::MouseAction::kLeftDown, plat::test::MouseAction::kLeftUp})
                  ASSERT_TRUE(plat::test::CanvasMouse(box.canvas, action, static_cast<int>(x * box.scale + 0.5),
                                                      static_cast<int>(y * box.scale + 0.5)));
              })
        .Then([] { return MainWindowIdle() && plat::IsMenu(ids::kAiActionsMenu); },
              [] { ASSERT_TRUE(plat::test::ChooseMenuItem(ids::kAiActionsMenu, ids::kMenuFirstAiAction, ids::kMainWindow)); });
    if (held) {
      script.Then([this] { return !chat_.Requests().empty() && plat::test::InsideEventWait(); },
                  [this, &run] {
                    Press(Typing(" A1"));
                    mainwindow_test::ClickPupil(kOliver);
                    Press(Typing(" Z9"));
                    if (!plat::test::InsideEventWait() || chat_.Requests().empty())
                      run.notes.push_back("the wait was over");
                  });
    }
    script.Then(MessageShown, [&run] {
      run.messages.push_back(core::MessageTextShown());
      mainwindow_test::ClickMessageButton(core::ids::kMessageOkButton);
    });
    if (!held) {
      script.Then(Editing, [this] { Press(Typing(" A1")); })
          .Then(Editing,
                [&run] {
                  run.ameliaBeforeTheClick = SeenNow().text;
                  mainwindow_test::ClickPupil(kOliver);
                })
          .Then([] { return ReportShown(kOliver); }, [this] { Press(Typing(" Z9")); });
    }
    script
        .Then([] { return ReportShown(kOliver); },
              [&run] {
                run.pupilShown = core::CurrentStudentId;
                run.english = EnglishSeen();
                ClickSaveButton();
              })
        .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
    RunScript(script);
    run.ameliaStored = ServerText();
    run.oliverStored = OliversServerText();
    const auto requests = chat_.Requests();
    run.requests = requests.size();
    if (!requests.empty()) run.asked = requests[0].SystemMessage();
    chat_.ClearRequests();
    ForgetRun();
    RestoreAmeliasEnglish();
    RestoreOliversEnglish();
    return run;
  }

  reportserver::ChatService chat_;
  std::string oliversText_;
};

// The margin's rewrite, and each failure the service can give it, with the
// answer held 3 s: the keys typed meanwhile and the click on Oliver are done
// in their turn once it is in, as with no wait. The margin asks for a
// rewrite of the box's whole text and the answer goes in at the caret; a
// failure changes no text. " Z9" lands in Oliver's English where the click
// put the caret, and the server stores what the teacher sees.
TEST_F(AiRewriteThroughWaits, KeysAndAClickOnAnotherPupilEndAsWithNoWait) {
  // Her English as the service is asked it: her name as the made-up pupil's.
  const std::string ameliasEnglish =
      "Alex reads widely and writes with flair. Alex should keep drafting longer pieces in English.";
  for (const AiAnswerRow& row : AiAnswerRows()) {
    SCOPED_TRACE(row.what);
    const AiRun plain = RunRewrite(row.answer, false);
    EXPECT_EQ(plain.highlighted, "reads widely");
    EXPECT_EQ(plain.requests, 1u);
    EXPECT_TRUE(plain.asked.ends_with("\n" + ameliasEnglish)) << plain.asked;
    ASSERT_EQ(plain.messages.size(), 1u);
    EXPECT_EQ(plain.pupilShown, kOliver);
    EXPECT_EQ(plain.english.text, plain.oliverStored);
    EXPECT_EQ(plain.oliverStored, oliversText_ + " Z9");
    EXPECT_EQ(plain.ameliaStored, plain.ameliaBeforeTheClick);
    const std::size_t typed = plain.ameliaStored.find(" A1");
    EXPECT_NE(typed, std::string::npos) << plain.ameliaStored;
    const std::size_t answered = plain.ameliaStored.find("njoys many kinds of books");
    if (row.answer.kind == ChatAnswer::Kind::Completion) {
      EXPECT_NE(plain.messages[0].find("Action completed ok.  Cost in AI tokens: original text (7) + completion (3) = 10"),
                std::string::npos)
          << plain.messages[0];
      EXPECT_LT(answered, typed) << plain.ameliaStored;
    } else {
      EXPECT_EQ(answered, std::string::npos) << plain.ameliaStored;
      EXPECT_NE(plain.ameliaStored.find("[forename] reads widely"), std::string::npos) << plain.ameliaStored;
    }

    const AiRun held = RunRewrite(row.answer, true);
    EXPECT_TRUE(held.notes.empty()) << testing::PrintToString(held.notes);
    EXPECT_EQ(held.highlighted, plain.highlighted);
    EXPECT_EQ(held.requests, 1u);
    EXPECT_EQ(held.asked, plain.asked);
    EXPECT_EQ(held.messages, plain.messages);
    EXPECT_EQ(held.pupilShown, plain.pupilShown);
    EXPECT_EQ(held.english, plain.english);
    EXPECT_EQ(held.oliverStored, plain.oliverStored);
    EXPECT_EQ(held.ameliaStored, plain.ameliaStored);
  }
  EXPECT_EQ(unreached_, 0);
}

}  // namespace

// On a busy machine the loop may first be idle only once the teacher types:
// the start-up's showing of the current subject, still waiting for that
// moment, then comes in the middle of her keys. The keys and a press taken
// before it have put the caret and the selection where she wants them; the
// row ends as when the showing came first.
TEST_F(KeysThroughWaits, TheStartUpsShowingOfTheSubjectMovesNoCaretTheTeacherPut) {
  const std::vector<Row> rows = {
      {"Home, then Shift with Right", Typing(" abc") + Keys{{Key::kHome}} + Times(3, {Key::kRight, kShift})},
      {"End, then Shift with Left", Keys{{Key::kEnd}} + Times(2, {Key::kLeft, kShift})},
      {"Left", Typing(" abc") + Times(2, {Key::kLeft})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<Seen> seen;
    for (const bool showingLate : {false, true}) {
      UserScript script;
      OpenAmeliasEnglish(script)
          .Then(Editing,
                [&] {
                  mainwindow::ShowSubjectWhenIdle = showingLate ? 1 : 0;
                  Press(row.keys);
                })
          .Then(Editing, [&] {
            seen.push_back(SeenNow());
            plat::test::CloseWindowBox(ids::kMainWindow);
          });
      RunScript(script);
      ForgetRun();
      RestoreAmeliasEnglish();
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_NE(seen[0].caret, static_cast<int>(core::ToUtf32(seen[0].text).size()));
  }
  EXPECT_EQ(unreached_, 0);
}
