/*
 * Checks passwords made of two listed words and a number. Each successful call leaves its picks
 * behind for PreviousPasswordPicks, and the next call must avoid them; that state outlives a
 * single test, so the tests compare with whatever picks came before instead of assuming a fresh
 * start.
 */
#include "core/memorable_password.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// Short and long words are mixed on purpose: "Red" and "Box" with two digits make 8 characters,
// too few, while "Frozen" and "Box" make exactly 11.
const std::vector<std::string> kFirst = {"Red", "Dry", "Hot", "Frozen", "Classic", "Icy"};
const std::vector<std::string> kSecond = {"Box", "Car", "Emu", "Elephant", "Triangle", "Ant"};

std::size_t TrailingDigits(const std::string& s) {
  std::size_t n = 0;
  while (n < s.size() && std::isdigit(static_cast<unsigned char>(s[s.size() - 1 - n]))) ++n;
  return n;
}

TEST(MemorablePassword, TwoWordsAndANumberOfAtLeastElevenCharacters) {
  for (int round = 0; round < 300; ++round) {
    const std::string password = core::MakeMemorablePassword(0, kFirst, kSecond);
    ASSERT_GE(password.size(), 11u) << password;
    ASSERT_EQ(TrailingDigits(password), 2u) << password;
    EXPECT_NE(password[password.size() - 2], '0') << password;
    const core::PasswordPicks picks = core::PreviousPasswordPicks();
    EXPECT_EQ(password, kFirst[picks.first] + kSecond[picks.second] + std::to_string(picks.number));
  }
}

TEST(MemorablePassword, NeverRepeatsAPickOfThePreviousPassword) {
  core::PasswordPicks before = core::PreviousPasswordPicks();
  for (int round = 0; round < 300; ++round) {
    core::MakeMemorablePassword(0, kFirst, kSecond);
    const core::PasswordPicks now = core::PreviousPasswordPicks();
    // Each part must differ by itself; a new combination that reuses one word is not enough.
    ASSERT_NE(now.first, before.first);
    ASSERT_NE(now.second, before.second);
    ASSERT_NE(now.number, before.number);
    ASSERT_GE(now.number, 10);
    ASSERT_LE(now.number, 99);
    before = now;
  }
}

TEST(MemorablePassword, ExtraDigitEndsWithThreeDigits) {
  for (int round = 0; round < 100; ++round) {
    const std::string password = core::MakeMemorablePassword(1, kFirst, kSecond);
    ASSERT_EQ(TrailingDigits(password), 3u) << password;
    // The added digit widens the number and is no zero padding, so its first digit is not 0.
    EXPECT_NE(password[password.size() - 3], '0') << password;
  }
}

TEST(MemorablePassword, ListsThatCannotMakeOneGiveNothing) {
  // Three letters twice and two digits make 8 characters, so no pair reaches 11.
  const std::vector<std::string_view> shortWords = {"Red", "Dry", "Hot"};
  EXPECT_EQ(core::MakeMemorablePassword(0, shortWords, shortWords), "");
  // One word per list can be picked once at most: never twice in a row.
  const std::vector<std::string_view> one = {"Frozen"};
  // This result goes unchecked since it depends on picks left by earlier calls. Afterwards index 0
  // is the previous pick, and the second call has nothing else to choose.
  core::MakeMemorablePassword(0, one, one);
  EXPECT_EQ(core::MakeMemorablePassword(0, one, one), "");
}

}  // namespace
