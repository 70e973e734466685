// Report texts as rich text: the body text of one box (styles, line breaks,
// placeholders and the escaping of every value), the parts of an exported
// document, and the merge of a report into a school's own letter.
#include "writing/rtf_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/records.h"

namespace writing {
namespace {

// Fixture for three kinds of test: box_ supplies the values when a single text is converted, while
// boxes_ and subjects_ make up a report for the export and the letter merge.
class RtfText : public ::testing::Test {
 protected:
  void SetUp() override {
    core::CurrentStudentForename = "Thomas";
    // The known-as name differs from the forename, so an expected "Tom" or "Thomas" shows which of
    // the two was used.
    core::CurrentStudentKnownAs = "Tom";
    core::CurrentStudentSurname = "Smith";
    core::CurrentStudentGender = core::GenderBoy;
    core::CurrentStudentFormName = "7A";
    core::CurrentStudentUpn = "A1";
    box_.language = "French";
    box_.country = "France";
    box_.subject_name = "Modern Languages";
    boxes_.Clear();
    subjects_.Clear();
  }
  void TearDown() override {
    boxes_.Clear();
    subjects_.Clear();
  }
  // Boxes are kept in the order they are added, and the exported report follows that order.
  void AddBox(std::int32_t type, std::int32_t subject, std::string text) {
    WriterBox box;
    box.type = type;
    box.subject = subject;
    box.text = std::move(text);
    boxes_.Add(std::move(box));
  }
  void AddSubject(std::int32_t id, std::string name) {
    core::SubjectRecord s;
    s.id = id;
    s.name = std::move(name);
    subjects_.Add(std::move(s));
  }
  // Reads the lists as they stand at the call, so a test can refill them between two merges.
  std::string Merge(std::string_view letter) { return MergeRtfLetter(letter, boxes_, subjects_, false); }

  WriterBox box_;
  core::RecordList<WriterBox> boxes_;
  core::RecordList<core::SubjectRecord> subjects_;
};

TEST_F(RtfText, ReportTextsBecomeBodyTextWithEachStyleEndingOnlyItself) {
  struct Case {
    const char* text;
    const char* rtf;
  };
  const Case cases[] = {
      {"[B]bold[/B] and [i]it[/I]", "\\b bold\\b0  and \\i it\\i0 "},
      {"[b][u]both[/u] still bold[/b]", "\\b \\ul both\\ulnone  still bold\\b0 "},
      {"one\r\ntwo\nthree", "one\\line\r\ntwo\\line\r\nthree"},
      {"lone\rcarriage", "lone\\line\r\ncarriage"},
      {"[c]centred[/c] [L]left[/l] [r][/R]", "centred left "},
      {"C:\\temp", "C:\\\\temp"},
      {"{\\field{\\*\\fldinst INCLUDEPICTURE x}}", "\\{\\\\field\\{\\\\*\\\\fldinst INCLUDEPICTURE x\\}\\}"},
      {"[Subject] in [language] ([COUNTRY])", "Modern Languages in French (France)"},
      {"[forename]: [he/she], [his/her]", "Thomas: Tom, his"},  // the first group names him
      {"[red]red[/red]", "red"},                       // other tags go with the placeholders
      {"caf\xc3\xa9 \xe2\x82\xac \xef\xbf\xbd", "caf\\u233\\'3f \\u8364\\'3f \\u-3\\'3f"},
      {"\xf0\x9f\x98\x80!", "\\u-10179\\'3f\\u-8704\\'3f!"},  // U+1F600 as a surrogate pair
      {"tab\there\x01\x07", "tab\\tab here"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportTextToRtf(c.text, box_, false), c.rtf) << c.text;
}

TEST_F(RtfText, ValuesAreEscapedWhereverTheyComeFrom) {
  core::CurrentStudentForename = "{Ann}\\par";
  box_.subject_name = "Art{\\b}";
  // Unescaped, the braces and backslash in a name would open groups or commands of their own and
  // upset the document around them.
  EXPECT_EQ(ReportTextToRtf("[forename]: [subject]", box_, false), "\\{Ann\\}\\\\par: Art\\{\\\\b\\}");
  // A value holding the characters that stand for styles while a text is
  // converted adds no style.
  box_.language = "\x01";
  EXPECT_EQ(ReportTextToRtf("[language]x", box_, false), "x");
  // The two escapes differ: RtfEscapeUnicode leaves braces and backslashes alone, for text that is
  // already RTF, while RtfEscapeText also escapes those and turns line breaks into \line.
  EXPECT_EQ(RtfEscapeUnicode("\xc3\xa9{\\}"), "\\u233\\'3f{\\}");
  EXPECT_EQ(RtfEscapeText("\xc3\xa9{\\}\r\n"), "\\u233\\'3f\\{\\\\\\}\\line\r\n");
}

TEST_F(RtfText, ADocumentHoldsTheTitleLineAndTheBoxesInTheirOrder) {
  // The subject loses its space and "!", while the company keeps its text with the braces escaped.
  // The outer {\rtf1 group is still open at the end of this string; whoever writes the document
  // has to close it.
  EXPECT_EQ(RtfDocumentStart("Veltrano", "Summer 2024!", "Maker {Ltd}"),
            "{\\rtf1\\ansi\\ \r\n{\\info{\\title Veltrano RTF Export}{\\subject Summer2024}"
            "{\\company Maker \\{Ltd\\}}}");
  AddBox(BoxHeader, 0, "header");
  AddBox(BoxSubHeading, 3, "English");
  AddBox(BoxSubjectStart, 3, "");
  AddBox(BoxPreText, 3, "Pre");
  AddBox(BoxReportText, 3, "[forename] reads.");
  AddBox(BoxGrid, 3, "cells");
  AddBox(BoxPostText, 3, "Post");
  AddBox(BoxTitle, 0, "Targets");
  // The header and grid texts do not appear, and the empty subject start leaves no paragraph.
  // Sub-headings and titles come out bold, the other texts plain, each in a group of its own so
  // that no style runs on into the next.
  EXPECT_EQ(RtfStudentReport("{Ann}\\par", "\xc3\x89mile", "Summer", boxes_, false),
            "{\\b \\{Ann\\}\\\\par \\u201\\'3fmile's Summer report.\\par }\r\n"
            "{\\b English\\par }\r\n"
            "{Pre\\par}\r\n"
            "{Thomas reads.\\par}\r\n"
            "{Post\\par}\r\n"
            "{\\b Targets\\par }\r\n");
}

TEST_F(RtfText, TheMergeFillsPlaceholdersAndSubjectsAndKeepsTheRest) {
  AddSubject(1, "English Text");
  AddSubject(2, "Maths");
  // The sub-heading's text is missing from every merged result: a subject placeholder takes the
  // pre-text, report text and post-text, joined with nothing between them.
  AddBox(BoxSubHeading, 1, "English heading");
  AddBox(BoxPreText, 1, "Pre.");
  AddBox(BoxReportText, 1, "Reads [b]well[/b].");
  AddBox(BoxPostText, 1, "Post.");
  AddBox(BoxReportText, 2, "Counts.");
  struct Case {
    const char* letter;
    const char* merged;
  };
  // A placeholder may be split by RTF groups: in "[for{\\b ename}]" the value goes in where the
  // placeholder began and the group stays, emptied, so the braces still balance. A "[" that leads
  // to no known placeholder is left as text, and the search goes on inside it, as "[a [forename]"
  // shows. Subject names match in any case.
  const Case cases[] = {
      {"{\\rtf1 no placeholders}", "{\\rtf1 no placeholders}"},
      {"{\\rtf1 Dear [forename]}", "{\\rtf1 Dear Thomas}"},
      {"[for{\\b ename}]", "Thomas{\\b }"},
      {"[lunch money]", "[lunch money]"},
      {"a [ b", "a [ b"},
      {"[a [forename]", "[a Thomas"},
      {"[English]|[English_Text]", "Pre.Reads \\b well\\b0 .Post.|Pre.Reads \\b well\\b0 .Post."},
      {"[maths] [Maths Text] [MATHS>]", "Counts. [Maths Text] Counts."},
      {"[he/she] [form]", "he 7A"},
  };
  for (const Case& c : cases) EXPECT_EQ(Merge(c.letter), c.merged) << c.letter;
  // A subject named English is [english], never [English Text].
  subjects_.Clear();
  // The boxes stay as they were; they belong to the new subject because it has the same id, 1.
  AddSubject(1, "English");
  EXPECT_EQ(Merge("[english] [English Text]"), "Pre.Reads \\b well\\b0 .Post. [English Text]");
  // A placeholder's value is escaped.
  core::CurrentStudentForename = "{Ann}\\par";
  // Only the inserted value is escaped. The letter's own closing brace is RTF and passes through
  // unchanged.
  EXPECT_EQ(Merge("[forename]}"), "\\{Ann\\}\\\\par}");
}

}  // namespace
}  // namespace writing
