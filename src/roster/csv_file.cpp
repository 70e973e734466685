#include "roster/csv_file.h"

#include <algorithm>

#include "core/code_page.h"
#include "core/unicode_text.h"
#include "roster/csv_table.h"

namespace roster {
namespace {

struct DecodedCsv {
  std::string text;
  bool marked = false;     // a byte-order mark chose the encoding
  bool understood = true;  // false for a UTF-32 mark
};

std::string Utf16Text(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // A last odd byte is half a character: it is left out.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned first = static_cast<unsigned char>(bytes[i]);
    const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? (first << 8) | second : first | (second << 8));
  }
  return core::FromUtf16(units);
}

bool HasNonAscii(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

DecodedCsv DecodeCsvBytes(std::string_view bytes) {
  DecodedCsv decoded;
  decoded.marked = true;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    decoded.text = core::SanitiseUtf8(bytes.substr(3));
  } else if (bytes.starts_with(std::string_view("\xFF\xFE\x00\x00", 4)) ||
             bytes.starts_with(std::string_view("\x00\x00\xFE\xFF", 4))) {
    // UTF-32, which no spreadsheet saves a CSV file in, is not read.
    decoded.understood = false;
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    decoded.text = Utf16Text(bytes.substr(2), bytes.front() == '\xFE');
  } else if (HasNonAscii(bytes) && core::IsValidUtf8(bytes)) {
    // What spreadsheets save as "CSV UTF-8" when they leave the mark out:
    // text of the ANSI code page is seldom valid UTF-8 once it holds a
    // letter outside ASCII.
    decoded.marked = false;
    decoded.text = std::string(bytes);
  } else {
    decoded.marked = false;
    decoded.text = core::FromWindows1252(bytes);
  }
  return decoded;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// UTF-16 saved without its mark: in the first line every second byte is
// zero and no other is (the high bytes of the letters of a header).
bool LooksLikeUtf16WithoutMark(std::string_view text) {
  const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  if (line.size() < 4) return false;
  for (std::size_t zeroAt : {0u, 1u}) {
    bool alternates = true;
    for (std::size_t i = 0; i < line.size() && alternates; ++i) alternates = (line[i] == '\0') == (i % 2 == zeroAt);
    if (alternates) return true;
  }
  return false;
}

// Why a file with a zero byte at `at`, not padding, is refused: its line
// named (the header line by that name, another by its number) and quoted.
std::string ZeroByteRefusal(std::string_view text, std::size_t at) {
  std::size_t number = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n')) {
      ++number;
      start = i + 1;
    }
  }
  std::size_t end = text.find_first_of("\r\n", at);
  if (end == std::string_view::npos) end = text.size();
  const std::string_view line = text.substr(start, end - start);
  const std::string_view header = CsvHeaderLine(text);
  if (!header.empty() && header.data() == text.data() + start) {
    return "the header line holds a zero byte, which no name or code holds (a damaged file, or not a text "
           "file).\r\rThe header line read:\r" +
           QuotedCsvHeader(line);
  }
  return "line " + std::to_string(number) +
         " holds a zero byte, which no name, code, count or mark holds (a damaged file, or not a text file).\r\r"
         "The line read:\r" +
         QuotedCsvHeader(line);
}

constexpr std::string_view kNotUnderstood =
    "the file's text encoding is not understood.\r\rSave the file from the spreadsheet as \"CSV UTF-8\" or "
    "\"CSV (comma delimited)\" and import it again.";

}  // namespace

CsvFileText ReadCsvFileText(std::string_view bytes, std::string_view columns) {
  CsvFileText file;
  DecodedCsv decoded = DecodeCsvBytes(bytes);
  if (!decoded.understood) {
    file.refusal = kNotUnderstood;
    return file;
  }
  std::string& text = decoded.text;
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) {
    const bool atLineStart = zero == 0 || IsLineEnd(text[zero - 1]);
    const bool padding = atLineStart && text.find_first_not_of('\0', zero) == std::string::npos;
    if (padding && zero == 0) {
      file.refusal = "the file holds nothing but zero bytes (a damaged file, or not a text file).";
      return file;
    }
    if (!padding) {
      file.refusal = !decoded.marked && LooksLikeUtf16WithoutMark(text) ? std::string(kNotUnderstood)
                                                                          : ZeroByteRefusal(text, zero);
      return file;
    }
    text.resize(zero);
  }
  if (text.empty()) {
    file.refusal = "the file is empty.";
    return file;
  }
  if (CsvHeaderLine(text).empty()) {
    file.refusal = "the file has no header line.\r\rThe first line of the table should name its columns, such as " +
                   std::string(columns) + ".";
    return file;
  }
  file.text = std::move(text);
  return file;
}

}  // namespace roster
