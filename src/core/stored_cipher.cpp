#include "core/stored_cipher.h"

#include "core/base64.h"
#include "core/builtin_secrets.h"
#include "core/crypto_library.h"
#include "core/unicode_text.h"

#include <array>
#include <utility>
#include <vector>

namespace core {

namespace {

std::vector<std::uint8_t> Utf16LeBytes(std::u16string_view units) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

}  // namespace

bool Rc4Transform(std::span<std::uint8_t> bytes, std::string_view key) {
  if (key.empty()) return false;
  // The key's bytes as they lie in memory: UTF-16LE with a zero terminator.
  // The schedule walks them and starts over at every zero byte, so a key
  // whose first character is below 256 gives that character for every K[i].
  std::vector<std::uint8_t> keyBytes = Utf16LeBytes(ToUtf16(key));
  keyBytes.push_back(0);
  keyBytes.push_back(0);
  std::array<std::uint8_t, 256> s{};
  std::array<std::uint8_t, 256> k{};
  std::size_t p = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    s[i] = static_cast<std::uint8_t>(i);
    if (keyBytes[p] == 0) p = 0;
    k[i] = keyBytes[p++];
  }
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + s[i] + k[i]);
    std::swap(s[i], s[j]);
  }
  std::uint8_t a = 0;
  j = 0;
  for (auto& byte : bytes) {
    a = static_cast<std::uint8_t>(a + 1);
    j = static_cast<std::uint8_t>(j + s[a]);
    std::swap(s[a], s[j]);
    byte ^= s[static_cast<std::uint8_t>(s[a] + s[j])];
  }
  WipeSecret(keyBytes.data(), keyBytes.size());
  WipeSecret(k.data(), k.size());
  WipeSecret(s.data(), s.size());
  return true;
}

std::string EncipherText(std::string_view text, std::string_view key) {
  if (text.empty() || key.empty()) return {};
  std::vector<std::uint8_t> bytes = Utf16LeBytes(ToUtf16(text));
  Rc4Transform(bytes, key);
  return Base64EncodeBuffer(bytes);
}

std::string DecipherText(std::string_view stored, std::string_view key) {
  if (stored.empty() || key.empty()) return {};
  auto block = Base64DecodeToNewBlock(stored);
  if (!block) return {};
  Rc4Transform(*block, key);
  // Read as UTF-16LE up to the first zero unit; an odd last byte is the low
  // byte of a last unit whose high byte is zero.
  std::u16string units;
  for (std::size_t i = 0; i < block->size(); i += 2) {
    const unsigned high = i + 1 < block->size() ? (*block)[i + 1] : 0;
    const auto u = static_cast<char16_t>((*block)[i] | (high << 8));
    if (u == 0) break;
    units.push_back(u);
  }
  WipeSecret(block->data(), block->size());
  std::string text = FromUtf16(units);
  WipeSecret(units.data(), units.size() * sizeof(char16_t));
  return text;
}

std::string EncipherWithProgramKey(std::string_view text) {
  return EncipherText(text, BuiltinSecretsInForce()->storedTextKey);
}

std::string DecipherWithProgramKey(std::string_view stored) {
  return DecipherText(stored, BuiltinSecretsInForce()->storedTextKey);
}

}  // namespace core
