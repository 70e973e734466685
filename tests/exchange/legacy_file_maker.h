/*
 * Builds a past-reports file as a byte string in memory, so a test can feed it to the reader or
 * change chosen bytes first. MadeReportsFile writes the opening fields, then takes each student's
 * bytes from MadeRecord and puts their length in front. Both append field by field, so the order
 * of the calls is the layout of the file.
 */
#pragma once
// Past-reports files of the older program, made for the tests: a header, then
// one record per student with the fields the reader walks.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace exchange_test {

struct MadeSubject {
  std::string name;
  std::string text;
};

struct MadeStudent {
  std::string first;
  std::string last;
  std::string form;
  std::vector<MadeSubject> subjects;
};

// Lowest byte first, whatever the machine's own order: 20 becomes 14 00 00 00 in hex. The unsigned
// cast keeps negative values to plain bit shifts.
inline void PutInt32(std::string& out, std::int32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
}

inline void PutText(std::string& out, const std::string& text) {
  out += text;
  out += '\0';
}

inline std::string MadeRecord(const MadeStudent& student) {
  std::string r;
  PutText(r, "id");                         // 1
  PutText(r, "skipped");                    // 2
  PutText(r, student.first);                // 3
  for (int i = 0; i < 3; ++i) PutText(r, "x");  // 4 to 6
  PutText(r, student.last);                 // 7
  r.append(4, '\1');                        // 8
  PutText(r, "x");                          // 9
  r.append(4, '\1');                        // 10
  PutText(r, "x");                          // 11
  r.append(4, '\1');                        // 12
  r += '\1';                                // 13
  PutText(r, student.form);                 // 14
  for (int i = 0; i < 4; ++i) PutText(r, "x");  // 15 to 18
  r.append(7, '\1');                        // 19
  for (int i = 0; i < 5; ++i) PutText(r, "x");  // 20 to 24
  r += '\1';                                // 25
  // The count takes two bytes, lowest first: 300 subjects give 2C 01 in hex.
  const auto n = static_cast<std::uint16_t>(student.subjects.size());
  r += static_cast<char>(n & 0xFF);
  r += static_cast<char>(n >> 8);           // 26
  for (const MadeSubject& subject : student.subjects) {
    PutText(r, "code");
    PutText(r, subject.name);
    r += '\1';
    PutText(r, subject.text);
  }
  return r;
}

inline std::string MadeReportsFile(const std::vector<MadeStudent>& students, char kind = '0') {
  std::string out = "er";
  out += kind;
  PutInt32(out, static_cast<std::int32_t>(students.size()));
  // Tests patch bytes by offset: the first record's length sits at 11 + 20 = 31, so another header
  // length would move it.
  const std::string header(20, 'h');
  PutInt32(out, static_cast<std::int32_t>(header.size()));
  out += header;
  for (const MadeStudent& student : students) {
    const std::string record = MadeRecord(student);
    PutInt32(out, static_cast<std::int32_t>(record.size()));
    out += record;
  }
  return out;
}

}  // namespace exchange_test
