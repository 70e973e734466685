/*
 * Turns texts into digests, encoded values, dates and checksums and back, working on its arguments
 * alone apart from the time zone. Both protocol digests wrap the text in the caller's constants
 * and go through one hex digest helper, and both Base64 encoders share one routine that takes the
 * alphabet and the padding as arguments. The text checksum runs UTF-8 through a code point reader
 * and a Windows-1252 mapper before zlib sees the bytes. Readers that can refuse their input return
 * nullopt, which callers must keep apart from a valid empty text.
 */
#include "support/protocol_values.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

namespace reportserver {

ProtocolConstants DefaultProtocolConstants() {
  return ProtocolConstants{
      .request_check_prefix = "vQ7rpcK",
      .password_salt = "vlt-pw-salt-2f9c41e",
      .digest_suffix = "!z",
  };
}

namespace {

// A failed digest gives an empty text, which cannot be mistaken for a real one: SHA-1 fills 40
// characters and SHA-256 fills 64.
std::string DigestHex(const EVP_MD* md, std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, md, nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

constexpr std::string_view kStandardAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Base64(std::string_view bytes, std::string_view alphabet, bool pad) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap round for texts shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts to uint8_t keep a byte above 0x7F from being sign-extended over its neighbours
    // where char is signed.
    const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes are left, placed at the top of the 24 bits as in a full group. For "a"
    // (0x61) the digits are 24 and 16, giving "YQ"; two bytes need a third digit.
    uint32_t v = uint8_t(bytes[i]) << 16;
    if (rest == 2) v |= uint8_t(bytes[i + 1]) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    if (rest == 2) out += alphabet[(v >> 6) & 63];
    if (pad) out.append(rest == 1 ? "==" : "=");
  }
  return out;
}

// Takes both alphabets at once, so a decoder need not know which one wrote the value; -1 marks any
// other character, '=' included.
int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Windows-1252 bytes 0x80 to 0x9F, by the Unicode character they stand for.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Characters below 0x80 and from 0xA0 to 0xFF have the same number in both sets. The rest are
// looked up by position: U+20AC is entry 0 and becomes 0x80. Zero entries mark bytes without a
// character.
unsigned char Cp1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (size_t i = 0; i < kCp1252High.size(); ++i) {
    if (kCp1252High[i] != 0 && kCp1252High[i] == c) return static_cast<unsigned char>(0x80 + i);
  }
  return '?';
}

// Decodes one UTF-8 sequence at text[i]; a malformed byte reads as itself.
char32_t NextCodePoint(std::string_view text, size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i++]);
  // The lead byte tells how many bytes follow; ASCII and stray continuation bytes get 0 and are
  // returned as they are.
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + extra > text.size()) return b0;
  // The mask leaves the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three following
  // bytes. For C3 A9 that is 3, then 3 * 64 + 0x29 = 0xE9.
  char32_t c = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    // Here i has moved past the lead byte only, so the bytes after a broken sequence are read
    // again on their own.
    if ((b & 0xC0) != 0x80) return b0;
    c = (c << 6) | (b & 0x3F);
  }
  i += extra;
  return c;
}

}  // namespace

std::string Sha1Hex(std::string_view text) { return DigestHex(EVP_sha1(), text); }
std::string Sha256Hex(std::string_view text) { return DigestHex(EVP_sha256(), text); }

std::string ComputeRequestCheck(const ProtocolConstants& constants, std::string_view text) {
  // The text is copied into a string because the prefix cannot be joined to a string_view with +.
  return Sha1Hex(constants.request_check_prefix + std::string(text) + constants.digest_suffix);
}

std::string DigestPassword(const ProtocolConstants& constants, std::string_view password) {
  return Sha1Hex(constants.password_salt + std::string(password) + constants.digest_suffix);
}

std::string EncodeServerValue(std::string_view text) { return Base64(text, kUrlAlphabet, false); }

std::string EncodeBase64(std::string_view bytes) { return Base64(bytes, kStandardAlphabet, true); }

std::optional<std::string> DecodeServerValue(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.empty() || value == "null") return std::string();
  // Refused apart from an empty value, so that a caller can tell an enciphered text from no text.
  if (value.front() == '~') return std::nullopt;
  while (!value.empty() && value.back() == '=') value.remove_suffix(1);
  // A single digit over carries 6 bits, too few for a byte, so no encoder leaves one. This must
  // follow the removal of the padding, which would change the count.
  if (value.size() % 4 == 1) return std::nullopt;
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : value) {
    const int d = Base64Digit(c);
    if (d < 0) return std::nullopt;
    // Old bits fall off the top of acc harmlessly: at most 12 are still wanted at a time. For
    // "YQ", 24 * 64 + 16 = 1552, and dropping the 4 spare bits gives 97, "a".
    acc = (acc << 6) | uint32_t(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::string FormatServerDate(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
  return buffer;
}

std::optional<std::string> NormaliseServerDate(std::string_view text) {
  if (text.empty()) return std::string();
  // Checks the bounds itself, so a range running past the end is simply no match.
  auto digits = [&](size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i) {
      if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    }
    return true;
  };
  // The length test comes first and guards the direct indexing after it.
  const bool day = text.size() >= 10 && digits(0, 4) && text[4] == '-' && digits(5, 2) &&
                   text[7] == '-' && digits(8, 2);
  if (!day) return std::nullopt;
  if (text.size() == 10) return std::string(text) + " 00:00:00";
  const bool time = text.size() == 19 && text[10] == ' ' && digits(11, 2) && text[13] == ':' &&
                    digits(14, 2) && text[16] == ':' && digits(17, 2);
  if (!time) return std::nullopt;
  return std::string(text);
}

std::int32_t TextChecksum(std::string_view utf8_text) {
  std::vector<unsigned char> bytes;
  bytes.reserve(utf8_text.size());
  for (size_t i = 0; i < utf8_text.size();) bytes.push_back(Cp1252Byte(NextCodePoint(utf8_text, i)));
  // The inner call yields zlib's starting value; an empty text therefore has checksum 0.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size()));
  return static_cast<std::int32_t>(static_cast<uint32_t>(crc));
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Plain ranges instead of tolower keep the result free of the locale and leave UTF-8 bytes
    // untouched.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::int64_t LeadingNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::int64_t value = 0;
  // from_chars reads a minus sign but not a plus sign, so the plus is dropped beforehand.
  if (text.starts_with('+')) text.remove_prefix(1);
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for 64 bits also gives 0.
  return result.ec == std::errc() ? value : 0;
}

int CompareVersions(std::string_view a, std::string_view b) {
  while (!a.empty() || !b.empty()) {
    const size_t ea = std::min(a.find('.'), a.size());
    const size_t eb = std::min(b.find('.'), b.size());
    const std::string_view pa = a.substr(0, ea);
    const std::string_view pb = b.substr(0, eb);
    std::int64_t na = 0;
    std::int64_t nb = 0;
    // A part counts as a number only when from_chars stops at its very end, so "0a" is compared as
    // text.
    const bool numeric =
        std::from_chars(pa.data(), pa.data() + pa.size(), na).ptr == pa.data() + pa.size() &&
        std::from_chars(pb.data(), pb.data() + pb.size(), nb).ptr == pb.data() + pb.size();
    // An empty part passes the test above, since nothing is left unread, and must go to the text
    // comparison. There a missing part sorts before a present one: "1.2" is older than "1.2.0".
    if (numeric && !pa.empty() && !pb.empty()) {
      if (na != nb) return na < nb ? -1 : 1;
    } else if (pa != pb) {
      return pa < pb ? -1 : 1;
    }
    // The last part has no dot after it, so the step is capped at what remains.
    a.remove_prefix(std::min(ea + 1, a.size()));
    b.remove_prefix(std::min(eb + 1, b.size()));
  }
  return 0;
}

}  // namespace reportserver
