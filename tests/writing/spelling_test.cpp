#include "writing/spelling.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/records.h"
#include "dictionary_writer.h"

namespace {

using writing::AddOrRemoveUserWord;
using writing::AddUserWords;
using writing::BuildSpellingSuggestions;
using writing::EditDistance;
using writing::FindMisspeltWord;
using writing::MetaphoneKey;
using writing::SoundexCode;
using writing::SpellingSuggestionList;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

std::vector<uint8_t> DictionaryBlock(const std::vector<std::string_view>& words) {
  const std::string bytes = mkdict::BuildDictionaryFile(words).bytes;
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::string> SuggestionTexts() {
  std::vector<std::string> texts;
  for (const auto& s : SpellingSuggestionList) texts.push_back(s.text);
  return texts;
}

int ScoreOf(const std::string& text) {
  for (const auto& s : SpellingSuggestionList) {
    if (s.text == text) return s.score;
  }
  ADD_FAILURE() << text << " is not among the suggestions";
  return 999;
}

// ---- The file format -------------------------------------------------------

TEST(DictionaryFile, ControlBytesGiveFullWordsAndEndings) {
  const auto words = writing::ReadDictionaryFileWords(Bytes({0x01, 0x41, 0x61, 0x72, 0x6F, 0x6E, 0x11, 0x11, 0x69, 0x63}));
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].word, "Aaron");
  EXPECT_EQ(words[1].word, "Aaron's");
  EXPECT_EQ(words[2].word, "Aaronic");
  for (const auto& w : words) EXPECT_EQ(w.flags, 1);
}

TEST(DictionaryFile, ZeroEndsTheListAndLatin1BecomesUtf8) {
  // "café", an ending "s" with flags 2, a new word "zoo" with flags 3, the
  // end marker, then bytes that must not be read.
  const auto words = writing::ReadDictionaryFileWords(
      Bytes({0x01, 'c', 'a', 'f', 0xE9, 0x12, 's', 0x03, 'z', 'o', 'o', 0x00, 0x01, 'x', 'y'}));
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].word, "caf\xC3\xA9");
  EXPECT_EQ(words[1].word, "caf\xC3\xA9s");
  EXPECT_EQ(words[1].flags, 2);
  EXPECT_EQ(words[2].word, "zoo");
  EXPECT_EQ(words[2].flags, 3);
}

TEST(DictionaryFile, DamagedDataEndsCleanly) {
  // No end marker: the last word still counts. An ending before any full
  // word has nothing to end, and an empty block holds nothing.
  EXPECT_EQ(writing::ReadDictionaryFileWords(Bytes({0x01, 'a', 'b'})).size(), 1u);
  const auto words = writing::ReadDictionaryFileWords(Bytes({0x11, 'x', 0x01, 'd', 'o', 'g', 0x11, 0x00}));
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].word, "dog");
  EXPECT_EQ(words[1].word, "dog's");
  EXPECT_TRUE(writing::ReadDictionaryFileWords({}).empty());
}

TEST(DictionaryFile, EntriesCarryTheirKeys) {
  const auto map = writing::BuildDictionaryIndex(Bytes({0x01, 'A', 'a', 'r', 'o', 'n', 0x11, 0x00}));
  ASSERT_EQ(map.size(), 2u);
  const auto& e = map.at("Aaron");
  EXPECT_EQ(e.word, "Aaron");
  EXPECT_EQ(e.lower, "aaron");
  EXPECT_EQ(e.metaphone, MetaphoneKey("Aaron", 15));
  EXPECT_EQ(e.soundex, SoundexCode("Aaron", 15));
  EXPECT_EQ(e.length, 5);
  EXPECT_EQ(e.flags, 1);
  EXPECT_EQ(static_cast<uint32_t>(e.checksum), 0xFEF0BE8Fu);  // CRC-32 of "aaron"
  EXPECT_EQ(map.at("Aaron's").length, 7);
}

// ---- Keys and distances ----------------------------------------------------

TEST(MetaphoneKey, WordsOfTheTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"knight", "nt"},     {"thomas", "0m"},   {"school", "skl"},  {"character", "xrktr"},
      {"christmas", "krstm"}, {"church", "xrx"}, {"three", "tr"},    {"judge", "jj"},
      {"resigned", "rsnt"}, {"sign", "sn"},     {"science", "sns"}, {"nation", "nxn"},
      {"mission", "msn"},   {"laugh", "lk"},    {"xylophone", "slfn"}, {"whale", "wl"},
  };
  for (const auto& [word, key] : cases) EXPECT_EQ(MetaphoneKey(word, 15), key) << word;
}

TEST(MetaphoneKey, CaseBlanksAndLengthLimit) {
  EXPECT_EQ(MetaphoneKey("  Knight ", 15), "nt");
  EXPECT_EQ(MetaphoneKey("", 15), "");
  EXPECT_EQ(MetaphoneKey("   ", 15), "");
  EXPECT_EQ(MetaphoneKey("character", 3), "xrk");
  // A final "x" may take the key one past the limit.
  EXPECT_EQ(MetaphoneKey("tax", 2), "tks");
  // Doubled letters count once, except "g".
  EXPECT_EQ(MetaphoneKey("egg", 15), "ekk");
  EXPECT_EQ(MetaphoneKey("letter", 15), "ltr");
}

TEST(SoundexCode, CodesPaddingAndCutting) {
  EXPECT_EQ(SoundexCode("Robert", 15), "r16300000000000");
  EXPECT_EQ(SoundexCode("Tymczak", 15), "t52220000000000");
  EXPECT_EQ(SoundexCode("", 15), "000000000000000");
  EXPECT_EQ(SoundexCode("A", 4), "a000");
  EXPECT_EQ(SoundexCode("Lloyd", 4), "l300");  // the run "ll" counts once
  EXPECT_EQ(SoundexCode("Robert", 2), "r1");
  EXPECT_EQ(SoundexCode("\xC3\x89mile", 4), "\xC3\xA9" "540");  // Émile: first letter kept, lower case
}

TEST(EditDistance, Cases) {
  EXPECT_EQ(EditDistance("flaw", "lawn"), 2);
  EXPECT_EQ(EditDistance("", "abcdefghijklmnopqrstu"), 21);
  EXPECT_EQ(EditDistance("abcdefghijklmnopqrstu", ""), 21);
  EXPECT_EQ(EditDistance("abcdefghijklmnoXYZ", "abcdefghijklmnoQ"), 0);
  EXPECT_EQ(EditDistance("kitten", "sitting"), 3);
  EXPECT_EQ(EditDistance("a", "A"), 1);  // compared with case
  EXPECT_EQ(EditDistance("caf\xC3\xA9", "cafe"), 1);  // characters, not bytes
}

// ---- A published dictionary --------------------------------------------------

class SpellingTest : public ::testing::Test {
 protected:
  void SetUp() override { writing::ResetSpellingState(); }
  void TearDown() override { writing::ResetSpellingState(); }

  static void Load(const std::vector<std::string_view>& words) {
    writing::StartDictionaryThread(DictionaryBlock(words));
    ASSERT_TRUE(writing::WaitForDictionary(std::chrono::seconds(30)));
  }

  static void LoadSample() {
    Load({"Aaron", "Aaron's", "The", "the", "then", "they", "a", "I", "good", "is", "was", "very", "behaviour",
          "behaviour's", "teacher", "teachers", "reading", "work", "well", "cat", "cot", "coat", "cut", "act",
          "don't", "NASA"});
  }
};

TEST_F(SpellingTest, NothingHappensBeforeTheDictionaryIsReady) {
  EXPECT_FALSE(writing::DictionaryReady());
  EXPECT_FALSE(writing::WaitForDictionary(std::chrono::milliseconds(0)));
  EXPECT_EQ(writing::DictionarySnapshot(), nullptr);
  EXPECT_FALSE(writing::IsDictionaryKey("the"));
  EXPECT_FALSE(AddOrRemoveUserWord("zyx", false));
  AddUserWords("zyx\r");
  EXPECT_FALSE(writing::UserWordsLoaded);
  EXPECT_TRUE(writing::UserWordList.empty());
  EXPECT_EQ(FindMisspeltWord("Teh cat sat.", 1), 0);
  SpellingSuggestionList.push_back({"old", 1});
  EXPECT_EQ(BuildSpellingSuggestions("teh"), 0);
  EXPECT_TRUE(SpellingSuggestionList.empty());
}

TEST_F(SpellingTest, PublishesTheWholeIndexAndAsksForARedraw) {
  LoadSample();
  EXPECT_TRUE(writing::DictionaryReady());
  // The worker raises the flag just after it publishes the index.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!writing::ReportBoxRedrawRequested.load() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(writing::ReportBoxRedrawRequested.load());
  EXPECT_EQ(writing::DictionarySnapshot()->size(), 26u);
  EXPECT_TRUE(writing::IsDictionaryKey("Aaron's"));
  EXPECT_FALSE(writing::IsDictionaryKey("aaron"));  // keys are compared as written
}

// Readers on other threads see either no dictionary or the complete one.
TEST_F(SpellingTest, ReadersNeverSeeAHalfBuiltIndex) {
  std::vector<std::string> words;
  for (int i = 0; i < 40000; ++i) words.push_back("w" + std::to_string(i * 7919 % 1000003) + "x");
  std::vector<std::string_view> views(words.begin(), words.end());
  std::vector<uint8_t> block = DictionaryBlock(views);
  const std::size_t expected = writing::ReadDictionaryFileWords(block).size();
  const std::string probe = words.front();

  std::atomic<bool> stop{false};
  std::atomic<int> notReady{0};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        auto snapshot = writing::DictionarySnapshot();
        if (!snapshot) {
          ++notReady;
          continue;
        }
        if (snapshot->size() != expected || snapshot->find(probe) == snapshot->end()) ++bad;
        if (!writing::IsDictionaryKey(probe)) ++bad;
      }
    });
  }
  while (notReady.load() < 3) std::this_thread::yield();
  writing::StartDictionaryThread(std::move(block));
  EXPECT_TRUE(writing::WaitForDictionary(std::chrono::seconds(60)));
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(writing::DictionarySnapshot()->size(), expected);
}

TEST_F(SpellingTest, UserWordsAreAddedAndRemoved) {
  LoadSample();
  EXPECT_TRUE(AddOrRemoveUserWord("  Zorblat ", false));
  EXPECT_TRUE(writing::IsDictionaryKey("Zorblat"));
  EXPECT_FALSE(AddOrRemoveUserWord("Zorblat", false));  // already a user word
  EXPECT_FALSE(AddOrRemoveUserWord("teacher", false));  // the dictionary holds it as written
  EXPECT_FALSE(AddOrRemoveUserWord("Aaron", false));
  EXPECT_TRUE(AddOrRemoveUserWord("aaron", false));     // a different key from "Aaron"
  EXPECT_TRUE(AddOrRemoveUserWord("Bexley", false));
  EXPECT_FALSE(AddOrRemoveUserWord("   ", false));
  EXPECT_THAT(writing::UserWordList, ::testing::ElementsAre("Zorblat", "aaron", "Bexley"));
  EXPECT_EQ(core::UserWordsText, "Bexley\rZorblat\raaron\r");  // sorted with case

  EXPECT_TRUE(AddOrRemoveUserWord("Zorblat", true));
  EXPECT_FALSE(writing::IsDictionaryKey("Zorblat"));
  EXPECT_FALSE(AddOrRemoveUserWord("Zorblat", true));  // no longer there
  EXPECT_FALSE(AddOrRemoveUserWord("teacher", true));  // dictionary words are not user words
  EXPECT_TRUE(writing::IsDictionaryKey("teacher"));
  EXPECT_EQ(core::UserWordsText, "Bexley\raaron\r");
}

TEST_F(SpellingTest, DownloadedUserWordsAreAddedOnce) {
  LoadSample();
  AddUserWords("Qwerty\r\n  \r teacher \rqwerty\r\rQwerty");
  EXPECT_TRUE(writing::UserWordsLoaded);
  EXPECT_THAT(writing::UserWordList, ::testing::ElementsAre("Qwerty", "qwerty"));
  EXPECT_EQ(core::UserWordsText, "Qwerty\rqwerty\r");
  // A user word is a word like any other to the scan and the suggestions.
  EXPECT_EQ(FindMisspeltWord("Qwerty is good.", 1), 0);
  EXPECT_GT(BuildSpellingSuggestions("Qwerti"), 0);
  EXPECT_EQ(SuggestionTexts().front(), "Qwerty");
}

struct ScanCase {
  const char* text;
  int position;
  bool found;
  int start;
  int end;
};

TEST_F(SpellingTest, FindsMisspeltWords) {
  LoadSample();
  const ScanCase cases[] = {
      {"The teacher is good.", 1, false, 0, 0},
      {"The teachr is good.", 1, true, 4, 10},
      {"The teacher is good. Teh", 1, true, 21, 24},      // the last word is checked
      {"Aaron is gud.", 1, true, 9, 12},                   // and one before a full stop
      {"The techer is gud.", 11, true, 14, 17},            // resumed after the first
      {"[b]Good[/b] reading is good", 1, false, 0, 0},     // tags are passed over
      {"[forename] is good", 1, false, 0, 0},
      {"THE TEACHER", 1, false, 0, 0},                     // lower case accepted
      {"they ' - -- teachers' well-", 1, false, 0, 0},     // lone marks; trailing ' and - stripped
      {"'Wel' is", 1, true, 1, 4},                         // an apostrophe cannot start a word
      {"don't worrk", 1, true, 6, 11},
      {"[unclosed tag is ignored", 1, false, 0, 0},
      {"caf\xC3\xA9 is good", 1, true, 0, 4},              // offsets count characters
      {"is good caf\xC3\xA9", 1, true, 8, 12},
  };
  for (const auto& c : cases) {
    const int result = FindMisspeltWord(c.text, c.position);
    EXPECT_EQ(result > 0, c.found) << c.text;
    if (c.found && result > 0) {
      EXPECT_EQ(writing::MisspeltWordStart, c.start) << c.text;
      EXPECT_EQ(writing::MisspeltWordEnd, c.end) << c.text;
    }
  }
}

// The callers resume after the end of the word found; every misspelt word
// is then found once and the walk ends.
TEST_F(SpellingTest, ResumedScanVisitsEachWordOnce) {
  LoadSample();
  const std::string text = "Teh - cat -- sat' on teh ' mat-";
  std::vector<std::string> found;
  int position = 1;
  for (int guard = 0; guard < 20 && FindMisspeltWord(text, position) > 0; ++guard) {
    found.push_back(text.substr(writing::MisspeltWordStart, writing::MisspeltWordEnd - writing::MisspeltWordStart));
    position = writing::MisspeltWordEnd + 1;
  }
  EXPECT_THAT(found, ::testing::ElementsAre("Teh", "sat", "on", "teh", "mat"));
}

TEST_F(SpellingTest, TranspositionOfACapitalisedWordComesFirst) {
  LoadSample();
  ASSERT_GT(BuildSpellingSuggestions("Teh"), 0);
  EXPECT_EQ(SpellingSuggestionList.front().text, "The");
  EXPECT_EQ(SpellingSuggestionList.front().score, 0);
  for (std::size_t i = 1; i < SpellingSuggestionList.size(); ++i) {
    EXPECT_GE(SpellingSuggestionList[i].score, 1) << SpellingSuggestionList[i].text;
    EXPECT_LE(SpellingSuggestionList[i - 1].score, SpellingSuggestionList[i].score);
  }
  // Every dictionary suggestion is capitalised; each text appears once.
  auto texts = SuggestionTexts();
  for (const auto& t : texts) EXPECT_TRUE(t[0] >= 'A' && t[0] <= 'Z') << t;
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end());
}

TEST_F(SpellingTest, AcronymsGetNoSuggestions) {
  LoadSample();
  SpellingSuggestionList.push_back({"old", 1});
  EXPECT_EQ(BuildSpellingSuggestions("NASAA"), 0);
  EXPECT_TRUE(SpellingSuggestionList.empty());
  EXPECT_EQ(BuildSpellingSuggestions("1984"), 0);
  EXPECT_EQ(BuildSpellingSuggestions(""), 0);
}

TEST_F(SpellingTest, ShortWordsGetAAndI) {
  LoadSample();
  ASSERT_GT(BuildSpellingSuggestions("ct"), 0);
  EXPECT_EQ(ScoreOf("a"), 2);
  EXPECT_EQ(ScoreOf("I"), 2);
  EXPECT_EQ(ScoreOf("cat"), 1);  // same phonetic key, distance 1
  // "a" and "I" stay as written; the dictionary's "a" (a deletion variant
  // of "ia") is capitalised like the word typed.
  ASSERT_GT(BuildSpellingSuggestions("Ia"), 0);
  EXPECT_EQ(ScoreOf("a"), 1);
  EXPECT_EQ(ScoreOf("I"), 2);
  EXPECT_EQ(ScoreOf("A"), 0);
}

TEST_F(SpellingTest, ScoresByRule) {
  LoadSample();
  // "cst": same length, one letter different from cat, cot and cut
  // (distance 1, less 1).
  ASSERT_EQ(BuildSpellingSuggestions("cst"), 3);
  EXPECT_EQ(ScoreOf("cat"), 0);
  EXPECT_EQ(ScoreOf("cot"), 0);
  EXPECT_EQ(ScoreOf("cut"), 0);
  // Equal scores keep the order of their texts.
  const auto texts = SuggestionTexts();
  EXPECT_THAT(std::vector<std::string>(texts.begin(), texts.begin() + 3), ::testing::ElementsAre("cat", "cot", "cut"));
  // One letter too many: the dictionary word is a deletion variant; and
  // "teachers" differs in one place.
  ASSERT_GT(BuildSpellingSuggestions("teachere"), 0);
  EXPECT_THAT(SuggestionTexts(), ::testing::ElementsAre("teacher", "teachers"));
  EXPECT_EQ(ScoreOf("teacher"), 0);
  EXPECT_EQ(ScoreOf("teachers"), 0);
  // A missing letter: found by the phonetic keys.
  ASSERT_GT(BuildSpellingSuggestions("behavour"), 0);
  EXPECT_EQ(SuggestionTexts().front(), "behaviour");
  EXPECT_EQ(ScoreOf("behaviour"), 1);
}

}  // namespace
