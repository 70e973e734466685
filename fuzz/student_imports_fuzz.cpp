// libFuzzer target for the student wizard's file readers: any bytes as a
// school's CSV export and as a Common Transfer File. Neither may crash or
// throw; a file refused as a whole gives no rows and no closing message, and
// every row has a forename and wizard cells of the known kinds; a CSV row
// holds no zero byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/forename_genders.h"
#include "core/records.h"
#include "roster/student_imports.h"

namespace {

void CheckStudentImport(const roster::StudentFileImport& import) {
  if (!import.warningTitle.empty() && (!import.rows.empty() || !import.doneTitle.empty())) __builtin_trap();
  for (const roster::ImportedStudentRow& row : import.rows) {
    if (row.forename.empty() || row.form.empty()) __builtin_trap();
    if (row.pronouns != "He" && row.pronouns != "She" && row.pronouns != "They" && row.pronouns != "- - -") {
      __builtin_trap();
    }
    if (!row.dob.empty() && row.dob != "- - -" && row.dob.size() != 10) __builtin_trap();
  }
}

// A few forms and forenames to match against, set once.
bool FillImportLists() {
  for (const char* name : {"7A", "Year 8", "!Leavers", "RA (R)"}) {
    core::FormRecord form;
    form.name = name;
    form.year = static_cast<std::int32_t>(core::FormList.size()) + 6;
    form.matched = "7 Blue, 7B";
    core::FormList.Add(form);
  }
  core::ForenameGenderMap = {{"john", 1}, {"mary", 2}, {"sam", 0}};
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool filled = FillImportLists();
  (void)filled;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const roster::StudentFileImport csv = roster::ReadStudentCsvFile(bytes);
  CheckStudentImport(csv);
  if (csv.rows.empty() && csv.warningTitle.empty() && csv.doneTitle.empty()) __builtin_trap();
  for (const roster::ImportedStudentRow& row : csv.rows) {
    for (const std::string* cell : {&row.upn, &row.forename, &row.knownAs, &row.surname, &row.email}) {
      if (cell->find('\0') != std::string::npos) __builtin_trap();
    }
  }
  CheckStudentImport(roster::ReadCommonTransferFile(bytes));
  return 0;
}
