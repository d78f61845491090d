/*
 * Converts between moments, Unix time stamps and fixed-layout date text, all in UTC. The long and
 * short text forms share FormatDate for writing and ParseDate for reading, so they agree on the
 * date part. The parsers check length, separators, digits and ranges, and store a result only when
 * all of these pass.
 */
#include <cmath>
#include <cstdio>
#include <limits>

#include "src/core/utils/utils.h"

namespace {

using namespace std::chrono;

// Reads `count` decimal digits at text[at]; false for anything else.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
  out = 0;
  // There is no bounds check here, so callers must first make sure that text holds at + count
  // characters.
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

bool ParseDate(std::string_view text, sys_days& out) {
  int month = 0, day = 0, year = 0;
  if (text.size() < 10 || text[2] != '/' || text[5] != '/') return false;
  if (!Digits(text, 0, 2, month) || !Digits(text, 3, 2, day) || !Digits(text, 6, 4, year)) return false;
  year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                      std::chrono::day(static_cast<unsigned>(day))};
  // This check knows month lengths and leap years: 02/29/2024 passes, while 02/30/2024 and month
  // 13 fail.
  if (!date.ok()) return false;
  out = sys_days(date);
  return true;
}

std::string FormatDate(Utils::DateTime time, bool withTime) {
  // floor goes to the earlier day even before 1970, where a plain cast would round toward zero.
  // One second before 1970 therefore gives 12/31/1969 23:59:59, not a negative clock time.
  sys_days days = floor<std::chrono::days>(time);
  year_month_day date(days);
  hh_mm_ss clock(floor<seconds>(time - days));
  char text[48];
  if (withTime)
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
  else
    std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
  return text;
}

}  // namespace

std::int64_t Utils::GetTimeStamp() { return ToTimeStamp(system_clock::now()); }

std::int64_t Utils::ToTimeStamp(DateTime time) {
  // duration_cast truncates toward zero: the fraction of a millisecond is dropped.
  return duration_cast<milliseconds>(time.time_since_epoch()).count();
}

// Takes seconds, while ToTimeStamp returns milliseconds, so a value from there must be divided by
// 1000 first.
Utils::DateTime Utils::ConvertTimestampToDateTime(std::int64_t timestamp) {
  // Time stamps can come from the back-end; the clock's nanosecond count
  // only reaches the years 1678..2262, so larger values are clamped instead
  // of overflowing.
  constexpr std::int64_t LIMIT = duration_cast<seconds>(system_clock::duration::max()).count() - 1;
  // LIMIT is one second short of the clock's range, so the conversion below cannot overflow at
  // either end.
  std::int64_t clamped = std::clamp(timestamp, -LIMIT, LIMIT);
  return DateTime(duration_cast<system_clock::duration>(seconds(clamped)));
}

std::string Utils::ConvertDateTimeToString(DateTime time) { return FormatDate(time, true); }

std::string Utils::ConvertDateTimeToShortDateString(DateTime time) { return FormatDate(time, false); }

bool Utils::TryParseDateTimeExact(std::string_view time, DateTime& out) {
  sys_days date;
  int hour = 0, minute = 0, second = 0;
  // The length test comes first because it guards the fixed indices read after it.
  if (time.size() != 19 || !ParseDate(time.substr(0, 10), date) || time[10] != ' ' || time[13] != ':' ||
      time[16] != ':')
    return false;
  if (!Digits(time, 11, 2, hour) || !Digits(time, 14, 2, minute) || !Digits(time, 17, 2, second)) return false;
  // Digits cannot give a negative number, so upper bounds are enough; 24:00:00 and a leap second's
  // :60 are refused.
  if (hour > 23 || minute > 59 || second > 59) return false;
  out = DateTime(date) + hours(hour) + minutes(minute) + seconds(second);
  return true;
}

bool Utils::TryParseShortDateString(std::string_view time, DateTime& out) {
  sys_days date;
  if (time.size() != 10 || !ParseDate(time, date)) return false;
  out = DateTime(date);
  return true;
}

std::string Utils::GetTimeString(double totalSeconds) {
  // Whole seconds; a count-down that overshot shows 0:00 rather than "-1:-5".
  std::int64_t whole = 0;
  // NaN fails the > 0 test and stays 0. The cap keeps huge values and infinity within the
  // integer's range, since casting them directly would be undefined.
  if (totalSeconds > 0) whole = totalSeconds >= 1e15 ? static_cast<std::int64_t>(1e15) : static_cast<std::int64_t>(totalSeconds);
  // For 7384 seconds this gives h 2, m 184 / 60 = 3 and s 4, shown as "2:03:04".
  long long h = whole / 3600, m = whole % 3600 / 60, s = whole % 60;
  char text[48];
  if (whole >= 3600) std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", h, m, s);
  else std::snprintf(text, sizeof text, "%lld:%02lld", m, s);
  return text;
}
