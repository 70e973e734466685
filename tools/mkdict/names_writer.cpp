/*
 * Parses the forename list into records and packs records into bytes. Parsing stops at the first
 * bad line and checks that each name converts to Latin-1, but keeps it in UTF-8; packing converts
 * it again. Records from a successful parse therefore always convert.
 */
#include "names_writer.h"

#include <cstdint>
#include <set>

#include "resource_text.h"

namespace mkdict {

namespace {

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Lower case of Latin-1 bytes.
std::string LowerLatin1(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    // Capitals lie 32 below their small letters, as É 0xC9 and é 0xE9 do. 0xD7 is the
    // multiplication sign, which has no case.
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) c = static_cast<char>(b + 32);
  }
  return out;
}

}  // namespace

ForenameList ParseForenameList(std::string_view text) {
  ForenameList list;
  std::set<std::string> seen;
  int lineNumber = 0;
  for (std::string_view raw : SplitLines(text)) {
    ++lineNumber;
    const std::string_view line = TrimSpaces(raw);
    if (line.empty() || line.front() == '#') continue;
    // The error names the line, then the text in quotes (when given) and why.
    auto fail = [&](std::string_view quoted, std::string_view why) {
      // A failed parse hands back no records, so a partial list cannot be taken for a whole one.
      list.records.clear();
      list.error = "line ";
      list.error.append(std::to_string(lineNumber)).append(": ");
      if (!quoted.empty()) list.error.append("\"").append(quoted).append("\" ");
      list.error.append(why);
      return list;
    };
    // Splitting at the last blank lets a forename hold spaces: "Mary Ann girl" gives "Mary Ann"
    // and "girl". The line is already trimmed, so neither part is empty.
    const std::size_t split = line.find_last_of(" \t");
    if (split == std::string_view::npos) return fail("", "expected a forename and a gender");
    const std::string_view name = TrimSpaces(line.substr(0, split));
    const std::string_view genderWord = line.substr(split + 1);
    char gender = 0;
    if (genderWord == "either") gender = '0';
    else if (genderWord == "boy") gender = '1';
    else if (genderWord == "girl") gender = '2';
    else return fail(genderWord, "is not a gender (boy, girl or either)");
    const auto latin1 = Utf8ToLatin1(name);
    if (!latin1) return fail(name, "cannot be written in Latin-1");
    // Names differ only in letter case when the program reads them.
    if (!seen.insert(LowerLatin1(*latin1)).second) return fail(name, "is listed twice");
    list.records.push_back({std::string(name), gender});
  }
  return list;
}

std::string BuildNamesFile(const std::vector<ForenameRecord>& records) {
  std::string bytes;
  const auto count = static_cast<uint32_t>(records.size());
  // Lowest byte first whatever the machine's byte order: 300 (0x012C) is written as 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((count >> shift) & 0xFF));
  for (const ForenameRecord& r : records) {
    bytes.push_back(r.gender);
    // A name that does not convert is written empty, which keeps the number of records equal to
    // the count in front.
    bytes.append(Utf8ToLatin1(r.name).value_or(std::string()));
    bytes.push_back('\0');
  }
  return bytes;
}

}  // namespace mkdict
