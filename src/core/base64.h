#pragma once
// Base64 in the standard ("+", "/") and the URL-safe ("-", "_") alphabet,
// with or without "=" padding. The decoders read either alphabet.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

using ByteBlock = std::vector<std::uint8_t>;

enum class Base64Alphabet { Standard, UrlSafe };

// The bytes of a text, for the encoders and the digests.
inline std::span<const std::uint8_t> TextBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Base64Encode(std::span<const std::uint8_t> bytes, Base64Alphabet alphabet,
                         bool pad);

// URL-safe Base64 without padding: the form of server values and of image
// graphics. The empty text for no bytes.
std::string Base64EncodeBlock(std::span<const std::uint8_t> bytes);

// Standard Base64 with "=" padding: the form of stored enciphered texts.
std::string Base64EncodeBuffer(std::span<const std::uint8_t> bytes);

// Decodes Base64 of either alphabet, padded or not. TAB, LF and CR are
// skipped wherever they stand; decoding stops at the first "=". Gives none
// for an empty text, a character outside both alphabets, a last group of a
// single character, or nothing decoded.
std::optional<ByteBlock> Base64DecodeToNewBlock(std::string_view text);

// The same into an existing block: the number of bytes written, or 0 for an
// empty text, a failure, or bytes that do not fit into the block.
std::int32_t Base64DecodeToBuffer(std::string_view text, std::span<std::uint8_t> block);

}  // namespace core
