/*
 * Checks how texts shown to the teacher take the school's words for pupil and class, and how
 * labels are shown in Welsh, English or both. The first part depends on two settings in
 * SchoolDetails that are read at each call. The second goes in steps: a table is loaded, a map is
 * built from it for one mode, and labels are then looked up in that map. The last test runs the
 * same steps on the table from the program's resources.
 */
#include "core/terminology.h"

#include <gtest/gtest.h>

#include "core/records.h"
#include "core/resource_store.h"
#include "school_state.h"

namespace core {
namespace {

class TerminologyTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ResetSchoolState(); }
};

// One setting of the two switches with a text. A switch at 1 swaps in the school's word (Pupil,
// Class); at 0 the placeholder's own word stays (Student, Form).
struct TermCase {
  int pupil;
  int klass;
  const char* text;
  const char* expected;
};

TEST_F(TerminologyTest, PlaceholdersTakeTheSchoolsWords) {
  const TermCase cases[] = {
      {1, 0, "Add [Student]", "Add Pupil"},
      {1, 0, "All [forms]", "All forms"},
      {0, 1, "Add [Student]", "Add Student"},
      {0, 1, "All [forms]", "All classes"},
      {1, 1, "[Students] of the [Form]", "Pupils of the Class"},
      {0, 0, "[Students] of the [Forms]", "Students of the Forms"},
      // Any letter case other than the capitalised spelling gives the lower-case word.
      {1, 1, "[STUDENT] [STUDENTS] [FORM] [FORMS]", "pupil pupils class classes"},
      {0, 0, "[sTuDeNt] [fOrMs]", "student forms"},
      // Plain replacement, no regard to word boundaries.
      {1, 0, "[Student]s", "Pupils"},
      {0, 1, "[Form]room", "Classroom"},
      {1, 1, "no placeholders [here]", "no placeholders [here]"},
      {1, 1, "", ""},
  };
  for (const TermCase& c : cases) {
    // Both switches are set for each case, so no case depends on the one before it.
    SchoolDetails.pupil = c.pupil;
    SchoolDetails.class_ = c.klass;
    EXPECT_EQ(ApplyTerminology(c.text), c.expected) << c.text << " pupil=" << c.pupil << " class=" << c.klass;
  }
}

TEST_F(TerminologyTest, DefaultsArePupilAndClassAndChangesShowAtOnce) {
  // Nothing is set first, so this shows that both switches are on after a reset.
  EXPECT_EQ(ApplyTerminology("[Student] in [form]"), "Pupil in class");
  SchoolDetails.pupil = 0;
  EXPECT_EQ(ApplyTerminology("[Student] in [form]"), "Student in class");
}

TEST_F(TerminologyTest, BrandWordsOfTheTerminologyTag) {
  EXPECT_EQ(BrandTerminologyWord("Student", true), "Pupil");
  EXPECT_EQ(BrandTerminologyWord("student", true), "pupil");
  EXPECT_EQ(BrandTerminologyWord("Form", true), "Class");
  EXPECT_EQ(BrandTerminologyWord("form", true), "class");
  EXPECT_EQ(BrandTerminologyWord("Student", false), "Student");
  EXPECT_EQ(BrandTerminologyWord("form", false), "form");
  // A word that is not one of the four exact spellings comes back in lower case, whatever the flag
  // says.
  EXPECT_EQ(BrandTerminologyWord("Teacher", true), "teacher");
  EXPECT_EQ(BrandTerminologyWord("STUDENT", false), "student");

  // Within a text only the exact spellings are replaced, so the tag with STUDENT stays whole,
  // although the word by itself would give "student".
  const std::string text = "[$,Student] of [$,form]; [$,STUDENT] stays";
  EXPECT_EQ(ApplyBrandTerminology(text, true), "Pupil of class; [$,STUDENT] stays");
  EXPECT_EQ(ApplyBrandTerminology(text, false), "Student of form; [$,STUDENT] stays");
}

// Each line holds a label, a tab and its translation. The odd lines are there on purpose: an empty
// one, one with blanks at both ends, a quoted label containing a comma, a second History and a
// label with no translation.
constexpr const char* kTable =
    "Mathematics\tMathemateg\r\n"
    "History\tHanes\r\n"
    "\r\n"
    "  Music\tCerddoriaeth  \r\n"
    "\"Shape, Space & Measures\"\t\"Siâp, Gofod a Mesurau\"\r\n"
    "History\tHanes newydd\r\n"
    "Untranslated\r\n";

TEST_F(TerminologyTest, LabelModes) {
  LoadLanguageTable(kTable);
  EXPECT_EQ(LanguageTableText.find('\r'), std::string::npos);
  // The 30 characters are 11 + 1 + 10 + 1 + 7, which reaches just past the first line end and so
  // shows \r\n turned into a single \n.
  EXPECT_EQ(LanguageTableText.substr(0, 30), "Mathematics\tMathemateg\nHistory");
  // Loading only stores the text; the map stays empty until it is built for a mode.
  EXPECT_TRUE(BilingualLabelMap.empty());

  struct Case {
    int mode;
    const char* text;
    const char* expected;
  };
  // Mode 1 shows the translation, 2 the label and then the translation, 3 the reverse. Only the
  // part before a ":" is looked up and the rest is kept, so "History: Good" in mode 2 becomes
  // "History / Hanes newydd: Good".
  const Case cases[] = {
      {0, "Mathematics", "Mathematics"},
      {1, "Mathematics", "Mathemateg"},
      {2, "Mathematics", "Mathematics / Mathemateg"},
      {3, "Mathematics", "Mathemateg / Mathematics"},
      {1, "Music", "Cerddoriaeth"},                // lines are trimmed of blanks
      {1, "History", "Hanes newydd"},              // a later line replaces an earlier one
      {1, "mathematics", "mathematics"},           // letter case counts
      {1, "Art", "Art"},                           // not in the table
      {2, "History: Good", "History / Hanes newydd: Good"},
      {2, ": History", ": History"},               // a ":" first is no label
      {2, "Mathematics:", "Mathematics / Mathemateg:"},
      {1, "Shape, Space & Measures", "Shape, Space & Measures"},  // the marks are part of the label
      {1, "\"Shape, Space & Measures\"", "\"Siâp, Gofod a Mesurau\""},
      // A label without a translation shows as it is rather than empty.
      {1, "Untranslated", "Untranslated"},
      {4, "Mathematics", "Mathematics"},           // no third column in the table
  };
  for (const Case& c : cases) {
    // The setting and the map's mode are separate, and a lookup depends on both, so they are set
    // together.
    SchoolDetails.translate = c.mode;
    BuildBilingualNameMap(c.mode);
    EXPECT_EQ(MapLabelText(c.text), c.expected) << "mode " << c.mode << ": " << c.text;
  }
}

TEST_F(TerminologyTest, MapIsRebuiltOnlyWhenTheModeChanges) {
  LoadLanguageTable(kTable);
  EXPECT_TRUE(BuildBilingualNameMap(1));
  EXPECT_FALSE(BuildBilingualNameMap(1));
  // A planted value shows whether the map was rebuilt: it survives a second call with mode 1 and
  // is overwritten by the call with mode 2.
  BilingualLabelMap["Mathematics"] = "changed";
  EXPECT_FALSE(BuildBilingualNameMap(1));
  EXPECT_EQ(BilingualLabelMap["Mathematics"], "changed");
  EXPECT_TRUE(BuildBilingualNameMap(2));
  EXPECT_EQ(BilingualLabelMap["Mathematics"], "Mathematics / Mathemateg");
  // Mode 0 counts as a change too, and leaves the map empty.
  EXPECT_TRUE(BuildBilingualNameMap(0));
  EXPECT_TRUE(BilingualLabelMap.empty());
}

TEST_F(TerminologyTest, TranslateSettingOffShowsLabelsUnchanged) {
  LoadLanguageTable(kTable);
  BuildBilingualNameMap(1);
  // The map still holds the translations for mode 1, so it is the setting alone that turns them
  // off.
  SchoolDetails.translate = 0;
  EXPECT_EQ(MapLabelText("Mathematics"), "Mathematics");
}

TEST_F(TerminologyTest, ShippedTableIsWellFormed) {
  // The table as the program carries it in its packed resources.
  const auto entry = LoadPackEntry(ProgramResourceStore(), "translate.txt");
  // The entry is dereferenced next, so the test has to stop here if it is absent.
  ASSERT_TRUE(entry) << "translate.txt is not in the resource store";
  const std::string text(entry->begin(), entry->end());
  ASSERT_FALSE(text.empty());
  // A byte order mark would become part of the first label, which would then never match.
  EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF") << "no byte order mark";
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  LoadLanguageTable(text);
  SchoolDetails.translate = 1;
  BuildBilingualNameMap(1);
  for (const auto& [label, shown] : BilingualLabelMap) {
    EXPECT_FALSE(shown.empty()) << label;
    // A label without a translation is shown as itself, so equality here reveals a row that was
    // left untranslated.
    EXPECT_NE(shown, label) << "no Welsh for " << label;
  }
  EXPECT_EQ(MapLabelText("Mathematics"), "Mathemateg");
  EXPECT_EQ(MapLabelText("Welsh"), "Cymraeg");
  EXPECT_EQ(MapLabelText("Date: 12/07/2025"), "Dyddiad: 12/07/2025");
}

}  // namespace
}  // namespace core
