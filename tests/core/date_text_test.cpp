/*
 * Checks date values held as whole seconds counted from the start of 1970, with negative values
 * for earlier times. MakeDate and SplitDate convert between such values and calendar fields, and
 * the mask functions read and write them as text. Most tests build their inputs with MakeDate, so
 * the literal numbers in the first test anchor the rest. The relative time and age tests pass in
 * their own "now" or "today", which keeps the results the same on whatever day they run; one test
 * alone reads the real clock.
 */
#include "core/date_text.h"

#include <gtest/gtest.h>

#include <string>

namespace core {
namespace {

TEST(DateValueTest, CalendarFieldsRoundTrip) {
  EXPECT_EQ(MakeDate(1970, 1, 1), 0);
  // One second before the epoch is -1, the same value ParseDateByMask returns for a text it
  // refuses, so a caller cannot tell the two apart.
  EXPECT_EQ(MakeDate(1969, 12, 31, 23, 59, 59), -1);
  EXPECT_EQ(MakeDate(2025, 2, 3, 10, 15, 0), 1738577700);
  // The values sit on awkward edges: -86401 is 1969-12-30 23:59:59, where division rounding
  // towards zero would pick the wrong day; 2000 is a leap year although divisible by 100, and 2100
  // is not.
  for (DateValue v : {DateValue{-86401}, DateValue{0}, DateValue{951782400} /* 2000-02-29 */,
                      DateValue{4107542399} /* 2100-02-28 23:59:59 */}) {
    const DateFields f = SplitDate(v);
    EXPECT_EQ(MakeDate(f.year, f.month, f.day, f.hour, f.minute, f.second), v);
  }
  const DateFields leap = SplitDate(MakeDate(2024, 2, 29, 23, 59, 58));
  EXPECT_EQ(leap.year, 2024);
  EXPECT_EQ(leap.month, 2);
  EXPECT_EQ(leap.day, 29);
  EXPECT_EQ(leap.second, 58);
}

TEST(DateValueTest, DayOfWeek) {
  EXPECT_EQ(DayOfWeek(MakeDate(1970, 1, 1)), 4);        // Thursday
  // Noon is used because it is half a day before the epoch: -43200 / 86400 truncates to day 0, a
  // Thursday, and must be rounded down to day -1. Sunday counts as 0.
  EXPECT_EQ(DayOfWeek(MakeDate(1969, 12, 31, 12)), 3);  // Wednesday
  EXPECT_EQ(DayOfWeek(MakeDate(2025, 2, 3, 23, 59)), 1);
  EXPECT_EQ(DayOfWeek(MakeDate(2025, 2, 9)), 0);
}

TEST(ParseDateByMaskTest, ReadsAndRefusesTexts) {
  struct Case {
    std::string_view mask;
    std::string_view text;
    DateValue expected;
  };
  const DateValue feb3 = MakeDate(2025, 2, 3, 10, 15, 0);
  // Text beyond the end of the mask is ignored, so a zone suffix does not shift the time.
  // Two-digit years land in either century (25 is 2025, 85 is 1985), and fields the mask lacks
  // come from 1 January 1970. A refused text gives -1.
  const Case cases[] = {
      {ServerDateMask, "2025-02-03 10:15:00", feb3},
      {ServerDateMask, "2025-02-03 10:15:00.000", feb3},       // fractions of a second
      {ServerDateMask, "2025-02-03 10:15:00+01:00", feb3},     // a zone suffix
      {StoredDateMask, "2025/02/03 10:15:00", feb3},
      {ServerDateMask, "2024-02-29 00:00:00", MakeDate(2024, 2, 29)},
      {DisplayDateMask, "03/02/25", MakeDate(2025, 2, 3)},
      {DisplayDateMask, "03/02/85", MakeDate(1985, 2, 3)},
      {"%hh:%ii", "07:30", MakeDate(1970, 1, 1, 7, 30)},
      {ServerDateMask, "", -1},
      {ServerDateMask, "null", -1},
      {ServerDateMask, "2025-02-03", -1},                 // too short
      {ServerDateMask, "2025/02/03 10:15:00", -1},        // other separators
      {ServerDateMask, "2025-2-03 10:15:00", -1},         // one digit
      {ServerDateMask, "0000-00-00 00:00:00", -1},
      {ServerDateMask, "2025-02-30 10:15:00", -1},
      {ServerDateMask, "2023-02-29 10:15:00", -1},
      {ServerDateMask, "2025-13-01 10:15:00", -1},
      {ServerDateMask, "2025-02-03 24:00:00", -1},
      {ServerDateMask, "2025-02-03 10:60:00", -1},
      {ServerDateMask, "2025-02-03 10:15:60", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDateByMask(c.mask, c.text), c.expected) << c.mask << " / " << c.text;
  }
}

TEST(FormatDateByMaskTest, WritesEveryToken) {
  const DateValue d = MakeDate(2025, 2, 3, 14, 5, 9);
  EXPECT_EQ(FormatDateByMask(ServerDateMask, d), "2025-02-03 14:05:09");
  EXPECT_EQ(FormatDateByMask(StoredDateMask, d), "2025/02/03 14:05:09");
  EXPECT_EQ(FormatDateByMask(DisplayDateMask, d), "03/02/25");
  EXPECT_EQ(FormatDateByMask("%yyyy%mm%dd%hh%ii%ss", d), "20250203140509");
  EXPECT_EQ(FormatNowText(d), "14:05:09 03/02/2025");
  // Whatever a server date text reads as is written back the same way.
  EXPECT_EQ(FormatDateByMask(ServerDateMask, ParseDateByMask(ServerDateMask, "1999-12-31 23:59:59")),
            "1999-12-31 23:59:59");
}

TEST(FormatNowTextTest, ShowsTheLocalClock) {
  const DateValue before = NowDateValue();
  // A text that did not fit the mask would parse as -1 and fail the first comparison, so this also
  // ties FormatNowText's layout to TimeFirstDateMask.
  const DateValue shown = ParseDateByMask(TimeFirstDateMask, FormatNowText());
  const DateValue after = NowDateValue();
  EXPECT_GE(shown, before);
  EXPECT_LE(shown, after);
}

// A winter day: no summer hour is added.
const DateValue kWinterNoon = MakeDate(2025, 1, 15, 12, 0, 0);

TEST(RelativeTimeTextTest, AgoTextsWithinSixHours) {
  struct Case {
    DateValue age;  // seconds before now
    const char* text;
  };
  // Seconds are shown from 5 seconds up to 30 minutes, then dropped: 1810 seconds reads "30
  // minutes ago". A part that is zero is left out, so 3605 seconds is just "1 hour ago". The last
  // row is one second short of the switch to clock times.
  const Case cases[] = {
      {-3600, "Just now"},  // a date in the future
      {0, "Just now"},
      {3, "Just now"},
      {4, "Just now"},
      {5, "5 seconds ago"},
      {45, "45 seconds ago"},
      {60, "1 minute ago"},
      {61, "1 minute 1 second ago"},
      {29 * 60 + 59, "29 minutes 59 seconds ago"},
      {30 * 60 + 10, "30 minutes ago"},
      {3600 + 5, "1 hour ago"},
      {3600 + 60, "1 hour 1 minute ago"},
      {2 * 3600 + 5 * 60, "2 hours 5 minutes ago"},
      {5 * 3600 + 59 * 60, "5 hours 59 minutes ago"},
      {6 * 3600 - 1, "5 hours 59 minutes ago"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RelativeTimeText(kWinterNoon - c.age, kWinterNoon), c.text) << c.age;
  }
}

TEST(RelativeTimeTextTest, CalendarDaysAfterSixHours) {
  EXPECT_EQ(RelativeTimeText(kWinterNoon - 6 * 3600, kWinterNoon), "06:00 today");
  EXPECT_EQ(RelativeTimeText(MakeDate(2025, 1, 15, 0, 0, 0), kWinterNoon), "00:00 today");
  const DateValue earlyMorning = MakeDate(2025, 1, 15, 3, 0, 0);
  // Only six and a half hours old, yet "yesterday": from six hours on, the calendar day decides,
  // not a span of 24 hours.
  EXPECT_EQ(RelativeTimeText(MakeDate(2025, 1, 14, 20, 30, 0), earlyMorning), "20:30 yesterday");
  EXPECT_EQ(RelativeTimeText(MakeDate(2025, 1, 14, 0, 0, 0), kWinterNoon), "00:00 yesterday");
  EXPECT_EQ(RelativeTimeText(MakeDate(2025, 1, 13, 23, 59, 59), kWinterNoon), "13/01/25 23:59:59");
  // Day, month and year all differ here, so "yesterday" cannot be found by comparing day numbers
  // within a month.
  EXPECT_EQ(RelativeTimeText(MakeDate(2024, 12, 31, 10, 15, 0), MakeDate(2025, 1, 1, 9, 0, 0)),
            "10:15 yesterday");
  EXPECT_EQ(RelativeTimeText(MakeDate(2019, 7, 4, 8, 9, 10), kWinterNoon), "04/07/19 08:09:10");
}

TEST(RelativeTimeTextTest, NoDate) {
  // Zero counts as no date, like -1, so midnight on 1 January 1970 cannot be shown as a time.
  EXPECT_EQ(RelativeTimeText(0, kWinterNoon), "- - -");
  EXPECT_EQ(RelativeTimeText(-1, kWinterNoon), "- - -");
  EXPECT_EQ(RelativeTimeOfDateText("", kWinterNoon), "- - -");
  EXPECT_EQ(RelativeTimeOfDateText("not a date", kWinterNoon), "- - -");
}

TEST(RelativeTimeTextTest, SummerHourDependsOnTodayOnly) {
  struct Case {
    int month;
    int day;
    bool summerHour;
  };
  // The paired rows pin both edges: the hour is added from 31 March up to and including 26
  // October.
  const Case cases[] = {
      {1, 1, false},  {3, 30, false}, {3, 31, true},   {4, 1, true},    {4, 15, true},
      {9, 30, true},  {10, 1, true},  {10, 26, true},  {10, 27, false}, {12, 24, false},
  };
  for (const Case& c : cases) {
    const DateValue now = MakeDate(2025, c.month, c.day, 12, 0, 0);
    // 90 minutes old: with the summer hour the date reads 30 minutes old.
    EXPECT_EQ(RelativeTimeText(now - 90 * 60, now),
              c.summerHour ? "30 minutes ago" : "1 hour 30 minutes ago")
        << c.month << "/" << c.day;
  }
  // The date shown plays no part: a winter date seen in summer gains the hour.
  const DateValue april = MakeDate(2025, 4, 15, 20, 0, 0);
  // The added hour changes the printed clock time as well as the age: 08:00 becomes 09:00, 11
  // hours before now.
  EXPECT_EQ(RelativeTimeText(MakeDate(2025, 4, 15, 8, 0, 0), april), "09:00 today");
  EXPECT_EQ(RelativeTimeText(MakeDate(2025, 1, 10, 8, 0, 0), april), "10/01/25 09:00:00");
  // An hour-old stamp in summer reads "Just now".
  EXPECT_EQ(RelativeTimeText(april - 3600, april), "Just now");
  EXPECT_EQ(RelativeTimeOfDateText("2025-04-15 18:30:00", april), "30 minutes ago");
}

TEST(AgeInYearsTest, AroundBirthdays) {
  struct Case {
    DateValue birth;
    DateValue today;
    int age;
  };
  const DateValue may10 = MakeDate(2015, 5, 10, 23, 59, 0);
  // In a year without 29 February the birthday is reached on 1 March: still 8 on 28 February 2025,
  // then 9 the next day.
  const DateValue leapling = MakeDate(2016, 2, 29);
  const Case cases[] = {
      {may10, MakeDate(2025, 5, 9, 23, 59, 59), 9},
      {may10, MakeDate(2025, 5, 10, 0, 0, 0), 10},  // a birthday today counts, whatever the hour
      {may10, MakeDate(2025, 5, 11), 10},
      {may10, MakeDate(2025, 4, 30), 9},
      {may10, MakeDate(2015, 5, 10), 0},
      {leapling, MakeDate(2025, 2, 28), 8},
      {leapling, MakeDate(2025, 3, 1), 9},
      {leapling, MakeDate(2024, 2, 29), 8},
      {MakeDate(2026, 1, 1), MakeDate(2025, 6, 1), -1},  // not born yet
      {MakeDate(1950, 12, 31), MakeDate(2025, 12, 31), 75},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AgeInYears(c.birth, c.today), c.age)
        << FormatDateByMask(ServerDateMask, c.birth) << " on " << FormatDateByMask(ServerDateMask, c.today);
  }
}

}  // namespace
}  // namespace core
