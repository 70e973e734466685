// The name proposed for a new report period, from the latest visible period
// of ReportList and today's year and month.
#include "admin/report_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records.h"

namespace {

struct Period {
  std::string name;
  std::string updated;
};

std::string Proposed(const std::vector<Period>& periods, int year, int month) {
  core::ReportList.Clear();
  std::int32_t id = 0;
  for (const Period& p : periods) {
    core::ReportRecord& record = core::ReportList.Add();
    record.id = ++id;
    record.name = p.name;
    record.updated_on = p.updated;
  }
  const std::string name = admin::ProposedReportPeriodName(year, month);
  core::ReportList.Clear();
  return name;
}

TEST(ReportPeriodName, FollowsTheLatestVisiblePeriod) {
  struct Case {
    std::vector<Period> periods;
    int month;
    std::string expected;
  };
  const Case cases[] = {
      {{{"2023", "2023-07-01 10:00:00"}}, 6, "2024"},
      {{{"2024", "2024-07-01 10:00:00"}}, 6, "2025"},
      {{{"July 2023", "2023-07-01 10:00:00"}}, 6, "July 2024"},
      {{{"July 2024", "2024-07-01 10:00:00"}}, 6, "July 2025"},
      {{{"Summer term 2024", "2024-07-01 10:00:00"}}, 6, ""},
      // No visible period: the month of today's season.
      {{}, 3, "April 2024"},
      {{}, 5, "July 2024"},
      {{}, 9, "December 2024"},
      // A hidden period is ignored even when it was updated last.
      {{{"July 2023", "2023-07-01 10:00:00"}, {"!2024", "2024-09-01 10:00:00"}}, 6, "July 2024"},
      {{{"!2023", "2024-09-01 10:00:00"}}, 8, "December 2024"},
      // The latest by its update; the first in list order wins a tie.
      {{{"2023", "2023-01-01 10:00:00"}, {"July 2024", "2024-02-01 10:00:00"}}, 6, "July 2025"},
      {{{"2023", "2024-02-01 10:00:00"}, {"July 2024", "2024-02-01 10:00:00"}}, 6, "2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Proposed(c.periods, 2024, c.month), c.expected);
  }
}

TEST(ReportPeriodName, EachSeasonHasItsMonth) {
  EXPECT_EQ(admin::SeasonPeriodName(0, 2025), "July 2025");
  EXPECT_EQ(admin::SeasonPeriodName(1, 2025), "April 2025");
  EXPECT_EQ(admin::SeasonPeriodName(2, 2025), "December 2025");
}

}  // namespace
