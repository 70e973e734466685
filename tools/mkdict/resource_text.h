#pragma once
// Text helpers shared by the generators of the packed word lists.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mkdict {

// A UTF-8 text as Latin-1 bytes; empty when a character is not printable
// Latin-1 (a control character, or a code point above U+00FF), or when the
// text is not well-formed UTF-8.
std::optional<std::string> Utf8ToLatin1(std::string_view utf8);

// The lines of a text without their line ends (LF or CR LF).
std::vector<std::string_view> SplitLines(std::string_view text);

// Reads a whole file; empty optional when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes bytes to a file through a temporary file beside it, so that a
// failed run never leaves a half-written output; false on failure.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace mkdict
