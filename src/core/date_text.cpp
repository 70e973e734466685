/*
 * Turns calendar fields into one count of seconds and back, and reads and writes such counts as
 * text through masks. Parsing fills the fields, checks them with IsValidDate and only then calls
 * MakeDate; formatting runs the other way, from SplitDate to the mask. Both walk the mask with
 * TokenAt over one table, so a new token needs a branch in each. The relative texts and ages build
 * on these conversions.
 */
#include "core/date_text.h"

#include <ctime>

namespace core {
namespace {

constexpr DateValue kSecondsPerDay = 86400;
constexpr DateValue kSecondsPerHour = 3600;

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the year before, which puts the leap day last in the
  // year.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year from 1 March. The -3 becomes a large unsigned number and the sum wraps round
  // to m - 3: 1 April gives (153 * 1 + 2) / 5 + 1 - 1 = 31, the length of March.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. The last term matters on the final day of the
  // 400 years: 146096 - 100 + 4 - 1 = 145999, still year 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // C++ division rounds toward zero; this rounds down, so that second -1 falls in day -1 and not
  // in day 0.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Reads exactly `width` decimal digits at text[pos].
bool ReadDigits(std::string_view text, std::size_t pos, std::size_t width, int& out) {
  if (pos + width > text.size()) return false;
  int v = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

struct MaskToken {
  std::string_view name;  // without the "%"
  std::size_t width;
};
// "yyyy" must stand before "yy": TokenAt takes the first match, and "%yyyy" would otherwise read
// as a two-digit year followed by the letters "yy".
constexpr MaskToken kTokens[] = {{"yyyy", 4}, {"yy", 2}, {"mm", 2}, {"dd", 2},
                                 {"hh", 2},   {"ii", 2}, {"ss", 2}};

// The token that starts at mask[pos] (just after a "%"), if any.
const MaskToken* TokenAt(std::string_view mask, std::size_t pos) {
  for (const MaskToken& t : kTokens) {
    // pos may equal mask.size() after a final "%"; substr then gives an empty view, which matches
    // no token.
    if (mask.substr(pos, t.name.size()) == t.name) return &t;
  }
  return nullptr;
}

void AppendTwoDigits(std::string& out, int v) {
  out.push_back(static_cast<char>('0' + (v / 10) % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

// Summer-time correction of the relative texts: decided by today's date.
bool IsSummerHourDay(const DateFields& today) {
  if (today.month == 3) return today.day == 31;
  if (today.month >= 4 && today.month <= 9) return true;
  if (today.month == 10) return today.day <= 26;
  return false;
}

std::string CountText(DateValue n, const char* one, const char* many) {
  if (n == 1) return one;
  return std::to_string(n) + many;
}

}  // namespace

DateValue MakeDate(int year, int month, int day, int hour, int minute, int second) {
  // Months outside 1..12 are carried into the year so that any input gives a value.
  std::int64_t y = year;
  // Counted from 0 for the carry: month 14 becomes 13, so one year and February; month 0 becomes
  // -1, so December of the year before.
  std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
  y += FloorDiv(m0, 12);
  m0 -= FloorDiv(m0, 12) * 12;
  // The day is added to the first of the month, so it may run over: day 0 is the last day of the
  // month before.
  const std::int64_t days = DaysFromCivil(y, static_cast<unsigned>(m0 + 1), 1) + (day - 1);
  return days * kSecondsPerDay + static_cast<DateValue>(hour) * kSecondsPerHour +
         static_cast<DateValue>(minute) * 60 + second;
}

DateFields SplitDate(DateValue date) {
  DateFields f;
  const std::int64_t days = FloorDiv(date, kSecondsPerDay);
  // Stays within 0 to 86399 before 1970 too, because days was rounded down: -1 gives day -1 and
  // 23:59:59.
  const std::int64_t secs = date - days * kSecondsPerDay;
  CivilFromDays(days, f.year, f.month, f.day);
  f.hour = static_cast<int>(secs / kSecondsPerHour);
  f.minute = static_cast<int>((secs % kSecondsPerHour) / 60);
  f.second = static_cast<int>(secs % 60);
  return f;
}

bool IsValidDate(const DateFields& f) {
  if (f.year < 1 || f.year > 9999) return false;
  if (f.month < 1 || f.month > 12) return false;
  // The month has to be checked before this, as DaysInMonth uses it as a table index.
  if (f.day < 1 || f.day > DaysInMonth(f.year, f.month)) return false;
  if (f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59) return false;
  return f.second >= 0 && f.second <= 59;
}

int DayOfWeek(DateValue date) {
  // 1970-01-01 was a Thursday.
  const std::int64_t days = FloorDiv(date, kSecondsPerDay);
  // days % 7 is negative before 1970, so 7 is added first; day -1 gives (-1 + 7 + 4) % 7 = 3, a
  // Wednesday.
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

DateValue NowDateValue() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
}

DateValue ParseDateByMask(std::string_view mask, std::string_view text) {
  // The length the text should have. It works because each token's name has as many letters as the
  // token has digits; a token that breaks this would cut the text in the wrong place.
  std::size_t n = 0;
  for (char c : mask) {
    if (c != '%') ++n;
  }
  text = text.substr(0, n);

  // Fields the mask does not name keep their defaults, so a mask of hours alone gives a time on
  // 1970-01-01.
  DateFields f;
  std::size_t pos = 0;  // in text
  for (std::size_t i = 0; i < mask.size();) {
    if (mask[i] == '%') {
      const MaskToken* token = TokenAt(mask, i + 1);
      if (token != nullptr) {
        int v = 0;
        if (!ReadDigits(text, pos, token->width, v)) return -1;
        if (token->name == "yyyy") {
          f.year = v;
        } else if (token->name == "yy") {
          // 68 reads as 2068 and 69 as 1969.
          f.year = v < 69 ? 2000 + v : 1900 + v;
        } else if (token->name == "mm") {
          f.month = v;
        } else if (token->name == "dd") {
          f.day = v;
        } else if (token->name == "hh") {
          f.hour = v;
        } else if (token->name == "ii") {
          f.minute = v;
        } else {
          f.second = v;
        }
        pos += token->width;
        i += 1 + token->name.size();
        continue;
      }
      ++i;  // a "%" that starts no token is dropped, as in the length above
      continue;
    }
    if (pos >= text.size() || text[pos] != mask[i]) return -1;
    ++pos;
    ++i;
  }
  // MakeDate would carry 30 February into March, so such a date has to be refused here.
  if (!IsValidDate(f)) return -1;
  return MakeDate(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

std::string FormatDateByMask(std::string_view mask, DateValue date) {
  const DateFields f = SplitDate(date);
  std::string out;
  out.reserve(mask.size() + 4);
  for (std::size_t i = 0; i < mask.size();) {
    if (mask[i] == '%') {
      if (const MaskToken* token = TokenAt(mask, i + 1)) {
        if (token->name == "yyyy") {
          AppendTwoDigits(out, (f.year / 100) % 100);
          AppendTwoDigits(out, f.year % 100);
        } else if (token->name == "yy") {
          AppendTwoDigits(out, f.year % 100);
        } else if (token->name == "mm") {
          AppendTwoDigits(out, f.month);
        } else if (token->name == "dd") {
          AppendTwoDigits(out, f.day);
        } else if (token->name == "hh") {
          AppendTwoDigits(out, f.hour);
        } else if (token->name == "ii") {
          AppendTwoDigits(out, f.minute);
        } else {
          AppendTwoDigits(out, f.second);
        }
        i += 1 + token->name.size();
        continue;
      }
    }
    // Also reached by a "%" that starts no token: it is written out, whereas parsing drops it.
    out.push_back(mask[i]);
    ++i;
  }
  return out;
}

std::string RelativeTimeText(DateValue date) { return RelativeTimeText(date, NowDateValue()); }

std::string RelativeTimeText(DateValue date, DateValue now) {
  if (date == 0 || date == -1) return "- - -";
  // Comes after the test for "no date", which the added hour would hide. Only the date moves, not
  // now.
  if (IsSummerHourDay(SplitDate(now))) date += kSecondsPerHour;

  if (now < date + 6 * kSecondsPerHour) {
    const DateValue d = now - date;
    // A date later than now gives a negative difference and ends here as well.
    if (d < 5) return "Just now";
    const DateValue h = d / kSecondsPerHour;
    const DateValue m = (d % kSecondsPerHour) / 60;
    const DateValue s = d % 60;
    std::string text;
    if (h > 0) text += CountText(h, "1 hour ", " hours ");
    if (m > 0) text += CountText(m, "1 minute ", " minutes ");
    // Seconds show only below half an hour: 90 gives "1 minute 30 seconds ago", 1800 gives "30
    // minutes ago". As d is at least 5, some part is always written.
    if (h == 0 && m < 30 && s > 0) text += CountText(s, "1 second ", " seconds ");
    return text + "ago";
  }

  constexpr std::string_view kDayMask = "%dd%mm%yyyy";
  const std::string day = FormatDateByMask(kDayMask, date);
  if (day == FormatDateByMask(kDayMask, now)) return FormatDateByMask("%hh:%ii", date) + " today";
  // Compares calendar days, not elapsed hours: at 03:00, a time seven hours back reads "20:00
  // yesterday".
  if (day == FormatDateByMask(kDayMask, now - kSecondsPerDay)) {
    return FormatDateByMask("%hh:%ii", date) + " yesterday";
  }
  return FormatDateByMask("%dd/%mm/%yy %hh:%ii:%ss", date);
}

std::string RelativeTimeOfDateText(std::string_view dateText) {
  return RelativeTimeOfDateText(dateText, NowDateValue());
}

std::string RelativeTimeOfDateText(std::string_view dateText, DateValue now) {
  return RelativeTimeText(ParseDateByMask(ServerDateMask, dateText), now);
}

std::string FormatNowText() { return FormatNowText(NowDateValue()); }

std::string FormatNowText(DateValue now) { return FormatDateByMask(TimeFirstDateMask, now); }

int AgeInYears(DateValue birth) { return AgeInYears(birth, NowDateValue()); }

int AgeInYears(DateValue birth, DateValue now) {
  const DateFields today = SplitDate(now);
  const DateFields born = SplitDate(birth);
  int age = today.year - born.year;
  // Month and day compare as one number: born on 15 June, 614 on 14 June is below 615, so the year
  // is not yet complete.
  if (today.month * 100 + today.day < born.month * 100 + born.day) --age;
  return age;
}

}  // namespace core
