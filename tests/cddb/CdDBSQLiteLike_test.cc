#include "cddb/CdDBSQLiteLike.h"

#include <gtest/gtest.h>

namespace {

TEST(CdDBSQLiteLikeTest, MatchesShiftJISCharactersWhole) {
  struct Case {
    const char* pattern;
    const char* text;
    char escape;
    bool matches;
  } cases[] = {
      {"%\x83\x41%", "\x83\x83\x41", '\0', false},  // ア is not inside ャA
      {"%\x83\x41%", "x\x83\x41y", '\0', true},
      {"\x83\x5F", "\x83\x41", '\0', false},       // a second byte 0x5F is no "_"
      {"%\x83\x5C\\%%", "\x83\x5C%", '\\', true},  // nor is a second byte 0x5C the escape
      {"%\x83\x5C\\%%", "\x83\x5Cx", '\\', false},
      {"\xFD_", "\xFDx", '\0', true},  // 0xFD starts no character
      {"\x83%", "\x83%", '\0', true},  // nor does a lead byte before "%": the "%" is one
      {"a_c", "abc", '\0', true},
      {"a_c",
       "a\x83\x41"
       "c",
       '\0', true},
      {"a__c",
       "a\x83\x41"
       "c",
       '\0', false},
      {"ABC", "abc", '\0', true},
      {"50\\%", "50%", '\\', true},
      {"50\\%", "500", '\\', false},
      {"a\\_b", "axb", '\\', false},
      {"c\\\\d", "c\\d", '\\', true},
      {"%", "", '\0', true},
      {"", "", '\0', true},
      {"_", "", '\0', false},
      {"%b", "aab", '\0', true},
      {"%a%b%", "xxaxxbxx", '\0', true},
      {"a%", "b", '\0', false},
      {"%ab", "aba", '\0', false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CdDBSjisLike(c.pattern, c.text, c.escape), c.matches)
        << "'" << c.pattern << "' like '" << c.text << "'";
  }
}

}  // namespace
