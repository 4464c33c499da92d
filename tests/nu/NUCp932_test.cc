#include "nu/NUCp932.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NUCp932Test, ConvertsOrReplacesOrRefuses) {
  struct Case {
    const char* label;
    std::string utf8;
    const char* replacement;
    bool ok;
    std::string cp932;
  };
  const Case cases[] = {
      {"ascii", "abc 123", nullptr, true, "abc 123"},
      {"empty", "", nullptr, true, ""},
      // 表 has a backslash as its second byte; ① and ㈱ exist only in CP932's extensions.
      {"kanji", "\xe8\xa1\xa8", nullptr, true, "\x95\x5c"},
      {"extensions", "\xe2\x91\xa0\xe3\x88\xb1", nullptr, true, "\x87\x40\x87\x8a"},
      {"no form, refused",
       "a\xe2\x82\xac"
       "b",
       nullptr, false, ""},
      {"no form, replaced",
       "a\xe2\x82\xac"
       "b",
       "?", true, "a?b"},
      {"emoji replaced", "\xf0\x9f\x98\x80x", "?", true, "?x"},
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(NUUtf8ToCp932(c.utf8, c.replacement, &out), c.ok) << c.label;
    EXPECT_EQ(out, c.cp932) << c.label;
  }
}

TEST(NUCp932Test, ReadsShiftJisBackOrReplacesBrokenBytes) {
  struct Case {
    const char* label;
    std::string cp932;
    const char* replacement;
    bool ok;
    std::string utf8;
  };
  const Case cases[] = {
      {"kanji with a backslash byte", "\x95\x5c.txt", nullptr, true, "\xe8\xa1\xa8.txt"},
      {"extensions", "\x87\x40", nullptr, true, "\xe2\x91\xa0"},
      {"a lead byte alone at the end, refused", "a\x95", nullptr, false, ""},
      // The broken pair is stepped over whole, so its second byte is not read as a letter.
      {"a broken pair, replaced", "a\x85\x41z", "?", true, "a?z"},
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(NUCp932ToUtf8(c.cp932, c.replacement, &out), c.ok) << c.label;
    EXPECT_EQ(out, c.utf8) << c.label;
  }
}

}  // namespace
