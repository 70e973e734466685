#pragma once
// UTF-8 walking, UTF-16 conversion and case mapping shared by the text
// helpers, the codecs and the checksums. Texts are UTF-8 std::string; a byte
// sequence that is not valid UTF-8 reads as U+FFFD, one per bad byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Reads the code point at text[pos] and moves pos past it. An invalid or
// truncated sequence gives U+FFFD and moves pos on by one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of a code point (a surrogate or a value beyond
// U+10FFFF is written as U+FFFD).
void AppendUtf8(std::string& out, char32_t cp);

// Calls f(cp) for every code point of a UTF-8 text.
template <class F>
void ForEachCodePoint(std::string_view text, F&& f) {
  std::size_t pos = 0;
  while (pos < text.size()) f(NextCodePoint(text, pos));
}

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// The bytes read as UTF-8 with every invalid sequence replaced by U+FFFD.
std::string SanitiseUtf8(std::string_view bytes);

// The number of UTF-16 code units of a text (two for a code point above U+FFFF).
std::size_t Utf16Length(std::string_view text);

// A text as UTF-16 code units, and back (a lone surrogate reads as U+FFFD).
std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view units);

// A text as code points, and back (a code point that is no character is
// written as U+FFFD).
std::u32string ToUtf32(std::string_view text);
std::string FromUtf32(std::u32string_view text);

// Simple (one-to-one) Unicode case mapping of a code point; ASCII alone when
// the system has no UTF-8 character tables.
char32_t ToUpperCodePoint(char32_t cp);
char32_t ToLowerCodePoint(char32_t cp);

// ASCII-only case folding, for the filters whose sets are plain ASCII.
constexpr char32_t AsciiLower(char32_t cp) {
  return (cp >= U'A' && cp <= U'Z') ? cp + 32 : cp;
}

// Whole texts in upper or lower case.
std::string ToUpperText(std::string_view text);
std::string ToLowerText(std::string_view text);

// The text without blanks (code 32) at either end.
std::string_view TrimBlanks(std::string_view text);

// True for a code point that shows as blank space or nothing: the Unicode
// white space (tab, line ends, the no-break space U+00A0, the typographic
// spaces U+2000 to U+200A, U+3000 and the others) and the zero-width space
// and no-break space (U+200B, U+FEFF).
bool IsWhiteSpaceCodePoint(char32_t cp);

// The text without white space of any kind (IsWhiteSpaceCodePoint) at
// either end: for keys typed or pasted from other programs, such as a UPN.
std::string_view TrimWhiteSpace(std::string_view text);

// A UPN as every import matches pupils by it: white space of every kind
// trimmed (TrimWhiteSpace), upper case; inner blanks count.
std::string UpnKey(std::string_view upn);

}  // namespace core
