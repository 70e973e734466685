/*
 * Computes CRC-32 checksums with zlib and SHA digests with libcrypto. The two CRCs of a text
 * differ in the bytes they see: one converts to Windows-1252 first, the other takes the bytes as
 * given. Both SHA functions share one helper, which needs Crypto() to succeed.
 */
#include "core/checksum.h"

#include "core/base64.h"
#include "core/code_page.h"
#include "core/crypto_library.h"

#include <zlib.h>

namespace core {

std::int32_t BufferChecksum(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return 0;
  const auto crc = crc32_z(crc32_z(0L, Z_NULL, 0), bytes.data(), bytes.size());
  // Narrowed to 32 bits first, since uLong may be wider; 0xCBF43926 then becomes -873187034.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(crc));
}

std::int32_t TextChecksum(std::string_view text) {
  if (text.empty()) return 0;
  // Converted a few kilobytes at a time, without a copy of the whole text.
  uLong crc = crc32_z(0L, Z_NULL, 0);
  char chunk[4096];
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t n = ConvertToWindows1252(text, pos, chunk, sizeof chunk);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(chunk), n);
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(crc));
}

std::int32_t TextCrc32Utf8(std::string_view text) { return BufferChecksum(TextBytes(text)); }

namespace {

// One of the table's digest methods (EVP_sha1, EVP_sha256).
using DigestMethod = decltype(CryptoApi::EVP_sha1) CryptoApi::*;

// The digest in hexadecimal; empty when libcrypto cannot make it.
std::string DigestHex(std::string_view text, DigestMethod method) {
  const CryptoApi* api = Crypto();
  if (api == nullptr) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (api->EVP_Digest(text.data(), text.size(), digest, &size, (api->*method)(), nullptr) != 1 || size == 0) {
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: byte 0xA9 gives "a9".
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

}  // namespace

std::string Sha1HexOfText(std::string_view text) { return DigestHex(text, &CryptoApi::EVP_sha1); }

std::string Sha256HexOfText(std::string_view text) { return DigestHex(text, &CryptoApi::EVP_sha256); }

}  // namespace core
