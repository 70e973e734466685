// Statements between bank and report: the list's reading of a statement for
// a student, the text a double-clicked statement inserts, and the insertion
// at the caret that the panel and the spellchecker use.
#include "writing/statement_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/records.h"
#include "core/unicode_text.h"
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

// While the caret stands in an empty text, the list reads each statement as
// the report box will once a double-click has put it there: its first
// pronoun group names the student unless "[forename]" already did, a
// possessive in the name's possessive form, and "[him/her]" and
// "[himself/herself]" as pronouns. A bullet statement starts a paragraph
// of its own, so it reads so in any text.
TEST(StatementAsShown, ReadsAsTheBoxWillShowTheStatementPutIn) {
  struct Case {
    const char* knownAs;
    std::int32_t gender;
    bool emptyText;
    const char* statement;
    const char* shown;
  };
  const Case cases[] = {
      {"Rahim", 0, true, "[forename] reads widely, choosing challenging books for [himself/herself].",
       "Rahim reads widely, choosing challenging books for himself."},
      {"Rahim", 0, true, "[He/She] reads aloud fluently.", "Rahim reads aloud fluently."},
      {"Kwame", 0, true, "[forename] draws inferences and supports [his/her] ideas.",
       "Kwame draws inferences and supports his ideas."},
      {"Kwame", 0, true, "Supports [his/her] ideas with [his/her] quotations.",
       "Supports Kwame's ideas with his quotations."},
      {"Marcus", 0, true, "Supports [his/her] ideas.", "Supports Marcus' ideas."},
      {"Sasha", 2, true, "Supports [his/her] ideas; the idea is [his/hers].", "Supports Sasha's ideas; the idea is theirs."},
      {"Sasha", 2, true, "[forename] supports [his/her] ideas.", "Sasha supports their ideas."},
      {"Rahim", 0, true, "Chooses books for [him/her] and [he/she] reads.", "Chooses books for him and he reads."},
      {"Zara", 1, true, "[=He/She] likes [his/her] books.", "She likes her books."},
      {"Zara", 1, true, "[*his/her] books suit [him/her].", "Zara's books suit her."},
      {"Zara", 1, false, "Supports [his/her] ideas.", "Supports her ideas."},
      {"Zara", 1, false, "* [He/She] likes maths.", "* Zara likes maths."},
      {"Zara", 1, false, "E2 *[He/She] likes maths.", "E2 *Zara likes maths."},
  };
  for (const Case& c : cases) {
    core::CurrentStudentForename = c.knownAs;
    StatementReader reader = Reader(c.gender);
    reader.knownAs = c.knownAs;
    reader.caretInEmptyText = c.emptyText;
    EXPECT_EQ(StatementAsShown(c.statement, reader), c.shown) << c.statement;
  }
  core::CurrentStudentForename.clear();
}

// Every placeholder of a statement is shown the same way: all filled for the
// current student, or all as written when commands are shown or no student
// is current.
TEST(StatementAsShown, PlaceholdersBracketsAndShownCommands) {
  core::CurrentStudentForename = "Samuel";
  core::CurrentStudentSurname = "Okoye";
  StatementReader reader = Reader(0);
  EXPECT_EQ(StatementAsShown("[SCHOOL] in [Subject]: [language], [country].", reader),
            "Hillside Primary in Art: French, France.");
  EXPECT_EQ(StatementAsShown("[forename] [SURNAME] reads widely; [he/she] [b]reads aloud.", reader),
            "Samuel Okoye reads widely; he [b]reads aloud.");
  // Other brackets stay and the scan goes on after them; an unclosed one ends it.
  EXPECT_EQ(StatementAsShown("[stage] [he/she] works [his/her", reader), "[stage] he works [his/her");
  const std::string written = "[forename] [subject] [he/she]";
  reader.showCommands = true;
  EXPECT_EQ(StatementAsShown(written, reader), written);
  reader.showCommands = false;
  reader.student = false;
  EXPECT_EQ(StatementAsShown(written, reader), written);
  core::CurrentStudentForename.clear();
  core::CurrentStudentSurname.clear();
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

// The statement as StatementForInsertion gives it, put in place of the
// selection "|" marks (or the one between two "|") in the text.
TEST(SpacedForSelection, OneSpaceBetweenSentencesAndNoneDoubled) {
  struct Case {
    std::string text;  // the box text, "|" at the selection's ends
    std::string statement;
    std::string result;
  };
  const Case cases[] = {
      // After a sentence's end, with no space yet: one space.
      {"She did well.|", "Amelia tried hard. ", "She did well. Amelia tried hard. "},
      {"She did well.|", "Amelia tried hard.  ", "She did well. Amelia tried hard.  "},
      {"Did she?|", "Amelia tried hard. ", "Did she? Amelia tried hard. "},
      {"Well done!|", "Amelia tried hard. ", "Well done! Amelia tried hard. "},
      // After a full stop and a space, or a line break: nothing more.
      {"She did well. |", "Amelia tried hard. ", "She did well. Amelia tried hard. "},
      {"She did well.\n|", "Amelia tried hard. ", "She did well.\nAmelia tried hard. "},
      // After a word, a comma or a closing bracket: one space.
      {"She did well|", "and tried hard. ", "She did well and tried hard. "},
      {"In Café|", "she tried hard", "In Café she tried hard"},
      {"Firstly,|", "she listens", "Firstly, she listens"},
      {"(at home)|", "she reads", "(at home) she reads"},
      // At the start, after an opening bracket or a tag: nothing.
      {"|", "Amelia tried hard. ", "Amelia tried hard. "},
      {"(|", "mostly", "(mostly"},
      {"\n[bullet]|", "Reads daily", "\n[bullet]Reads daily"},
      // A bullet starts its own line: no space before it.
      {"She did well.|", "\n[bullet]Reads daily. ", "She did well.\n[bullet]Reads daily. "},
      // Before existing text: a space or line break there stays alone.
      {"She did well.| She reads.", "Amelia tried hard. ", "She did well. Amelia tried hard. She reads."},
      {"She did well.| She reads.", "Amelia tried hard.  ", "She did well. Amelia tried hard. She reads."},
      {"|She reads.", "Amelia tried hard. ", "Amelia tried hard. She reads."},
      {"|She reads.", "Amelia", "Amelia She reads."},
      {"She did well.|\nNext", "Amelia tried hard. ", "She did well. Amelia tried hard.\nNext"},
      {"She did well|.", "and tried hard", "She did well and tried hard."},
      // A selection is replaced: the characters around it count.
      {"She did well.|badly| She reads.", "Amelia tried hard. ",
       "She did well. Amelia tried hard. She reads."},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    const std::size_t first = text.find('|');
    text.erase(first, 1);
    std::size_t second = text.find('|');
    if (second == std::string::npos) second = first;
    else text.erase(second, 1);
    // Positions count characters, not bytes.
    const auto start = static_cast<std::int32_t>(core::ToUtf32(text.substr(0, first)).size());
    const auto end = static_cast<std::int32_t>(core::ToUtf32(text.substr(0, second)).size());
    const std::string spaced = SpacedForSelection(c.statement, Box(text, end, start));
    const std::string result = text.substr(0, first) + spaced + text.substr(second);
    EXPECT_EQ(result, c.result) << c.text << " + " << c.statement;
  }
  EXPECT_EQ(SpacedForSelection("", Box("well.", 5, 5)), "");
}

}  // namespace
