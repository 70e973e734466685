#pragma once
// Date values and their texts.
//
// A date value counts seconds since 1970-01-01 00:00:00 on the calendar it
// was read from, with no time zone applied: a server stamp and a local clock
// reading are both taken as the calendar fields they show. 0 and -1 stand for
// "no date" (an empty or unreadable date text). The value is 64 bits wide so
// that dates after 2038 survive; it is written in signed decimal as before.

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

using DateValue = std::int64_t;

// The program's date masks. Tokens: %yyyy (four digits), %yy, %mm, %dd,
// %hh (0 to 23), %ii (minutes), %ss (seconds), two digits each; any other
// character stands for itself.
inline constexpr std::string_view ServerDateMask = "%yyyy-%mm-%dd %hh:%ii:%ss";
inline constexpr std::string_view StoredDateMask = "%yyyy/%mm/%dd %hh:%ii:%ss";
inline constexpr std::string_view DisplayDateMask = "%dd/%mm/%yy";
inline constexpr std::string_view TimeFirstDateMask = "%hh:%ii:%ss %dd/%mm/%yyyy";

// The calendar fields of a date value.
struct DateFields {
  int year = 1970;
  int month = 1;   // 1 to 12
  int day = 1;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;
  int second = 0;
};

// The date value of calendar fields (proleptic Gregorian calendar). The
// fields are not checked; see IsValidDate.
DateValue MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
DateFields SplitDate(DateValue date);
// True when the fields name a real date and time (year 1 to 9999).
bool IsValidDate(const DateFields& fields);
// Day of the week of a date value: 0 Sunday to 6 Saturday.
int DayOfWeek(DateValue date);

// The current local date and time as a date value.
DateValue NowDateValue();

// Reads text with mask: the text is cut to the length of the mask without
// its "%" signs first, so a server stamp followed by fractions of a second or
// a zone suffix still reads. A text that does not fit the mask or names no
// valid date gives -1.
DateValue ParseDateByMask(std::string_view mask, std::string_view text);

// Writes date in mask ("%yy" gives the last two digits of the year).
std::string FormatDateByMask(std::string_view mask, DateValue date);

// "Just now", "5 minutes ago", "14:05 today", "09:30 yesterday" or the date
// and time as "%dd/%mm/%yy %hh:%ii:%ss"; "- - -" for 0 and -1. From 31 March
// to 26 October (by today's date) one hour is added to the date first.
std::string RelativeTimeText(DateValue date);
std::string RelativeTimeText(DateValue date, DateValue now);

// RelativeTimeText of a server date text (read with ServerDateMask).
std::string RelativeTimeOfDateText(std::string_view dateText);
std::string RelativeTimeOfDateText(std::string_view dateText, DateValue now);

// The current local date and time as "%hh:%ii:%ss %dd/%mm/%yyyy".
std::string FormatNowText();
std::string FormatNowText(DateValue now);

// Age in whole years on today's date; a birthday today counts as reached,
// a birthday on 29 February is reached on 1 March in other years, and a date
// of birth in the future gives a negative age.
int AgeInYears(DateValue birth);
int AgeInYears(DateValue birth, DateValue now);

}  // namespace core
