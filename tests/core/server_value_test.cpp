/*
 * Checks how texts become the one-line values exchanged with the server, and how they are read
 * back. A plain value is URL-safe Base64 without padding; an enciphered one starts with "~" and
 * depends on the account key, the secrets table and a global switch. Reading comes in two kinds:
 * the Try functions report failure, while the others turn it into an empty text. Keys stay set
 * between calls, so the order of the key calls within a test matters.
 */
#include "core/server_value.h"

#include "core/builtin_secrets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::DecodeServerValue;
using core::EncodeServerValue;
using core::TryDecodeServerValue;

constexpr const char* kLongText = "The quick brown fox jumps over";  // 30 bytes

// Keys, switch and secrets table are global, so they are put back both before and after each test;
// otherwise a key set here would leak into later tests.
class ServerValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::ClearValueKeys();
    core::SetServerEncryption(true);
    core::SetBuiltinSecrets(core::DefaultBuiltinSecrets());
  }
  void TearDown() override { SetUp(); }
};

TEST_F(ServerValueTest, EncodesThePlainForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"abc", "YWJj"}, {"???", "Pz8_"}, {"£", "wqM"}, {"ab", "YWI"}};
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(EncodeServerValue(text), value) << text;
    EXPECT_EQ(DecodeServerValue(value), text) << value;
  }
}

TEST_F(ServerValueTest, ReadsTheForgivingFormsOfAValue) {
  const std::pair<const char*, const char*> cases[] = {
      {"null", ""},          {"", ""},           {"  YWJj  ", "abc"}, {"Pz8_", "???"},
      {"Pz8/", "???"},       {"YWI=", "ab"},     {"YWI", "ab"},       {"~", ""},
      {"~   ", ""},          {"YQBi", "a"},  // a zero byte ends the text
  };
  for (const auto& [value, text] : cases) {
    const auto decoded = TryDecodeServerValue(value);
    ASSERT_TRUE(decoded) << value;
    EXPECT_EQ(*decoded, text) << value;
  }
  // "NULL" is Base64 like any other value, not the null form.
  EXPECT_NE(DecodeServerValue("NULL"), "");
}

TEST_F(ServerValueTest, TellsAFailedValueFromAnEmptyOne) {
  // In turn: a character outside the alphabet, a fifth character that holds only six bits, and
  // enciphered values of 3, 15 and 3 bytes, none of them a whole 16-byte block.
  for (const char* value : {"YW*j", "YWJjZ", "~YWJj", "~YWJjYWJjYWJjYWJjYWJj", " ~YWJj"}) {
    EXPECT_FALSE(TryDecodeServerValue(value)) << value;
    EXPECT_EQ(DecodeServerValue(value), "") << value;
  }
}

TEST_F(ServerValueTest, PlainValuesWithBadUtf8ReadWithReplacementCharacters) {
  EXPECT_EQ(DecodeServerValue("Yf9i"), "a\xEF\xBF\xBD" "b");  // "a", 0xFF, "b"
}

TEST_F(ServerValueTest, EnciphersLongTextsUnderTheAccountKey) {
  core::SetAccountKey("demo");
  // Checked against "openssl enc -aes-256-cbc -nopad" of the zero-filled text.
  EXPECT_EQ(EncodeServerValue(kLongText, true), "~vJYgM9act1JK8u8jcgIImdkEIuhKjig0F9zXcwbNUtQ");
  EXPECT_EQ(DecodeServerValue("~vJYgM9act1JK8u8jcgIImdkEIuhKjig0F9zXcwbNUtQ"), kLongText);
  // The 32 enciphered bytes take 43 characters, so one "=" would complete them; the extra one is
  // tolerated too.
  EXPECT_EQ(DecodeServerValue("~vJYgM9act1JK8u8jcgIImdkEIuhKjig0F9zXcwbNUtQ=="), kLongText);

  core::BuiltinSecrets secrets = core::DefaultBuiltinSecrets();
  // With key and text unchanged, a new initialisation vector alone must change the value, which
  // shows that it is read from the secrets table at each call.
  for (std::uint8_t i = 0; i < 16; ++i) secrets.serverValueIv[i] = i;
  core::SetBuiltinSecrets(secrets);
  EXPECT_EQ(EncodeServerValue(kLongText, true), "~N2W7GPl9D26s5UR5vAc1Vaw3q5MxNVKskmgTnaE00rk");
}

TEST_F(ServerValueTest, WritesThePlainFormWhenEncipheringIsNotPossible) {
  const std::string plain = EncodeServerValue(kLongText);
  EXPECT_EQ(EncodeServerValue(kLongText, true), plain);  // no account key yet
  core::SetAccountKey("demo");
  EXPECT_EQ(EncodeServerValue(kLongText, false), plain);
  // Enciphering starts at 20 bytes: this text has 19 and stays plain even with a key set, the next
  // has exactly 20.
  EXPECT_EQ(EncodeServerValue("nineteen bytes long", true), EncodeServerValue("nineteen bytes long"));
  EXPECT_EQ(EncodeServerValue("twenty bytes of text", true).front(), '~');
  core::SetServerEncryption(false);
  EXPECT_EQ(EncodeServerValue(kLongText, true), plain);
}

TEST_F(ServerValueTest, EncipheredRoundTrips) {
  core::SetAccountKey("Ab12cd");
  // The lengths cover both cases of filling: 32 bytes need none, while 1000 bytes are filled with
  // 8 zero bytes to 1008, which must be gone after reading.
  const std::string texts[] = {
      "exactly sixteen!exactly sixteen!",  // whole blocks: no zero bytes added
      "Élodie wrote 🎉 in her report, with ‘quotes’ and £5.",
      std::string(1000, 'x'),
  };
  for (const auto& text : texts) {
    const std::string value = EncodeServerValue(text, true);
    ASSERT_EQ(value.front(), '~');
    EXPECT_EQ(value.find('='), std::string::npos);
    const auto back = TryDecodeServerValue(value);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, text);
  }
}

TEST_F(ServerValueTest, AValueUnderAnotherKeyFailsInsteadOfGivingGarbage) {
  core::SetAccountKey("school-one");
  const std::string value = EncodeServerValue(std::string(200, 'r') + " report text", true);
  core::SetAccountKey("school-two");
  // Unlike a plain value with bad bytes, which reads with replacement characters, an enciphered
  // one is refused as a whole.
  EXPECT_FALSE(TryDecodeServerValue(value));
  // Truncated to a part block, the value cannot be deciphered at all.
  EXPECT_FALSE(TryDecodeServerValue(value.substr(0, 20)));
}

TEST_F(ServerValueTest, KeyRuleTrimsLowersAndUsesTheFirst32Characters) {
  // The first 32 characters end at "5"; the capitals at the end lie beyond the cut, so only the
  // length rule is tested here.
  const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789WXYZ";
  core::SetAccountKey(forty);
  const std::string value = EncodeServerValue(kLongText, true);
  core::SetAccountKey(forty.substr(0, 32));
  EXPECT_EQ(DecodeServerValue(value), kLongText);

  core::SetAccountKey("  MySchool  ");
  const std::string upper = EncodeServerValue(kLongText, true);
  core::SetAccountKey("myschool");
  EXPECT_EQ(EncodeServerValue(kLongText, true), upper);
  core::SetAccountKey("   ");  // an empty source leaves the key as it was
  EXPECT_EQ(EncodeServerValue(kLongText, true), upper);
}

TEST_F(ServerValueTest, ImportedValuesUseTheImportKey) {
  core::SetAccountKey("exportingschool");
  const std::string value = EncodeServerValue(kLongText, true);
  core::SetAccountKey("anotherschool");
  EXPECT_FALSE(core::TryDecodeImportedValue(value));  // import key not set yet
  // The import key follows the same lower-case rule as the account key, so it matches
  // "exportingschool". The account key stays "anotherschool", which shows that it plays no part in
  // reading imported values.
  core::SetImportKey("ExportingSchool");
  EXPECT_EQ(core::DecodeImportedValue(value), kLongText);
  EXPECT_EQ(core::DecodeImportedValue("YWJj"), "abc");
  EXPECT_EQ(core::DecodeImportedValue("null"), "");
}

TEST_F(ServerValueTest, LineMarkersHoldLineBreaksOnOneLine) {
  // The value itself holds the real line break. Only the decoded text carries markers, "§" for the
  // carriage return and "±" for the line feed, and encoding turns them back.
  const std::string value = EncodeServerValue("a\r\nb");
  EXPECT_EQ(core::DecodeServerTextWithLineMarkers(value), "a§±b");
  EXPECT_EQ(core::ConvertLineMarkersAndEncode("a§±b"), value);
  EXPECT_EQ(core::ConvertLineMarkersAndEncode(""), "");
  EXPECT_EQ(core::DecodeServerTextWithLineMarkers(""), "");
}

}  // namespace
