#pragma once
// How every CSV import reads a school's export (students, attendance,
// assessment): the table from its header line on, and one column, named by
// its header, of one record.
//
// Fields are read as RFC 4180 says: a double quote switches quoting on and
// off, a comma inside quotes belongs to the field, and "" inside quotes
// stands for one quote character; the header is read the same way. Records
// are lines: a line break inside quotes is not supported.

#include <string>
#include <string_view>
#include <vector>

namespace roster {

// The text from its header line on, blank lines removed, each line followed
// by CR. Lines may end in CR, LF or CR LF. A line is blank when nothing but
// commas, blanks, quotes and tabs is left of it. The header line is the first
// one that holds "name", "gender", "pronouns" or "upn" in any case; a text
// without one gives "".
std::string ParseStudentTable(std::string_view text);

// The header line of a text as ParseStudentTable finds it; "" when the text
// has none.
std::string_view CsvHeaderLine(std::string_view text);

// A header line (or another line of a CSV file) as a message quotes it: its
// first 120 bytes ("..." when there are more), a zero byte shown as
// "[zero byte]" and a run of them as "[12 zero bytes]".
std::string QuotedCsvHeader(std::string_view header);

// A header name as CsvFieldByHeader compares it: lower case, without blanks,
// quotes, "+", ":", "(", ")", "-" and "?" (full stops stay).
std::string NormaliseCsvHeaderName(std::string_view name);

// One field of one record, read as RFC 4180 says; leading and trailing blanks
// trimmed. A record shorter than the column gives "".
std::string CsvRecordField(std::string_view line, int column);

// A prepared table (the result of ParseStudentTable) split once into lines
// and normalised header names, for reading many fields. It keeps its own
// copy of the lines.
class CsvTable {
 public:
  explicit CsvTable(std::string_view prepared);

  // The records after the header line.
  int RecordCount() const;
  // The column (from 1) of the first of names ("a|b|c", normalised header
  // names, tried in their order) that the header holds; 0 when none does.
  int ColumnOf(std::string_view names) const;
  // The field of record (from 1) under the first of names that the header
  // holds, or fallback (trimmed) when none does; names "*" gives the whole
  // record without its commas and quotes, trimmed. A record past the last
  // gives "".
  std::string FieldByHeader(int record, std::string_view names, std::string_view fallback = {}) const;

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> header_;
};

// CsvTable(text).FieldByHeader(record, names, fallback), for one lookup.
std::string CsvFieldByHeader(std::string_view text, int record, std::string_view names,
                             std::string_view fallback = {});

}  // namespace roster
