/*
 * Reads and writes UTF-8 one code point at a time and builds conversion, case mapping and trimming
 * on that. Text goes in through NextCodePoint, which moves on by at least one byte and turns a bad
 * byte into U+FFFD, and comes out through AppendUtf8, which writes well-formed sequences only. A
 * text passed through both is therefore valid UTF-8, whatever bytes it held before. The one piece
 * of shared state is the locale handle behind the case mapping of characters beyond ASCII.
 */
#include "core/unicode_text.h"

#include <locale.h>
#include <wctype.h>

#include <cstring>

namespace core {

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The C library's UTF-8 character tables, opened once; null when missing.
locale_t Utf8Locale() {
  // Systems spell the name of this locale differently, so a second spelling is tried. The handle
  // is kept until the program ends.
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

// The reserved size is a first guess: a bad byte grows to the three bytes of U+FFFD.
template <class Map>
std::string MapText(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t cp) { AppendUtf8(out, map(cp)); });
  return out;
}

}  // namespace

// The caller must make sure that pos is below text.size(). For the bytes E2 82 AC the lead byte
// leaves 2, the next byte makes 0x82 and the last 0x20AC, and pos moves on by three.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // C0 and C1 could only start overlong forms of ASCII, and F5 upwards would pass U+10FFFF, so
  // they end in the last branch together with stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacementCharacter;
  }
  // Only the lead byte is given up, so what follows is read afresh: E2 41 gives U+FFFD and then
  // "A".
  if (pos + len > text.size()) {
    ++pos;
    return kReplacementCharacter;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[pos + k]);
    if (!IsContinuation(b)) {
      ++pos;
      return kReplacementCharacter;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // The bit patterns alone still admit overlong forms and surrogates: E0 80 80 gives 0, below the
  // least value 0x800 for three bytes, and ED A0 80 gives 0xD800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacementCharacter;
  }
  pos += len;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Plain ASCII eight bytes at a time.
    if (pos + 8 <= bytes.size()) {
      std::uint64_t word;
      // A copy is used because the bytes at pos need not be aligned for a 64-bit read. The mask
      // tests the top bit of each byte, so the byte order of the machine does not matter.
      std::memcpy(&word, bytes.data() + pos, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        pos += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    const char32_t cp = NextCodePoint(bytes, pos);
    // U+FFFD itself is three bytes long; a one-byte step means a bad byte.
    if (cp == kReplacementCharacter && pos - start == 1) return false;
  }
  return true;
}

std::string SanitiseUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return MapText(bytes, [](char32_t cp) { return cp; });
}

std::size_t Utf16Length(std::string_view text) {
  std::size_t n = 0;
  ForEachCodePoint(text, [&](char32_t cp) { n += cp > 0xFFFF ? 2 : 1; });
  return n;
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t cp) {
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower ten 0xDE00.
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  });
  return out;
}

std::string FromUtf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

std::u32string ToUtf32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t cp) { out.push_back(cp); });
  return out;
}

std::string FromUtf32(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) AppendUtf8(out, cp);
  return out;
}

char32_t ToUpperCodePoint(char32_t cp) {
  if (cp < 0x80) return (cp >= U'a' && cp <= U'z') ? cp - 32 : cp;
  if (locale_t loc = Utf8Locale()) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), loc));
  return cp;
}

char32_t ToLowerCodePoint(char32_t cp) {
  if (cp < 0x80) return AsciiLower(cp);
  if (locale_t loc = Utf8Locale()) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), loc));
  return cp;
}

std::string ToUpperText(std::string_view text) { return MapText(text, ToUpperCodePoint); }

std::string ToLowerText(std::string_view text) { return MapText(text, ToLowerCodePoint); }

// The result points into text, so it must not outlive the string behind it.
std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool IsWhiteSpaceCodePoint(char32_t cp) {
  switch (cp) {
    case U'\t': case U'\n': case 0x0B: case 0x0C: case U'\r': case U' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
    case 0x200B: case 0xFEFF:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view TrimWhiteSpace(std::string_view text) {
  std::size_t begin = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    if (!IsWhiteSpaceCodePoint(NextCodePoint(text, pos))) break;
    begin = pos;
  }
  // The walk goes forwards because sequences are decoded from their lead byte. For " a b " begin
  // is 1 and end moves to 2 and then to 4, which keeps the inner blank; a text of white space
  // alone leaves end at begin and gives an empty view.
  std::size_t end = begin;  // past the last code point that is not white space
  for (std::size_t pos = begin; pos < text.size();)
    if (!IsWhiteSpaceCodePoint(NextCodePoint(text, pos))) end = pos;
  return text.substr(begin, end - begin);
}

std::string UpnKey(std::string_view upn) { return ToUpperText(TrimWhiteSpace(upn)); }

}  // namespace core
