/*
 * Follows an assessment import from a subject's name to the values in a writer box. A name is
 * reduced to a tag, the tag picks a row of the tag table, and that row names the result and
 * judgement columns a record is filled from. Throughout, a missing optional means that the stored
 * value stays, while an empty result or a judgement of 0 is a value in its own right and clears
 * what was stored.
 */
#include "roster/assessment_import.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "roster/attendance_import.h"
#include "writing/writer_box.h"

namespace {

using roster::AssessmentRecord;
using roster::AssessmentTagRowOf;
using roster::kAssessmentTagTable;
using roster::SubjectTagOf;

// Only the prepared table is passed on and the refusal text is dropped, so a refused file shows up
// here as an empty list of records.
std::vector<AssessmentRecord> AssessmentRecordsOf(std::string_view fileText) {
  return roster::ReadAssessmentRecords(roster::ReadImportTable(fileText, "UPN").prepared);
}

TEST(AssessmentImport, SubjectTagsAreMadeFromTheNames) {
  struct Case {
    const char* name;
    const char* tag;
  };
  // The expected tags are lower case without spaces, cut at the first bracket of either kind, and
  // without a closing "level" or ">". "English > Reading Level" thus becomes "english>reading",
  // while "Levels" stays whole because it does not end in "level". A name that is all bracket
  // leaves an empty tag.
  const Case cases[] = {
      {"English > Reading Level", "english>reading"},
      {"Maths (Set 1)", "maths"},
      {"Art & Design", "art&design"},
      {"Physical Education", "physicaleducation"},
      {"French [Year 7]", "french"},
      {"Science Level", "science"},
      {"English>", "english"},
      {"Levels", "levels"},
      {"(Set 1)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SubjectTagOf(c.name), c.tag) << c.name;
}

// Every tag of the 18 rows finds its own row's columns; no other does.
TEST(AssessmentImport, TheTagTableNamesTheColumnsOfEachTag) {
  struct Case {
    const char* tag;
    const char* result;
    const char* judgement;
  };
  // Several tags may share a row: these 22 cases reach 18 different rows, since English, speaking
  // and listening, maths and languages are each reached by two tags.
  const Case cases[] = {
      {"literacy", "resultenglish", "english_judgement"},
      {"english", "resultenglish", "english_judgement"},
      {"english>reading", "resultreading", "reading_judgement"},
      {"literacy>writing", "resultwriting", "writing_judgement"},
      {"english>speaking&listening", "resultsl", "sl_judgement"},
      {"literacy>speakingandlistening", "resultsl", "sl_judgement"},
      {"math", "resultmaths", "maths_judgement"},
      {"mathematics", "resultmaths", "maths_judgement"},
      {"science", "resultscience", "science_judgement"},
      {"computing", "resultict", "ict_judgement"},
      {"spag", "resultspag", "spag_judgement"},
      {"religiouseducation", "resultre", "re_judgement"},
      {"art&design", "resultad", "ad_judgement"},
      {"citizenship", "resultcit", "cit_judgement"},
      {"design&technology", "resultdt", "dt_judgement"},
      {"geography", "resultgeog", "geog_judgement"},
      {"history", "resulthist", "hist_judgement"},
      {"spanish", "resultmfl", "mfl_judgement"},
      {"french", "resultmfl", "mfl_judgement"},
      {"music", "resultmus", "mus_judgement"},
      {"physicaleducation", "resultpe", "pe_judgement"},
      {"phse", "resultpshe", "pshe_judgement"},
  };
  std::set<std::size_t> rows;
  for (const Case& c : cases) {
    const auto row = AssessmentTagRowOf(c.tag);
    // Ends the test on an unknown tag, as the lines below dereference the row.
    ASSERT_TRUE(row.has_value()) << c.tag;
    EXPECT_EQ(kAssessmentTagTable[*row].result, c.result) << c.tag;
    EXPECT_EQ(kAssessmentTagTable[*row].judgement, c.judgement) << c.tag;
    rows.insert(*row);
  }
  EXPECT_EQ(rows.size(), 18u);
  // A tag must match whole: neither a prefix such as "englis" nor text holding a "|" may find a
  // row.
  for (const char* tag : {"", "englis", "form tutor", "maths>number", "mathematics|science", "re|"})
    EXPECT_FALSE(AssessmentTagRowOf(tag).has_value()) << tag;
}

TEST(AssessmentImport, JudgementsAndResultsAreReadAsTheFileSays) {
  struct Judgement {
    const char* cell;
    int value;  // -1: the stored judgement stays
  };
  // Case and outer spaces do not matter. "NULL" gives 0, which clears the judgement, whereas an
  // empty or unknown cell gives nothing; the digit "3" is unknown too, although "above" is stored
  // as 3.
  const Judgement judgements[] = {{"below", 1}, {"At", 2},   {"Above ", 3}, {"NULL", 0},
                                  {"null", 0},  {"", -1},    {"expected", -1}, {"3", -1}};
  for (const Judgement& j : judgements)
    EXPECT_EQ(roster::ReadAssessmentJudgement(j.cell).value_or(-1), j.value) << j.cell;
  EXPECT_EQ(roster::ReadAssessmentResult("  Secure "), "Secure");
  EXPECT_EQ(roster::ReadAssessmentResult("NULL"), "");
  EXPECT_EQ(roster::ReadAssessmentResult("Null"), "");
  EXPECT_FALSE(roster::ReadAssessmentResult("").has_value());
  EXPECT_FALSE(roster::ReadAssessmentResult("  ").has_value());
}

TEST(AssessmentImport, RecordsCarryTheValuesOfEachTagRow) {
  // The title line is passed over, and the row without a UPN yields no record even though it has
  // values.
  const std::vector<AssessmentRecord> records = AssessmentRecordsOf(
      "Tracking export\r\n"
      "UPN,maths_judgement,resultmaths,Result Science,science_judgement,English Judgement,mfl_judgement\r\n"
      "y123,above,Secure,NULL,,below,At \r\n"
      ",below,Empty UPN,,,,\r\n"
      "Z9,expected,,,,,\r\n");
  ASSERT_EQ(records.size(), 2u);
  const AssessmentRecord& first = records[0];
  EXPECT_EQ(first.upn, "Y123");
  // A record's subjects are indexed by tag table row, so the positions are looked up by tag
  // instead of being written as numbers.
  const std::size_t maths = *AssessmentTagRowOf("maths");
  const std::size_t science = *AssessmentTagRowOf("science");
  const std::size_t english = *AssessmentTagRowOf("english");
  const std::size_t languages = *AssessmentTagRowOf("french");
  EXPECT_EQ(first.subjects[maths].judgement, 3);
  EXPECT_EQ(first.subjects[maths].result, "Secure");
  EXPECT_EQ(first.subjects[science].result, "");  // cleared
  EXPECT_FALSE(first.subjects[science].judgement.has_value());
  // "English Judgement" normalises to "englishjudgement", which no row names.
  EXPECT_FALSE(first.subjects[english].judgement.has_value());
  EXPECT_EQ(first.subjects[languages].judgement, 2);
  EXPECT_EQ(records[1].upn, "Z9");
  // "expected" is no judgement word, so Z9 keeps its record but brings no values.
  EXPECT_FALSE(records[1].subjects[maths].judgement.has_value());
  EXPECT_FALSE(records[1].subjects[maths].result.has_value());
}

TEST(AssessmentImport, ValuesReplaceOnlyWhatTheyName) {
  // One box runs through all the calls, so their order matters. The result tells whether the box
  // changed: giving "Developing" and 1 again returns false.
  writing::WriterBox box;
  box.assesstext = "Developing";
  box.assessment = 1;
  EXPECT_FALSE(roster::ApplyAssessmentValues({}, box));
  EXPECT_FALSE(roster::ApplyAssessmentValues({std::string("Developing"), 1}, box));
  EXPECT_TRUE(roster::ApplyAssessmentValues({std::nullopt, 3}, box));
  EXPECT_EQ(box.assesstext, "Developing");
  EXPECT_EQ(box.assessment, 3);
  EXPECT_TRUE(roster::ApplyAssessmentValues({std::string(), 0}, box));
  EXPECT_EQ(box.assesstext, "");
  EXPECT_EQ(box.assessment, 0);
}

}  // namespace
