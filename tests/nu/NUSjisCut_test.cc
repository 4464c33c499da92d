#include "nu/NUSjisCut.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shift_JIS bytes: "あ" is 0x82 0xA0, "漢" 0x8A 0xBF (a second byte that is not ASCII),
// "表" 0x95 0x5C (a second byte of "\"), half-width katakana "ｱ" is 0xB1 alone.
#define SJIS_A "\x82\xA0"
#define SJIS_KAN "\x8A\xBF"
#define SJIS_HYO "\x95\x5C"
#define KANA_A "\xB1"

TEST(NUSjisCutTest, KeepsWholeCharactersWithinTheLimit) {
  struct Case {
    const char* text;
    size_t limit;
    const char* suffix;
    const char* expected;
    bool cut;
  };
  const std::string twenty_two(22, 'x');
  const std::string twenty_three(23, 'x');
  const std::string twenty_two_cut = twenty_two + "...";
  const Case cases[] = {
      {"abc", 5, "...", "abc", false},
      {"abcde", 5, "...", "abcde", false},  // exactly at the limit: whole, no suffix
      {"abcdef", 5, "...", "abcde...", true},
      {twenty_two.c_str(), 22, "...", twenty_two.c_str(), false},
      {twenty_three.c_str(), 22, "...", twenty_two_cut.c_str(), true},
      // Two-byte characters that fit exactly.
      {SJIS_A SJIS_KAN "z", 4, "...", SJIS_A SJIS_KAN "...", true},
      // The lead byte of a two-byte character at the last kept place is dropped too.
      {"abc" SJIS_A, 4, "...", "abc...", true},
      {"a" SJIS_KAN SJIS_HYO, 4, "~", "a" SJIS_KAN "~", true},
      {"abc" SJIS_HYO "d", 4, "", "abc", true},
      // A whole text ending in a two-byte character within the limit is not cut.
      {"ab" SJIS_HYO, 4, "...", "ab" SJIS_HYO, false},
      // Half-width katakana (0xA1-0xDF) are one byte each, so the last one is kept.
      {"abc" KANA_A KANA_A, 4, "...", "abc" KANA_A "...", true},
      {KANA_A "\xA1\xDF"
              "\xDF\xA1",
       4, "...", KANA_A "\xA1\xDF\xDF...", true},
      // 0xE0-0xFC start two-byte characters; 0xA0 and 0xFD-0xFF are bytes of their own.
      {"abc\xE0\x40", 4, "...", "abc...", true},
      {"abc\xFC\x40", 4, "...", "abc...", true},
      {"abc\xA0\x40", 4, "...", "abc\xA0...", true},
      {"abc\xFD\x40", 4, "...", "abc\xFD...", true},
      // A lead byte before a byte that cannot end a character stands alone and is kept.
      {"abc\x82<", 4, "...", "abc\x82...", true},
      {"abc\x82", 4, "...", "abc\x82", false},
      // A null suffix appends nothing.
      {"abcdef", 3, nullptr, "abc", true},
      {"abcdef", 0, "...", "...", true},
      {"", 0, "...", "", false},
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(NUSjisCut(c.text, c.limit, c.suffix, &out), c.cut) << c.text << " / " << c.limit;
    EXPECT_EQ(out, c.expected) << c.text << " / " << c.limit;
  }
}

TEST(NUSjisCutTest, FitLength) {
  EXPECT_EQ(NUSjisFitLength("abc", 5), 3U);
  EXPECT_EQ(NUSjisFitLength("ab" SJIS_KAN, 3), 2U);
  EXPECT_EQ(NUSjisFitLength("ab" SJIS_KAN, 4), 4U);
  // The view's end bounds the last character, whatever follows in memory.
  EXPECT_EQ(NUSjisFitLength(std::string_view("ab" SJIS_KAN, 3), 3), 3U);
  EXPECT_EQ(NUSjisFitLength("", 0), 0U);
}

TEST(NUSjisCutTest, NullTextIsEmpty) {
  std::string out = "stale";
  EXPECT_FALSE(NUSjisCut(nullptr, 22, "...", &out));
  EXPECT_EQ(out, "");
}

#undef SJIS_A
#undef SJIS_KAN
#undef SJIS_HYO
#undef KANA_A

}  // namespace
