/*
 * Finds the table inside the text of a CSV export and reads single fields out of it by header
 * name. ParseStudentTable cuts the text down to the header line and the filled lines after it;
 * CsvTable takes the first line of such a text as the header and the rest as records. A lookup
 * turns header names into a column number with ColumnOf, then CsvRecordField scans the record's
 * line for that column. Columns and records count from 1, which leaves 0 free to mean that no
 * header matched.
 */
#include "roster/csv_table.h"

#include <algorithm>

namespace roster {
namespace {

bool IsCsvBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimCsvBlanks(std::string_view text) {
  while (!text.empty() && IsCsvBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsCsvBlank(text.back())) text.remove_suffix(1);
  return text;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Splits at CR, LF or CR LF; the pieces point into text.
std::vector<std::string_view> SplitCsvLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF counts as one line end; without this step each such pair would add an empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last line end is still a line, but a closing line end adds none, so the CR that
  // ParseStudentTable puts last does not become an extra record.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool IsBlankCsvLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) {
    return c == ',' || c == ' ' || c == '\'' || c == '"' || c == '\t';
  });
}

bool MarksHeader(std::string_view line) {
  std::string lower(line);
  std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
  for (std::string_view word : {"name", "gender", "pronouns", "upn"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// Every field of a line, read as RFC 4180 says, untrimmed.
std::vector<std::string> SplitCsvFields(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      // Inside quotes a doubled quote is one character and leaves the quoting on: "Smith, ""Jo"""
      // is the single field Smith, "Jo".
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

std::string ParseStudentTable(std::string_view text) {
  std::string result;
  bool inTable = false;
  for (std::string_view line : SplitCsvLines(text)) {
    if (IsBlankCsvLine(line)) continue;
    // Only the first line kept has to look like a header; once inTable is set, records pass
    // without the test.
    if (!inTable && !MarksHeader(line)) continue;
    inTable = true;
    result.append(line);
    result += '\r';
  }
  return result;
}

std::string_view CsvHeaderLine(std::string_view text) {
  for (std::string_view line : SplitCsvLines(text)) {
    if (!IsBlankCsvLine(line) && MarksHeader(line)) return line;
  }
  return {};
}

std::string QuotedCsvHeader(std::string_view header) {
  constexpr std::size_t kShown = 120;
  std::size_t shown = header.size();
  if (shown > kShown) {
    // header[shown] is the first byte left out. If it continues a UTF-8 character, the cut moves
    // back to that character's start: a two-byte letter at bytes 119 and 120 is dropped whole.
    shown = kShown;
    while (shown > 0 && (static_cast<unsigned char>(header[shown]) & 0xC0) == 0x80) --shown;
  }
  // A run of zero bytes that starts in the part shown is counted whole.
  std::string quoted;
  std::size_t i = 0;
  while (i < shown) {
    if (header[i] != '\0') {
      quoted += header[i++];
      continue;
    }
    const std::size_t run = std::min(header.find_first_not_of('\0', i), header.size()) - i;
    quoted += run == 1 ? std::string("[zero byte]") : "[" + std::to_string(run) + " zero bytes]";
    i += run;
  }
  // Tests i, not shown, because a run of zero bytes may have carried i past the cut, even to the
  // end of the line.
  if (i < header.size()) quoted += "...";
  return quoted;
}

std::string NormaliseCsvHeaderName(std::string_view name) {
  std::string result;
  for (char c : name) {
    // "Late (Both)" becomes "lateboth", the form in which ColumnOf's names must be written.
    switch (c) {
      case ' ': case '\t': case '\'': case '"': case '+': case ':':
      case '(': case ')': case '-': case '?':
        break;
      default:
        result += AsciiLower(c);
    }
  }
  return result;
}

// Follows the same quoting rules as SplitCsvFields, and must keep doing so, or columns found in
// the header would not line up with the records. Quotes are tracked in the skipped fields too,
// since a comma inside them must not advance the count.
std::string CsvRecordField(std::string_view line, int column) {
  if (column < 1) return {};
  int field = 1;
  bool quoted = false;
  std::string result;
  for (std::size_t i = 0; i < line.size() && field <= column; ++i) {
    char c = line[i];
    if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        if (field == column) result += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      ++field;
    } else if (field == column) {
      result += c;
    }
  }
  return std::string(TrimCsvBlanks(result));
}

CsvTable::CsvTable(std::string_view prepared) {
  for (std::string_view line : SplitCsvLines(prepared)) lines_.emplace_back(line);
  if (lines_.empty()) return;
  for (const std::string& field : SplitCsvFields(lines_.front())) {
    header_.push_back(NormaliseCsvHeaderName(field));
  }
}

int CsvTable::RecordCount() const { return lines_.empty() ? 0 : static_cast<int>(lines_.size()) - 1; }

// The order of names outranks the order of columns: "late|lates" on the header "Lates,Late" gives
// 2.
int CsvTable::ColumnOf(std::string_view names) const {
  while (true) {
    std::size_t bar = names.find('|');
    std::string_view name = names.substr(0, bar);
    // An unnamed column has an empty header name, which an empty entry in names would otherwise
    // match.
    if (!name.empty()) {
      auto found = std::find(header_.begin(), header_.end(), name);
      if (found != header_.end()) return static_cast<int>(found - header_.begin()) + 1;
    }
    if (bar == std::string_view::npos) return 0;
    names.remove_prefix(bar + 1);
  }
}

std::string CsvTable::FieldByHeader(int record, std::string_view names, std::string_view fallback) const {
  if (record < 1 || record > RecordCount()) {
    return names == "*" || ColumnOf(names) != 0 ? std::string() : std::string(TrimCsvBlanks(fallback));
  }
  const std::string& line = lines_[static_cast<std::size_t>(record)];
  if (names == "*") {
    std::string whole;
    for (char c : line) {
      if (c != ',' && c != '"') whole += c;
    }
    return std::string(TrimCsvBlanks(whole));
  }
  int column = ColumnOf(names);
  // The fallback stands in for a missing column only; an empty cell under a known header stays
  // empty.
  if (column == 0) return std::string(TrimCsvBlanks(fallback));
  return CsvRecordField(line, column);
}

std::string CsvFieldByHeader(std::string_view text, int record, std::string_view names, std::string_view fallback) {
  return CsvTable(text).FieldByHeader(record, names, fallback);
}

}  // namespace roster
