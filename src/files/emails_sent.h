#pragma once
// The record of the reports e-mailed to families, by report period and
// student, kept between runs as "emailed.txt" in the account folder with a
// copy of it as "emailed.bak", so that a Start after the program was ended
// (or crashed), or after the record was damaged, does not send a family a
// second copy unasked.
//
// One line per report, CR LF after each:
//   "<report period id> <student id> sent"     the server took the message
//   "<report period id> <student id> unknown"  the server's answer was lost,
//                                              or the program ended while
//                                              the message was on its way
// and last "end N", N the number of lines before it, so that a record cut
// short is told from a whole one. The numbers are in decimal digits, up to
// 2147483647, a student id from 1; an empty record is "end 0" alone.
//
// The record is replaced atomically (owner-only), and then its backup copy. A reader takes any bytes: it throws nothing,
// takes at most kEmailsSentFileLimit bytes, and passes over a line it cannot
// read.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace core {

// What became of a student's report e-mailed in a report period: the
// server took it, or it may have taken it.
enum class EmailSentState { kSent, kNotKnown };
// By (report period id, student id).
using EmailsSentMap = std::map<std::pair<std::int32_t, std::int32_t>, EmailSentState>;

std::filesystem::path EmailsSentPath();        // AccountFolder + "emailed.txt"
std::filesystem::path EmailsSentBackupPath();  // AccountFolder + "emailed.bak"

inline constexpr std::size_t kEmailsSentFileLimit = 16u << 20;

// A record as its reader finds it.
struct EmailsSentFile {
  bool whole = false;   // ends with its end line, whose count is right
  EmailsSentMap sends;  // every line read (of a record that is not whole too);
                        // a report named twice is sent when one line says so
  int passedOver = 0;   // lines that could not be read
};
EmailsSentFile ReadEmailsSentFile(std::string_view bytes);

// The bytes of a record holding `sends`.
std::string EmailsSentFileText(const EmailsSentMap& sends);

// The record of this account. A damaged record is reported; what could be
// read of it is taken with the backup's reports (a report is sent when either
// says so: a family is rather asked about than sent twice). No record:
// empty.
EmailsSentMap LoadEmailsSent();

// Writes `sends` as the record, then as its backup copy (each only when it
// holds something else). What went wrong, empty when both were written (a
// record that could not be written leaves the previous one and its backup
// in place). Nothing is reported: the caller tells the user.
std::string StoreEmailsSent(const EmailsSentMap& sends);

}  // namespace core
