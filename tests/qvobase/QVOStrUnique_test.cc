/*
 * QVOStrUnique::SetUnique lowers the case of a name and refuses characters outside its set. With
 * no text, it stores "*" plus the default, while GetUnique stays empty. Each case starts from a
 * stored "previous" to show that a refusal clears the stored string.
 */
#include "qvobase/QVOStrUnique.h"

#include <gtest/gtest.h>

#include <string>

#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"

namespace {

TEST(QVOStrUniqueTest, NormalisesOrRefuses) {
  // A default of 1022 characters fits, giving 1023 stored with the "*". One more character gives
  // kQVOErrUniqueDefault.
  std::string long_default(1023, 'd');
  std::string longest_default(1022, 'd');
  struct Case {
    const char* text;
    const char* default_text;
    int rc;
    std::string stored;
    const char* unique;
  };
  // Accepted characters include letters, digits and . - _ @ [ ] ^ `. Slash, blank, backslash,
  // colon, brace, comma and bytes outside ASCII give kQVOErrUniqueChar.
  const Case cases[] = {
      {"Tanaka.Taro-01", nullptr, kNUOk, "tanaka.taro-01", "tanaka.taro-01"},
      {"USER_@[]^`", nullptr, kNUOk, "user_@[]^`", "user_@[]^`"},
      {"a/b", nullptr, kQVOErrUniqueChar, "", ""},
      {"a b", nullptr, kQVOErrUniqueChar, "", ""},
      {"a\\b", nullptr, kQVOErrUniqueChar, "", ""},
      {"a:b", nullptr, kQVOErrUniqueChar, "", ""},
      {"a{b", nullptr, kQVOErrUniqueChar, "", ""},
      {"a,b", nullptr, kQVOErrUniqueChar, "", ""},
      {"\xe5\xb1\xb1", nullptr, kQVOErrUniqueChar, "", ""},
      {"", "x", kNUOk, "*x", ""},
      {nullptr, "000000000123", kNUOk, "*000000000123", ""},
      {"", nullptr, kQVOErrArgument, "", ""},
      {"", long_default.c_str(), kQVOErrUniqueDefault, "", ""},
      {"", longest_default.c_str(), kNUOk, "*" + longest_default, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
    QVOStrUnique unique;
    // The store is filled first, so each case shows what a call leaves behind, including after a
    // refusal.
    ASSERT_EQ(unique.Assign("previous"), kNUOk);
    EXPECT_EQ(unique.SetUnique(c.text, c.default_text), c.rc);
    EXPECT_EQ(unique.Str(), c.stored);
    EXPECT_STREQ(unique.GetUnique(), c.unique);
  }
}

}  // namespace
