#pragma once
// The cipher of texts kept in the program's own files (the proxy password of
// "proxy.txt"): RC4 with the program's own key schedule over the text's
// UTF-16LE bytes, then standard Base64 with "=" padding. Its key schedule
// repeats a single key byte for most keys, so it only keeps a text from being
// read at a glance; the files it writes must stay readable as they are.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace core {

// Transforms the bytes in place under the key text (in its UTF-16LE form);
// false, with the bytes untouched, for an empty key. Enciphers and deciphers.
bool Rc4Transform(std::span<std::uint8_t> bytes, std::string_view key);

// The stored form of a text under a key; empty for an empty text or key.
std::string EncipherText(std::string_view text, std::string_view key);

// The text held by a stored form; empty for an empty input, an empty key or
// an input that does not decode.
std::string DecipherText(std::string_view stored, std::string_view key);

// The same under the program key of the secrets table.
std::string EncipherWithProgramKey(std::string_view text);
std::string DecipherWithProgramKey(std::string_view stored);

}  // namespace core
