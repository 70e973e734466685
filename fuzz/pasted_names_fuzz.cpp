// libFuzzer target for the names the student wizard takes from the clipboard
// or a text file: any bytes give rows without a crash, each with its known-as
// name equal to its forename, no line break in a cell, and the form text
// given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/forename_genders.h"
#include "roster/student_wizard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A few forenames the list knows, so that guessed pronouns are exercised.
  if (core::ForenameGenderMap.empty()) core::ForenameGenderMap = {{"john", 1}, {"mary", 2}, {"sam", 0}, {"a", 1}, {"b", 2}};
  for (const roster::WizardRow& row : roster::PastedStudentRows(bytes, "7A")) {
    if (row[roster::kForenameColumn] != row[roster::kKnownAsColumn])
      __builtin_trap();
    if (row[roster::kFormColumn] != "7A") __builtin_trap();
    for (const std::string& cell : row)
      if (cell.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  }
  return 0;
}
