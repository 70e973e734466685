#pragma once
// Statements between the bank and the report: how the statement list shows
// a statement for the current student (placeholders of the school and the
// subject, gender alternatives), the text a double-clicked statement puts at
// the caret, and the small insertion at the caret of the active report-text
// box that the statement panel and the spellchecker use.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "writing/writer_box.h"

namespace writing {

// Who a statement is shown for, and with which names.
struct StatementReader {
  std::int32_t gender = 1;          // 0 boy, 1 girl, 2 non-binary
  std::string knownAs;              // the student's known-as name
  bool caretInEmptyText = false;    // nothing before the caret in its paragraph names the student
  bool showCommands = false;        // placeholders and brackets as written
  bool student = true;              // a student is current (without one: as written)
  bool secondBrand = false;         // the terminology placeholders' words
  std::string school;
  std::string subject;
  std::string language;
  std::string country;
};

// The statement as the list draws it, every placeholder the same way: as
// written while commands are shown or no student is current, else all
// filled for the student as the report box will show the statement once a
// double-click has put it in (ReadAsInReportBox): "[school]", "[subject]",
// "[language]" and "[country]" (any case) take the reader's values, the
// data placeholders ("[forename]", "[age]" ...) the current student's, and
// the pronoun groups read as the box reads them: while nothing before the
// caret in its paragraph names the student (an empty text, a line's start,
// text without a name placeholder or pronoun group), and for a bullet
// statement, which makes
// a paragraph of its own, the statement's first group names the student
// ("Sam", "Sam's" for "[his/her]") unless a name placeholder came before
// it, and "[him/her]" and "[himself/herself]" never do; every other group
// gives the word for the reader's gender. Other brackets (tags, unknown
// placeholders) stay; an unclosed "[" ends the scan.
std::string StatementAsShown(std::string_view text, const StatementReader& reader);

// The text a double-clicked statement inserts: a leading curriculum code
// ("M", "L" or "E" and a digit, up to the first space) dropped, a "*" bullet
// turned into a new line and "[bullet]", one space (two with twoSpaces)
// after a final ".", "!" or "?", and "[subject]" (any case) replaced.
std::string StatementForInsertion(std::string_view statement, bool twoSpaces, std::string_view subjectName);

// A statement to insert in place of the selection of `box`, spaced against
// the text around the selection so that it reads as a sentence of its own:
// - before it, one space when the character before the selection ends a
//   word or a sentence (a letter, a digit, or one of . ! ? , ; : ) " ' %);
//   none at the text's start, after a space or a line break, after a tag or
//   an opening bracket, or when the statement itself starts with a space or
//   a line break (a bullet);
// - after it, when the text after the selection starts with a space or a
//   line break, the statement's own closing spaces are dropped (the text's
//   spacing stays); when it starts with a letter or a digit and the
//   statement ends with neither a space nor a line break, one space.
std::string SpacedForSelection(std::string_view statement, const WriterBox& box);

// The active report-text box that is not locked; null when there is none.
WriterBox* ActiveReportTextBox();

// The selected characters of a box.
std::string SelectedBoxText(const WriterBox& box);

}  // namespace writing
