// The rules behind the GDPR windows' texts: when a full download is offered
// and how the dates of the information window read.
#include "exchange/gdpr_windows.h"

#include <gtest/gtest.h>

#include "core/date_text.h"

namespace {

using core::MakeDate;

TEST(GdprExportRule, AFullDownloadOnceEveryNinetyDays) {
  const core::DateValue last = MakeDate(2026, 3, 1, 12, 0, 0);
  struct Case {
    core::DateValue lastExport;
    core::DateValue serverDate;
    bool full;
  } const cases[] = {
      {0, MakeDate(2026, 3, 2), true},                        // never exported, whatever the date
      {-1, 0, true},
      {MakeDate(2007, 12, 31), MakeDate(2008, 1, 1), true},   // a year before 2008 counts as never
      {last, last + 89 * 86400 - 5 * 3600, false},            // 89 days less some hours
      {last, last + 89 * 86400, false},
      {last, last + 89 * 86400 + 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(exchange::GdprFullDownloadAllowed(c.lastExport, c.serverDate), c.full) << c.lastExport;
  EXPECT_EQ(exchange::GdprNinetyDaysText(last),
            "Full backup allowed once every 90 days.\r\rYou can download the complete backup again after 30/05/26."
            "\r\rUntil then you can save the currently cached data.");
}

TEST(GdprInformationTexts, DatesAndNames) {
  const core::DateValue in2018 = MakeDate(2018, 6, 1, 9, 0, 0);
  EXPECT_EQ(exchange::GdprExportedText(in2018),
            "Never (limited to once per 90 days, contact us if you require this reset early).");
  EXPECT_EQ(exchange::GdprExportedText(0),
            "Never (limited to once per 90 days, contact us if you require this reset early).");
  const core::DateValue in2019 = MakeDate(2019, 2, 3, 10, 0, 0);
  EXPECT_EQ(exchange::GdprExportedText(in2019), core::RelativeTimeText(in2019));
  // The officer's and the request's dates show from 2018 on.
  EXPECT_EQ(exchange::GdprContactDateText(in2018), core::RelativeTimeText(in2018));
  EXPECT_EQ(exchange::GdprContactDateText(MakeDate(2017, 12, 31)), "- - -");
  EXPECT_EQ(exchange::GdprContactDateText(0), "- - -");
  EXPECT_EQ(exchange::GdprNameField("Ruth Adebayo|Data protection officer", 0), "Ruth Adebayo");
  EXPECT_EQ(exchange::GdprNameField("Ruth Adebayo|Data protection officer", 1), "Data protection officer");
  EXPECT_EQ(exchange::GdprNameField("Ruth Adebayo", 1), "");
  EXPECT_EQ(exchange::GdprNameField("a|b|c", 1), "b");
  EXPECT_EQ(exchange::GdprNameField("", 0), "");
}

}  // namespace
