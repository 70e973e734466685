// Numbers, strings, names, dates, byte order, ASCII85 and the 8-bit text
// conversion of the PDF writer.

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "pdf/writer_state.h"

namespace pdf {

// Turns numbers, text, dates and raw bytes into the forms the PDF writer puts into its output.
// Text arrives as UTF-8 and mostly passes through Utf8ToUtf16 first; from there it becomes
// Windows-1252 bytes, octal escapes or two-byte units, depending on the caller's need. Literal
// strings and page text share one escape table, so both protect parentheses and backslashes alike.
// PdfEscapeText also reads the current font from the document state to choose one or two bytes per
// character. PdfAscii85Stream works on a whole buffer and replaces it only when the encoding
// succeeds.
std::string FormatDecimalPoint(double value, int decimals) {
  // PDF has no notation for NaN or infinity, so they are written as zero with the requested
  // decimals.
  if (!std::isfinite(value)) value = 0;
  // The largest double has 309 digits before the point; with sign and point that leaves room for
  // 89 decimals. A longer result makes to_chars report an error, and the answer is then "0".
  char text[400];
  // std::to_chars never consults the C locale, so the point is always ".".
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                 decimals);
  if (ec != std::errc()) return "0";
  std::string result(text, end);
  // A negative value that rounds to zero is written without its sign.
  if (result.front() == '-' && result.find_first_not_of("-0.") == std::string::npos) {
    // With two decimals, -0.004 arrives here as "-0.00" and leaves as "0.00". A text such as
    // "-0.01" holds another digit and keeps its sign.
    result.erase(0, 1);
  }
  return result;
}

// Returns a copy because the storage behind localeconv can change with a later call or a change of
// locale.
std::string LocaleDecimalSeparator() {
  const std::lconv* conventions = std::localeconv();
  if (conventions == nullptr || conventions->decimal_point == nullptr) return {};
  return conventions->decimal_point;
}

// The lowest digit is found first, so each new one goes in front: 233 yields 1, 5, 3 and becomes
// "351". Zero would never enter the loop and has its own return.
std::string PdfOctalDigits(std::uint32_t value) {
  if (value == 0) return "0";
  std::string digits;
  while (value > 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + (value & 7)));
    value >>= 3;
  }
  return digits;
}

namespace {

// The escape of a byte inside a PDF literal string, or nullptr.
const char* StringEscape(std::uint32_t c) {
  switch (c) {
    case 8: return "\\b";
    case 9: return "\\t";
    case 10: return "\\n";
    case 12: return "\\f";
    case 13: return "\\r";
    case '\\': return "\\\\";
    case '(': return "\\(";
    case ')': return "\\)";
    default: return nullptr;
  }
}

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five unassigned positions,
// which stand for the control characters of the same number.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes one to four bytes by the size of c. U+20AC falls in the three-byte range and becomes E2
// 82 AC.
void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// Decodes leniently and cannot fail: a byte that starts no valid sequence becomes U+FFFD, and
// decoding resumes at the very next byte.
std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::uint32_t c = 0xFFFD;
    // Stays 1 until a whole sequence has proved valid, so a broken sequence uses up its lead byte
    // alone and the bytes after it are looked at again.
    std::size_t length = 1;
    std::size_t extra = 0;
    // The smallest value that needs this sequence length. It rejects overlong forms: C0 80 decodes
    // to 0, which is below 0x80.
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
      c = 0xFFFD;
    }
    if (extra > 0) {
      // The whole sequence must fit before its continuation bytes are read.
      bool valid = i + extra < text.size();
      if (valid) {
        for (std::size_t j = 1; j <= extra; ++j) {
          const auto next = static_cast<unsigned char>(text[i + j]);
          if ((next & 0xC0) != 0x80) {
            valid = false;
            break;
          }
          c = (c << 6) | (next & 0x3F);
        }
      }
      if (valid && c >= minimum && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) {
        length = extra + 1;
      } else {
        c = 0xFFFD;
      }
    }
    // Values beyond 16 bits become a surrogate pair. U+1F600 less 0x10000 is 0xF600, which gives
    // D83D and DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

// Joins a high surrogate with the low one after it. A surrogate without its partner becomes
// U+FFFD, so the output stays valid UTF-8.
std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// Returns -1 when the code page has no byte for c. ASCII and 0xA0 to 0xFF map to themselves; the
// rest is searched in the table, where the position gives the byte: 0x20AC is entry 0 and yields
// 0x80.
int Windows1252Byte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i) {
    if (kWindows1252High[i] == c && c != 0) return 0x80 + i;
    if (kWindows1252High[i] == 0 && c == 0x80 + i) return c;
  }
  return -1;
}

// Pure ASCII is copied unchanged. Otherwise each UTF-16 unit without a Windows-1252 byte becomes
// "?", so a character outside the 16-bit range gives two of them.
std::string EncodeAnsi(std::string_view text) {
  bool plain = true;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      plain = false;
      break;
    }
  }
  if (plain) return std::string(text);
  std::string out;
  for (char16_t c : Utf8ToUtf16(text)) {
    const int byte = Windows1252Byte(c);
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::string PdfEscapeLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  const std::u16string characters = Utf8ToUtf16(text);
  for (char16_t c : characters) {
    if (const char* escape = StringEscape(c)) {
      out += escape;
    } else if (c >= 128 && c <= 511) {
      // From 128 to 511 the octal form has exactly three digits, so a digit that follows in the
      // text cannot be read as part of the escape. U+00E9 becomes \351.
      out += '\\';
      out += PdfOctalDigits(c);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::string PdfLiteralString(std::string_view text) {
  return "(" + PdfEscapeLiteral(text) + ")";
}

// Puts the escaped text between prefix and suffix, which are converted to Windows-1252 but not
// escaped, so they can hold the string's own parentheses and operators. Two bytes per unit are
// written when the caller asks for Unicode or when the current font is a Unicode font; otherwise
// just the low byte is.
bool PdfEscapeText(std::string_view prefix, std::string_view suffix, std::u16string_view text,
                   PdfByteBuffer& out, bool unicode) {
  const PdfDocumentState& doc = Doc();
  const bool twoBytes =
      unicode || (doc.currentFont >= 0 &&
                  doc.currentFont < static_cast<std::int32_t>(doc.fonts.size()) &&
                  doc.fonts[doc.currentFont].unicode);
  std::string bytes = EncodeAnsi(prefix);
  // The big-endian byte order mark tells a reader that the string is UTF-16. It depends on the
  // argument alone: text shown in a Unicode font gets two-byte codes without a mark.
  if (unicode) bytes += "\xFE\xFF";
  auto put = [&bytes](std::uint8_t byte) {
    if (const char* escape = StringEscape(byte)) {
      bytes += escape;
    } else {
      bytes += static_cast<char>(byte);
    }
  };
  for (char16_t c : text) {
    // High byte first, to match the mark. Each byte is escaped on its own, since either half of a
    // unit can equal a parenthesis or backslash.
    if (twoBytes) put(static_cast<std::uint8_t>(c >> 8));
    put(static_cast<std::uint8_t>(c & 0xFF));
  }
  bytes += EncodeAnsi(suffix);
  return PdfBufferAppend(out, bytes);
}

// Converts to Windows-1252 and writes bytes that cannot stand in a PDF name as "#" and two hex
// digits: "A B" becomes "A#20B". The leading slash is left to the caller.
std::string PdfNameText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : EncodeAnsi(text)) {
    const auto c = static_cast<unsigned char>(ch);
    // The range test must come first: strchr also finds the terminating zero, and "#" itself is in
    // the list because it starts an escape.
    if (c < 0x21 || c > 0x7E || std::strchr("()<>[]{}/%#", c) != nullptr) {
      out += '#';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The swapped value is read as signed and widened: 0x00FF becomes 0xFF00, which is returned as
// -256.
std::int32_t SwapBytes16(std::uint16_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((value >> 8) | (value << 8)));
}

std::uint32_t SwapBytes32(std::uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// Swaps the bytes in each half and exchanges the halves.
std::uint64_t SwapBytes64(std::uint64_t value) {
  return (static_cast<std::uint64_t>(SwapBytes32(static_cast<std::uint32_t>(value))) << 32) |
         SwapBytes32(static_cast<std::uint32_t>(value >> 32));
}

// Reads up to four bytes as one big-endian number, with zeros for missing ones, and writes its
// five base-85 digits, lowest last. "Man " gives "9jqo^".
void PdfAscii85Encode(const std::uint8_t* group, std::size_t count, char out[5]) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8) | (i < count ? group[i] : 0u);
  }
  for (int i = 4; i >= 0; --i) {
    out[i] = static_cast<char>('!' + value % 85);
    value /= 85;
  }
}

// Replaces the buffer's contents with their ASCII85 form, ended by "~>". If the result cannot be
// stored, the buffer keeps its old contents.
bool PdfAscii85Stream(PdfByteBuffer& buffer, std::size_t lineLength) {
  std::string encoded;
  encoded.reserve(buffer.used / 4 * 5 + buffer.used / (lineLength ? lineLength : 1) + 16);
  std::size_t column = 0;
  auto put = [&](char c) {
    encoded += c;
    // The column is raised before the comparison, so a line length of 0 never matches and the data
    // gets no breaks.
    if (++column == lineLength) {
      encoded += '\n';
      column = 0;
    }
  };
  for (std::size_t i = 0; i < buffer.used; i += 4) {
    const std::size_t count = std::min<std::size_t>(4, buffer.used - i);
    const std::uint8_t* group = buffer.memory + i;
    // The short form "z" stands for four zero bytes, so a shorter zero group at the end must be
    // written with digits.
    if (count == 4 && group[0] == 0 && group[1] == 0 && group[2] == 0 && group[3] == 0) {
      put('z');
      continue;
    }
    char digits[5];
    PdfAscii85Encode(group, count, digits);
    // A group of n bytes needs n + 1 digits, which lets the reader recover its length: one last
    // byte gives two digits.
    for (std::size_t j = 0; j < count + 1; ++j) put(digits[j]);
  }
  // Keeps the two characters of the end mark on one line.
  if (column + 2 > lineLength) encoded += '\n';
  encoded += "~>";
  PdfByteBuffer result;
  if (!PdfBufferAppend(result, encoded)) return false;
  buffer = std::move(result);
  return true;
}

// Gives fourteen digits, year to second, without a prefix or time zone; utc chooses between UTC
// and local time. tm counts years from 1900 and months from 0, hence the two additions.
std::string FormatLocalDate(std::time_t time, bool utc) {
  std::tm parts{};
  if (utc) {
    gmtime_r(&time, &parts);
  } else {
    localtime_r(&time, &parts);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

}  // namespace pdf
