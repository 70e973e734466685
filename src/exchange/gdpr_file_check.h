#pragma once
// The GDPR data file judged whole before the import sends anything: an
// import that starts cannot be undone, so a file that is damaged (cut short,
// an entry that does not unpack or does not parse, sizes or counts past their
// bounds) is refused with the entry named, and nothing is sent. The records'
// references to each other inside the file are resolved; those that point at
// no record of the file are listed, not refused (the import then keeps the
// account's value for them). A file that holds none of the lists every
// school's file holds (its details, teachers, forms, layouts, pupils,
// subjects, report periods and images) is refused as no school's data file.
//
// The lists are read with the import key (core::SetImportKey), as the run
// reads them. Pure: no server, no window.

#include <cstddef>
#include <string>
#include <vector>

#include "exchange/gdpr_reader.h"

namespace exchange {

// At most this many records in one list of the file (20 times the pupils of
// the largest school).
inline constexpr std::size_t kMaxListRecords = 100'000;

struct GdprFileCheck {
  std::vector<std::string> refusals;  // each names the entry; any one refuses the file
  std::vector<std::string> unresolved;  // "  [Form] 7A: layout 12 is not in the file."
  bool noSchoolData = false;  // refused for holding none of a school's lists
  bool Refused() const { return !refusals.empty(); }
};

GdprFileCheck CheckGdprFile(const GdprArchive& archive);

}  // namespace exchange
