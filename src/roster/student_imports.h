#pragma once
// Reading a school's student export (CSV) or a Common Transfer File (XML)
// into rows of the student wizard. The readers only read: the wizard's
// buttons ask, choose the file, show the messages and append the rows.

#include <string>
#include <string_view>
#include <vector>

namespace roster {

// The first eight columns of a wizard row; "- - -" stands for no value.
struct ImportedStudentRow {
  std::string upn;
  std::string forename;
  std::string knownAs;
  std::string surname;
  std::string dob;       // "dd/mm/yyyy", "" for a date that could not be read
  std::string pronouns;  // "He", "She", "They" or "- - -"
  std::string form;      // the matched form's name
  std::string email;
};

struct StudentFileImport {
  std::vector<ImportedStudentRow> rows;
  // A file refused as a whole (a parse error, a wrong root): shown as a
  // warning; no rows then.
  std::string warningTitle;
  std::string warningBody;
  // The closing message ("CSV import:", "CTF import:"); empty when the
  // import ends without one.
  std::string doneTitle;
  std::string doneBody;
};

// The whole file as read from disk, its byte-order mark included.
StudentFileImport ReadStudentCsvFile(std::string_view bytes);
StudentFileImport ReadCommonTransferFile(std::string_view bytes);

}  // namespace roster
