// Statements between bank and report: the list's reading of a statement for
// a student, the text a double-clicked statement inserts, and the insertion
// at the caret that the panel and the spellchecker use.
#include "writing/statement_text.h"

#include <gtest/gtest.h>

#include <string>

#include "writing/writer_box.h"

namespace {

using namespace writing;

StatementReader Reader(std::int32_t gender) {
  StatementReader reader;
  reader.gender = gender;
  reader.knownAs = "Sam";
  reader.school = "Hillside Primary";
  reader.subject = "Art";
  reader.language = "French";
  reader.country = "France";
  return reader;
}

TEST(StatementAsShown, GenderGroupsForBoyGirlAndNonBinary) {
  const std::string text = "[He/She] shares [his/her] ideas with [=his/her/their] group.";
  EXPECT_EQ(StatementAsShown(text, Reader(0)), "He shares his ideas with his group.");
  EXPECT_EQ(StatementAsShown(text, Reader(1)), "She shares her ideas with her group.");
  EXPECT_EQ(StatementAsShown(text, Reader(2)), "They shares their ideas with their group.");
}

TEST(StatementAsShown, TextStartNamesTheStudentInTheFirstPlainGroupOnly) {
  StatementReader reader = Reader(1);
  reader.caretInEmptyText = true;
  EXPECT_EQ(StatementAsShown("[he/she] said [=he/she] was ready; [he/she] was.", reader),
            "Sam said she was ready; she was.");
  reader.caretInEmptyText = false;
  EXPECT_EQ(StatementAsShown("[he/she] said [=he/she] was ready.", reader), "she said she was ready.");
  // "*" always names the student.
  EXPECT_EQ(StatementAsShown("Well done [*name/x]!", reader), "Well done Sam!");
}

TEST(StatementAsShown, PlaceholdersBracketsAndShownCommands) {
  StatementReader reader = Reader(0);
  EXPECT_EQ(StatementAsShown("[SCHOOL] in [Subject]: [language], [country].", reader),
            "Hillside Primary in Art: French, France.");
  // Brackets without "/" stay and the scan goes on after them; an unclosed one ends it.
  EXPECT_EQ(StatementAsShown("[forename] [he/she] works [his/her", reader), "[forename] he works [his/her");
  reader.showCommands = true;
  EXPECT_EQ(StatementAsShown("[subject] [he/she]", reader), "[subject] [he/she]");
}

TEST(StatementForInsertion, DoubleClickTransformation) {
  struct Case {
    std::string statement;
    bool twoSpaces;
    std::string inserted;
  };
  const Case cases[] = {
      {"M3 Reads with expression.", false, "Reads with expression. "},
      {"M3 Reads with expression.", true, "Reads with expression.  "},
      {"L12 Counts to [subject] ten!", false, "Counts to Art ten! "},
      {"E4 Can you?", false, "Can you? "},
      {"*  Uses [SUBJECT] words", false, "\n[bullet]Uses Art words"},
      {"*Draws carefully.", false, "\n[bullet]Draws carefully. "},
      // Not a curriculum code: the statement stays whole.
      {"Mx reads well", false, "Mx reads well"},
      {"A1 reads well", false, "A1 reads well"},
      {"E5", false, "E5"},
      {"", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StatementForInsertion(c.statement, c.twoSpaces, "Art"), c.inserted) << c.statement;
}

WriterBox Box(std::string text, std::int32_t start, std::int32_t end) {
  WriterBox box;
  box.type = BoxReportText;
  box.text = std::move(text);
  box.selection_start = start;
  box.selection_end = end;
  box.caret = end;
  box.drawn = 1;
  return box;
}

TEST(SelectedBoxText, TakesTheSelectionInEitherOrder) {
  EXPECT_EQ(SelectedBoxText(Box("one two", 4, 7)), "two");
  EXPECT_EQ(SelectedBoxText(Box("Café nice", 9, 5)), "nice");
}

}  // namespace
