#include "core/stored_cipher.h"

#include "core/base64.h"
#include "core/builtin_secrets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StoredCipher, StoresTextsAsEarlierFilesHoldThem) {
  // Reference values of the stored form under the program key.
  EXPECT_EQ(core::EncipherWithProgramKey("abc"), "o3PAmZxO");
  EXPECT_EQ(core::EncipherWithProgramKey("p@ssw0rd £€"), "snPimYxOzrJibae6IuAqBpxaxNregQ==");
  EXPECT_EQ(core::DecipherWithProgramKey("snPimYxOzrJibae6IuAqBpxaxNregQ=="), "p@ssw0rd £€");
  // One character is two bytes: four Base64 characters ending in "=".
  EXPECT_EQ(core::EncipherWithProgramKey("x"), "unM=");
}

TEST(StoredCipher, RoundTripsUnderAnyKey) {
  for (const char* key : {"Trellismondova", "k", "\u0100ab", "ключ"}) {
    for (const char* text : {"a", "proxy password", "Ünïcödé ✓ 🎉", "with\r\nbreaks"}) {
      EXPECT_EQ(core::DecipherText(core::EncipherText(text, key), key), text) << key << " " << text;
    }
  }
}

TEST(StoredCipher, KeyScheduleWalksTheKeysUtf16Bytes) {
  // A first character below 256 repeats that byte: the key's first letter
  // alone enciphers alike.
  EXPECT_EQ(core::EncipherText("secret", "Trellismondova"), core::EncipherText("secret", "T"));
  // A first character of 256 or above walks on into the key.
  EXPECT_EQ(core::EncipherText("secret", "\u0100ab"), "rXkt/nrk71MjX4Yz");
  EXPECT_NE(core::EncipherText("secret", "\u0100ab"), core::EncipherText("secret", "\u0100cd"));
}

TEST(StoredCipher, EmptyInputsAndBadStoredTextsGiveTheEmptyText) {
  EXPECT_EQ(core::EncipherText("", "key"), "");
  EXPECT_EQ(core::EncipherText("text", ""), "");
  EXPECT_EQ(core::DecipherText("", "key"), "");
  EXPECT_EQ(core::DecipherText("unM=", ""), "");
  EXPECT_EQ(core::DecipherText("not base64!", "key"), "");
  std::uint8_t bytes[2] = {1, 2};
  EXPECT_FALSE(core::Rc4Transform(bytes, ""));
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 2);
}

// A stored value whose bytes are odd in number: the last byte is the low byte
// of a last character whose high byte is zero.
TEST(StoredCipher, AnOddLastByteIsALastCharacter) {
  struct Case {
    std::vector<std::uint8_t> plain;
    const char* text;
  };
  for (const Case& c : {Case{{0x61, 0x00, 0x62}, "ab"}, Case{{0x41}, "A"}, Case{{0x61, 0x00, 0x00}, "a"},
                        Case{{0xAC, 0x20, 0xE9}, "\xE2\x82\xAC\xC3\xA9"}}) {
    std::vector<std::uint8_t> bytes = c.plain;
    ASSERT_TRUE(core::Rc4Transform(bytes, "Trellismondova"));
    EXPECT_EQ(core::DecipherText(core::Base64EncodeBuffer(bytes), "Trellismondova"), c.text);
  }
}

TEST(StoredCipher, ProgramKeyComesFromTheSecretsTable) {
  core::BuiltinSecrets secrets = core::DefaultBuiltinSecrets();
  secrets.storedTextKey = "Other";
  core::SetBuiltinSecrets(secrets);
  const std::string stored = core::EncipherWithProgramKey("abc");
  EXPECT_NE(stored, "o3PAmZxO");
  EXPECT_EQ(core::DecipherWithProgramKey(stored), "abc");
  core::SetBuiltinSecrets(core::DefaultBuiltinSecrets());
  EXPECT_EQ(core::EncipherWithProgramKey("abc"), "o3PAmZxO");
}

}  // namespace
