#include "nu/NUString.h"

#include <gtest/gtest.h>

#include <string>

#include "nu/NUStatus.h"

namespace {

TEST(NUStringTest, NewStringIsEmptyTextNeverNull) {
  NUString s;
  ASSERT_NE(s.CStr(), nullptr);
  EXPECT_STREQ(s.CStr(), "");
  EXPECT_TRUE(s.IsEmpty());
  ASSERT_EQ(s.Assign(nullptr), kNUOk);
  EXPECT_STREQ(s.CStr(), "");
}

TEST(NUStringTest, AssignNTakesPrefixAndStopsAtZeroByte) {
  NUString s;
  ASSERT_EQ(s.AssignN("abcdef", 3), kNUOk);
  EXPECT_STREQ(s.CStr(), "abc");
  ASSERT_EQ(s.AssignN("ab\0cd", 5), kNUOk);
  EXPECT_EQ(s.Length(), 2u);
  ASSERT_EQ(s.AssignN("xy", 10), kNUOk);  // shorter text than n
  EXPECT_STREQ(s.CStr(), "xy");
}

TEST(NUStringTest, SelfAssignmentKeepsText) {
  NUString s;
  ASSERT_EQ(s.Assign("hello world"), kNUOk);
  ASSERT_EQ(s.Assign(s.CStr() + 6), kNUOk);
  EXPECT_STREQ(s.CStr(), "world");
}

TEST(NUStringTest, FixedCapacityRefusesOrCuts) {
  NUString s(5);
  ASSERT_EQ(s.Assign("abcd"), kNUOk);
  EXPECT_EQ(s.Assign("abcde"), kNUErrTooLong);
  EXPECT_STREQ(s.CStr(), "abcd");  // unchanged on failure
  ASSERT_EQ(s.AssignN("abcdefgh", 3), kNUOk);
  EXPECT_STREQ(s.CStr(), "abc");
  s.Clear();
  EXPECT_TRUE(s.IsEmpty());
}

TEST(NUStringTest, AssignCutKeepsUtf8Sequences) {
  struct Case {
    const char* text;
    size_t limit;
    const char* suffix;
    const char* expected;
  };
  const Case cases[] = {
      {"abcdef", 10, "...", "abcdef"},
      {"abcdefghij", 8, "...", "abcde..."},
      // "あいう" is 9 bytes; 7 - 3 = 4 bytes would split the second character.
      {"\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86", 7, "...", "\xe3\x81\x82..."},
      {"abcdef", 2, "...", "..."},
      {"abcdef", 3, nullptr, "abc"},
  };
  for (const Case& c : cases) {
    NUString s;
    ASSERT_EQ(s.AssignCut(c.text, c.limit, c.suffix), kNUOk) << c.text;
    EXPECT_STREQ(s.CStr(), c.expected) << c.text << " limit " << c.limit;
  }
}

TEST(NUStringTest, AssignCutCharsCountsCharacters) {
  struct Case {
    const char* text;
    int limit;
    const char* suffix;
    bool wide_as_one;
    const char* expected;
  };
  const Case cases[] = {
      {"0123456789", 5, "...", true, "01..."},
      {"0123456789", 20, "...", true, "0123456789"},
      {"0123456789", 3, "...", true, ""},  // count 0: empty, no suffix
      {"\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86", 3, "", true, "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86"},
      {"\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86", 2, "", true, "\xe3\x81\x82\xe3\x81\x84"},
      // A four-byte sequence counts two unless the flag says otherwise.
      {"a\xf0\x9f\x98\x80"
       "b",
       2, "", false, "a"},
      {"a\xf0\x9f\x98\x80"
       "b",
       2, "", true, "a\xf0\x9f\x98\x80"},
      // A sequence cut off at the end is not counted and does not force a cut.
      {"ab\xe3\x81", 2, "", true, "ab\xe3\x81"},
  };
  for (const Case& c : cases) {
    NUString s;
    ASSERT_EQ(s.AssignCutChars(c.text, c.limit, c.suffix, c.wide_as_one), kNUOk);
    EXPECT_STREQ(s.CStr(), c.expected) << c.text << " limit " << c.limit;
  }
}

TEST(NUStringTest, KeepTailCountsDisplayColumns) {
  struct Case {
    const char* text;
    int columns;
    const char* expected;
  };
  const Case cases[] = {
      {"abcdef", 3, "def"},
      {"abc", 10, "abc"},
      {"a\xe3\x81\x82\xe3\x81\x84", 3, "\xe3\x81\x84"},  // never splits a wide character
      {"a\xe3\x81\x82\xe3\x81\x84", 4, "\xe3\x81\x82\xe3\x81\x84"},
      {"x\xef\xbd\xb1\xef\xbd\xb2", 2, "\xef\xbd\xb1\xef\xbd\xb2"},  // half-width katakana
      {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    NUString s;
    ASSERT_EQ(s.Assign(c.text), kNUOk);
    s.KeepTail(c.columns);
    EXPECT_STREQ(s.CStr(), c.expected) << c.text << " columns " << c.columns;
  }
}

TEST(NUStringTest, CompareAppendFormatTrim) {
  NUString s;
  EXPECT_EQ(s.Compare(nullptr), 0);
  EXPECT_EQ(s.Compare(""), 0);
  EXPECT_EQ(s.Compare("a"), -1);
  ASSERT_EQ(s.Append("b"), kNUOk);
  ASSERT_EQ(s.Append(nullptr), kNUOk);
  EXPECT_EQ(s.Compare("a"), 1);
  ASSERT_EQ(s.Format("%s-%03d", "x", 7), kNUOk);
  EXPECT_STREQ(s.CStr(), "x-007");
  std::string big(20000, 'q');
  ASSERT_EQ(s.Format("%s", big.c_str()), kNUOk);
  EXPECT_EQ(s.Length(), big.size());
  ASSERT_EQ(s.Assign("value \t\r\n"), kNUOk);
  s.TrimRight();
  EXPECT_STREQ(s.CStr(), "value");
  s.ReplaceChar('a', 'A');
  EXPECT_STREQ(s.CStr(), "vAlue");
}

TEST(NUStringTest, CopyToCutsOnCharacterBoundary) {
  NUString s;
  ASSERT_EQ(s.Assign("a\xe3\x81\x82z"), kNUOk);
  char buffer[4];
  s.CopyTo(buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "a");
  char wide[16];
  s.CopyTo(wide, sizeof(wide));
  EXPECT_STREQ(wide, "a\xe3\x81\x82z");
  NUString empty;
  empty.CopyTo(buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "");
}

}  // namespace
