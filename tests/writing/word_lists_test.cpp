// The generated word lists: "dictionary.dat" from the British English word
// list and "names.dat" from our forename list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dictionary_writer.h"
#include "names_writer.h"
#include "resource_text.h"
#include "core/unicode_text.h"
#include "writing/spelling.h"
#include "writing/statement_banks.h"

namespace {

// The build passes this directory in as a macro. Both "dictionary.dat" and "names.dat" are read
// from it, so the generators must have run before these tests do.
const std::string kGenerated = VELTRANO_GENERATED_RESOURCES_DIR;

// The generator hands out its bytes as a string and the reader takes unsigned bytes. The
// conversion keeps the bit pattern whether char is signed or not, so a Latin-1 ë stays 0xEB.
std::vector<uint8_t> AsBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Reads the generator's output with the program's own dictionary reader, so writer and reader are
// held to the same format. The words come back as UTF-8, and the set drops their order and any
// repeats.
std::set<std::string> FileWords(const std::string& bytes) {
  std::set<std::string> words;
  for (const auto& w : writing::ReadDictionaryFileWords(AsBytes(bytes))) words.insert(w.word);
  return words;
}

// ---- The dictionary generator ----------------------------------------------

TEST(DictionaryGenerator, WritesTheExampleBytes) {
  // The input is out of order on purpose: "Aaron" still becomes the one full word and the other
  // two are stored as endings of it. "ic" is written out, which leaves the empty ending for
  // "Aaron's".
  const auto file = mkdict::BuildDictionaryFile({"Aaronic", "Aaron", "Aaron's"});
  // The length 11 is given because the last byte is a zero, which a plain C string would lose.
  // "\x01" stands apart from "Aaron" because the hex escape would otherwise take in the letters
  // "Aa".
  EXPECT_EQ(file.bytes, std::string("\x01" "Aaron" "\x11" "\x11" "ic" "\x00", 11));
  EXPECT_EQ(file.fullWords, 1u);
  EXPECT_EQ(file.endings, 2u);
  EXPECT_EQ(file.emptyEndings, 1u);
}

TEST(DictionaryGenerator, OutputReadsBackAsTheInputWords) {
  // Besides stems with shared endings, the sample holds a repeated "teacher", an empty entry,
  // outer blanks, a carriage return and inner spaces, hyphens and apostrophes.
  const std::vector<std::string_view> sample = {
      "teacher", "teacher's", "teachers", "teaching", "behaviour", "behavioural", "behaviour's",
      "AA", "AA's", "AAA", "a", "abbey", "abbeys", "Zoë", "Bogotá's", "Bogotá", "don't", "well-being",
      "ice cream", "3D", "O'Neill", "teacher", "  spaced  ", "", "behaviourism", "behaviourist",
      "Łódź", "naïve\r"};
  const auto file = mkdict::BuildDictionaryFile(sample);
  std::set<std::string> expected;
  // Works out the expected words by the same trimming the generator must do: "  spaced  " becomes
  // "spaced" and "naïve\r" becomes "naïve", while the blank inside "ice cream" stays.
  for (std::string_view w : sample) {
    while (!w.empty() && (w.back() == ' ' || w.back() == '\r')) w.remove_suffix(1);
    while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
    // An empty entry is left out without counting as skipped, which is why the skipped count below
    // is 1 and not 2.
    if (!w.empty() && w != "Łódź") expected.insert(std::string(w));
  }
  EXPECT_EQ(FileWords(file.bytes), expected);
  EXPECT_EQ(file.skipped, 1u);  // Łódź has no Latin-1 form
  // A distinct word is stored once, either in full or as an ending, so the second "teacher" adds
  // to neither count.
  EXPECT_EQ(file.fullWords + file.endings, expected.size());
  // Bytes are Latin-1 (ë is one byte) and the list ends with a zero.
  EXPECT_NE(file.bytes.find("Zo\xEB"), std::string::npos);
  EXPECT_EQ(file.bytes.back(), '\0');
  EXPECT_EQ(std::count(file.bytes.begin(), file.bytes.end(), '\0'), 1);
}

TEST(DictionaryGenerator, LatinOneConversion) {
  // The two bytes C3 A9 carry the bits 3 and 0x29, and 3 * 64 + 0x29 gives the single byte 0xE9. A
  // text that cannot be converted gives nullopt as a whole, not a shortened string.
  EXPECT_EQ(mkdict::Utf8ToLatin1("caf\xC3\xA9"), std::optional<std::string>("caf\xE9"));
  EXPECT_EQ(mkdict::Utf8ToLatin1("\xC5\x81"), std::nullopt);    // Ł
  EXPECT_EQ(mkdict::Utf8ToLatin1("a\tb"), std::nullopt);        // control character
  EXPECT_EQ(mkdict::Utf8ToLatin1("\xC2\x85"), std::nullopt);    // C1 control
  EXPECT_EQ(mkdict::Utf8ToLatin1("\xC3"), std::nullopt);        // cut short
  // These two bytes would decode to 0x61, a plain "a". A character may be written only in its
  // shortest form, so the pair is refused although its value would fit.
  EXPECT_EQ(mkdict::Utf8ToLatin1("\xC1\xA1"), std::nullopt);    // overlong
}

// ---- The generated dictionary ----------------------------------------------

class GeneratedDictionary : public ::testing::Test {
 protected:
  // Runs once for the whole suite, because the tests share one loaded dictionary and only look
  // words up in it. The reset comes first so that words loaded by an earlier suite cannot answer
  // for the generated file.
  static void SetUpTestSuite() {
    writing::ResetSpellingState();
    const auto bytes = mkdict::ReadWholeFile(kGenerated + "/dictionary.dat");
    ASSERT_TRUE(bytes.has_value()) << "dictionary.dat was not generated";
    writing::StartDictionaryThread(AsBytes(*bytes));
    // Loading runs on its own thread. Without this wait the lookups could run against a dictionary
    // that is missing or not yet complete.
    ASSERT_TRUE(writing::WaitForDictionary(std::chrono::seconds(120)));
  }
  static void TearDownTestSuite() { writing::ResetSpellingState(); }
};

TEST_F(GeneratedDictionary, KnowsCommonWords) {
  // A lower bound, so the word list can grow or shrink a little without breaking the test, while a
  // file cut short still fails.
  EXPECT_GT(writing::DictionarySnapshot()->size(), 90000u);
  for (const char* w : {"teacher", "teacher's", "behaviour", "colour", "organise", "pupils", "mathematics",
                        "English", "don't", "Bogot\xC3\xA1"}) {
    // The lookup takes UTF-8, as "Bogotá" shows, although the file itself holds Latin-1.
    EXPECT_TRUE(writing::IsDictionaryKey(w)) << w;
  }
  EXPECT_FALSE(writing::IsDictionaryKey("behavour"));
  // The second argument is the position to start from, counted from 1, and a result of 0 means
  // that nothing was found.
  EXPECT_EQ(writing::FindMisspeltWord("Her behaviour in class is excellent.", 1), 0);
  EXPECT_GT(writing::FindMisspeltWord("Her behavour in class is excelent.", 1), 0);
  // The word's bounds count from 0 with the end exclusive: "Her " fills 0 to 3 and "behavour" 4 to
  // 11, so the end is 12. The scan stops here and does not go on to "excelent".
  EXPECT_EQ(writing::MisspeltWordStart, 4);
  EXPECT_EQ(writing::MisspeltWordEnd, 12);
}

TEST_F(GeneratedDictionary, SuggestsTheRightSpelling) {
  // This has to be an ASSERT: front() on an empty list would be undefined behaviour.
  ASSERT_GT(writing::BuildSpellingSuggestions("behavour"), 0);
  EXPECT_EQ(writing::SpellingSuggestionList.front().text, "behaviour");
  ASSERT_GT(writing::BuildSpellingSuggestions("recieve"), 0);
  EXPECT_EQ(writing::SpellingSuggestionList.front().text, "receive");
  // The transposed "Teh" is among the best (score 0, ties in text order),
  // all of them capitalised.
  ASSERT_GT(writing::BuildSpellingSuggestions("Teh"), 0);
  const auto& list = writing::SpellingSuggestionList;
  EXPECT_EQ(list.front().score, 0);
  // Several suggestions can share the score 0, so "The" is looked for by its text and not expected
  // at the front.
  const auto the = std::find_if(list.begin(), list.end(), [](const auto& s) { return s.text == "The"; });
  ASSERT_NE(the, list.end());
  EXPECT_EQ(the->score, 0);
  EXPECT_TRUE(std::none_of(list.begin(), list.end(), [](const auto& s) { return s.text == "the"; }));
}

// Every statement of the banks the program ships passes the program's own
// check: a teacher who puts them in gets no red marks and no stop in the
// Spellchecker. Each statement is checked to its end (a blank after it, so
// that its last word is checked too), placeholders and tags passed over as
// in a report.
TEST_F(GeneratedDictionary, EveryShippedStatementPassesTheCheck) {
  int statements = 0;
  std::vector<std::string> misspelt;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VELTRANO_SOURCE_DIR) + "/resources/subjects")) {
    const auto bytes = mkdict::ReadWholeFile(entry.path().string());
    ASSERT_TRUE(bytes.has_value()) << entry.path();
    const std::optional<std::string> text = writing::DecodeBankText(*bytes, false);
    ASSERT_TRUE(text.has_value()) << entry.path();
    writing::ForEachBankLine(*text, [&](const writing::BankLine& line) {
      const std::string_view whole = std::string_view(*text).substr(line.start, line.end - line.start);
      // Only lines that begin with "S" and a tab hold a statement. Returning true for the others
      // lets the walk go on to the next line.
      if (whole.size() < 2 || whole[0] != 'S' || whole[1] != '\t') return true;
      const std::string statement = std::string(whole.substr(2)) + " ";
      ++statements;
      // The end found counts from 0 and the start position from 1, so end + 1 is the character
      // just after the word. For a word at 4 to 12 the next scan starts at 13, so the loop moves
      // forward and ends.
      for (int position = 1; writing::FindMisspeltWord(statement, position) > 0;) {
        // The positions count characters, so the word is cut from the UTF-32 form. Words are
        // collected with their file name instead of failing at once, so one run lists them all.
        misspelt.push_back(entry.path().filename().string() + ": " +
                           core::FromUtf32(core::ToUtf32(statement).substr(
                               static_cast<std::size_t>(writing::MisspeltWordStart),
                               static_cast<std::size_t>(writing::MisspeltWordEnd - writing::MisspeltWordStart))));
        position = writing::MisspeltWordEnd + 1;
      }
      return true;
    });
  }
  // Without this count the test would pass on an empty folder or on banks whose statement lines
  // were no longer recognised.
  EXPECT_GT(statements, 300);
  EXPECT_THAT(misspelt, ::testing::IsEmpty());
}

// The scan's word rules on the generated dictionary, as the banks and
// teachers write: hyphenated words, figures, and a style over part of a word
// (the word's start and end take the tags in).
TEST_F(GeneratedDictionary, HyphensFiguresAndTagsInsideWords) {
  struct Case {
    const char* text;
    const char* found;  // the misspelt word, with its tags, or ""
  };
  // Style and colour tags such as [s] or [red] leave the word around them whole, while [smile]
  // splits it: "res[smile]earched" is checked as two words and "res" is reported.
  const Case cases[] = {
      {"A well-chosen, four-figure and multi-step sum. ", ""},
      {"She models in 2-D and 3-D, on the 10th and 21st. ", ""},
      {"A well-choosen word. ", "well-choosen"},
      {"A -ing ending. ", "-ing"},
      {"She res[s]earched th[/s]e topic. ", ""},
      {"She [b]res[/b]earched [red]the[/red] topic. ", ""},
      {"She res[s]aerched the topic. ", "res[s]aerched"},
      {"She researched[smile] the topic. ", ""},
      {"She res[smile]earched the topic. ", "res"},
      {"She read \"[i]Holes[/i]\" and '[b]Holes[/b]' (by [red]Sachar[/red]). ", "Sachar"},
      {"She didn'[i]t[/i] go; [b]it[/b]'s [red]good[/red]. ", ""},
      {"She res[b][red]aerched[/red][/b] it. ", "res[b][red]aerched"},
      {"A (res[font,header]earched) topic. ", ""},
  };
  for (const Case& c : cases) {
    const int result = writing::FindMisspeltWord(c.text, 1);
    const std::u32string text = core::ToUtf32(c.text);
    // Turns the result into the text it covers, so a failure shows the piece of the sentence that
    // was marked and not just two numbers.
    const std::string found =
        result > 0 ? core::FromUtf32(text.substr(static_cast<std::size_t>(writing::MisspeltWordStart),
                                                 static_cast<std::size_t>(writing::MisspeltWordEnd -
                                                                          writing::MisspeltWordStart)))
                   : std::string();
    EXPECT_EQ(found, c.found) << c.text;
  }
}

// Two styles begun (or ended) together inside a word, as bold and a colour
// put over part of it give, leave one word as one style does.
TEST_F(GeneratedDictionary, TwoStylesTogetherInsideAWordLeaveOneWord) {
  // The first text begins two styles at one point inside the word, the second ends two at one
  // point. Both must still read as "researched".
  for (const char* text : {"She res[b][red]earched the topic. ", "She [b][i]res[/i][/b]earched the topic. "}) {
    const int result = writing::FindMisspeltWord(text, 1);
    const std::u32string chars = core::ToUtf32(text);
    const std::string found =
        result > 0 ? core::FromUtf32(chars.substr(static_cast<std::size_t>(writing::MisspeltWordStart),
                                                  static_cast<std::size_t>(writing::MisspeltWordEnd -
                                                                           writing::MisspeltWordStart)))
                   : std::string();
    EXPECT_EQ(found, "") << text;
  }
}

// ---- Forenames ---------------------------------------------------------------

// Reads "names.dat": a little-endian count, then gender character, name and
// a zero byte per record.
std::vector<std::pair<char, std::string>> ReadNamesFile(const std::string& bytes) {
  std::vector<std::pair<char, std::string>> records;
  if (bytes.size() < 4) return records;
  uint32_t count = 0;
  // Goes from the highest byte down, so 04 00 00 00 gives 4. The cast to unsigned char keeps a
  // byte of 0x80 or more from turning negative and setting the upper bits.
  for (int i = 3; i >= 0; --i) count = (count << 8) | static_cast<unsigned char>(bytes[i]);
  std::size_t pos = 4;
  for (uint32_t k = 0; k < count && pos < bytes.size(); ++k) {
    const std::size_t end = bytes.find('\0', pos);
    // A record without its closing zero, or with nothing before it, ends the reading. The records
    // read so far are kept, so callers have to check how many came back.
    if (end == std::string::npos || end == pos) break;
    records.emplace_back(bytes[pos], bytes.substr(pos + 1, end - pos - 1));
    pos = end + 1;
  }
  return records;
}

TEST(NamesGenerator, WritesRecordsInOrder) {
  // The gender is the last word of the line and the rest is the name, so "Mary Anne" keeps its
  // blank. Comments, blank lines, carriage returns and extra blanks give no records of their own.
  const auto list = mkdict::ParseForenameList(
      "# comment\n\nOliver boy\r\nZo\xC3\xAB girl\n  Jamie   either  \nMary Anne girl\n");
  ASSERT_EQ(list.error, "");
  const std::string bytes = mkdict::BuildNamesFile(list.records);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\x00\x00\x00", 4));
  const auto records = ReadNamesFile(bytes);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], std::make_pair('1', std::string("Oliver")));
  EXPECT_EQ(records[1], std::make_pair('2', std::string("Zo\xEB")));
  EXPECT_EQ(records[2], std::make_pair('0', std::string("Jamie")));
  EXPECT_EQ(records[3], std::make_pair('2', std::string("Mary Anne")));
}

TEST(NamesGenerator, RejectsBadLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"Oliver boy\nAmelia woman\n", "line 2: \"woman\" is not a gender (boy, girl or either)"},
      {"Oliver\n", "line 1: expected a forename and a gender"},
      {"Oliver boy\n# x\nOLIVER boy\n", "line 3: \"OLIVER\" is listed twice"},
      {"\xC5\x81ucja girl\n", "line 1: \"\xC5\x81ucja\" cannot be written in Latin-1"},
  };
  for (const auto& [text, error] : cases) {
    const auto list = mkdict::ParseForenameList(text);
    EXPECT_EQ(list.error, error) << text;
    EXPECT_TRUE(list.records.empty());
  }
}

TEST(NamesGenerator, GeneratedFileHoldsTheListedNames) {
  const auto source = mkdict::ReadWholeFile(std::string(VELTRANO_SOURCE_DIR) + "/resources/names/forenames.txt");
  ASSERT_TRUE(source.has_value());
  const auto list = mkdict::ParseForenameList(*source);
  ASSERT_EQ(list.error, "");
  EXPECT_GE(list.records.size(), 300u);

  const auto generated = mkdict::ReadWholeFile(kGenerated + "/names.dat");
  ASSERT_TRUE(generated.has_value()) << "names.dat was not generated";
  // Compares whole files byte for byte, so a "names.dat" left over from an older forename list
  // fails here.
  EXPECT_EQ(*generated, mkdict::BuildNamesFile(list.records));
  std::map<std::string, char> genders;
  for (const auto& [gender, name] : ReadNamesFile(*generated)) genders[name] = gender;
  // Has to come before the lookups below, since operator[] would add a missing name and change the
  // size. Equal sizes also show that the file was read to its end and that no name occurs twice.
  EXPECT_EQ(genders.size(), list.records.size());
  EXPECT_EQ(genders["Oliver"], '1');
  EXPECT_EQ(genders["Amelia"], '2');
  EXPECT_EQ(genders["Charlie"], '0');
  EXPECT_EQ(genders["Zo\xEB"], '2');  // Latin-1 in the file
}

}  // namespace
