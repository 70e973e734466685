#include "core/code_page.h"

#include "core/unicode_text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace core {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals
// Latin-1. The five bytes the code page leaves unassigned (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the control characters of the same number, as Windows
// converts them.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char ToWindows1252Char(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

std::size_t ConvertToWindows1252(std::string_view utf8, std::size_t& pos, char* out, std::size_t room) {
  std::size_t n = 0;
  while (pos < utf8.size() && n < room) {
    // A run of plain ASCII is the same in both forms.
    std::size_t run = pos;
    const std::size_t runEnd = pos + std::min(room - n, utf8.size() - pos);
    while (run < runEnd && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
    if (run > pos) {
      std::memcpy(out + n, utf8.data() + pos, run - pos);
      n += run - pos;
      pos = run;
      continue;
    }
    std::size_t next = pos;
    const char32_t cp = NextCodePoint(utf8, next);
    if (cp > 0xFFFF) {
      if (room - n < 2) break;
      out[n++] = '?';
      out[n++] = '?';
    } else {
      out[n++] = ToWindows1252Char(cp);
    }
    pos = next;
  }
  return n;
}

std::string ToWindows1252(std::string_view utf8) {
  std::string out(utf8.size(), '\0');
  std::size_t pos = 0;
  out.resize(ConvertToWindows1252(utf8, pos, out.data(), out.size()));
  return out;
}

std::string FromWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    AppendUtf8(out, (b >= 0x80 && b < 0xA0) ? char32_t{kHighControls[b - 0x80]} : char32_t{b});
  }
  return out;
}

}  // namespace core
