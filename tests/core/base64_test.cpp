/*
 * Checks base64 encoding and decoding against texts worked out beforehand, then feeds encoded
 * bytes back through the decoder in both alphabets, padded and not. The decoder is not told the
 * alphabet or the padding, so one call has to read all four forms. Malformed text gives an empty
 * result or a count of 0.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::Base64Alphabet;
using core::TextBytes;

std::string AsText(const core::ByteBlock& block) { return std::string(block.begin(), block.end()); }

TEST(Base64, EncodesEveryAlphabetAndPaddingForm) {
  struct Case {
    std::string bytes;
    Base64Alphabet alphabet;
    bool pad;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", Base64Alphabet::UrlSafe, false, "YWJj"},
      {"ab", Base64Alphabet::UrlSafe, false, "YWI"},
      {"a", Base64Alphabet::UrlSafe, false, "YQ"},
      {"ab", Base64Alphabet::Standard, true, "YWI="},
      {"a", Base64Alphabet::Standard, true, "YQ=="},
      {"???", Base64Alphabet::UrlSafe, false, "Pz8_"},
      {"???", Base64Alphabet::Standard, true, "Pz8/"},
      {"\xfb\xff", Base64Alphabet::UrlSafe, true, "-_8="},
      {"\xfb\xff", Base64Alphabet::Standard, false, "+/8"},
      {"", Base64Alphabet::Standard, true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::Base64Encode(TextBytes(c.bytes), c.alphabet, c.pad), c.expected) << c.expected;
  }
  EXPECT_EQ(core::Base64EncodeBlock(TextBytes("foobar!")), "Zm9vYmFyIQ");
  EXPECT_EQ(core::Base64EncodeBuffer(TextBytes("foobar!")), "Zm9vYmFyIQ==");
}

TEST(Base64, DecodesEitherAlphabetPaddedOrNot) {
  const std::pair<const char*, const char*> cases[] = {
      {"YWJj", "abc"},     {"Pz8_", "???"},  {"Pz8/", "???"},
      {"YWI", "ab"},       {"YWI=", "ab"},   {"YQ==", "a"},
      {"YQ", "a"},         {"-_8", "\xfb\xff"}, {"+/8=", "\xfb\xff"},
      {"YW\r\nJj", "abc"}, {"YWJj\tYWJj", "abcabc"},
      {"YQ==YWJj", "a"},  // decoding stops at the first "="
  };
  for (const auto& [text, expected] : cases) {
    const auto block = core::Base64DecodeToNewBlock(text);
    ASSERT_TRUE(block) << text;
    EXPECT_EQ(AsText(*block), expected) << text;
  }
}

TEST(Base64, RefusesMalformedText) {
  // "YWJjZ" leaves one character over, and its 6 bits cannot make a byte. A space is refused,
  // although tabs and line breaks are skipped.
  for (const char* text : {"", "=", "YWJjZ", "YW Jj", "YW*j", "~YWJj", "Y\xc3\xa9Jj"}) {
    EXPECT_FALSE(core::Base64DecodeToNewBlock(text)) << text;
  }
}

TEST(Base64, DecodesIntoABlockThatFits) {
  std::uint8_t block[3] = {};
  EXPECT_EQ(core::Base64DecodeToBuffer("YWJj", block), 3);
  EXPECT_EQ(std::string(block, block + 3), "abc");
  EXPECT_EQ(core::Base64DecodeToBuffer("YWJjZA", block), 0);  // 4 bytes do not fit
  EXPECT_EQ(core::Base64DecodeToBuffer("", block), 0);
  // 0 stands for malformed text as well as for no room.
  EXPECT_EQ(core::Base64DecodeToBuffer("Y", block), 0);
}

TEST(Base64, RoundTripsEveryByteValue) {
  core::ByteBlock all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  // The lengths 1, 38, 75 and so on leave remainders 1, 2 and 0 by 3, so each padding form occurs.
  for (std::size_t len = 1; len <= all.size(); len += 37) {
    const std::span<const std::uint8_t> part(all.data(), len);
    for (auto alphabet : {Base64Alphabet::Standard, Base64Alphabet::UrlSafe}) {
      for (bool pad : {false, true}) {
        const auto back = core::Base64DecodeToNewBlock(core::Base64Encode(part, alphabet, pad));
        ASSERT_TRUE(back);
        EXPECT_TRUE(std::equal(back->begin(), back->end(), part.begin(), part.end()));
      }
    }
  }
}

}  // namespace
