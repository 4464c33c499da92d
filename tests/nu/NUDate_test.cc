/*
 * Checks the validated date holders NUDateStr and NUDateTimeStr, the digit holder NUFixedInt, and
 * the free calendar functions for leap years, month lengths, weekdays, day arithmetic and
 * formatting. Each Assign case starts from a known stored value, to show that a failed assignment
 * leaves the holder empty rather than keeping the old text. The day shifts are checked across
 * month and year ends. The Today and Now results are only checked for form, since their values
 * change.
 */
#include "nu/NUDate.h"

#include <gtest/gtest.h>

#include <string>

#include "nu/NUDateStr.h"
#include "nu/NUDateTimeStr.h"
#include "nu/NUFixedInt.h"
#include "nu/NUStatus.h"

namespace {

TEST(NUDateStrTest, AssignForms) {
  struct Case {
    const char* text;
    int rc;
    const char* stored;
  };
  // Accepted forms are eight digits, or year, month and day joined by '/' or '-' with unpadded
  // parts; each is stored as eight digits. Digits of the wrong length give kNUErrInvalidDate,
  // while another order or trailing characters give kNUErrDateFormat.
  const Case cases[] = {
      {"20240229", kNUOk, "20240229"},
      {"2024/2/29", kNUOk, "20240229"},
      {"2024-12-31", kNUOk, "20241231"},
      {"", kNUOk, ""},
      {nullptr, kNUOk, ""},
      {"20230229", kNUErrInvalidDate, ""},
      {"20241301", kNUErrInvalidDate, ""},
      {"2024123", kNUErrInvalidDate, ""},  // digits, too short
      {"31/12/2024", kNUErrDateFormat, ""},
      {"2024/13/1", kNUErrInvalidDate, ""},
      {"2024/1", kNUErrDateFormat, ""},
      {"abcdefgh", kNUErrDateFormat, ""},
      {"202412310", kNUErrDateFormat, ""},  // a valid date followed by a digit
      {"99999999999/1/1", kNUErrDateFormat, ""},
      {"2024/-1/5", kNUErrDateFormat, ""},
  };
  for (const Case& c : cases) {
    NUDateStr date;
    // The preset value shows that each failing case clears it to "" instead of keeping "20000101".
    ASSERT_EQ(date.Assign("20000101"), kNUOk);
    EXPECT_EQ(date.Assign(c.text), c.rc) << (c.text ? c.text : "(null)");
    EXPECT_STREQ(date.CStr(), c.stored) << (c.text ? c.text : "(null)");
  }
}

TEST(NUDateStrTest, SetYmd) {
  struct Case {
    const char* year;
    const char* month;
    const char* day;
    int rc;
    const char* stored;
  };
  // Month and day are padded to two digits, so "2024", "2", "9" gives "20240209". All empty parts
  // give empty. A year over four characters or a month over two gives kNUErrTooLong.
  const Case cases[] = {
      {"2024", "2", "9", kNUOk, "20240209"},      {"", "", "", kNUOk, ""},
      {"2024", "", "1", kNUErrInvalidDate, ""},   {"20245", "1", "1", kNUErrTooLong, ""},
      {"2024", "123", "1", kNUErrTooLong, ""},    {"2024", "x", "1", kNUErrInvalidDate, ""},
      {"2023", "2", "29", kNUErrInvalidDate, ""},
  };
  for (const Case& c : cases) {
    NUDateStr date;
    EXPECT_EQ(date.SetYmd(c.year, c.month, c.day), c.rc) << c.year << "/" << c.month;
    EXPECT_STREQ(date.CStr(), c.stored) << c.year << "/" << c.month;
  }
}

TEST(NUDateStrTest, FieldsAndDayShifts) {
  NUDateStr date;
  // An empty date reports -1 as its year, and refuses NextDay with kNUErrNotFixedDigits.
  EXPECT_EQ(date.Year(), -1);
  EXPECT_EQ(date.NextDay(), kNUErrNotFixedDigits);
  ASSERT_EQ(date.Assign("20241231"), kNUOk);
  EXPECT_EQ(date.Year(), 2024);
  EXPECT_EQ(date.Month(), 12);
  EXPECT_EQ(date.Day(), 31);
  ASSERT_EQ(date.NextDay(), kNUOk);
  EXPECT_STREQ(date.CStr(), "20250101");
  ASSERT_EQ(date.PreviousDay(), kNUOk);
  ASSERT_EQ(date.PreviousDay(), kNUOk);
  EXPECT_STREQ(date.CStr(), "20241230");
}

TEST(NUDateTimeStrTest, Assign) {
  struct Case {
    const char* text;
    int rc;
  };
  // 24:00:00 is accepted as a time, but minute 60 and second 60 are not. Thirteen characters give
  // kNUErrNotFixedDigits, and fifteen give kNUErrTooLong.
  const Case cases[] = {
      {"20241231240000", kNUOk},
      {"20241231235959", kNUOk},
      {"", kNUOk},
      {"20241231236000", kNUErrNotFixedDigits},
      {"20241231250000", kNUErrNotFixedDigits},
      {"20241231235960", kNUErrNotFixedDigits},
      {"20240230120000", kNUErrNotFixedDigits},
      {"2024123123595", kNUErrNotFixedDigits},
      {"202412312359590", kNUErrTooLong},
      {"2024123123595x", kNUErrNotFixedDigits},
  };
  for (const Case& c : cases) {
    NUDateTimeStr value;
    EXPECT_EQ(value.Assign(c.text), c.rc) << c.text;
    // A failed assignment leaves the value empty.
    EXPECT_STREQ(value.CStr(), c.rc == kNUOk ? c.text : "") << c.text;
  }
  NUDateTimeStr value;
  ASSERT_EQ(value.Assign("20241231235958"), kNUOk);
  EXPECT_EQ(value.Hour(), 23);
  EXPECT_EQ(value.Minute(), 59);
  EXPECT_EQ(value.Second(), 58);
  // NextDay changes only the date part; the time 235958 is kept.
  ASSERT_EQ(value.NextDay(), kNUOk);
  EXPECT_STREQ(value.CStr(), "20250101235958");
}

// With 5, only four-digit text is accepted: three digits or a non-digit give kNUErrNotFixedDigits,
// five digits give kNUErrTooLong, and each failure leaves the value empty.
TEST(NUFixedIntTest, ExactDigitCount) {
  NUFixedInt number(5);
  EXPECT_EQ(number.Assign("1234"), kNUOk);
  EXPECT_EQ(number.Assign("123"), kNUErrNotFixedDigits);
  EXPECT_TRUE(number.IsEmpty());
  EXPECT_EQ(number.Assign("12a4"), kNUErrNotFixedDigits);
  EXPECT_EQ(number.Assign("12345"), kNUErrTooLong);
  EXPECT_TRUE(number.IsEmpty());
}

TEST(NUDateTest, CalendarRules) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2024, 4), 30);
  EXPECT_EQ(DaysInMonth(2024, 12), 31);
  // Weekdays are numbered from Sunday as 0: 2024-01-01 is a Monday (1) and 2026-12-13 a Sunday
  // (0).
  EXPECT_EQ(Weekday(2024, 1, 1), 1);
  EXPECT_EQ(Weekday(2000, 2, 29), 2);
  EXPECT_EQ(Weekday(2026, 12, 13), 0);
  EXPECT_EQ(CheckDate("20240229"), 0);
  EXPECT_EQ(CheckDate("2024022"), -1);
  EXPECT_EQ(CheckDate("20240000"), -1);
  EXPECT_EQ(CheckDate(nullptr), -1);
  EXPECT_EQ(CheckTime("2400"), 0);
  EXPECT_EQ(CheckTime("2360"), -1);
  EXPECT_EQ(CheckTime("12a0"), -1);
  EXPECT_EQ(DateYear("2024"), 2024);
  // Text too short for a field reads as 0 rather than failing.
  EXPECT_EQ(DateMonth("2024"), 0);  // too short
  EXPECT_EQ(TimeSecond("1234"), 0);
}

TEST(NUDateTest, AddDaysAndShiftDate) {
  struct Case {
    const char* date;
    int days;
    int rc;
    const char* result;
    int weekday;
  };
  // The status shows which check failed: -1 for length, -2 for a non-digit, -3 for an impossible
  // date, -99 for null. The weekday uses the same numbering, so 20240301 is Friday (5).
  const Case cases[] = {
      {"20240228", 2, 0, "20240301", 5},
      {"20240228", -60, 0, "20231230", 6},
      {"20241231", 1, 0, "20250101", 3},
      {"00010101", -1, 0, "1231", 0},  // "%d" drops leading zeros
      {"2024022", 1, -1, "", 0},
      {"2024o228", 1, -2, "", 0},
      {"20240230", 1, -3, "", 0},
      {nullptr, 1, -99, "", 0},
  };
  for (const Case& c : cases) {
    NUString out;
    int weekday = -1;
    EXPECT_EQ(AddDays(c.date, c.days, &out, &weekday), c.rc) << (c.date ? c.date : "(null)");
    EXPECT_STREQ(out.CStr(), c.result) << (c.date ? c.date : "(null)");
    // The year-0 case is skipped for the weekday check.
    if (c.rc == 0 && c.date[0] != '0') {
      EXPECT_EQ(weekday, c.weekday) << c.date;
    }
  }
  NUString shifted;
  // Unlike AddDays, ShiftDate keeps all eight digits, so the same step gives "00001231".
  ASSERT_EQ(ShiftDate("00010101", -1, &shifted), 0);
  EXPECT_STREQ(shifted.CStr(), "00001231");
}

TEST(NUDateTest, TodayNowAndShortFormat) {
  NUString today;
  NUString now;
  ASSERT_EQ(Today(&today, true), kNUOk);
  ASSERT_EQ(Now(&now, true), kNUOk);
  EXPECT_EQ(CheckDate(today.CStr()), 0);
  EXPECT_EQ(now.Length(), 14u);
  NUString utc;
  ASSERT_EQ(Now(&utc, false), kNUOk);
  EXPECT_EQ(utc.Length(), 14u);
  NUString shortened;
  ASSERT_EQ(FormatDateTimeShort("20240105090700", &shortened), kNUOk);
  // Month and day are unpadded, and the hour takes two places padded with a blank:
  // "20240105090700" gives "2024/1/5  9:07".
  EXPECT_STREQ(shortened.CStr(), "2024/1/5  9:07");
  ASSERT_EQ(FormatDateTimeShort("2024", &shortened), kNUOk);  // short text reads as zeros
  EXPECT_STREQ(shortened.CStr(), "2024/0/0  0:00");
}

}  // namespace
