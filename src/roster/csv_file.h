#pragma once
// How every CSV import (the student wizard's, the attendance import and the
// assessment import) makes a file's bytes into text, and when it refuses the
// file as a whole, before it reads a record.
//
// The encoding is chosen by the byte-order mark: EF BB BF UTF-8, FF FE
// UTF-16 little-endian, FE FF UTF-16 big-endian (a UTF-32 mark is not
// understood). Without one, bytes that are valid UTF-8 and hold a character
// outside ASCII are UTF-8 (a spreadsheet's "CSV UTF-8" without its mark);
// others are Windows-1252, the ANSI code page of the schools' systems.
//
// Zero bytes: no name, code, count or mark holds one. Zero bytes are taken
// as padding only when they start at the start of a line and run to the end
// of the file (a copy filled up to its size); that padding is cut off. A
// zero byte anywhere else means a damaged file, or no text file: the whole
// file is refused, the line named and quoted, so that no record is read from
// it.

#include <string>
#include <string_view>

namespace roster {

struct CsvFileText {
  // The text after the byte-order mark as UTF-8, the padding cut off; ""
  // when the file is refused.
  std::string text;
  // Why the file gives nothing, a sentence that follows "Nothing was
  // imported: "; "" when the file is read. In this order: the encoding is
  // not understood (a UTF-32 mark, or zero bytes through a first line as
  // UTF-16 without its mark writes it); the file holds nothing but zero
  // bytes; a zero byte other than padding, naming the header line or the
  // line by its number (as an editor counts lines: LF, CR LF or a lone CR
  // ends one) and quoting it; nothing after the mark; no header line
  // (csv_table.h, CsvHeaderLine), with `columns` as the columns a header
  // line should name ("UPN, Forename and Surname").
  std::string refusal;
};

// Never throws but for running out of memory.
CsvFileText ReadCsvFileText(std::string_view bytes, std::string_view columns);

}  // namespace roster
