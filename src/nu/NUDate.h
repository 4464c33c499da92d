#ifndef QVO_NU_NUDATE_H_
#define QVO_NU_NUDATE_H_

#include "nu/NUString.h"

// Helpers for dates kept as digit texts: YYYYMMDD, YYYYMMDDhhmmss and hhmmss.

// Fields read from fixed places; 0 when the text (null counts as empty) is too short.
int DateYear(const char* date);    // characters 1-4
int DateMonth(const char* date);   // characters 5-6
int DateDay(const char* date);     // characters 7-8
int TimeHour(const char* time);    // characters 1-2 of hhmmss
int TimeMinute(const char* time);  // characters 3-4
int TimeSecond(const char* time);  // characters 5-6

bool IsLeapYear(int year);
// Days of a month (1-12) of a year; 31 for a month outside 1-12.
int DaysInMonth(int year, int month);
// 0 = Sunday .. 6 = Saturday.
int Weekday(int year, int month, int day);

// 0 when the first eight characters of `date` form a valid Gregorian date, else -1.
int CheckDate(const char* date);
// 0 when `hhmm` is four digits with hour at most 24 and minute at most 59, else -1.
int CheckTime(const char* hhmm);

// `date` (YYYYMMDD) plus `days` (may be negative) as "%d" of YYYYMMDD, and its weekday
// (may be null). -1 text shorter than 8, -2 non-digits, -3 invalid date, -99 null date;
// on failure *out is cleared.
[[nodiscard]] int AddDays(const char* date, int days, NUString* out, int* weekday);
// The same, written "%04d%02d%02d".
[[nodiscard]] int ShiftDate(const char* date, int days, NUString* out);

// Today as YYYYMMDD, and now as YYYYMMDDhhmmss, in local time or (local false) UTC.
[[nodiscard]] int Today(NUString* out, bool local);
[[nodiscard]] int Now(NUString* out, bool local);

// "Y/M/D hh:mm" ("%d/%d/%d %2d:%02d") of a YYYYMMDDhhmmss text.
[[nodiscard]] int FormatDateTimeShort(const char* date_time, NUString* out);

#endif  // QVO_NU_NUDATE_H_
