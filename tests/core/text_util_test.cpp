/*
 * Checks the helpers that filter, count, split, rewrite and trim text, along with the UTF-8 and
 * UTF-16 conversions. Most tests run a table of inputs with the results wanted, and print the
 * input when a case fails. The helpers work on their arguments alone, so the tests share no state
 * and can run in any order. Many inputs hold characters of several bytes, to show that these are
 * kept or dropped whole.
 */
#include "core/text_util.h"

#include "core/unicode_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFilters, KeepTheirSetsInEitherCase) {
  struct Case {
    // The filters share one signature, so a single table can run them all.
    std::string (*filter)(std::string_view);
    const char* text;
    const char* kept;
  };
  // KeepAllowedCharacters drops hyphens at the start but keeps one inside: "--Smith" loses both,
  // "a-b" keeps its own.
  const Case cases[] = {
      {core::KeepLettersAndDigits, "Ab-1 é_Z!", "Ab1Z"},
      {core::KeepIdentifierCharacters, "my_School-2 (x)", "my_School-2x"},
      {core::KeepFileNameCharacters, "Year 6/B_c:*?", "Year 6/B_c"},
      {core::KeepNameCharacters, "Year 6 (Blue)*", "Year 6 (Blue)"},
      {core::KeepAllowedCharacters, "--Smith, John (Y6)", "Smith, John Y6"},
      {core::KeepAllowedCharacters, "£££", ""},
      {core::KeepAllowedCharacters, "ßé9 a-b", "9 a-b"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.filter(c.text), c.kept) << c.text;
  // The result keeps the order and repeats of the text, not of the set: l, l, o from Hello, then o
  // and l from World.
  EXPECT_EQ(core::FilterToCharacterSet("Hello World", "lo"), "llool");
  // Letter case is ignored in matching, but the letters kept stay as they were written.
  EXPECT_EQ(core::FilterToCharacterSet("HELLO", "lo"), "LLO");
  EXPECT_EQ(core::FilterToCharacterSet("a£b€", "£€"), "£€");
}

TEST(TextCounts, CountLettersDigitsAndBlankTexts) {
  // Four letters and four more make 8; the é is not counted.
  EXPECT_EQ(core::CountLetters("Pass word 12 é"), 8);
  // Counts single digits, not numbers: 1 + 2 + 3 = 6.
  EXPECT_EQ(core::CountDigits("a1b22c333"), 6);
  EXPECT_TRUE(core::IsBlankText(" \t\r\n  \x14"));
  EXPECT_TRUE(core::IsBlankText("\x1a\x07 \x1a\x07"));
  EXPECT_TRUE(core::IsBlankText(""));
  EXPECT_FALSE(core::IsBlankText("."));
  // \x1a is blank only when \x07 follows it, as in the case above.
  EXPECT_FALSE(core::IsBlankText("\x1a"));
}

TEST(TextHelpers, FirstSpecialCharacter) {
  // An apostrophe is not special, so the # is the first one found, ahead of the full stop.
  EXPECT_EQ(core::FirstSpecialCharacter("don't#do.this"), "#");
  EXPECT_EQ(core::FirstSpecialCharacter("cost£5"), "£");
  EXPECT_EQ(core::FirstSpecialCharacter("a\"b"), "\"");
  EXPECT_EQ(core::FirstSpecialCharacter("plain-word's"), "");
}

TEST(TextFields, GetTextFieldAndColonFieldByIndex) {
  // GetTextField counts from 1 and ColonFieldByIndex from 0. Both give an empty text for a missing
  // field, so a caller cannot tell it from an empty one.
  EXPECT_EQ(core::GetTextField("a,b,,d", 2, ","), "b");
  EXPECT_EQ(core::GetTextField("a,b,,d", 3, ","), "");
  EXPECT_EQ(core::GetTextField("a,b,,d", 4, ","), "d");
  EXPECT_EQ(core::GetTextField("a,b", 3, ","), "");
  EXPECT_EQ(core::GetTextField("a,b", 0, ","), "");
  EXPECT_EQ(core::GetTextField("line1\nline2", 2, "\n"), "line2");
  EXPECT_EQ(core::ColonFieldByIndex("p:q:r", 0), "p");
  EXPECT_EQ(core::ColonFieldByIndex("p:q:r", 2), "r");
  EXPECT_EQ(core::ColonFieldByIndex("p:q:r", 3), "");
}

TEST(TextFields, ReplaceDelimitedField) {
  struct Case {
    const char* text;
    int number;
    std::string_view value;
    const char* result;
  };
  // Removing a field takes one delimiter with it, while an empty value keeps both: "a,c" against
  // "a,,c". A number outside the fields, 0 or 4 here, leaves the text as it was.
  const Case cases[] = {
      {"a,b,c", 2, "x", "a,x,c"},
      {"a,b,c", 2, core::kRemoveFieldValue, "a,c"},
      {"a,b,c", 1, core::kRemoveFieldValue, "b,c"},
      {"a,b,c", 3, core::kRemoveFieldValue, "a,b"},
      {"a", 1, core::kRemoveFieldValue, ""},
      {"a,b,c", 2, "", "a,,c"},
      {"a,b,c", 4, "x", "a,b,c"},
      {"a,b,c", 0, "x", "a,b,c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::ReplaceDelimitedField(c.text, c.number, c.value, ","), c.result) << c.text << " " << c.number;
  }
}

TEST(TextFields, RemoveColonField) {
  struct Case {
    const char* text;
    int index;
    const char* value;
    bool keep;
    const char* result;
  };
  // With keep true the value goes in before the field; with false it replaces it, and an empty
  // value drops it. An index past the end appends the value without filling the gap, so index 5 on
  // three fields gives a fourth.
  const Case cases[] = {
      {"p:q:r", 1, "x", true, "p:x:q:r"},
      {"p:q:r", 1, "x", false, "p:x:r"},
      {"p:q:r", 1, "", false, "p:r"},
      {"p:q:r", 2, "", false, "p:q"},
      {"p:q:r", 5, "x", false, "p:q:r:x"},
      {"p:q:r", 5, "", false, "p:q:r"},
      {"", 0, "x", false, "x"},
      {"p::r:", 0, "x", false, "x::r"},  // empty fields at the end go with the ":"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::RemoveColonField(c.text, c.index, c.value, c.keep), c.result) << c.text << " " << c.index;
  }
}

TEST(TextNames, CapitaliseName) {
  struct Case {
    const char* name;
    bool mc;
    const char* result;
  };
  // A capital follows the start, a blank, a hyphen or an apostrophe, and the other letters become
  // small. The flag adds a capital after "Mc", if any letter follows.
  const Case cases[] = {
      {"  o'brien ", false, "O'Brien"},  {"mary-jane", false, "Mary-Jane"},
      {"MCDONALD", true, "McDonald"},    {"MCDONALD", false, "Mcdonald"},
      {"mc", true, "Mc"},                {"", false, ""},
      {"de la cruz", false, "De La Cruz"}, {"ÉLODIE", false, "Élodie"},
      {"anne-marie o'neil", true, "Anne-Marie O'Neil"},
  };
  for (const auto& c : cases) EXPECT_EQ(core::CapitaliseName(c.name, c.mc), c.result) << c.name;
}

TEST(TextNames, FormatFullNameAndOthers) {
  EXPECT_EQ(core::FormatFullName("Amy", "Jones", 1), "Jones, Amy");
  EXPECT_EQ(core::FormatFullName("Amy", "Jones", 0), "Amy Jones");
  // A surname of blanks counts as none, so no comma is left over.
  EXPECT_EQ(core::FormatFullName("Amy", "  ", 1), "Amy");
  EXPECT_EQ(core::FormatFullName("Amy", "", 0), "Amy");
  EXPECT_EQ(core::AddTrailingBackslash("D:\\Data"), "D:\\Data\\");
  EXPECT_EQ(core::AddTrailingBackslash("D:\\Data\\"), "D:\\Data\\");
  EXPECT_EQ(core::AddTrailingBackslash(""), "\\");
  EXPECT_EQ(core::ChooseByCount(1, "", "s"), "");
  // Only a count of 1 takes the first text; 0 takes the second, like a plural.
  EXPECT_EQ(core::ChooseByCount(0, "", "s"), "s");
  EXPECT_EQ(core::ChooseByCount(2, "A", "Some"), "Some");
}

TEST(TextHelpers, ReplaceAllAndCaseInsensitiveReplace) {
  EXPECT_EQ(core::ReplaceAll("aXbXc", "X", "--"), "a--b--c");
  // Matches are taken from the left without overlapping: the first two letters become b and the
  // third stays.
  EXPECT_EQ(core::ReplaceAll("aaa", "aa", "b"), "ba");
  // An empty search text would match everywhere, so the text comes back unchanged.
  EXPECT_EQ(core::ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(core::ReplaceAllNoCase("One one ONE", "one", "1"), "1 1 1");
}

TEST(UnicodeText, ReadsBadUtf8AsReplacementCharacters) {
  EXPECT_TRUE(core::IsValidUtf8("£€🎉"));
  EXPECT_FALSE(core::IsValidUtf8("\xC0\xAF"));      // overlong "/"
  EXPECT_FALSE(core::IsValidUtf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(core::IsValidUtf8("\xE2\x82"));      // cut short
  // Each bad byte gets its own replacement character, so the cut-short pair gives two. The literal
  // is split after \xFF because the b would otherwise be read as another hex digit.
  EXPECT_EQ(core::SanitiseUtf8("a\xFF" "b\xE2\x82"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
  // One unit each for a and £, and a surrogate pair for the emoji: 1 + 1 + 2 = 4.
  EXPECT_EQ(core::Utf16Length("a£🎉"), 4u);
  EXPECT_EQ(core::FromUtf16(core::ToUtf16("a£🎉")), "a£🎉");
  // Half a surrogate pair has no UTF-8 form and becomes the replacement character; the x after it
  // survives.
  EXPECT_EQ(core::FromUtf16(u"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(UnicodeText, TrimWhiteSpaceTakesEveryKindOfBlankOffBothEndsOnly) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"K1", "K1"},
      {" \tK1\r\n", "K1"},
      {"K1\xC2\xA0", "K1"},                      // no-break space
      {"\xE2\x80\x83K1\xE2\x80\xAF", "K1"},        // em space, narrow no-break space
      {"\xE3\x80\x80K1\xEF\xBB\xBF", "K1"},        // ideographic space, zero-width no-break space
      {"\xE2\x80\x8BK 1\xC2\xA0\t", "K 1"},        // zero-width space; a blank inside stays
      {"K1\xC2\xA0\xC2\xA0x", "K1\xC2\xA0\xC2\xA0x"},  // inside, not at the end
      {"\t\xC2\xA0 ", ""},
      {"", ""},
      {"K1\xFF ", "K1\xFF"},  // a bad byte is no blank
      {"\xC2K1", "\xC2K1"},   // nor is a cut-short sequence
  };
  for (const auto& c : cases) EXPECT_EQ(core::TrimWhiteSpace(c.text), c.want) << c.text;
  // TrimBlanks leaves both the tab and the no-break space, so the two trims are not
  // interchangeable.
  EXPECT_EQ(core::TrimBlanks("\tK1\xC2\xA0"), "\tK1\xC2\xA0");  // the plain trim keeps its rule
}

}  // namespace
