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

// The whole file as read from disk, its byte-order mark included. The
// messages come with the school's words put in ("[student]" as pupil or
// student), ready to show. The readers look the forms up in core::FormList
// and guess pronouns from core::ForenameGenderMap; they never throw.
//
// A CSV file is read as every CSV import reads one (csv_file.h: its
// encoding by its byte-order mark, UTF-16 too, and zero bytes only as
// padding at its end). A file that can give no row is refused with a warning
// that says why: the file's reason (csv_file.h, ReadCsvFileText), or a
// header that names no column a forename is read from. A value is cut after
// 4096 bytes, as a Common Transfer File's values are.
StudentFileImport ReadStudentCsvFile(std::string_view bytes);
StudentFileImport ReadCommonTransferFile(std::string_view bytes);

// The pronouns of an imported row, one of the wizard combo's items: by the
// first letter of the gender text ("m", "b", "h" He; "f", "g", "s" She; "t"
// They), otherwise by the forename's entry in core::ForenameGenderMap (1 He,
// 2 She); "- - -" when neither tells.
std::string ImportedPronouns(std::string_view genderText, std::string_view forename);

}  // namespace roster
