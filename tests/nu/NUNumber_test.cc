/*
 * Checks number text from tables: FormatNumber rounds to the given decimals and puts commas
 * between groups of three integer digits, with negative decimals acting as zero.
 */
#include "nu/NUNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(NUNumberTest, FormatNumberGroupsDigits) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {-1234567.891, 2, "-1,234,567.89"},
      {1234567.891, 0, "1,234,568"},
      {999, 0, "999"},
      {1000, 1, "1,000.0"},
      {0, 2, "0.00"},
      {123456, -3, "123,456"},
  };
  for (const Case& c : cases) {
    NUString out;
    ASSERT_EQ(FormatNumber(&out, c.value, c.decimals), 0);
    EXPECT_STREQ(out.CStr(), c.expected) << c.value << " " << c.decimals;
  }
}

TEST(NUNumberTest, CheckNumberText) {
  struct Case {
    const char* text;
    int flag;
    int rc;
  };
  // Signed integers pass when ungrouped or grouped in exact threes; empty text passes with flag 0
  // but gives -2 with flag -1, as null does.
  const Case cases[] = {
      {"1234", 0, 0},      {"-1,234", 0, 0}, {"+12,345,678", 0, 0}, {"1,23", 0, -1},
      {"1234,567", 0, -1}, {",123", 0, -1},  {"12a", 0, -1},        {"-", 0, -1},
      {"", 0, 0},          {"", -1, -2},     {nullptr, -1, -2},     {"1.5", 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckNumberText(c.text, c.flag), c.rc) << (c.text ? c.text : "(null)");
  }
}

TEST(NUNumberTest, DigitsAndRatio) {
  EXPECT_TRUE(IsDigits("0123"));
  EXPECT_TRUE(IsDigits(""));
  EXPECT_FALSE(IsDigits("12 3"));
  EXPECT_FALSE(IsDigits(nullptr));
  // Halves round up, so 5/2 gives 3, and a zero divisor gives 0.
  EXPECT_EQ(RoundedRatio(5, 2), 3);
  EXPECT_EQ(RoundedRatio(4, 3), 1);
  EXPECT_EQ(RoundedRatio(1, 0), 0);
}

}  // namespace
