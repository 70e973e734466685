// Where the keys typed after a click go. A click into another subject's box
// while the program waits on View > Refresh settings, whose end builds the
// report's boxes anew: the click is done on the box standing where it was
// made once the report is built again, and the keys go there at the caret,
// as with no wait. A click on what takes no text (the box closing her
// English, the page's header, the page beside a box): the keys go on where
// the caret was. A menu item chosen during a save whose answer the server
// holds is done in its turn, before the keys typed after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/personal_settings.h"
#include "core/records.h"
#include "editor/save_commands.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "program_fixture.h"
#include "user_actions.h"
#include "writing/writer_box.h"

// A namespace of its own: the unity build puts the tests side by side.
namespace clicks_and_the_keyboard_test {

namespace ids = mainwindow::ids;
using mainwindow_test::Editing;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::ReportShown;
using mainwindow_test::UserScript;
using mainwindow_test::WaitWindowShown;
using reportserver::Fault;

enum class Click { kReportText, kTitle };
enum class Wait { kNone, kRefresh };
enum class Spot { kClosingBox, kPageHeader, kPageBeside };

const char* NameOf(Spot s) {
  switch (s) {
    case Spot::kClosingBox: return "click on the box closing her English";
    case Spot::kPageHeader: return "click on the page's header";
    case Spot::kPageBeside: return "click on the page beside her English";
  }
  return "?";
}

const char* NameOf(Click c) {
  switch (c) {
    case Click::kReportText: return "click into the other subject's report text";
    case Click::kTitle: return "click on the other subject's title";
  }
  return "?";
}

void Type(std::string_view text) {
  for (const char c : text) mainwindow_test::user::PressKeyOf(c);
}

// The second subject's box of `type`: the first such box after the first
// editable report text whose subject differs from it.
const writing::WriterBox* OtherSubjectBox(int type) {
  std::int32_t first = 0;
  const writing::WriterBox* title = nullptr;
  for (const writing::WriterBox& box : writing::WriterBoxList) {
    if (box.type == writing::BoxTitle) title = &box;
    if (box.type != writing::BoxReportText || box.locked != 0) continue;
    if (first == 0) first = box.subject;
    else if (box.subject != first) return type == writing::BoxTitle ? title : &box;
  }
  return nullptr;
}

// The keys a row types after its click: a word of its own per row.
std::string KeysOf(int row) { return " Z" + std::to_string(row + 1); }
std::string KeysOf(Click c) { return KeysOf(static_cast<int>(c)); }

// The subject of the box with the caret, whether the row's keys stand just
// before the caret, and how many boxes hold them.
std::string Outcome(const std::string& keys) {
  const auto n = static_cast<std::int32_t>(keys.size());
  std::ostringstream out;
  const writing::WriterBox* box = mainwindow::ActiveWriterBox();
  if (box == nullptr) {
    out << "no box with the caret";
  } else {
    const bool atCaret = box->caret >= n && box->text.compare(std::size_t(box->caret - n), keys.size(), keys) == 0;
    out << "caret in subject " << box->subject << (atCaret ? " after the keys" : " (keys not at the caret)");
  }
  int holding = 0;
  for (const writing::WriterBox& b : writing::WriterBoxList) holding += b.text.find(keys) != std::string::npos;
  out << ", " << holding << " box(es) hold the keys";
  return out.str();
}

class ClicksAndTheKeyboard : public mainwindow_test::AmeliasEnglishTest {
 protected:
  // One program run playing each click with `wait`; the outcome of each.
  std::vector<std::string> Run(Wait wait, std::vector<std::string>& notes) {
    std::vector<std::string> outcomes;
    UserScript script;
    for (const Click click : {Click::kReportText, Click::kTitle}) {
      OpenAmeliasEnglish(script)
          .Then(Editing,
                [this, wait] {
                  if (wait == Wait::kNone) return;
                  // The lists' answer is held: the wait lasts until the click and keys are in.
                  mainwindow::NextRefreshTime = 0;  // the pause between two refreshes is over
                  server_->AddFault("getforms", Fault::Delay(1500));
                  ASSERT_TRUE(plat::test::ChooseMenuItem(ids::kViewMenu, ids::kMenuRefreshSettings, ids::kMainWindow));
                })
          .Then(wait == Wait::kNone ? MainWindowIdle : WaitWindowShown,
                [click, wait, &notes] {
                  const writing::WriterBox* box =
                      OtherSubjectBox(click == Click::kTitle ? writing::BoxTitle : writing::BoxReportText);
                  ASSERT_NE(box, nullptr);
                  ASSERT_TRUE(plat::test::DesktopClick(box->canvas));
                  if (wait == Wait::kNone) return;
                  Type(KeysOf(click));
                  if (!WaitWindowShown()) notes.push_back(std::string(NameOf(click)) + ": the wait ended first");
                });
      if (wait == Wait::kNone)
        script.Then(MainWindowIdle, [click] { Type(KeysOf(click)); });
      script.Then([] { return ReportShown(1); }, [click, &outcomes] { outcomes.push_back(Outcome(KeysOf(click))); });
    }
    script.Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
    RunScript(script);
    ForgetRun();
    return outcomes;
  }
};

TEST_F(ClicksAndTheKeyboard, AClickHeldThroughARefreshLandsOnTheBoxThereAfterIt) {
  std::vector<std::string> notes;
  const std::vector<std::string> plain = Run(Wait::kNone, notes);
  ASSERT_EQ(plain.size(), 2u);
  const std::vector<std::string> seen = Run(Wait::kRefresh, notes);
  ASSERT_EQ(seen.size(), plain.size());
  std::size_t r = 0;
  for (const Click click : {Click::kReportText, Click::kTitle}) {
    EXPECT_NE(plain[r].find("after the keys, 1 box"), std::string::npos) << "no wait, " << NameOf(click) << ": "
                                                                          << plain[r];
    EXPECT_EQ(seen[r], plain[r]) << NameOf(click);
    ++r;
  }
  EXPECT_TRUE(notes.empty()) << testing::PrintToString(notes);
}

// Amelia's English (the report text that has the caret) and the first box
// after it that is not a report text.
const writing::WriterBox* HerEnglish() { return mainwindow::ActiveWriterBox(); }
const writing::WriterBox* BoxAfter(const writing::WriterBox* text) {
  bool after = false;
  for (const writing::WriterBox& box : writing::WriterBoxList) {
    if (after && box.type != writing::BoxReportText && box.canvas != 0 && plat::GadgetHeight(box.canvas) > 4)
      return &box;
    after |= &box == text;
  }
  return nullptr;
}
const writing::WriterBox* PageHeader() {
  for (const writing::WriterBox& box : writing::WriterBoxList)
    if (box.type == writing::BoxHeader && box.canvas != 0 && plat::GadgetHeight(box.canvas) > 4) return &box;
  return nullptr;
}

TEST_F(ClicksAndTheKeyboard, AClickOnWhatTakesNoTextLeavesTheKeysWhereTheCaretWas) {
  std::vector<std::string> outcomes, expected;
  UserScript script;
  for (const Spot spot : {Spot::kClosingBox, Spot::kPageHeader, Spot::kPageBeside}) {
    const std::string keys = KeysOf(static_cast<int>(spot));
    OpenAmeliasEnglish(script)
        .Then(Editing,
              [spot, keys, &expected] {
                const writing::WriterBox* english = HerEnglish();
                ASSERT_NE(english, nullptr);
                expected.push_back("caret in subject " + std::to_string(english->subject) +
                                   " after the keys, 1 box(es) hold the keys");
                const int canvas = english->canvas;
                switch (spot) {
                  case Spot::kClosingBox: {
                    const writing::WriterBox* closing = BoxAfter(english);
                    ASSERT_NE(closing, nullptr);
                    ASSERT_TRUE(plat::test::DesktopClick(closing->canvas));
                    break;
                  }
                  case Spot::kPageHeader: {
                    const writing::WriterBox* header = PageHeader();
                    ASSERT_NE(header, nullptr);
                    ASSERT_TRUE(plat::test::DesktopClick(header->canvas));
                    break;
                  }
                  case Spot::kPageBeside:
                    // In the margin left of the page, level with her English.
                    ASSERT_TRUE(plat::test::DesktopClickAt(canvas, -10, plat::GadgetHeight(canvas) / 2));
                    break;
                }
              })
        .Then(MainWindowIdle, [keys] { Type(keys); })
        .Then(MainWindowIdle, [keys, &outcomes] { outcomes.push_back(Outcome(keys)); });
  }
  script.Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  RunScript(script);
  ASSERT_EQ(outcomes.size(), expected.size());
  for (const Spot spot : {Spot::kClosingBox, Spot::kPageHeader, Spot::kPageBeside}) {
    const auto r = static_cast<std::size_t>(spot);
    EXPECT_EQ(outcomes[r], expected[r]) << NameOf(spot);
  }
}

TEST_F(ClicksAndTheKeyboard, AMenuItemChosenDuringAWaitIsDoneInItsTurn) {
  // View > Zoom, "x 1.5" with no wait and "x 1" during a save whose answer
  // the server holds; then keys: the zoom chosen is the one shown, and the
  // keys are in her English at the caret.
  struct Row {
    bool held;
    std::int32_t zoom;
  };
  const Row rows[] = {{false, 3}, {true, 5}};
  std::vector<std::string> outcomes, expected, notes;
  UserScript script;
  for (const Row& row : rows) {
    const std::string keys = KeysOf(static_cast<int>(row.zoom));
    OpenAmeliasEnglish(script)
        .Then(Editing,
              [this, row, &expected] {
                expected.push_back("zoom " + std::to_string(row.zoom) + ", caret in subject " +
                                   std::to_string(HerEnglish()->subject) + " after the keys, 1 box(es) hold the keys");
                if (!row.held) return;
                server_->AddFault("saveparagraph", Fault::Delay(1500));
                mainwindow_test::ClickSaveButton();
              })
        .Then(row.held ? WaitWindowShown : MainWindowIdle,
              [row, keys, &notes] {
                ASSERT_TRUE(
                    plat::test::ChooseMenuItem(ids::kViewMenu, ids::kMenuZoomAuto + row.zoom, ids::kMainWindow));
                Type(keys);
                if (row.held && !WaitWindowShown()) notes.push_back("the wait ended before the keys");
              })
        .Then([] { return ReportShown(1); },
              [keys, &outcomes] {
                outcomes.push_back("zoom " + std::to_string(core::Settings.RenderScaleSetting) + ", " + Outcome(keys));
              });
  }
  script.Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  RunScript(script);
  EXPECT_EQ(outcomes, expected);
  EXPECT_TRUE(notes.empty()) << testing::PrintToString(notes);
}

}  // namespace clicks_and_the_keyboard_test
