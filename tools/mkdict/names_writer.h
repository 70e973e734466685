#pragma once
// Reads the readable forename list (resources/names/forenames.txt) and
// writes it in the packed "names.dat" format: a little-endian 32-bit record
// count, then per record one gender character ("0" either, "1" boy, "2"
// girl), the forename in Latin-1 and a zero byte.
#include <string>
#include <string_view>
#include <vector>

namespace mkdict {

struct ForenameRecord {
  std::string name;  // UTF-8
  char gender = '0';
};

struct ForenameList {
  std::vector<ForenameRecord> records;
  std::string error;  // "line N: ..." for the first bad line; empty when read
};

// One forename a line: the name, then the gender word "boy", "girl" or
// "either" as the line's last word. Blank lines and lines that begin with
// "#" are comments. A name given twice, a name that Latin-1 cannot write and
// an unknown gender word are errors.
ForenameList ParseForenameList(std::string_view text);

// The "names.dat" bytes of the records, in their order.
std::string BuildNamesFile(const std::vector<ForenameRecord>& records);

}  // namespace mkdict
