/*
 * Holds the program's fixed data: section types, report templates, built-in subjects and word
 * lists. Most tables are constant-initialised, so they are ready before any dynamic initialiser
 * runs. The signature, layout and grid templates are kept in a compact one-string form and pass
 * through DecodeTemplates and DecodeTemplateBody into lists that are built at the first request
 * and then shared. The subjects are turned into their public records while compiling. The word
 * groups are parsed into a map on first use, and a second map, filled from the first, can be
 * changed by callers.
 */
#include "core/builtin_tables.h"

#include <iterator>

namespace core {

// One row for each kind of layout section, closed by a blank value-initialised row that a loop
// over the whole array will also meet. The second number differs in every named row, while the
// first does not: "Blank Line", "Pre Text" and "Post Text" share 227, so a row cannot be told by
// its first number. More rows than LayoutSectionTypeTableSize fail to compile, but too few are
// silently filled up with blank rows.
constinit const std::array<LayoutSectionTypeRecord, LayoutSectionTypeTableSize> LayoutSectionTypeTable = {{
    {"Title", 224, 115, 24, 88, 189},
    {"Header", 219, 110, 226, 0, 46},
    {"Footer", 220, 111, 226, 0, 46},
    {"Subject Start", 222, 113, 26, 172, 0},
    {"Blank Line", 227, 118, 9, 170, 231},
    {"Sub-Heading", 225, 116, 24, 133, 189},
    {"Report Text", 226, 117, 9, 170, 231},
    {"Subject End", 223, 114, 26, 172, 0},
    {"Page Gap", 221, 112, 226, 0, 46},
    {"Pre Text", 227, 120, 90, 66, 171},
    {"Post Text", 227, 119, 90, 66, 171},
    {"Custom Surface", 228, 121, 140, 70, 0},
    {"Grid", 229, 122, 140, 0, 70},
    {},
}};

// ---------------------------------------------------------------------------
// Section templates. Bodies are stored as written in the tables: "\" for a
// line break, "$" for a TAB, ended by "~".

std::string DecodeTemplateBody(std::string_view stored) {
  while (!stored.empty() && stored.back() == '~') stored.remove_suffix(1);
  // The closing marks are cut from the view before the copy, so the constant text is untouched and
  // the string is made at its final length. The loop above removes every trailing "~", not just
  // one, so a body cannot end in a "~" of its own. A body that is empty or all "~" gives an empty
  // string.
  std::string text(stored);
  // Each replacement is one character for one character, so the text can be changed in place and
  // its length never moves. The two marks have no escape: a stored body cannot carry a literal "$"
  // or backslash through to the decoded text.
  for (char& c : text) {
    // An inner "~" matches neither branch and is kept. The grid cell "~Good/~Poor" relies on this,
    // since its "~" is part of the cell text and not an end mark.
    if (c == '$') {
      // In the grid bodies the TAB parts the cells of one row: "Effort$Attainment" becomes two
      // cells.
      c = '\t';
    } else if (c == '\\') {
      // The line break is a lone carriage return, with no line feed after it. Code that splits
      // decoded text into lines must look for that character.
      c = '\r';
    }
  }
  // For example, the stored "[r][grades]~" comes back as "[r][grades]": the square-bracket fields
  // and format marks are not interpreted here and stay in the text for a later step.
  return text;
}

namespace {

// Compile-time form of a signature template. Both members are views of string literals, which live
// as long as the program, so the table owns no memory and needs no clean-up.
struct StoredTextTemplate {
  std::string_view name;
  // Still in stored form, with its marks and closing "~". It has to go through DecodeTemplateBody
  // before it is shown or put into a report.
  std::string_view body;
};

// The bodies are raw strings, so one backslash in the source is one stored line break.
// Neighbouring literals are joined by the compiler, and just the last piece of a body carries the
// closing "~"; a "~" ending an earlier piece would stay in the text. A body must not contain a
// closing bracket directly followed by a double quote, as that ends the raw string. Runs of spaces
// and underscores are part of the printed line and matter.
constexpr StoredTextTemplate kSignatureTemplates[] = {
    {"Signed - Teacher",
     R"(\\Teacher[teachers]: [signature,teacher]_______________________\~)"},
    {"Signed - Headteacher",
     R"(\\Headteacher: [signature,head]_______________________\~)"},
    {"Signed - Teacher and headteacher on one line",
     R"(\\Teacher[teachers]: [signature,teacher]____________________     )"
     R"(Headteacher: [signature,head]____________________\~)"},
    {"Signed - Teacher and headteacher on multiple lines",
     R"(\\Teacher[teachers]: [signature,teacher]_______________________\\)"
     R"(Headteacher: [signature,head]_______________________\~)"},
    {"Signed (dots) - Teacher",
     R"(\\Teacher[teachers]: [signature,teacher].......................................\~)"},
    {"Signed (dots) - Headteacher",
     R"(\\Headteacher: [signature,head].......................................\~)"},
    {"Signed (dots) - Teacher and headteacher on one line",
     R"(\\Teacher[teachers]: [signature,teacher]................................     )"
     R"(Headteacher: [signature,head]................................\~)"},
    {"Signed (dots) - Teacher and headteacher on multiple lines",
     R"(\\Teacher[teachers]: [signature,teacher].......................................\\)"
     R"(Headteacher: [signature,head].......................................\~)"},
    {"Attendance",
     R"(\Attendance: [attended] out of [total] [sessions] ([attended%]%)\)"
     R"(Authorised absences: [authorised]     Unauthorised absences: [unauthorised]     )"
     R"(Late: [late]\~)"},
    {"Attendance, signed and return slip",
     R"(\Attendance: [attended] out of [total] [sessions] ([attended%]%)\)"
     R"(Authorised absences: [authorised]     Unauthorised absences: [unauthorised]     )"
     R"(Late: [late]\\Teacher[teachers]: [signature,teacher]____________________     )"
     R"(Headteacher: [signature,head]____________________\\)"
     R"(- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -\)"
     R"([c][b]Return Slip[/b]\\I have received the report for [forename] [surname] ([form]).\\)"
     R"(Signed (parent/carer): _______________________     Date: _______________\~)"},
    {"Acknowledgement/Return Slip",
     R"(\- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -\)"
     R"([c][b]Acknowledgement/Return Slip[/b]\\)"
     R"(I have received the report for [forename] [surname] ([form]).\\)"
     R"(Comments: ______________________________________________________________\\)"
     R"(Signed (parent/carer): _______________________     Date: _______________\~)"},
    {"Grades - on one line", R"([grades]~)"},
    {"Grades - on one line, right justified", R"([r][grades]~)"},
    {"Grades - on multiple lines",
     R"([grades,,!,!,!,!]\[grades,!,,!,!,!]\[grades,!,!,,!,!]\[grades,!,!,!,,!]\[grades,!,!,!,!,]~)"},
    {"Grades - on multiple lines, right justified",
     R"([r][grades,,!,!,!,!]\[r][grades,!,,!,!,!]\[r][grades,!,!,,!,!]\[r][grades,!,!,!,,!]\)"
     R"([r][grades,!,!,!,!,]~)"},
    {"Personal qualities - Key",
     R"(\[b]Key:[/b]   1 = Excellent     2 = Good     3 = Satisfactory     4 = Needs to improve\~)"},
};

// Compile-time form of a layout template: the drawing instructions as one stored text, with two
// numbers that are passed on unchanged by LayoutTemplateList.
struct StoredLayoutTemplate {
  std::string_view name;
  // One instruction to a line once decoded. The "Classic" text gives four lines, beginning "text
  // c,300,c:[school]" and "logo c,900,,900".
  std::string_view artText;
  // Has the same type as breakAfter, so swapping the two in a table row would compile without a
  // warning.
  std::int32_t height;
  std::int32_t breakAfter;
};

// The "|" inside an instruction is not one of the marks DecodeTemplateBody changes, so it reaches
// the reader of the art text as it stands. A backslash starts a new instruction, so it must not be
// used for a break within the words of a "text" instruction; the rows here use "|" or "||" there.
constexpr StoredLayoutTemplate kLayoutTemplates[] = {
    {"Classic",
     R"(text c,300,c:[school]\logo c,900,,900\text c,1600,c,1:School Report\)"
     R"(text c,1800,c,2:Pupil: [forename] [surname]||Teacher[teachers]: [teacher]||Class: [class]||)"
     R"(Date: [report]~)",
     2500, 1},
    {"Classic with information text",
     R"(text c,150,c:[school]\logo c,700,,800\text c,1350,c,1:School Report\)"
     R"(text c,1500,c,2:Pupil: [forename] [surname]||Teacher[teachers]: [teacher]||Class: [class]||)"
     R"(Date: [report]\)"
     R"(text c,2200,c,3:This report booklet is an evaluation of your child's progress.|)"
     R"(It is based on a combination of items including class tests,|)"
     R"(assignments, pupil participation in class discussion and|)"
     R"(activities, teacher observations and checklists.\frame c,2260,1700,300~)",
     2500, 1},
    {"Boxed",
     R"(text c,300,c:[school]\logo c,850,,850\text c,1450,c,1:End of Year Report\)"
     R"(frame c,850,1700,1500\)"
     R"(text c,1900,c,2:Child's name: [forename] [surname]||Class: [form]||)"
     R"(Teacher[teachers]: [teacher]||Date: [report]\frame c,2060,1700,640~)",
     2500, 1},
};

// Compile-time form of a grid template. The cells are one text, and the size of the grid is stored
// beside it rather than worked out from it.
struct StoredGridTemplate {
  std::string_view name;
  // Cells run row by row, "$" between the cells of a row and a backslash between rows. An empty
  // first cell is written by starting the row with "$", as in "$Effort$Attainment", which is three
  // cells.
  std::string_view cellText;
  // Is 3 for "Effort & attainment - English" and for the "Key" template, and 1 for the other
  // templates. It is passed on unchanged.
  std::int32_t kind;
  // Must be one more than the number of "$" in each row of cellText; nothing in the decoding
  // checks it.
  std::int32_t columns;
  // Must be one more than the number of backslashes in cellText, so the heading row is counted
  // too.
  std::int32_t rows;
};

// When a row is added to or taken from a cell text, the last number has to change with it.
// "Outcomes - English" shows the sum: one heading row and three subject rows give 4, and three "$"
// in a row give 4 columns, hence "1, 4, 4". The leading "<", "|" and "~" of a cell and codes such
// as "~!6" are not touched by the decoding. The "~" that closes the last literal is the end mark
// and not part of the last cell.
constexpr StoredGridTemplate kGridTemplates[] = {
    {"Effort & attainment - Single subject",
     R"(Effort$Attainment\)"
     R"(~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor~)",
     1, 2, 2},
    {"Effort & attainment - English",
     R"($Effort$Attainment\)"
     R"(<Reading$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Writing$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Speaking and listening$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Spelling and grammar$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor~)",
     3, 3, 5},
    {"Effort & attainment - Other subjects",
     R"(<Subject$Effort$Attainment\)"
     R"(<Mathematics$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Science$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Computing$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<History$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Geography$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Art and Design$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Design Technology$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Music$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Physical Education$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Religious Education$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<French$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor~)",
     1, 3, 12},
    {"Effort & attainment - EYFS communication & language development",
     R"(<Communication and language$Effort$Attainment\)"
     R"(<Listening & attention$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Understanding$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Speaking$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor~)",
     1, 3, 4},
    {"Effort & attainment - EYFS physical development",
     R"(<Physical development$Effort$Attainment\)"
     R"(<Moving & handling$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Health & self-care$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor~)",
     1, 3, 3},
    {"Effort & attainment - EYFS personal, social and emotional development",
     R"(<Personal, social and emotional development$Effort$Attainment\)"
     R"(<Self-confidence & self-awareness$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Managing feelings & behaviour$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Making relationships$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor~)",
     1, 3, 4},
    {"Effort & attainment - EYFS literacy development",
     R"(<Literacy$Effort$Attainment\)"
     R"(<Reading$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Writing$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Comprehension$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Word reading$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor~)",
     1, 3, 5},
    {"Effort & attainment - EYFS mathematical development",
     R"(<Mathematics$Effort$Attainment\)"
     R"(<Numbers$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Shape, space & measures$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor~)",
     1, 3, 3},
    {"Effort & attainment - EYFS understanding the World",
     R"(<Understanding the world$Effort$Attainment\)"
     R"(<People & communities$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<The world$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Technology$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor~)",
     1, 3, 4},
    {"Effort & attainment - EYFS expressive arts & design",
     R"(<Expressive arts and design$Effort$Attainment\)"
     R"(<Exploring & using media & materials$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor\)"
     R"(<Being imaginative$~Excellent/~Good/~Satisfactory/~Poor$~Excellent/~Good/~Satisfactory/~Poor~)",
     1, 3, 3},
    {"Attainment - EYFS communication & language development",
     R"(<Communication and language$Emerging$Expected$Exceeding\)"
     R"(<Listening & attention$~!6$~!6$~!6\)"
     R"(<Understanding$~!6$~!6$~!6\)"
     R"(<Speaking$~!6$~!6$~!6~)",
     1, 4, 4},
    {"Attainment - EYFS physical development",
     R"(<Physical development$Emerging$Expected$Exceeding\)"
     R"(<Moving & handling$~!6$~!6$~!6\)"
     R"(<Health & self-care$~!6$~!6$~!6~)",
     1, 4, 3},
    {"Attainment - EYFS personal, social and emotional development",
     R"(<Personal, social and emotional development$Emerging$Expected$Exceeding\)"
     R"(<Self-confidence & self-awareness$~!6$~!6$~!6\)"
     R"(<Managing feelings & behaviour$~!6$~!6$~!6\)"
     R"(<Making relationships$~!6$~!6$~!6~)",
     1, 4, 4},
    {"Attainment - EYFS literacy development",
     R"(<Literacy$Emerging$Expected$Exceeding\)"
     R"(<Reading$~!6$~!6$~!6\)"
     R"(<Writing$~!6$~!6$~!6\)"
     R"(<Comprehension$~!6$~!6$~!6\)"
     R"(<Word reading$~!6$~!6$~!6~)",
     1, 4, 5},
    {"Attainment - EYFS mathematical development",
     R"(<Mathematics$Emerging$Expected$Exceeding\)"
     R"(<Numbers$~!6$~!6$~!6\)"
     R"(<Shape, space & measures$~!6$~!6$~!6~)",
     1, 4, 3},
    {"Attainment - EYFS understanding the World",
     R"(<Understanding the world$Emerging$Expected$Exceeding\)"
     R"(<People & communities$~!6$~!6$~!6\)"
     R"(<The world$~!6$~!6$~!6\)"
     R"(<Technology$~!6$~!6$~!6~)",
     1, 4, 4},
    {"Attainment - EYFS expressive arts & design",
     R"(<Expressive arts and design$Emerging$Expected$Exceeding\)"
     R"(<Exploring & using media & materials$~!6$~!6$~!6\)"
     R"(<Being imaginative$~!6$~!6$~!6~)",
     1, 4, 3},
    {"Attainment & effort - Core subjects",
     R"(<Subject$Attainment$Effort$Homework$Behaviour$Progress\)"
     R"(<English$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<Mathematics$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<Science$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<Computing$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<Religious Education$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4~)",
     1, 6, 6},
    {"Attainment & effort - Other subjects",
     R"(<Subject$Attainment$Effort$Homework$Behaviour$Progress\)"
     R"(<History$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<Geography$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<Art and Design$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<Design Technology$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<Music$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<Physical Education$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<French$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<PSHE and Citizenship$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4~)",
     1, 6, 9},
    {"Outcomes - Single subject",
     R"(|End of Year Outcomes$Working towards$Expected$Greater depth\)"
     R"(<Attainment$~!6$~!6$~!6\)"
     R"(<Progress$~!6$~!6$~!6\)"
     R"(<Effort$~!6$~!6$~!6~)",
     1, 4, 4},
    {"Outcomes - English",
     R"(|End of Year Outcomes$Working towards$Expected$Greater depth\)"
     R"(<Reading$~!6$~!6$~!6\)"
     R"(<Writing$~!6$~!6$~!6\)"
     R"(<Speaking and listening$~!6$~!6$~!6~)",
     1, 4, 4},
    {"Outcomes - Other subjects",
     R"(|End of Year Outcomes$Working towards$Expected$Greater depth\)"
     R"(<Mathematics$~!6$~!6$~!6\)"
     R"(<Science$~!6$~!6$~!6\)"
     R"(<Computing$~!6$~!6$~!6\)"
     R"(<History$~!6$~!6$~!6\)"
     R"(<Geography$~!6$~!6$~!6\)"
     R"(<Art and Design$~!6$~!6$~!6\)"
     R"(<Design Technology$~!6$~!6$~!6\)"
     R"(<Music$~!6$~!6$~!6\)"
     R"(<Physical Education$~!6$~!6$~!6\)"
     R"(<Religious Education$~!6$~!6$~!6\)"
     R"(<French$~!6$~!6$~!6~)",
     1, 4, 12},
    {"Outcomes - EYFS",
     R"(|End of Year Outcomes$Emerging$Expected$Exceeding\)"
     R"(<Communication and language$~!6$~!6$~!6\)"
     R"(<Physical development$~!6$~!6$~!6\)"
     R"(<Personal, social and emotional development$~!6$~!6$~!6\)"
     R"(<Literacy$~!6$~!6$~!6\)"
     R"(<Mathematics$~!6$~!6$~!6\)"
     R"(<Understanding the world$~!6$~!6$~!6\)"
     R"(<Expressive arts and design$~!6$~!6$~!6~)",
     1, 4, 8},
    {"Behaviour for learning",
     R"($Always$Usually$Sometimes$Rarely\)"
     R"(<Listens carefully$~!6$~!6$~!6$~!6\)"
     R"(<Works well independently$~!6$~!6$~!6$~!6\)"
     R"(<Works well with others$~!6$~!6$~!6$~!6\)"
     R"(<Completes homework on time$~!6$~!6$~!6$~!6~)",
     1, 5, 5},
    {"Personal qualities - Three terms",
     R"($Autumn$Spring$Summer\)"
     R"(<Effort$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<Behaviour$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<Organisation$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<Cooperation$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4\)"
     R"(<Confidence$~1/~2/~3/~4$~1/~2/~3/~4$~1/~2/~3/~4~)",
     1, 4, 6},
    {"Behaviour & attitude",
     R"($Good$Satisfactory$Needs to improve\)"
     R"(<Attitude to learning$~!6$~!6$~!6\)"
     R"(<Behaviour in class$~!6$~!6$~!6\)"
     R"(<Behaviour around school$~!6$~!6$~!6\)"
     R"(<Punctuality$~!6$~!6$~!6\)"
     R"(<Presentation of work$~!6$~!6$~!6\)"
     R"(<Homework$~!6$~!6$~!6~)",
     1, 4, 7},
    {"Key - Attainment and attitude to learning",
     R"(Grade$Attainment$Attitude to learning\)"
     R"(1$<Working above the expected level$<Excellent\)"
     R"(2$<Working at the expected level$<Good\)"
     R"(3$<Working towards the expected level$<Satisfactory\)"
     R"(4$<Working well below the expected level$<Needs to improve~)",
     3, 3, 5},
};

// Decodes a stored template table into its list.
template <class Record, class Stored, std::size_t N, class Make>
std::vector<Record> DecodeTemplates(const Stored (&stored)[N], Make make) {
  // Record has to be named by the caller, since it appears in no parameter; Stored, N and Make are
  // deduced. Taking the table by reference to an array keeps its length, so no separate count can
  // fall out of step with it.
  std::vector<Record> list;
  // The final size is known, so one allocation is enough and the records are not moved while the
  // list grows.
  list.reserve(N);
  // The records keep the order of the stored table, so a position in the list is also a position
  // in the table. Inserting a row in the middle shifts the positions of those after it.
  for (const Stored& t : stored) list.push_back(make(t));
  return list;
}

}  // namespace

// Returns the same list on each call. The reference stays valid until the program's static objects
// are destroyed, and callers cannot change the list through it.
const std::vector<SignatureTemplateRecord>& SignatureTemplateList() {
  // A function-local static is built at the first call, and the language makes other threads that
  // arrive meanwhile wait until it is complete. If building throws, for instance for lack of
  // memory, the next call tries again.
  static const auto list = DecodeTemplates<SignatureTemplateRecord>(
      kSignatureTemplates, [](const StoredTextTemplate& t) {
        // The name is copied as it is and just the body is decoded, so a "$" or backslash in a
        // name would stay as written.
        return SignatureTemplateRecord{std::string(t.name), DecodeTemplateBody(t.body)};
      });
  return list;
}

// Works as SignatureTemplateList does, with the layout table and its two extra numbers.
const std::vector<LayoutTemplateRecord>& LayoutTemplateList() {
  static const auto list = DecodeTemplates<LayoutTemplateRecord>(
      kLayoutTemplates, [](const StoredLayoutTemplate& t) {
        // The values are given by position, so their order must follow the fields of
        // LayoutTemplateRecord. Height and breakAfter are both 32-bit integers, and the compiler
        // would not notice them exchanged.
        return LayoutTemplateRecord{std::string(t.name), DecodeTemplateBody(t.artText), t.height,
                                    t.breakAfter};
      });
  return list;
}

// The grid counterpart of the two lists above. A reader of a record can rely on columns and rows
// just as far as the stored row was written correctly, because they are copied and not compared
// with the decoded text.
const std::vector<GridTemplateRecord>& GridTemplateList() {
  static const auto list = DecodeTemplates<GridTemplateRecord>(
      kGridTemplates, [](const StoredGridTemplate& t) {
        // Kind, columns and rows are three integers in a row, so their order here needs care. The
        // first template gives kind 1, 2 columns and 2 rows, with the text "Effort", TAB,
        // "Attainment", a carriage return and then the two cells of choices.
        return GridTemplateRecord{std::string(t.name), DecodeTemplateBody(t.cellText), t.kind,
                                  t.columns, t.rows};
      });
  return list;
}

// Shares its positions with BorderShapeImages: both have four entries and end in a blank one.
// Change the two together.
constinit const std::array<std::string_view, 4> BorderShapeNames = {"None", "Square", "Round", ""};
// Read at the same position as the name: "Square" is at 1 and so is 208, "Round" at 2 and so is
// 51. The 0 at the end stands beside the empty name.
constinit const std::array<std::int32_t, 4> BorderShapeImages = {207, 208, 51, 0};

// ---------------------------------------------------------------------------
// The built-in subjects: id, name and the title as stored.

namespace {

// Compile-time form of a built-in subject. It has no position of its own; BuildTemplateSubjects
// adds that from the place of the row in the table.
struct StoredTemplateSubject {
  // The identity of the subject. The ids run from 1 to 129 with each used once, but the rows are
  // not sorted by them.
  std::int32_t id;
  // A ">" parts a main subject from its subdivision, as in "Literacy>Reading". Names are not
  // unique: "Physical Development" belongs to both id 3 and id 14, and "Mathematics" to both 5 and
  // 20, so a search by name alone can find the wrong row.
  std::string_view name;
  // The raw title, which may be empty or, in the "Grid" rows, "*". It is not the final title:
  // BuildTemplateSubjects hands it to TemplateSubjectTitle together with the id and name.
  std::string_view title;
};

// The order of the rows is the order of TemplateSubjectList, and each subdivision comes after its
// main subject. A subdivision may have another title than its main subject: id 4 "Literacy" has
// "Foundation - Literacy", while id 118 below it has "Development Matters - Literacy". A new row
// needs an unused id, and moving a row changes the position stored in its record and in those it
// passes.
constexpr StoredTemplateSubject kTemplateSubjects[] = {
    {8, "Characteristics of Effective Learning", "Foundation - Characteristics of Effective Learning"},
    {85, "Characteristics of Effective Learning>Playing & Exploring", "Foundation - Characteristics of Effective Learning"},
    {83, "Characteristics of Effective Learning>Active Learning", "Foundation - Characteristics of Effective Learning"},
    {84, "Characteristics of Effective Learning>Creating & Thinking Critically", "Foundation - Characteristics of Effective Learning"},
    {1, "Communication and Language", "Foundation - Communication and Language"},
    {86, "Communication and Language>Listening & attention", "Foundation - Communication and Language"},
    {87, "Communication and Language>Understanding", "Foundation - Communication and Language"},
    {88, "Communication and Language>Speaking", "Foundation - Communication and Language"},
    {114, "Communication and Language>Listening, Attention & Understanding", "Development Matters - Communication and Language"},
    {115, "Communication and Language>English as an Additional Language", "Development Matters - Communication and Language"},
    {2, "Personal, Social and Emotional Development", "Foundation - Personal, Social and Emotional Development"},
    {95, "Personal, Social and Emotional Development>Self-confidence & Self-Awareness", "Foundation - Personal, Social and Emotional Development"},
    {96, "Personal, Social and Emotional Development>Managing Feelings & Behaviour", "Foundation - Personal, Social and Emotional Development"},
    {97, "Personal, Social and Emotional Development>Making Relationships", "Foundation - Personal, Social and Emotional Development"},
    {120, "Personal, Social and Emotional Development>Self-Regulation", "Development Matters - Personal, Social and Emotional Development"},
    {121, "Personal, Social and Emotional Development>Managing Self", "Development Matters - Personal, Social and Emotional Development"},
    {122, "Personal, Social and Emotional Development>Building Relationships", "Development Matters - Personal, Social and Emotional Development"},
    {3, "Physical Development", "Foundation - Physical Development"},
    {98, "Physical Development>Moving & handling", "Foundation - Physical Development"},
    {99, "Physical Development>Health & Self-Care", "Foundation - Physical Development"},
    {123, "Physical Development>Gross Motor Skills", "Development Matters - Physical Development"},
    {124, "Physical Development>Fine Motor Skills", "Development Matters - Physical Development"},
    {4, "Literacy", "Foundation - Literacy"},
    {91, "Literacy>Reading", "Foundation - Literacy"},
    {92, "Literacy>Writing", "Foundation - Literacy"},
    {118, "Literacy>Comprehension", "Development Matters - Literacy"},
    {119, "Literacy>Word Reading", "Development Matters - Literacy"},
    {5, "Mathematics", "Foundation - Mathematics"},
    {93, "Mathematics>Numbers", "Foundation - Mathematics"},
    {94, "Mathematics>Shape, Space & Measures", "Foundation - Mathematics"},
    {125, "Mathematics>Number", "Development Matters - Mathematics"},
    {126, "Mathematics>Numberical Patterns", "Development Matters - Mathematics"},
    {6, "Understanding the World", "Foundation - Understanding the World"},
    {100, "Understanding the World>People & Communities", "Foundation - Understanding the World"},
    {101, "Understanding the World>The World", "Foundation - Understanding the World"},
    {102, "Understanding the World>Technology", "Foundation - Understanding the World"},
    {127, "Understanding the World>Past and Present", "Development Matters - Understanding the World"},
    {128, "Understanding the World>People, Culture and Communities ", "Development Matters - Understanding the World"},
    {129, "Understanding the World>The Natural World", "Development Matters - Understanding the World"},
    {7, "Expressive Arts and Design", "Foundation - Expressive Arts and Design"},
    {89, "Expressive Arts and Design>Exploring & Using Media & Materials", "Foundation - Expressive Arts and Design"},
    {90, "Expressive Arts and Design>Being Imaginative", "Foundation - Expressive Arts and Design"},
    {116, "Expressive Arts and Design>Creating with Materials", "Development Matters - Expressive Arts and Design"},
    {117, "Expressive Arts and Design>Being Imaginative & Expressive", "Development Matters - Expressive Arts and Design"},
    {9, "Personal and Social Development, Well-Being and Cultural Diversity", "Welsh - Personal and Social Development, Well-Being and Cultural Diversity"},
    {10, "Language, Literacy and Communication Skills", "Welsh - Language, Literacy and Communication Skills"},
    {11, "Mathematical Development", "Welsh - Mathematical Development"},
    {12, "Welsh Language Development", "Welsh - Welsh Language Development"},
    {104, "Literacy Across the Curriculum", "Welsh - Literacy Across the Curriculum"},
    {105, "Numeracy Across the Curriculum", "Welsh - Numeracy Across the Curriculum"},
    {106, "Digital Competency Framework Across the Curriculum", "Welsh - Digital Competency Framework Across the Curriculum"},
    {13, "Knowledge and Understanding of the World", "Welsh - Knowledge and Understanding of the World"},
    {14, "Physical Development", "Welsh - Physical Development"},
    {15, "Creative Development", "Welsh - Creative Development"},
    {109, "English and Literacy", "Literacy"},
    {110, "Mathematics and Numeracy", "Welsh - Mathematics and Numeracy"},
    {111, "Science and Technology", "Welsh - Science and Technology"},
    {16, "Welsh", "Welsh - Welsh"},
    {108, "Welsh as a Second Language", "Welsh - Welsh as a Second Language"},
    {103, "Welsh Language Development", "Welsh - Welsh Language Development"},
    {17, "English", "Literacy"},
    {18, "English>Reading", "Literacy"},
    {19, "English>Writing", "Literacy"},
    {20, "Mathematics", ""},
    {21, "Science", ""},
    {22, "Computing", ""},
    {23, "Humanities", ""},
    {24, "Design Technology", ""},
    {25, "History", ""},
    {26, "Geography", ""},
    {27, "Art and Design", ""},
    {28, "Music", ""},
    {29, "Physical Education", ""},
    {30, "Religious Education", ""},
    {31, "French", "Languages"},
    {32, "German", "Languages"},
    {33, "Spanish", "Languages"},
    {34, "PSHE and Citizenship", ""},
    {35, "Pupil's Comments", "General Comments"},
    {36, "Targets for Next Year", ""},
    {37, "Attendance", ""},
    {112, "Other Subjects", "General Comments"},
    {113, "Personal and Social Development", "General Comments"},
    {107, "General Comments", ""},
    {38, "Class Teacher Comments", ""},
    {39, "Head Teacher Comments", ""},
    {40, "Signed", ""},
    {41, "Break", ""},
    {42, "Acknowledgement/Return Slip", ""},
    {43, "Grid 0", "*"},
    {44, "Grid 1", "*"},
    {45, "Grid 2", "*"},
    {46, "Grid 3", "*"},
    {47, "Grid 4", "*"},
    {48, "Grid 5", "*"},
    {49, "Grid 6", "*"},
    {50, "Grid 7", "*"},
    {51, "Grid 8", "*"},
    {52, "Grid 9", "*"},
    {53, "Grid 0a", "*"},
    {54, "Grid 1a", "*"},
    {55, "Grid 2a", "*"},
    {56, "Grid 3a", "*"},
    {57, "Grid 4a", "*"},
    {58, "Grid 5a", "*"},
    {59, "Grid 6a", "*"},
    {60, "Grid 7a", "*"},
    {61, "Grid 8a", "*"},
    {62, "Grid 9a", "*"},
    {63, "Grid 0b", "*"},
    {64, "Grid 1b", "*"},
    {65, "Grid 2b", "*"},
    {66, "Grid 3b", "*"},
    {67, "Grid 4b", "*"},
    {68, "Grid 5b", "*"},
    {69, "Grid 6b", "*"},
    {70, "Grid 7b", "*"},
    {71, "Grid 8b", "*"},
    {72, "Grid 9b", "*"},
    {73, "Grid 0c", "*"},
    {74, "Grid 1c", "*"},
    {75, "Grid 2c", "*"},
    {76, "Grid 3c", "*"},
    {77, "Grid 4c", "*"},
    {78, "Grid 5c", "*"},
    {79, "Grid 6c", "*"},
    {80, "Grid 7c", "*"},
    {81, "Grid 8c", "*"},
    {82, "Grid 9c", "*"},
};
// Ties the table to the count declared in the header. Without it a longer table would lose its
// last rows without notice, as the loop below stops at TemplateSubjectCount.
static_assert(std::size(kTemplateSubjects) == TemplateSubjectCount);

// Joins each stored row with its position and its finished title. As the result initialises a
// constinit object, everything called here, TemplateSubjectTitle included, must be able to run at
// compile time for every row.
constexpr std::array<TemplateSubjectRecord, TemplateSubjectCount> BuildTemplateSubjects() {
  // Starts with all records value-initialised; the loop then replaces every one of them, so no
  // blank record remains.
  std::array<TemplateSubjectRecord, TemplateSubjectCount> out{};
  // The index is a signed int since it is also stored in the record as the position, counted from
  // 0.
  for (int i = 0; i < TemplateSubjectCount; ++i) {
    const StoredTemplateSubject& s = kTemplateSubjects[i];
    // Position and id are different numbers: the first row gives position 0 and id 8, the second
    // position 1 and id 85. Code holding one of them must not use it as the other. The name given
    // to the record is a view of a string literal, so nothing has to be kept alive for it.
    out[i] = {i, s.id, s.name, TemplateSubjectTitle(s.id, s.name, s.title)};
  }
  return out;
}

}  // namespace

// constinit makes the build fail if the list cannot be computed by the compiler, instead of
// quietly moving the work to start-up. Other static objects may therefore use the list while they
// are being initialised.
constinit const std::array<TemplateSubjectRecord, TemplateSubjectCount> TemplateSubjectList =
    BuildTemplateSubjects();

// ---------------------------------------------------------------------------
// Word tables.

constinit const std::array<NextStepsSeedRecord, 11> NextStepsSeedTable = {{
    {1, "Excellent"},
    {1, "Tries hard"},
    {1, "Above average"},
    {1, "Average"},
    {1, "Below average"},
    {1, "Good progress"},
    {1, "Poor progress"},
    {1, "Improved"},
    {1, "Requires more support"},
    {1, "Distracting others"},
    {1, "Unfocused"},
}};

// The numbers rise by one from -2, so the position of a year group is its number plus 2:
// "Reception", number 0, is at position 2 and year 14 at position 16. A new group in the middle or
// a gap in the numbers would break that sum. From 1 upwards the name is the number itself in
// digits.
constinit const std::array<YearGroupRecord, 17> YearGroupList = {{
    {-2, "Nursery 1"}, {-1, "Nursery 2"}, {0, "Reception"}, {1, "1"},   {2, "2"},   {3, "3"},
    {4, "4"},          {5, "5"},          {6, "6"},         {7, "7"},   {8, "8"},   {9, "9"},
    {10, "10"},        {11, "11"},        {12, "12"},       {13, "13"}, {14, "14"},
}};

// The seasons do not stand in the order of the calendar: position 0 is "Summer" and position 2
// "Winter". Comparing positions therefore does not tell which season comes first in a year.
constinit const std::array<std::string_view, 3> SeasonList = {"Summer", "Spring", "Winter"};

// The position is the number in words, from 0 to 21: position 12 is "Twelve". A larger or negative
// age has no entry, so the range must be checked before indexing.
constinit const std::array<std::string_view, 22> AgeWordTable = {
    "Zero",     "One",      "Two",       "Three",     "Four",     "Five",
    "Six",      "Seven",    "Eight",     "Nine",      "Ten",      "Eleven",
    "Twelve",   "Thirteen", "Fourteen",  "Fifteen",   "Sixteen",  "Seventeen",
    "Eighteen", "Nineteen", "Twenty",    "Twenty One"};

// The position is not the number of minutes: position 2 means 30 minutes and position 5 means 120.
// The steps are uneven, so the minutes cannot be calculated from the position.
constinit const std::array<std::int32_t, 6> AutoSaveMinutes = {0, 15, 30, 60, 90, 120};

// Position 0 is a row of dashes and the real types begin at 1 with "Logo".
constinit const std::array<std::string_view, 4> ImageTypeNames = {"- - -", "Logo", "Signature",
                                                                   "Portrait"};

// The blank entry at 0 lets a month number from 1 to 12 be used directly: 9 gives "September". The
// tm_mon field of the C library counts from 0 and needs 1 added first.
constinit const std::array<std::string_view, 13> MonthNames = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

// Starts with Sunday at 0, the same numbering as tm_wday of the C library, so that value can be
// used without a shift. A numbering with Monday as 1 and Sunday as 7 would run past the end.
constinit const std::array<std::string_view, 7> DayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Each row is a group of words parted by "|", without spaces round the bar, since a space would
// become part of the word. The first row is one string in three pieces, and the "|" at the end of
// a piece keeps its last word apart from the next one: "okay" and "reasonable" would otherwise
// merge. A bar at the start or end of a row would add an empty word. Capitals are kept, so
// "Monday" is stored with its capital letter.
constinit const std::array<std::string_view, 18> QuickReplaceWordGroupRows = {
    "extraordinary|amazing|excellent|exceptional|exemplary|outstanding|satisfactory|okay|"
    "reasonable|good|average|appalling|awful|disappointing|poor|unexceptional|unremarkable|"
    "ordinary|unsual",
    "fast|slow|quick",
    "sometimes|often|usually|always|regularly|never|occasionally",
    "analysis|design|annotation|explanation|test",
    "confident|conscientious|quiet|thoughtful|helpful|unhelpful|delightful",
    "add|subtract|multiply|divide",
    "addition|subtraction|multiplication|division",
    "can|cannot",
    "Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday",
    "January|February|March|April|May|June|July|August|September|October|November|December",
    "Winter|Spring|Summer|Autumn|Fall|Easter|Christmas",
    "holiday|break",
    "quarter|half",
    "infrequent|common|uncommon|rare|seldom|unfamiliar",
    "aberrant|abnormal|irregular|unnatural|intermittent|occasional|sporadic",
    "above|below",
    "true|false",
    "Bible|Quran|Torah|Vedas|Tipitaka|Agamas",
};

// Turns the rows into a map from word to group number, so that two words belong together when
// their numbers are equal. It is parsed once, at the first call, and is read-only through this
// reference.
const WordGroupMap& QuickReplaceWordGroups() {
  // Filling the map inside a lambda that is called at once lets the finished map be const, and
  // puts the whole filling under the one-time initialisation of the static.
  static const WordGroupMap map = [] {
    WordGroupMap m;
    // The group number comes from the place of the row, so moving or inserting a row renumbers the
    // groups after it.
    for (std::size_t k = 0; k < QuickReplaceWordGroupRows.size(); ++k) {
      // A fresh view for each row; cutting it down below moves the view's start and leaves the
      // table alone.
      std::string_view row = QuickReplaceWordGroupRows[k];
      while (true) {
        // With no bar left this is npos, and substr(0, npos) then takes all that remains, so the
        // last word needs no case of its own.
        const std::size_t bar = row.find('|');
        // Numbers begin at 1, which leaves 0 free of any group. Row 1, "fast|slow|quick", stores
        // "fast", "slow" and "quick" with 2. If a word stood in two rows, the later row's number
        // would replace the earlier one, so a word can be in just one group.
        m[std::string(row.substr(0, bar))] = static_cast<std::int32_t>(k + 1);
        // Must come before the cut below: npos + 1 wraps round to 0, nothing would be removed and
        // the loop would store the last word for ever.
        if (bar == std::string_view::npos) break;
        // Drops the word and its bar: "fast|slow|quick" with the bar at 4 loses five characters
        // and becomes "slow|quick".
        row.remove_prefix(bar + 1);
      }
    }
    return m;
  }();
  return map;
}

// Gives out one changeable map that all callers share; despite the name, a call does not make a
// new copy. Changes stay for later callers until the program ends, while QuickReplaceWordGroups
// keeps the built-in groups.
WordGroupMap& QuickReplaceWordGroupsCopy() {
  // Filled at the first call, which in turn builds the built-in map if that has not happened yet.
  // The language guards this first filling against other threads, but not later changes through
  // the reference, so callers must keep those from overlapping with other use.
  static WordGroupMap copy = QuickReplaceWordGroups();
  return copy;
}

// Pairs languages with places. Either side may hold several entries parted by commas with no space
// after them: "Spanish" goes with "Spain,Mexico", and "Hindi,Punjabi,Urdu" with "India". Code that
// needs a single language or place has to split the text first.
constinit const std::array<LanguageRecord, 18> LanguageList = {{
    {"English", "England"},
    {"Welsh", "Wales"},
    {"French", "France"},
    {"German", "Germany"},
    {"Spanish", "Spain,Mexico"},
    {"Italian", "Italy"},
    {"Greek", "Greece"},
    {"Hebrew", "Israel"},
    {"Hindi,Punjabi,Urdu", "India"},
    {"Japanese", "Japan"},
    {"Turkish", "Turkey"},
    {"Slovak", "Slovakia"},
    {"Russian", "Russia"},
    {"Gaelic", "Scotland"},
    {"Romanian", "Romania"},
    {"Polish", "Poland"},
    {"Latin", "ancient Rome"},
    {"Arabic", "Arabia"},
}};

// The values lie between 0xA1 and 0xFF and are not in rising order, so a binary search would not
// work on them. Their order is that of the table, and a position stays tied to a value only while
// rows are not moved. They are kept as 32-bit numbers, which avoids the negative values a signed
// char would give above 0x7F.
constinit const std::array<std::int32_t, 85> SpecialCharacterTable = {
    0xC0, 0xC8, 0xCC, 0xD2, 0xD9, 0xE0, 0xE8, 0xEC, 0xF2, 0xF9, 0xC1,
    0xC9, 0xCD, 0xD3, 0xDA, 0xDD, 0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xFD,
    0xC2, 0xCA, 0xCE, 0xD4, 0xDB, 0xE2, 0xEA, 0xEE, 0xF4, 0xFB, 0xC3,
    0xD1, 0xD5, 0xE3, 0xF1, 0xF5, 0xC4, 0xCB, 0xCF, 0xD6, 0xDC, 0xE4,
    0xEB, 0xEF, 0xF6, 0xFC, 0xFF, 0xA1, 0xBF, 0xC7, 0xE7, 0xDF, 0xBA,
    0xAA, 0xD8, 0xF8, 0xC5, 0xE5, 0xC6, 0xE6, 0xDE, 0xFE, 0xD0, 0xF0,
    0xAB, 0xBB, 0xA2, 0xA3, 0xA5, 0xA4, 0xF7, 0xB0, 0xAC, 0xB1, 0xB5,
    0xBC, 0xBD, 0xBE, 0xA9, 0xAE, 0xA7, 0xB6,
};

// The declared length must be kept equal to the number of words: a word too many fails to compile,
// but after removing one without lowering 127 the last entry would be an empty view. A word can
// occur twice, as "Lost" does, so the words are not a set of unique keys.
constinit const std::array<std::string_view, 127> MemorableWordList1 = {
    "English", "Welsh", "French", "Spanish", "German", "Italian", "Greek", "Turkish", "Russian",
    "Gaelic", "Polish", "Red", "Green", "Blue", "Yellow", "Magenta", "Cyan", "Last", "First",
    "Second", "Purple", "Pink", "Brown", "White", "Black", "Orange", "Third", "Classic",
    "Mustard", "Ruby", "Silver", "Gold", "Super", "Ultra", "Hyper", "Handy", "Lost", "Clever",
    "Frozen", "Alpha", "Small", "Tiny", "Huge", "Left", "Right", "Retro", "Beta", "Gamma",
    "Magic", "Delta", "Spiky", "Echo", "Paper", "Pepper", "Loud", "Quiet", "Noisy", "Dry",
    "Smooth", "Sharp", "Soft", "Salty", "Spicy", "Creative", "Wet", "Top", "Your", "Funny",
    "Silent", "Metal", "Plastic", "Multi", "Happy", "Folded", "Silly", "Floppy", "Empty", "Heavy",
    "Flat", "Simple", "Free", "Real", "Walking", "Shiny", "Stress", "Fast", "Slow", "Speedy",
    "Lost", "Liquid", "Solid", "Throw", "Roll", "Panic", "Broad", "Carry", "Stack", "Balance",
    "Push", "Jumping", "Running", "Lovely", "Furry", "Still", "Windy", "Alien", "Moving",
    "Random", "Rainbow", "Pretty", "Bacon", "Unreal", "Chrome", "Mini", "Print", "Arcade", "Live",
    "Dead", "Turbo", "Solo", "Video", "Solar", "Hot", "Cold", "Icy", "Bitter", "Sweet",
};

// Has its own length, 232, so an index drawn for MemorableWordList1 does not cover it and one
// drawn for this list can run past the end of the other. The lists overlap: "Pepper" is in both.
// Words repeat within this list too, for example "Sky" and "Burger".
constinit const std::array<std::string_view, 232> MemorableWordList2 = {
    "Box", "Car", "Circle", "Triangle", "Book", "House", "Horse", "Cat", "Dog", "Ribbon",
    "Peanut", "Train", "Comedy", "Rabbit", "Pen", "Table", "Chair", "Elephant", "Fly", "Apple",
    "Pear", "Music", "Owl", "Fish", "Feet", "Fingers", "Colours", "Sounds", "Feelings", "Sight",
    "Speak", "Crowd", "Blast", "Golf", "Tango", "Ink", "Brain", "Tail", "Monday", "Tuesday",
    "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", "Mother", "Father", "Mind", "Tooth",
    "Star", "Sun", "Moon", "Comet", "Sky", "Cloud", "Wind", "Earth", "Desk", "Carpet", "Rug",
    "Ring", "Flight", "Water", "Rule", "Hear", "Taste", "Bee", "Wasp", "Coat", "Socks", "Puppet",
    "Candle", "Jewel", "Quiz", "Job", "Teeth", "Bird", "Carrot", "Onion", "Pepper", "Money",
    "Change", "Purse", "Cash", "Toe", "Eye", "Hair", "Beard", "Answer", "Walk", "Gun", "Bell",
    "Sky", "Stick", "Whistle", "Boy", "Girl", "Weekend", "Slipper", "Window", "Dump", "Question",
    "Bike", "Blast", "Rat", "Chop", "Hamster", "Garlic", "Phone", "Telly", "Summer", "Winter",
    "Door", "Charge", "Hair", "Boat", "Mat", "Emu", "Lion", "Tiger", "Ant", "Mouse", "Cheese",
    "Water", "Fire", "Spice", "Lever", "Planet", "System", "Ship", "Seat", "Key", "Boom", "Boot",
    "Shoe", "Shoes", "Choice", "Trade", "Cannon", "Bag", "Corn", "Hat", "Skies", "Duck", "Music",
    "Dance", "Flight", "Space", "Toy", "Gift", "Tune", "Mash", "Cup", "Mug", "Glass", "Grit",
    "Spark", "Image", "Castle", "Candle", "Wand", "Burger", "Subway", "King", "Queen", "Prince",
    "Princess", "Fairy", "Slime", "Photo", "Panda", "Picture", "Cube", "Scratch", "Spiral",
    "Martian", "Rhyme", "Score", "Game", "Puzzle", "Rift", "Pencil", "Burger", "Whisper", "Mix",
    "Robot", "Game", "Juice", "Code", "Club", "Atlas", "Office", "Tower", "Spot", "Writing",
    "Block", "Answer", "Question", "Loop", "Stage", "Sprite", "Zebra", "Goat", "Ghost", "Beetle",
    "Hornet", "History", "Heart", "Leg", "Toes", "Town", "Village", "City", "Street", "Future",
    "Past", "Bin", "Bottle", "Tin", "Speaker", "Trumpet", "Piano", "Drums", "Flute", "Pyramid",
    "Gear", "Socket", "Nut", "Bolt", "Fan", "Poster", "Cap",
};

// One unbroken paragraph without line breaks or fields in square brackets. The pieces are joined
// by the compiler with nothing between them, so the space at the end of each piece is what keeps
// the words apart.
constinit const std::string_view SampleReportParagraph =
    "Sam has had a wonderful year and has grown into a confident, thoughtful member of the "
    "class who is always willing to help others and to share ideas during group work. In "
    "English, Sam reads widely and with real enthusiasm, and written work shows a growing "
    "range of vocabulary, although more care is needed with punctuation and with checking "
    "spellings before handing work in. Next year Sam should aim to take part more often in "
    "whole-class discussions and to keep practising times tables at home, so that the "
    "excellent progress made in mathematics this year continues.";

}  // namespace core
