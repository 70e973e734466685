// The value forms of the protocol as the server writes and reads them.

#include <gtest/gtest.h>

#include "support/protocol_values.h"

namespace reportserver {
namespace {

// The published SHA-1 of "abc" anchors the digest itself; the later lines only check how the
// pieces are joined.
TEST(ProtocolValues, DigestsAreSha1OfTheFixedStringsAndTheText) {
  EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  const ProtocolConstants c = DefaultProtocolConstants();
  EXPECT_EQ(c.request_check_prefix.size(), 7u);
  EXPECT_EQ(c.password_salt.size(), 19u);
  EXPECT_EQ(c.digest_suffix.size(), 2u);
  EXPECT_EQ(ComputeRequestCheck(c, "hwright"), Sha1Hex(c.request_check_prefix + "hwright" + c.digest_suffix));
  EXPECT_EQ(DigestPassword(c, "Blåbær-7A"), Sha1Hex(c.password_salt + "Blåbær-7A" + c.digest_suffix));
  // Guards against folding the case of a password before it is hashed.
  EXPECT_NE(DigestPassword(c, "Secret"), DigestPassword(c, "secret"));
}

TEST(ProtocolValues, EncodedValuesAreUrlSafeBase64WithoutPadding) {
  struct Case {
    std::string_view text;
    std::string_view encoded;
  };
  // The lengths cover no rest, one byte and two bytes over, and the last text yields a '_' where
  // the standard alphabet has '/'.
  for (const Case& c : {Case{"", ""}, Case{"a", "YQ"}, Case{"ab", "YWI"}, Case{"abc", "YWJj"},
                        Case{"Szabó ~?>", "U3phYsOzIH4_Pg"}}) {
    EXPECT_EQ(EncodeServerValue(c.text), c.encoded);
    EXPECT_EQ(DecodeServerValue(c.encoded), std::string(c.text));
  }
  EXPECT_EQ(DecodeServerValue("U3phYsOzIH4/Pg=="), "Szabó ~?>");  // standard alphabet, padded
  EXPECT_EQ(DecodeServerValue("null"), "");
  // Eleven characters pass the length check, so it is the space that makes this fail.
  EXPECT_EQ(DecodeServerValue("not base64!"), std::nullopt);
  EXPECT_EQ(DecodeServerValue("~QUJD"), std::nullopt);  // enciphered: not the server's to read
  EXPECT_EQ(EncodeBase64("ab"), "YWI=");
}

TEST(ProtocolValues, TextChecksumIsCrc32OfTheWindows1252Bytes) {
  // The standard CRC-32 check value 0xCBF43926 has its top bit set, so as a signed number it is
  // 3421780262 - 4294967296.
  EXPECT_EQ(TextChecksum("123456789"), -873187034);
  EXPECT_EQ(TextChecksum("abc"), 891568578);
  EXPECT_EQ(TextChecksum("café €"), 1538418392);  // é and € as single bytes
  // The same three-byte character comes twice, and each counts as one "?", so the sum is that of
  // "caf? ?".
  EXPECT_EQ(TextChecksum("caf\xe6\x97\xa5 \xe6\x97\xa5"), -1989639865);  // outside the code page: "?"
}

TEST(ProtocolValues, DatesAndNumbers) {
  EXPECT_EQ(NormaliseServerDate("2012-06-05"), "2012-06-05 00:00:00");
  EXPECT_EQ(NormaliseServerDate("2024-09-02 09:15:00"), "2024-09-02 09:15:00");
  EXPECT_EQ(NormaliseServerDate(""), "");
  EXPECT_EQ(NormaliseServerDate("5/6/2012"), std::nullopt);
  // Only the length is checked, because the text itself depends on the machine's time zone.
  EXPECT_EQ(FormatServerDate(0).size(), 19u);
  EXPECT_EQ(LeadingNumber("-12abc"), -12);
  EXPECT_EQ(LeadingNumber("x"), 0);
}

TEST(ProtocolValues, VersionsCompareByTheirNumbers) {
  // As text "9" would sort after "10"; only a comparison by number gives this order.
  EXPECT_LT(CompareVersions("9.9", "10.0"), 0);
  EXPECT_EQ(CompareVersions("1.2.0", "1.2.0"), 0);
  // The shorter version runs out of parts first and counts as older.
  EXPECT_LT(CompareVersions("1.2", "1.2.1"), 0);
  EXPECT_GT(CompareVersions("2.0.10", "2.0.9"), 0);
  // "0a" and "0b" are not wholly numeric, so their letters decide.
  EXPECT_LT(CompareVersions("1.0a", "1.0b"), 0);
}

}  // namespace
}  // namespace reportserver
