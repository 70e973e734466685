// The editing commands on the active report-text box of a small report:
// insertion at the caret, the word at the caret, moving the editing focus,
// and the refresh, undo and scrolling they ask of the editor.
#include "writing/editing_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/personal_settings.h"
#include "core/records.h"
#include "writing/editor_hooks.h"
#include "writing/writer_box.h"

namespace writing {
namespace {

struct UndoCall {
  std::int32_t student, subject;
  std::string text;
  std::int32_t cursor, clearRedo;
};

// A report of a title, a locked box, the box being edited and a box after
// it; the editor's drawing, layout, scrolling and undo are recorded.
class EditingCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    WriterBoxList.Clear();
    AddBox(BoxTitle, "Maths", 0, 100);
    AddBox(BoxReportText, "locked text", 11, 140).locked = 1;
    WriterBox& edited = AddBox(BoxReportText, "", 12, 180);
    edited.active = 1;
    AddBox(BoxSubjectEnd, "", 0, 220);
    AddBox(BoxTitle, "English", 0, 300);
    AddBox(BoxReportText, "English text", 21, 340);
    AddBox(BoxSubjectEnd, "", 0, 380);

    core::CurrentStudentId = 77;
    core::SchoolDetails.report = core::CurrentReportId = 4;  // the school's current period
    core::CurrentSubjectId = 0;
    core::GroupWritingMode = 0;
    core::CurrentStudentForename = "Samantha";
    core::CurrentStudentKnownAs = "Sam";
    core::CurrentStudentGender = core::GenderGirl;
    core::SchoolDetails.dumb = 0;
    core::Settings.ShowCommands = 0;
    ActiveSelectionText = "old selection";
    CaretInEmptyText = 0;

    ReportEditorHooks& hooks = EditorHooks();
    hooks = ReportEditorHooks{};
    hooks.measureEditedBox = [this](WriterBox& box) {
      ++measures;
      if (grows) box.measured += 10;
      measuredActive.push_back(box.active);
    };
    hooks.layoutReportEditor = [this](int force) { layouts.push_back(force); };
    hooks.scrollEditorTo = [this](std::int32_t y) { scrolls.push_back(y); };
    hooks.pushUndoSnapshot = [this](std::int32_t student, std::int32_t subject, const std::string& text,
                                    std::int32_t cursor, std::int32_t clearRedo) {
      undo.push_back({student, subject, text, cursor, clearRedo});
    };
  }
  void TearDown() override {
    EditorHooks() = ReportEditorHooks{};
    WriterBoxList.Clear();
  }

  static WriterBox& AddBox(std::int32_t type, std::string text, std::int32_t subject, std::int32_t y) {
    WriterBox box;
    box.type = type;
    box.text = std::move(text);
    box.subject = subject;
    box.canvas_y = y;
    box.canvas = type == BoxReportText ? 900 + static_cast<std::int32_t>(WriterBoxList.size()) : 0;
    box.drawn = 1;
    return WriterBoxList.Add(std::move(box));
  }

  static WriterBox& Edited() { return WriterBoxList[2]; }
  static void Put(std::string text, std::int32_t start, std::int32_t end) {
    Edited().text = std::move(text);
    Edited().selection_start = start;
    Edited().selection_end = end;
    Edited().caret = end;
  }

  int measures = 0;
  bool grows = false;
  std::vector<std::int32_t> measuredActive;
  std::vector<int> layouts;
  std::vector<std::int32_t> scrolls;
  std::vector<UndoCall> undo;
};

TEST_F(EditingCommands, InsertTextAtCaret) {
  struct Case {
    const char* text;
    std::int32_t start, end;
    const char* inserted;
    std::int32_t allowEmpty, absorbSpace, replaceAll;
    const char* result;
    std::int32_t caret;
  };
  const Case cases[] = {
      {"hello world", 6, 11, "there", 0, 0, 0, "hello there", 11},
      {"hello world", 11, 6, "there", 0, 0, 0, "hello there", 11},  // a backward selection
      {"hello world", 5, 11, "", 1, 0, 0, "hello", 5},              // an empty text deletes the selection
      {"a word ", 7, 7, "x", 0, 1, 0, "a wordx", 7},                // the space before is absorbed
      {" word", 1, 1, "x", 0, 1, 0, " xword", 2},                   // not the first character
      {"a word ", 7, 7, "", 1, 1, 0, "a word ", 7},                 // nor for an empty text
      {"old text", 2, 4, "new", 0, 0, 1, "new", 3},                 // the whole text replaced
      {"Zoë went", 3, 3, "!", 0, 0, 0, "Zoë! went", 4},             // positions count characters
      {"short", 40, 99, "er", 0, 0, 0, "shorter", 7},               // positions beyond the end
  };
  for (const Case& c : cases) {
    Put(c.text, c.start, c.end);
    InsertTextAtCaret(c.inserted, c.allowEmpty, 0, 0, 0, c.absorbSpace, c.replaceAll);
    EXPECT_EQ(Edited().text, c.result) << c.text << " + " << c.inserted;
    EXPECT_EQ(Edited().caret, c.caret) << c.text << " + " << c.inserted;
    EXPECT_EQ(Edited().selection_start, c.caret) << c.text;
    EXPECT_EQ(Edited().selection_end, c.caret) << c.text;
  }
  // An empty text without allowEmpty changes nothing.
  Put("hello world", 5, 11);
  EXPECT_EQ(InsertTextAtCaret(""), 0);
  EXPECT_EQ(Edited().text, "hello world");
  EXPECT_EQ(Edited().selection_start, 5);
  EXPECT_EQ(WriterBoxList[1].text, "locked text");
  EXPECT_EQ(WriterBoxList[5].text, "English text");
  EXPECT_TRUE(undo.empty());
}

TEST_F(EditingCommands, InsertionRefreshesTheBoxAndLaysOutOnlyWhenNeeded) {
  Put("abc", 3, 3);
  // The height stays: the box is measured and marked for drawing, the editor stays.
  EXPECT_EQ(InsertTextAtCaret("d", 0, 0, 1), 0);
  EXPECT_EQ(measures, 1);
  EXPECT_EQ(Edited().drawn, 0);
  EXPECT_TRUE(layouts.empty());
  EXPECT_EQ(Edited().reveal_caret, 0);
  EXPECT_EQ(WriterBoxList[5].drawn, 1);

  // The height changed: the editor is laid out again, which marks the boxes
  // whose place on their page shows; the others stay drawn.
  grows = true;
  EXPECT_EQ(InsertTextAtCaret("e", 0, 0, 1), 1);
  EXPECT_EQ(layouts, std::vector<int>{1});
  EXPECT_EQ(Edited().reveal_caret, 1);
  EXPECT_EQ(WriterBoxList[5].drawn, 1);

  // A forced layout, without revealing the caret: every box redrawn.
  grows = false;
  Edited().reveal_caret = 0;
  EXPECT_EQ(InsertTextAtCaret("f", 0, 1, 0), 1);
  EXPECT_EQ(layouts.size(), 2u);
  EXPECT_EQ(WriterBoxList[5].drawn, 0);
  EXPECT_EQ(Edited().reveal_caret, 0);
  EXPECT_EQ(Edited().text, "abcdef");
}

// After a change of the active box's text, ActiveSelectionText is what the
// box has selected then; a change of another box leaves it. The commands
// that replace the selection read the active box's selection itself.
TEST_F(EditingCommands, AChangeLeavesSelectedWhatTheActiveBoxHasSelected) {
  Put("abc def", 4, 7);
  EXPECT_EQ(ActiveBoxSelection(), "def");
  InsertTextAtCaret("x");
  EXPECT_EQ(ActiveSelectionText, "");
  EXPECT_EQ(ActiveBoxSelection(), "");
  Put("abc def", 7, 4);  // a backward selection, the text changed by a command
  RefreshEditedBox(Edited());
  EXPECT_EQ(ActiveSelectionText, "def");
  ActiveSelectionText = "word";
  RefreshEditedBox(WriterBoxList[5]);
  EXPECT_EQ(ActiveSelectionText, "word");
  Edited().active = 0;
  EXPECT_EQ(ActiveBoxSelection(), "");
}

TEST_F(EditingCommands, InsertionTakesAnUndoSnapshotWhenAsked) {
  Put("before", 6, 6);
  InsertTextAtCaret(" after", 0, 0, 0, 1);
  ASSERT_EQ(undo.size(), 1u);
  EXPECT_EQ(undo[0].student, 77);
  EXPECT_EQ(undo[0].subject, 12);
  EXPECT_EQ(undo[0].text, "before");  // the text before the change
  EXPECT_EQ(undo[0].cursor, 6);
  EXPECT_EQ(undo[0].clearRedo, 1);
  EXPECT_EQ(Edited().text, "before after");
}

TEST_F(EditingCommands, NothingChangesWithoutAnEditableActiveBox) {
  Put("text", 4, 4);
  // A locked box, a past report period and a box that a drawing thread
  // still draws take no command.
  const std::function<void(bool)> refusals[] = {
      [](bool on) { Edited().locked = on ? 1 : 0; },
      [](bool on) { core::CurrentReportId = on ? 3 : 4; },
      [](bool on) { Edited().busy.store(on ? 1 : 0); },
  };
  for (const auto& refuse : refusals) {
    refuse(true);
    EXPECT_EQ(InsertTextAtCaret("x", 0, 1, 1, 1), 0);
    EXPECT_EQ(ReplaceWordAtCaret("word"), 0);
    EXPECT_EQ(WordAtCaret(), "");
    TidyFormattingTags();
    ConvertWordAtCursor();
    EXPECT_EQ(FindTagBeforeSelection("t", "x"), 0);
    refuse(false);
  }
  Edited().active = 0;
  EXPECT_EQ(InsertTextAtCaret("x", 0, 1, 1, 1), 0);
  EXPECT_EQ(WordAtCaret(), "");
  EXPECT_EQ(ActiveReportBox(), nullptr);
  EXPECT_EQ(Edited().text, "text");
  EXPECT_EQ(measures, 0);
  EXPECT_TRUE(undo.empty());
  EXPECT_TRUE(layouts.empty());
}

TEST_F(EditingCommands, TheFirstActiveReportBoxIsEdited) {
  // A title box with the active flag is no report-text box.
  WriterBoxList[0].active = 1;
  WriterBoxList[5].active = 1;
  Put("first", 5, 5);
  InsertTextAtCaret("!");
  EXPECT_EQ(Edited().text, "first!");
  EXPECT_EQ(WriterBoxList[5].text, "English text");
  EXPECT_EQ(ActiveReportBoxIndex(), std::optional<std::size_t>(2));
}

TEST_F(EditingCommands, WordAtCaret) {
  struct Case {
    const char* text;
    std::int32_t start, end;
    const char* word;
  };
  const Case cases[] = {
      {"the cat sat", 7, 7, "cat"},  // right after the word
      {"the cat sat", 5, 5, "cat"},  // inside it
      {"the cat sat", 4, 4, " "},    // right before it: the character before the caret
      {"the cat sat", 0, 0, ""},     // at the start
      {"the cat sat", 11, 11, "sat"},
      {"the cat sat", 9, 5, "cat sat"},  // a selection grows to whole words
      {"a well-known fact", 8, 8, "well-known"},
      {"it's done", 2, 2, "it"},  // an apostrophe ends a spelling word
      {"x2y", 3, 3, "y"},
      {"CAT.", 2, 2, "CAT"},
  };
  for (const Case& c : cases) {
    Put(c.text, c.start, c.end);
    EXPECT_EQ(WordAtCaret(), c.word) << c.text << " " << c.start << "-" << c.end;
  }
}

TEST_F(EditingCommands, ReplaceWordAtCaret) {
  struct Case {
    const char* text;
    std::int32_t caret;
    const char* word;
    const char* result;
    std::int32_t newCaret;  // -1: unchanged
  };
  const Case cases[] = {
      {"cta", 2, "cat", "cat", 2},                  // the whole word, caret at its first letter + 1
      {"the cta sat", 6, "cat", "the cat sat", 6},
      {"the cta sat", 7, "category", "the category sat", 9},
      {"a b", 1, "an", "a b", -1},                  // a one-letter word stays
      {"the  sat", 4, "cat", "the  sat", -1},       // no word at the caret
  };
  for (const Case& c : cases) {
    Put(c.text, c.caret, c.caret);
    undo.clear();
    layouts.clear();
    Edited().reveal_caret = 0;
    EXPECT_EQ(ReplaceWordAtCaret(c.word), 0);
    EXPECT_EQ(Edited().text, c.result) << c.text;
    const bool replaced = c.newCaret >= 0;
    EXPECT_EQ(Edited().caret, replaced ? c.newCaret : c.caret) << c.text;
    EXPECT_EQ(undo.size(), replaced ? 1u : 0u) << c.text;
    EXPECT_EQ(layouts.size(), replaced ? 1u : 0u) << c.text;  // always laid out again
    EXPECT_EQ(Edited().reveal_caret, replaced ? 1 : 0) << c.text;
    if (replaced) {
      EXPECT_EQ(undo[0].text, c.text);
    }
  }
}

TEST_F(EditingCommands, ActivateNextReportBox) {
  Edited().text = "Good work";
  WriterBoxList[5].active = 0;
  // From the start: the locked box is passed over, the edited box taken.
  EXPECT_EQ(ActivateNextReportBox(0), 2);
  EXPECT_EQ(Edited().active, 1);
  EXPECT_EQ(Edited().caret, 9);
  EXPECT_EQ(Edited().selection_start, 9);
  EXPECT_EQ(Edited().selection_end, 9);
  EXPECT_EQ(core::CurrentSubjectId, 12);
  EXPECT_EQ(ActiveSelectionText, "");
  EXPECT_EQ(CaretInEmptyText, 1);  // "Good work" names no one: a statement put in names the pupil
  EXPECT_EQ(scrolls, std::vector<std::int32_t>{100 - 30 - 30});
  // Measured as after an edit, then in its active state.
  EXPECT_EQ(measuredActive, (std::vector<std::int32_t>{0, 1}));

  // The next one, empty, under the "English" title: the other loses the flag.
  WriterBoxList[5].text = "";
  EXPECT_EQ(ActivateNextReportBox(3), 5);
  EXPECT_EQ(Edited().active, 0);
  EXPECT_EQ(Edited().drawn, 0);
  EXPECT_EQ(WriterBoxList[5].active, 1);
  EXPECT_EQ(CaretInEmptyText, 1);
  EXPECT_EQ(core::CurrentSubjectId, 21);
  EXPECT_EQ(scrolls.back(), 300 - 60);

  // After the last report-text box: nothing changes.
  EXPECT_EQ(ActivateNextReportBox(6), -1);
  EXPECT_EQ(WriterBoxList[5].active, 1);
  EXPECT_EQ(ActivateNextReportBox(99), -1);
}

TEST_F(EditingCommands, ActivationPassesOverBoxesWithoutCanvasAndKeepsTheGroupSubject) {
  Edited().canvas = 0;
  core::GroupWritingMode = 1;
  core::CurrentSubjectId = 5;
  EXPECT_EQ(ActivateNextReportBox(1), 5);
  EXPECT_EQ(Edited().active, 0);
  EXPECT_EQ(core::CurrentSubjectId, 5);
  EXPECT_EQ(scrolls.back(), 300 - 60);
  EXPECT_EQ(ActivateNextReportBox(-4), 5);  // a negative index reads as the start

  // No heading passed: the scroll goes to the top (-30).
  scrolls.clear();
  WriterBoxList[4].type = BoxBlankLine;
  EXPECT_EQ(ActivateNextReportBox(3), 5);
  EXPECT_EQ(scrolls, std::vector<std::int32_t>{-30});
}

// A box that a drawing thread still draws (left to it after the drawing
// time-out) is neither activated nor measured.
TEST_F(EditingCommands, ABoxADrawingThreadStillDrawsIsNotActivated) {
  Edited().active = 0;
  Edited().busy.store(1);
  EXPECT_EQ(ActivateNextReportBox(0), 5);
  EXPECT_EQ(Edited().active, 0);
  WriterBoxList[5].active = 0;
  WriterBoxList[5].busy.store(1);
  measures = 0;
  ScrollToSubject("English");
  EXPECT_EQ(WriterBoxList[5].active, 0);
  EXPECT_EQ(measures, 0);
  Edited().busy.store(0);
  WriterBoxList[5].busy.store(0);
}

TEST_F(EditingCommands, ActivationConvertsTheTypedWordAtTheEnd) {
  Edited().text = "and she";
  EXPECT_EQ(ActivateNextReportBox(2), 2);
  EXPECT_EQ(Edited().text, "and [=he/she]");
  EXPECT_EQ(Edited().change_count, 1);
  EXPECT_EQ(Edited().reveal_caret, 1);
}

TEST_F(EditingCommands, ScrollToSubject) {
  Edited().active = 0;
  ScrollToSubject("ENGLISH");
  EXPECT_EQ(scrolls, std::vector<std::int32_t>{300 - 30});
  EXPECT_EQ(WriterBoxList[5].active, 1);
  EXPECT_EQ(core::CurrentSubjectId, 21);

  // Only the subject's own boxes: "Maths" has only a locked one.
  WriterBoxList[2].locked = 1;
  ScrollToSubject("maths");
  EXPECT_EQ(scrolls.back(), 100 - 30);
  EXPECT_EQ(WriterBoxList[5].active, 1);
  EXPECT_EQ(core::CurrentSubjectId, 21);

  // An unknown subject changes nothing.
  scrolls.clear();
  ScrollToSubject("Art");
  EXPECT_TRUE(scrolls.empty());

  // In group writing the first title matches whatever its text.
  WriterBoxList[2].locked = 0;
  core::GroupWritingMode = 1;
  ScrollToSubject("Art");
  EXPECT_EQ(scrolls, std::vector<std::int32_t>{100 - 30});
  EXPECT_EQ(WriterBoxList[2].active, 1);
  EXPECT_EQ(WriterBoxList[5].active, 0);
}

TEST_F(EditingCommands, TagOperationsOnTheActiveBox) {
  Put("[b][b]Good[/b][b] work[/b]", 0, 0);
  TidyFormattingTags();
  EXPECT_EQ(Edited().text, "[b]Good work[/b]");
  EXPECT_EQ(measures, 1);
  TidyFormattingTags();  // nothing to tidy: no refresh
  EXPECT_EQ(measures, 1);

  Put("[RED]x[/Red] [b]y[/b]", 0, 0);
  StripAllFormattingTags();
  EXPECT_EQ(Edited().text, "x y");

  Put("a [he/she] b", 4, 4);
  Edited().drawn = 1;
  ExpandSelectionToTags();
  EXPECT_EQ(Edited().selection_start, 2);
  EXPECT_EQ(Edited().selection_end, 10);
  EXPECT_EQ(Edited().drawn, 0);

  Put("[b]abc", 6, 6);
  EXPECT_EQ(FindTagBeforeSelection("[b]", "[/b]"), 1);
  Put("abc[/b]", 0, 0);
  EXPECT_EQ(FindTagAfterSelection("[/b]", "[b]"), 1);
}

TEST_F(EditingCommands, ConvertWordAtCursorCountsAChange) {
  Put("and she went", 7, 7);
  ConvertWordAtCursor();
  EXPECT_EQ(Edited().text, "and [=he/she] went");
  EXPECT_EQ(Edited().caret, 7);
  EXPECT_EQ(Edited().change_count, 1);
  EXPECT_EQ(Edited().reveal_caret, 1);
  EXPECT_EQ(measures, 1);

  Put("and he went", 6, 6);  // a boy's word for a girl
  ConvertWordAtCursor();
  EXPECT_EQ(Edited().text, "and he went");
  EXPECT_EQ(Edited().change_count, 1);
  EXPECT_EQ(measures, 1);
}

}  // namespace
}  // namespace writing
