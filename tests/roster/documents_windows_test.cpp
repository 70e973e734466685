#include "roster/documents_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/records.h"

namespace {

// Authorised is total less unauthorised less attended (late not taken off);
// a count that cannot be (below 0) shows as "?"; ids no list holds show as
// missing.
TEST(DocumentsList, RowsShowTheCountsAndAuthorisedAbsences) {
  struct Case {
    std::int32_t attended, late, unauthorised, total;
    const char* counts;
  };
  const Case cases[] = {
      {15, 3, 2, 20, "15\n3\n2\n3\n20"},
      {18, 0, 4, 20, "18\n0\n4\n?\n20"},
      {371, 0, 3, 372, "371\n0\n3\n?\n372"},
      {-1, -3, 2, -5, "?\n?\n2\n?\n?"},
      {0, 0, 0, 0, "0\n0\n0\n0\n0"},
  };
  for (const Case& c : cases) {
    core::DocumentRecord document;
    document.student_id = 999;
    document.form_id = 998;
    document.report_id = 997;
    document.profile_id = 996;
    document.user_id = 995;
    document.last_id = 995;
    document.attended = c.attended;
    document.late = c.late;
    document.unauthorised = c.unauthorised;
    document.total = c.total;
    const std::string row = roster::DocumentsListRow(document);
    EXPECT_EQ(row.substr(0, row.find("\n- - -")), std::string("*DELETED*\n") + c.counts);
    EXPECT_EQ(std::count(row.begin(), row.end(), '\n'), 12);
  }
}

}  // namespace
