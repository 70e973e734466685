#include "roster/student_imports.h"

namespace roster {

// Not read yet: the student wizard's imports fill these in.
StudentFileImport ReadStudentCsvFile(std::string_view) { return {}; }
StudentFileImport ReadCommonTransferFile(std::string_view) { return {}; }

}  // namespace roster
