#pragma once
// Checksums and digests compared with and sent to the report server. The
// checksum is the standard CRC-32 (zlib, PNG), kept as a signed 32-bit value
// and written in signed decimal: the checksum of "123456789" is -873187034.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace core {

// CRC-32 of the text's characters as Windows-1252 bytes (one per UTF-16 code
// unit, "?" for a character the code page lacks): the checksum of report
// texts and image graphics. 0 for the empty text.
std::int32_t TextChecksum(std::string_view text);

// CRC-32 of a block of bytes; 0 for no bytes.
std::int32_t BufferChecksum(std::span<const std::uint8_t> bytes);

// CRC-32 of the text's UTF-8 bytes (the spelling dictionary's word index).
std::int32_t TextCrc32Utf8(std::string_view text);

// SHA-1 of the text's UTF-8 bytes as 40 lower-case hexadecimal digits;
// empty when libcrypto cannot be loaded.
std::string Sha1HexOfText(std::string_view text);
// SHA-256 likewise, as 64 digits.
std::string Sha256HexOfText(std::string_view text);

}  // namespace core
