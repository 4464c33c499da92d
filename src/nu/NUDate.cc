/*
 * Reads, checks and moves dates held as digit text (YYYYMMDD, hhmmss, and YYYYMMDDhhmmss). Every
 * field reader goes through DigitsAt. Day arithmetic turns a checked date into a count of days
 * since 1970-01-01 with DaysFromCivil, adds the offset, and turns the count back with
 * CivilFromDays. AddDays and ShiftDate therefore differ only in how they write the result. Today
 * and Now format the current clock through FormatTime.
 */
#include "nu/NUDate.h"

#include <cstring>
#include <ctime>

#include "nu/NUNumber.h"
#include "nu/NUStatus.h"

namespace {

// The value of `count` digits at `offset`, or 0 when the text is too short. Non-digits
// count as 0 so that a malformed text never reads outside itself.
int DigitsAt(const char* text, size_t offset, size_t count) {
  // strnlen looks only as far as the needed bytes, so DateDay("202403") gives 0 rather than
  // reading past the text.
  if (text == nullptr || strnlen(text, offset + count) < offset + count) return 0;
  int value = 0;
  for (size_t i = offset; i < offset + count; ++i) {
    char c = text[i];
    value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
  }
  return value;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long DaysFromCivil(long year, int month, int day) {
  // Years are counted from March so the leap day falls last; January and February belong to the
  // previous year. For example, 2024-02-29 becomes day 365 of the March-based year 2023.
  year -= month <= 2 ? 1 : 0;
  // An era is 400 years of 146097 days; subtracting 399 makes the division floor for negative
  // years.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long year_of_era = year - era * 400;
  const long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 719468 moves the origin to 1970-01-01. Traced for 1970-01-01: era 4, year_of_era 369,
  // day_of_year 306, day_of_era 135080, and 4*146097+135080-719468 = 0.
  return era * 146097 + day_of_era - 719468;
}

// CivilFromDays is the inverse of DaysFromCivil, using the same March-based years and 400-year
// eras.
void CivilFromDays(long days, long* year, int* month, int* day) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long day_of_era = days - era * 146097;
  // The three corrections remove leap days so that dividing by 365 gives a year 0-399 within the
  // era.
  const long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // shifted_month runs 0 (March) to 11 (February), which is why months 1 and 2 add one to the year
  // below.
  const long shifted_month = (5 * day_of_year + 2) / 153;
  *day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  *month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  *year = year_of_era + era * 400 + (*month <= 2 ? 1 : 0);
}

struct CivilDate {
  long year = 0;
  int month = 0;
  int day = 0;
};

// Checks a YYYYMMDD text and moves it by `days`.
int MoveDate(const char* date, int days, CivilDate* moved) {
  if (date == nullptr) return -99;
  if (strnlen(date, 8) < 8) return -1;
  // Only the first eight characters must be digits, so a YYYYMMDDhhmmss text can be moved too.
  // Failures are checked in order: -1 short, -2 non-digit, -3 not a date.
  if (!IsDigits(std::string(date, 8).c_str())) return -2;
  if (CheckDate(date) != 0) return -3;
  // CheckDate has passed, so month and day are in range for the conversion.
  long day_number = DaysFromCivil(DateYear(date), DateMonth(date), DateDay(date)) + days;
  CivilFromDays(day_number, &moved->year, &moved->month, &moved->day);
  return 0;
}

int FormatTime(NUString* out, bool local, bool with_time) {
  if (out == nullptr) return kNUErrArgument;
  time_t now = time(nullptr);
  struct tm fields {};
  // The reentrant forms fill the local struct; a null result clears the output and gives
  // kNUErrArgument.
  if ((local ? localtime_r(&now, &fields) : gmtime_r(&now, &fields)) == nullptr) {
    out->Clear();
    return kNUErrArgument;
  }
  if (with_time) {
    return out->Format("%04d%02d%02d%02d%02d%02d", fields.tm_year + 1900, fields.tm_mon + 1,
                       fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
  }
  return out->Format("%04d%02d%02d", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
}

}  // namespace

int DateYear(const char* date) { return DigitsAt(date, 0, 4); }
int DateMonth(const char* date) { return DigitsAt(date, 4, 2); }
int DateDay(const char* date) { return DigitsAt(date, 6, 2); }
int TimeHour(const char* time) { return DigitsAt(time, 0, 2); }
int TimeMinute(const char* time) { return DigitsAt(time, 2, 2); }
int TimeSecond(const char* time) { return DigitsAt(time, 4, 2); }

// 2000 is a leap year, 1900 is not.
bool IsLeapYear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int DaysInMonth(int year, int month) {
  switch (month) {
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      return 31;
  }
}

// January and February count as months 13 and 14 of the previous year. For 1970-01-01: 2446 + 35 +
// 1 = 2482, and 2482 % 7 = 4, a Thursday.
int Weekday(int year, int month, int day) {
  if (month <= 2) {
    month += 12;
    year -= 1;
  }
  int value = year + year / 4 - year / 100 + year / 400 + (13 * month + 8) / 5 + day;
  // Adding 7 before the second modulo keeps the result in 0-6 when value is negative.
  return ((value % 7) + 7) % 7;
}

int CheckDate(const char* date) {
  // Characters past the eighth are not looked at, so a full date-time text passes.
  if (date == nullptr || strnlen(date, 8) < 8) return -1;
  for (int i = 0; i < 8; ++i) {
    if (date[i] < '0' || date[i] > '9') return -1;
  }
  int month = DateMonth(date);
  int day = DateDay(date);
  if (month < 1 || month > 12) return -1;
  if (day < 1 || day > DaysInMonth(DateYear(date), month)) return -1;
  return 0;
}

int CheckTime(const char* hhmm) {
  if (hhmm == nullptr || strlen(hhmm) != 4 || !IsDigits(hhmm)) return -1;
  // Hour 24 is accepted, so "2400" gives 0.
  return (TimeHour(hhmm) <= 24 && TimeMinute(hhmm) <= 59) ? 0 : -1;
}

int AddDays(const char* date, int days, NUString* out, int* weekday) {
  if (out == nullptr) return kNUErrArgument;
  out->Clear();
  CivilDate moved;
  int rc = MoveDate(date, days, &moved);
  if (rc != 0) return rc;
  if (weekday != nullptr) *weekday = Weekday(static_cast<int>(moved.year), moved.month, moved.day);
  // "%ld" does not pad: 2024-03-05 gives "20240305", but a year below 1000 gives fewer than eight
  // digits.
  return out->Format("%ld", moved.year * 10000 + static_cast<long>(moved.month) * 100 + moved.day);
}

int ShiftDate(const char* date, int days, NUString* out) {
  if (out == nullptr) return kNUErrArgument;
  out->Clear();
  CivilDate moved;
  int rc = MoveDate(date, days, &moved);
  if (rc != 0) return rc;
  return out->Format("%04ld%02d%02d", moved.year, moved.month, moved.day);
}

int Today(NUString* out, bool local) { return FormatTime(out, local, false); }

int Now(NUString* out, bool local) { return FormatTime(out, local, true); }

int FormatDateTimeShort(const char* date_time, NUString* out) {
  if (out == nullptr) return kNUErrArgument;
  // The time part is read only when there are at least eight characters; otherwise "" makes the
  // hour and minute 0.
  const char* time = date_time != nullptr && strnlen(date_time, 8) == 8 ? date_time + 8 : "";
  // For example, "20240305091500" gives "2024/3/5  9:15".
  return out->Format("%d/%d/%d %2d:%02d", DateYear(date_time), DateMonth(date_time),
                     DateDay(date_time), TimeHour(time), TimeMinute(time));
}
