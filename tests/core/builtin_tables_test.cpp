/*
 * Pins the content of the program's built-in tables: names, image numbers, ids, titles, word lists
 * and the templates for signatures, front pages and grids. Large tables are checked by chosen rows
 * together with their size, so an inserted, lost or moved row shows up as well as a changed text.
 * Signature texts are compared after decoding, while front page and grid texts are first cut into
 * lines and cells. Many tables are read by position, so the order of their rows matters as much as
 * the words.
 */
#include "core/builtin_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace core {
namespace {

// Keeps empty pieces: a text with n separators gives n + 1 pieces, and an empty text gives one
// empty piece. The grid test depends on this, because a blank cell must still count as a column.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string::size_type start = 0;
  while (true) {
    const auto p = text.find(sep, start);
    // At the last piece p is npos, and npos - start is still larger than what remains, so substr
    // takes the rest of the text.
    out.push_back(text.substr(start, p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

// Searches by id, because a row's position is not its id: the row at index 0 has id 8. The pointer
// goes into the table itself, which is why the loop takes references, and it is null for an
// unknown id.
const TemplateSubjectRecord* TemplateSubject(int id) {
  for (const auto& t : TemplateSubjectList) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

TEST(LayoutSectionTypeTableTest, ThirteenTypesAndAnEmptyPageBreak) {
  struct Row {
    int type;
    const char* name;
    int large, small, r, g, b;
  };
  const Row rows[] = {
      {0, "Title", 224, 115, 24, 88, 189},         {1, "Header", 219, 110, 226, 0, 46},
      {4, "Blank Line", 227, 118, 9, 170, 231},    {6, "Report Text", 226, 117, 9, 170, 231},
      {9, "Pre Text", 227, 120, 90, 66, 171},      {10, "Post Text", 227, 119, 90, 66, 171},
      {11, "Custom Surface", 228, 121, 140, 70, 0}, {12, "Grid", 229, 122, 140, 0, 70},
  };
  for (const Row& row : rows) {
    // The type number is the index into the table, so a row inserted in the middle would shift the
    // types after it.
    const auto& t = LayoutSectionTypeTable[row.type];
    EXPECT_EQ(t.name, row.name);
    EXPECT_EQ(t.largeImage, row.large);
    EXPECT_EQ(t.smallImage, row.small);
    EXPECT_EQ((std::vector<int>{t.red, t.green, t.blue}), (std::vector<int>{row.r, row.g, row.b}));
  }
  // Types 0 to 12 take thirteen entries, and the blank one at index 13 makes fourteen.
  EXPECT_EQ(LayoutSectionTypeTable.size(), 14u);
  EXPECT_TRUE(LayoutSectionTypeTable[13].name.empty());
  EXPECT_EQ(LayoutSectionTypeTable[13].largeImage, 0);
}

TEST(TemplateBodyTest, StoredFormIsDecoded) {
  // In the stored form a backslash stands for a carriage return and "$" for a tab, and "~" at the
  // end is dropped. This literal is raw, so its two leading backslashes are two characters and
  // give two returns; in the next case "\\" is a single backslash.
  EXPECT_EQ(DecodeTemplateBody(R"(\\Teacher[teachers]: [signature,teacher]_______________________\~)"),
            "\r\rTeacher[teachers]: [signature,teacher]_______________________\r");
  EXPECT_EQ(DecodeTemplateBody("a$b\\c~~~"), "a\tb\rc");
  EXPECT_EQ(DecodeTemplateBody("~"), "");
  EXPECT_EQ(DecodeTemplateBody("a~b~"), "a~b");  // only trailing "~" go
}

TEST(SignatureTemplateListTest, NamesInOrder) {
  const std::vector<std::string> names = {
      "Signed - Teacher",
      "Signed - Headteacher",
      "Signed - Teacher and headteacher on one line",
      "Signed - Teacher and headteacher on multiple lines",
      "Signed (dots) - Teacher",
      "Signed (dots) - Headteacher",
      "Signed (dots) - Teacher and headteacher on one line",
      "Signed (dots) - Teacher and headteacher on multiple lines",
      "Attendance",
      "Attendance, signed and return slip",
      "Acknowledgement/Return Slip",
      "Grades - on one line",
      "Grades - on one line, right justified",
      "Grades - on multiple lines",
      "Grades - on multiple lines, right justified",
      "Personal qualities - Key",
  };
  const auto& list = SignatureTemplateList();
  // Stops here when the sizes differ, since the loop below indexes the list by the position in
  // names.
  ASSERT_EQ(list.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(list[i].name, names[i]);
    EXPECT_FALSE(list[i].text.empty());
    // None of the three marks of the stored form may be left, which shows that the list hands out
    // decoded texts.
    EXPECT_EQ(list[i].text.find_first_of("$\\~"), std::string::npos) << list[i].name;
  }
  EXPECT_EQ(list[0].text, "\r\rTeacher[teachers]: [signature,teacher]_______________________\r");
}

TEST(LayoutTemplateListTest, ThreeFrontPages) {
  const auto& list = LayoutTemplateList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "Classic");
  EXPECT_EQ(list[1].name, "Classic with information text");
  EXPECT_EQ(list[2].name, "Boxed");
  for (const auto& t : list) {
    EXPECT_EQ(t.height, 2500);
    EXPECT_EQ(t.breakAfter, 1);
  }
  // Each line of the art text is one item, and lines end at a carriage return. The "|" characters
  // stay inside their item, so this front page has four items although the last one holds several
  // bars.
  EXPECT_EQ(Split(list[0].artText, '\r'),
            (std::vector<std::string>{
                "text c,300,c:[school]", "logo c,900,,900", "text c,1600,c,1:School Report",
                "text c,1800,c,2:Pupil: [forename] [surname]||Teacher[teachers]: [teacher]||"
                "Class: [class]||Date: [report]"}));
  const auto info = Split(list[1].artText, '\r');
  ASSERT_EQ(info.size(), 6u);
  EXPECT_EQ(info[4],
            "text c,2200,c,3:This report booklet is an evaluation of your child's progress.|"
            "It is based on a combination of items including class tests,|assignments, pupil "
            "participation in class discussion and|activities, teacher observations and checklists.");
  EXPECT_EQ(info[5], "frame c,2260,1700,300");
  EXPECT_EQ(Split(list[2].artText, '\r').size(), 6u);
}

TEST(GridTemplateListTest, NamesShapesAndCellTexts) {
  struct Row {
    const char* name;
    int kind, columns, rows;
  };
  const Row rows[] = {
      {"Effort & attainment - Single subject", 1, 2, 2},
      {"Effort & attainment - English", 3, 3, 5},
      {"Effort & attainment - Other subjects", 1, 3, 12},
      {"Effort & attainment - EYFS communication & language development", 1, 3, 4},
      {"Effort & attainment - EYFS physical development", 1, 3, 3},
      {"Effort & attainment - EYFS personal, social and emotional development", 1, 3, 4},
      {"Effort & attainment - EYFS literacy development", 1, 3, 5},
      {"Effort & attainment - EYFS mathematical development", 1, 3, 3},
      {"Effort & attainment - EYFS understanding the World", 1, 3, 4},
      {"Effort & attainment - EYFS expressive arts & design", 1, 3, 3},
      {"Attainment - EYFS communication & language development", 1, 4, 4},
      {"Attainment - EYFS physical development", 1, 4, 3},
      {"Attainment - EYFS personal, social and emotional development", 1, 4, 4},
      {"Attainment - EYFS literacy development", 1, 4, 5},
      {"Attainment - EYFS mathematical development", 1, 4, 3},
      {"Attainment - EYFS understanding the World", 1, 4, 4},
      {"Attainment - EYFS expressive arts & design", 1, 4, 3},
      {"Attainment & effort - Core subjects", 1, 6, 6},
      {"Attainment & effort - Other subjects", 1, 6, 9},
      {"Outcomes - Single subject", 1, 4, 4},
      {"Outcomes - English", 1, 4, 4},
      {"Outcomes - Other subjects", 1, 4, 12},
      {"Outcomes - EYFS", 1, 4, 8},
      {"Behaviour for learning", 1, 5, 5},
      {"Personal qualities - Three terms", 1, 4, 6},
      {"Behaviour & attitude", 1, 4, 7},
      {"Key - Attainment and attitude to learning", 3, 3, 5},
  };
  const auto& list = GridTemplateList();
  // Must hold before the loop, which reads rows[i] for each template in the list; a longer list
  // would run past the end of rows.
  ASSERT_EQ(list.size(), std::size(rows));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& t = list[i];
    EXPECT_EQ(t.name, rows[i].name);
    EXPECT_EQ(t.kind, rows[i].kind) << t.name;
    EXPECT_EQ(t.columns, rows[i].columns) << t.name;
    EXPECT_EQ(t.rows, rows[i].rows) << t.name;
    // The cell text fills exactly the grid: one line per row, one cell per column.
    const auto lines = Split(t.cellText, '\r');
    // A grid of 4 columns and 4 rows needs 3 carriage returns in its text and 3 tabs in each line.
    // A separator too many at the end would add an empty line or cell and fail here.
    ASSERT_EQ(static_cast<int>(lines.size()), t.rows) << t.name;
    for (const auto& line : lines) EXPECT_EQ(static_cast<int>(Split(line, '\t').size()), t.columns) << t.name;
  }
}

TEST(BorderShapeTest, NamesAndImages) {
  EXPECT_EQ(BorderShapeNames, (std::array<std::string_view, 4>{"None", "Square", "Round", ""}));
  EXPECT_EQ(BorderShapeImages, (std::array<std::int32_t, 4>{207, 208, 51, 0}));
}

TEST(TemplateSubjectListTest, EveryIdOnceInTableOrder) {
  std::set<int> ids;
  for (int i = 0; i < TemplateSubjectCount; ++i) {
    EXPECT_EQ(TemplateSubjectList[i].number, i);
    ids.insert(TemplateSubjectList[i].id);
  }
  // 129 different ids with 1 as the smallest and 129 as the largest leave no gap and no duplicate.
  // The number field, by contrast, has to equal the row's position.
  EXPECT_EQ(ids.size(), 129u);
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), 129);
  EXPECT_EQ(TemplateSubjectList[0].id, 8);
  EXPECT_EQ(TemplateSubjectList[1].name, "Characteristics of Effective Learning>Playing & Exploring");
  EXPECT_EQ(TemplateSubjectList[88].id, 42);
  EXPECT_EQ(TemplateSubjectList[89].name, "Grid 0");
  EXPECT_EQ(TemplateSubjectList[128].name, "Grid 9c");
}

TEST(TemplateSubjectListTest, NamesAndTitles) {
  struct Row {
    int id;
    const char* name;
    const char* title;
  };
  const Row rows[] = {
      {91, "Literacy>Reading", "Foundation - Literacy"},
      {1, "Communication and Language", "Foundation - Communication and Language"},
      {120, "Personal, Social and Emotional Development>Self-Regulation",
       "Development Matters - Personal, Social and Emotional Development"},
      {126, "Mathematics>Numberical Patterns", "Development Matters - Mathematics"},
      {128, "Understanding the World>People, Culture and Communities ",
       "Development Matters - Understanding the World"},
      {12, "Welsh Language Development", "Welsh - Welsh Language Development"},
      {17, "English", "Literacy"},
      {19, "English>Writing", "Literacy"},
      {109, "English and Literacy", "Literacy"},
      {20, "Mathematics", "Mathematics"},
      {30, "Religious Education", "Religious Education"},
      {32, "German", "Languages"},
      {35, "Pupil's Comments", "General Comments"},
      {112, "Other Subjects", "General Comments"},
      {107, "General Comments", "General Comments"},
      {41, "Break", "Break"},
      {42, "Acknowledgement/Return Slip", "Return Slip"},
      {43, "Grid 0", ""},
      {62, "Grid 9a", ""},
      {73, "Grid 0c", ""},
  };
  for (const Row& row : rows) {
    // Looked up by id, so these rows need not follow the table's order. Names and titles are
    // compared exactly, down to the space at the end of the name with id 128.
    const TemplateSubjectRecord* t = TemplateSubject(row.id);
    ASSERT_NE(t, nullptr) << row.id;
    EXPECT_EQ(t->name, row.name) << row.id;
    EXPECT_EQ(t->title, row.title) << row.id;
  }
}

TEST(TemplateSubjectListTest, TitleRules) {
  // Compiles only while the function can be evaluated at compile time; the next line checks the
  // same case at run time.
  static_assert(TemplateSubjectTitle(5, "Maths", "") == "Maths");
  EXPECT_EQ(TemplateSubjectTitle(5, "Maths", ""), "Maths");
  // A lone "*" gives an empty title, but a "*" with text after it gives the name, just as an empty
  // title does.
  EXPECT_EQ(TemplateSubjectTitle(5, "Maths", "*"), "");
  EXPECT_EQ(TemplateSubjectTitle(5, "Maths", "*Numeracy"), "Maths");
  EXPECT_EQ(TemplateSubjectTitle(5, "Maths", "Numeracy"), "Numeracy");
  // Id 42 has a fixed title that overrides both the name and the title passed in.
  EXPECT_EQ(TemplateSubjectTitle(42, "Slip", "Anything"), "Return Slip");
}

TEST(WordTablesTest, ExactTexts) {
  EXPECT_EQ(NextStepsSeedTable.size(), 11u);
  EXPECT_EQ(NextStepsSeedTable[0].word, "Excellent");
  EXPECT_EQ(NextStepsSeedTable[8].word, "Requires more support");
  EXPECT_EQ(NextStepsSeedTable[10].word, "Unfocused");
  EXPECT_TRUE(std::all_of(NextStepsSeedTable.begin(), NextStepsSeedTable.end(),
                          [](const auto& e) { return e.enabled == 1; }));

  // The id is the position less 2: Nursery 1 is -2, Reception is 0, and from there the id equals
  // the year's number, up to 14 at index 16. The cast comes before the subtraction because an
  // unsigned i would wrap round below 2.
  for (std::size_t i = 0; i < YearGroupList.size(); ++i) EXPECT_EQ(YearGroupList[i].id, static_cast<int>(i) - 2);
  EXPECT_EQ(YearGroupList[0].name, "Nursery 1");
  EXPECT_EQ(YearGroupList[1].name, "Nursery 2");
  EXPECT_EQ(YearGroupList[2].name, "Reception");
  EXPECT_EQ(YearGroupList[3].name, "1");
  EXPECT_EQ(YearGroupList[16].name, "14");

  EXPECT_EQ(SeasonList, (std::array<std::string_view, 3>{"Summer", "Spring", "Winter"}));
  // The constant is an index into SeasonList, whose order is not that of the calendar, so
  // reordering the list means changing the constant too.
  EXPECT_EQ(SeasonList[SeasonWinter], "Winter");
  EXPECT_EQ(AgeWordTable.size(), 22u);  // no word for ages above 21
  EXPECT_EQ(AgeWordTable[0], "Zero");
  EXPECT_EQ(AgeWordTable[13], "Thirteen");
  EXPECT_EQ(AgeWordTable[21], "Twenty One");
  EXPECT_EQ(AutoSaveMinutes, (std::array<std::int32_t, 6>{0, 15, 30, 60, 90, 120}));
  EXPECT_EQ(ImageTypeNames, (std::array<std::string_view, 4>{"- - -", "Logo", "Signature", "Portrait"}));
  // The blank entry at 0 lets a month number from 1 to 12 be used as the index directly. The day
  // names have no such blank and start with Sunday at 0.
  EXPECT_EQ(MonthNames[0], "");
  EXPECT_EQ(MonthNames[1], "January");
  EXPECT_EQ(MonthNames[9], "September");
  EXPECT_EQ(MonthNames[12], "December");
  EXPECT_EQ(DayNames[0], "Sunday");
  EXPECT_EQ(DayNames[3], "Wednesday");
  EXPECT_EQ(DayNames[6], "Saturday");
  EXPECT_EQ(FavouritesBankName, "*Favourites");
  EXPECT_EQ(FavouritesBankKind, "Favourites");
}

TEST(QuickReplaceTest, WordToGroupCaseKept) {
  const auto& map = QuickReplaceWordGroups();
  EXPECT_EQ(map.at("Monday"), 9);
  // The lookup is case-sensitive: "Monday" is a key, "monday" is not.
  EXPECT_EQ(map.count("monday"), 0u);
  EXPECT_EQ(map.at("extraordinary"), 1);
  EXPECT_EQ(map.at("unsual"), 1);
  EXPECT_EQ(map.at("break"), 12);
  EXPECT_EQ(map.at("Agamas"), 18);
  EXPECT_EQ(map.at("December"), 10);
  std::size_t words = 0;
  // Words in a row are parted by "|", so a row with 2 bars holds 3 words. A map keeps a key once,
  // so a word written twice would leave the map smaller than this sum.
  for (std::string_view row : QuickReplaceWordGroupRows) words += std::count(row.begin(), row.end(), '|') + 1;
  EXPECT_EQ(map.size(), words);  // a word stands in one group only
  EXPECT_EQ(QuickReplaceWordGroupsCopy(), map);
}

TEST(LanguageListTest, Rows) {
  ASSERT_EQ(LanguageList.size(), 18u);
  EXPECT_EQ(LanguageList[0].language, "English");
  EXPECT_EQ(LanguageList[0].country, "England");
  EXPECT_EQ(LanguageList[4].country, "Spain,Mexico");
  // One row can name several languages or countries, parted by commas without a space.
  EXPECT_EQ(LanguageList[8].language, "Hindi,Punjabi,Urdu");
  EXPECT_EQ(LanguageList[8].country, "India");
  EXPECT_EQ(LanguageList[16].country, "ancient Rome");
  EXPECT_EQ(LanguageList[17].language, "Arabic");
}

TEST(SpecialCharacterTableTest, LatinOneCodesInMenuOrder) {
  EXPECT_EQ(SpecialCharacterTable[0], 0xC0);   // À
  EXPECT_EQ(SpecialCharacterTable[10], 0xC1);  // Á, first of the acute group
  EXPECT_EQ(SpecialCharacterTable[48], 0xFF);  // ÿ, last of the umlauts
  EXPECT_EQ(SpecialCharacterTable[68], 0xA2);  // ¢, first currency sign
  EXPECT_EQ(SpecialCharacterTable[83], 0xB6);  // ¶
  // A 0 follows the 84 characters. The set below stops before it, as otherwise its smallest code
  // would be 0 and the lower bound would fail.
  EXPECT_EQ(SpecialCharacterTable[84], 0);
  std::set<int> codes(SpecialCharacterTable.begin(), SpecialCharacterTable.begin() + SpecialCharacterCount);
  // A repeated code would make the set smaller than 84. The set is sorted, so its first and last
  // elements are the lowest and highest codes.
  EXPECT_EQ(codes.size(), 84u);
  EXPECT_GE(*codes.begin(), 0xA1);
  EXPECT_LE(*codes.rbegin(), 0xFF);
}

TEST(MemorableWordListsTest, Lengths) {
  EXPECT_EQ(MemorableWordList1.front(), "English");
  EXPECT_EQ(MemorableWordList1[11], "Red");
  EXPECT_EQ(MemorableWordList1.back(), "Sweet");
  EXPECT_EQ(MemorableWordList2.front(), "Box");
  EXPECT_EQ(MemorableWordList2.back(), "Cap");
  // No length is compared here: the first and last words fix the ends of each list, and these
  // loops refuse a blank entry between them.
  for (auto w : MemorableWordList1) EXPECT_FALSE(w.empty());
  for (auto w : MemorableWordList2) EXPECT_FALSE(w.empty());
}

TEST(SampleReportParagraphTest, ThreeSentences) {
  const std::string_view text = SampleReportParagraph;
  EXPECT_GT(text.size(), 500u);
  EXPECT_LT(text.size(), 700u);
  // Sentences are counted by their full stops, so an abbreviation or a decimal point in the text
  // would upset the count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '.'), 3);
}

}  // namespace
}  // namespace core
