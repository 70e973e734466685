// The spelling commands of the report editor's context menu in the
// signed-in program, driven by mouse and keys: a suggestion for a misspelt
// word (menus 370 on), another word of a word's group (391 on) and "Add to
// dictionary" (369), what Save then sends, and the menu of a past period.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/records.h"
#include "editor/editor_driving.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/menu.h"
#include "platform/test_driver.h"
#include "support/protocol_values.h"
#include "writing/spelling.h"
#include "writing/writer_box.h"
#include "support/seed_school_ids.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;
using mainwindow_test::ChooseStudent;
using mainwindow_test::DispatchWaitingEvents;
using mainwindow_test::ReportBoxOf;
using mainwindow_test::RunTimers;

class SpellingCommandsTest : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    writing::ResetSpellingState();
    writing::PrepareDictionaryThread(mainwindow_test::DictionaryBlock(
        {"needs", "to", "read", "reads", "more", "often", "at", "home", "well", "settled", "start", "year", "for",
         "a"}));
    ASSERT_TRUE(writing::DictionaryReady());
    if (plat::IsMenu(kEditorPopupMenu)) plat::FreeMenu(kEditorPopupMenu);
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    layouts::WaitForDrawingThreads();
    if (plat::IsMenu(kEditorPopupMenu)) plat::FreeMenu(kEditorPopupMenu);
    writing::ResetSpellingState();
    core::PendingSaveList.Clear();
    SignedInTest::TearDown();
  }

  static writing::WriterBox& English() {
    writing::WriterBox* box = ReportBoxOf(seed::kEnglish);
    EXPECT_NE(box, nullptr);
    return *box;
  }
  // A right click inside the first place the word stands in the English text.
  static void RightClickWord(std::string_view word) {
    const std::size_t at = English().text.find(word);
    ASSERT_NE(at, std::string::npos) << word;
    mainwindow_test::RightClickAtPosition(English(), static_cast<std::int32_t>(at + 1));
  }
  // The items of the context menu: number and text.
  static std::vector<std::pair<int, std::string>> MenuItems() {
    std::vector<std::pair<int, std::string>> items;
    for (const auto& item : plat::test::MenuItems(kEditorPopupMenu))
      if (item.item >= 0) items.emplace_back(item.item, item.text);
    return items;
  }
  static int ItemShowing(std::string_view text) {
    for (const auto& [item, shown] : MenuItems())
      if (shown == text) return item;
    return -1;
  }

  // The teacher opens Oliver's report and adds a sentence with two
  // misspelt words by typing at the end of his English.
  void TypeIntoOliversEnglish() {
    Start();
    messages_.Start();
    ChooseStudent(seed::kOliver);
    writing::WriterBox& box = English();
    mainwindow_test::ClickAfterText(box);
    ASSERT_TRUE(plat::test::TypeText(box.canvas, " Reeds welll."));
    DispatchWaitingEvents();
    RunTimers();
    ASSERT_EQ(English().text, "[forename] needs to read more often at home. Reeds welll.");
  }

  mainwindow_test::Messages messages_;
};

TEST_F(SpellingCommandsTest, SuggestionsWordGroupsAndTheUserDictionaryChangeTheWordAtTheClick) {
  ASSERT_NO_FATAL_FAILURE(TypeIntoOliversEnglish());

  struct Case {
    const char* word;  // right-clicked
    const char* item;  // the item chosen
    int first, last;   // the range its number lies in
    const char* text;  // the English text afterwards
  };
  const Case cases[] = {
      {"Reeds", "Reads", kMenuFirstSpellingReplacement, kMenuFirstSpellingReplacement + 20,
       "[forename] needs to read more often at home. Reads welll."},
      {"often", "always", kMenuFirstAlternative, kMenuLastSpellingReplacement,
       "[forename] needs to read more always at home. Reads welll."},
      {"welll", "Add to dictionary", kMenuAddUserWord, kMenuAddUserWord,
       "[forename] needs to read more always at home. Reads welll."},
  };
  for (const Case& c : cases) {
    RightClickWord(c.word);
    const int item = ItemShowing(c.item);
    ASSERT_GE(item, c.first) << c.word;
    ASSERT_LE(item, c.last) << c.word;
    ASSERT_TRUE(plat::test::ChooseMenuItem(kEditorPopupMenu, item, kMainWindow)) << c.word;
    DispatchWaitingEvents();
    RunTimers();
    EXPECT_EQ(English().text, c.text) << c.word;
  }
  // The added word is known now: no suggestions, nothing to add.
  RightClickWord("welll");
  EXPECT_EQ(ItemShowing("Add to dictionary"), -1);
  for (const auto& [item, text] : MenuItems()) EXPECT_FALSE(item >= 370 && item <= 390) << text;
  EXPECT_NE(core::UserWordsText.find("welll"), std::string::npos) << core::UserWordsText;

  // Save sends the corrected text.
  server_.ClearRequests();
  plat::PostMenuEvent(kMainWindow, kMenuSave);
  DispatchWaitingEvents();
  std::string sent;
  for (const auto& request : server_.RequestsFor("saveparagraph"))
    if (request.body.value("subject", "") == "1" && request.body.value("student", "") == "2")
      sent = reportserver::DecodeServerValue(request.body.value("body", std::string())).value_or("");
  EXPECT_EQ(sent, "[forename] needs to read more always at home. Reads welll.");
}

// A suggestion picked from the menu changes the word the teacher clicked,
// which she sees: the view stays where it was, also with the word's line
// near the top of the view.
TEST_F(SpellingCommandsTest, ASuggestionLeavesTheViewWhereItWas) {
  ASSERT_NO_FATAL_FAILURE(TypeIntoOliversEnglish());
  const auto topInView = [] { return plat::test::GadgetTopInView(English().canvas, kEditorArea); };
  const int fifth = plat::GetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kVisibleHeight) / 5;
  // The teacher scrolls down with the wheel until the English text stands
  // in the top fifth of the view.
  for (int notch = 0; notch < 200 && topInView() >= fifth; ++notch) {
    ASSERT_TRUE(plat::test::CanvasWheel(English().canvas, 20, 5, -1));
    DispatchWaitingEvents();
  }
  RunTimers();
  ASSERT_LT(topInView(), fifth);
  ASSERT_GT(topInView(), -English().canvas_height / 2);
  const int scrolled = plat::GetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kScrollY);
  const int top = topInView();

  RightClickWord("Reeds");
  const int item = ItemShowing("Reads");
  ASSERT_GE(item, kMenuFirstSpellingReplacement);
  ASSERT_TRUE(plat::test::ChooseMenuItem(kEditorPopupMenu, item, kMainWindow));
  DispatchWaitingEvents();
  RunTimers();
  ASSERT_EQ(English().text, "[forename] needs to read more often at home. Reads welll.");
  EXPECT_EQ(plat::GetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kScrollY), scrolled);
  EXPECT_EQ(topInView(), top);
}

TEST_F(SpellingCommandsTest, APastPeriodsMenuOffersNoSpellingCommand) {
  Start();
  messages_.Start();
  ASSERT_TRUE(plat::test::ChangeGadgetState(kReportCombo, 0));
  DispatchWaitingEvents();
  ASSERT_NE(core::CurrentReportId, core::SchoolDetails.report);
  ChooseStudent(seed::kAmelia);
  ASSERT_EQ(English().text, "A settled start to Year 7 for [forename].");
  const std::string before = English().text;
  for (const char* word : {"settled", "Year"}) {
    RightClickWord(word);
    std::vector<std::string> texts;
    for (const auto& [item, text] : MenuItems()) {
      texts.push_back(text);
      EXPECT_FALSE(item == kMenuAddUserWord || (item >= kMenuFirstSpellingReplacement &&
                                                item <= kMenuLastSpellingReplacement))
          << word << ": " << text;
    }
    EXPECT_EQ(texts.front(), "Copy") << word;
  }
  EXPECT_EQ(English().text, before);
}

}  // namespace
