#pragma once
// The 8-bit ANSI code page of Western Windows systems (Windows-1252), which
// the checksums of report texts, the cipher keys and the preference files
// without a byte-order mark are made with.
#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// The Windows-1252 byte of a code point, or '?' when the code page lacks it.
char ToWindows1252Char(char32_t cp);

// A UTF-8 text as Windows-1252 bytes, one byte per UTF-16 code unit: a
// character the code page lacks becomes "?", and a character beyond U+FFFF
// (two code units) becomes "??".
std::string ToWindows1252(std::string_view utf8);

// Converts from utf8[pos] on into out, as far as room allows, and moves pos
// past what was converted; gives the number of bytes written. The whole text
// never needs more bytes than its UTF-8 form.
std::size_t ConvertToWindows1252(std::string_view utf8, std::size_t& pos, char* out, std::size_t room);

// Windows-1252 bytes as a UTF-8 text.
std::string FromWindows1252(std::string_view bytes);

}  // namespace core
