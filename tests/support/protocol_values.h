#pragma once
// Value forms of the report-server protocol, as the local report server
// reads and writes them: the request check and the password digest, the
// encoded text values, the date form and the text checksum.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace reportserver {

// The built-in check strings of the protocol. The program keeps the same
// values as the defaults of its settings; both sides must agree, so a test
// that changes one side's value sees every request refused.
struct ProtocolConstants {
  std::string request_check_prefix;  // 7 characters, before the checked text
  std::string password_salt;         // 19 characters, before the password
  std::string digest_suffix;         // 2 characters, after the text of both
};

// The one place where the server's defaults of those values are written.
ProtocolConstants DefaultProtocolConstants();

// Lower-case hexadecimal SHA-1 and SHA-256 of the bytes of a text.
std::string Sha1Hex(std::string_view text);
std::string Sha256Hex(std::string_view text);

// The 'check' member: SHA-1 of prefix, text and suffix.
std::string ComputeRequestCheck(const ProtocolConstants& constants, std::string_view text);

// The 'password' member: SHA-1 of salt, the password as typed and suffix.
std::string DigestPassword(const ProtocolConstants& constants, std::string_view password);

// An encoded text value: URL-safe Base64 of the UTF-8 bytes, no padding.
std::string EncodeServerValue(std::string_view text);

// Reads an encoded text value (URL-safe or standard alphabet, with or without
// padding). Empty or "null" gives an empty text; nullopt when it does not
// decode. Enciphered values ("~...") are not deciphered: nullopt.
std::optional<std::string> DecodeServerValue(std::string_view value);

// Standard Base64 with padding (the form of image graphics).
std::string EncodeBase64(std::string_view bytes);

// A date in the server's form "%yyyy-%mm-%dd %hh:%ii:%ss" (local time).
std::string FormatServerDate(std::time_t when);

// Normalises a seed date: "yyyy-mm-dd" gains " 00:00:00"; a full date stays;
// an empty text stays empty; nullopt when the text is no date.
std::optional<std::string> NormaliseServerDate(std::string_view text);

// CRC-32 of the text's characters as Windows-1252 bytes (the UTF-8 text is
// mapped first; a character outside that code page counts as "?"), as a
// signed 32-bit number: the checksum of report texts and image graphics.
std::int32_t TextChecksum(std::string_view utf8_text);

// ASCII lower case.
std::string LowerCase(std::string_view text);

// Reads the leading signed decimal number of a text; 0 when there is none.
std::int64_t LeadingNumber(std::string_view text);

// Compares two version texts by their dot-separated numeric parts
// ("10.0" is newer than "9.9"); a part that is not a number compares as text.
int CompareVersions(std::string_view a, std::string_view b);

}  // namespace reportserver
