#include "core/checksum.h"

#include "core/base64.h"
#include "core/code_page.h"

#include <gtest/gtest.h>

namespace {

TEST(Checksum, TextChecksumIsTheSignedCrc32OfTheCodePageBytes) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"", 0},
      {"abc", 891568578},
      {"123456789", -873187034},
      {"£", static_cast<std::int32_t>(0x9ddd1ddfU)},  // the single byte 0xA3
  };
  for (const auto& [text, crc] : cases) EXPECT_EQ(core::TextChecksum(text), crc) << text;
}

TEST(Checksum, TextChecksumConvertsToWindows1252) {
  // "€" is 0x80 in the code page; a character it lacks counts as "?".
  EXPECT_EQ(core::TextChecksum("€5"), core::BufferChecksum(core::TextBytes("\x80" "5")));
  EXPECT_EQ(core::TextChecksum("Ω"), core::TextChecksum("?"));
  EXPECT_EQ(core::TextChecksum("🎉"), core::TextChecksum("??"));  // two UTF-16 code units
}

TEST(Checksum, Utf8ChecksumMatchesForAsciiOnly) {
  EXPECT_EQ(core::TextCrc32Utf8("Hello"), core::TextChecksum("Hello"));
  EXPECT_NE(core::TextCrc32Utf8("£"), core::TextChecksum("£"));
  EXPECT_EQ(core::TextCrc32Utf8(""), 0);
  EXPECT_EQ(core::BufferChecksum({}), 0);
}

TEST(Checksum, Sha1HexDigests) {
  EXPECT_EQ(core::Sha1HexOfText("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(core::Sha1HexOfText(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(CodePage, MapsWindows1252BothWays) {
  EXPECT_EQ(core::ToWindows1252("a£é€…Ÿ"), "a\xA3\xE9\x80\x85\x9F");
  EXPECT_EQ(core::FromWindows1252("a\xA3\xE9\x80\x85\x9F"), "a£é€…Ÿ");
  EXPECT_EQ(core::ToWindows1252("Ωx"), "?x");
  // Every byte reads as a character that converts back to the same byte.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(core::ToWindows1252(core::FromWindows1252(all)), all);
}

}  // namespace
