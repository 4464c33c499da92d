/*
 * Checks cookie lookup from the HTTP_COOKIE variable. GetCookieValues collects every value for a
 * name in header order and returns how many it found. GetCookie returns only the first value. Each
 * case gets its own ScopedEnv, so the variable is restored after each lookup.
 */
#include "qvoappcgi/GetCookie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CgiTestSupport.h"

namespace {

using qvotest::ScopedEnv;

TEST(GetCookieTest, FindsCookiesOnlyAtTheStartOrAfterSemicolonSpace) {
  struct Case {
    const char* header;
    const char* name;
    std::vector<std::string> expected;
  };
  // A name matches only at the start of the header or after "; ". Values are percent- and
  // plus-decoded. A name without "=" yields nothing, "name=" yields an empty value, and later "="
  // signs stay in the value.
  const Case cases[] = {
      {"qvosessin=abc; user=x", "qvosessin", {"abc"}},
      {"user=x;qvosessin=abc", "qvosessin", {}},
      {"user=x; qvosessin=abc", "qvosessin", {"abc"}},
      {"qvosessin=a%20b+c; qvosessin=2", "qvosessin", {"a b c", "2"}},
      {"xqvosessin=1; qvosessin2=2", "qvosessin", {}},
      {"qvosessin; qvosessin=", "qvosessin", {""}},
      {"a=1=2", "a", {"1=2"}},
      {"", "a", {}},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    env.Set("HTTP_COOKIE", c.header);
    std::vector<std::string> values;
    EXPECT_EQ(GetCookieValues(c.name, &values), static_cast<int>(c.expected.size())) << c.header;
    EXPECT_EQ(values, c.expected) << c.header;
  }
}

TEST(GetCookieTest, FirstValueAndItsEmptiness) {
  ScopedEnv env;
  env.Set("HTTP_COOKIE", "User=; qvosessin=abc; qvosessin=def");
  NUString value;
  // With duplicate cookies the first value wins. The result is 1 here, but 0 both for an empty
  // value and for a missing cookie, and in both of those cases the output is cleared.
  EXPECT_EQ(GetCookie("qvosessin", &value), 1);
  EXPECT_STREQ(value.CStr(), "abc");
  EXPECT_EQ(GetCookie("User", &value), 0);
  EXPECT_STREQ(value.CStr(), "");
  ASSERT_EQ(value.Assign("stale"), 0);
  EXPECT_EQ(GetCookie("missing", &value), 0);
  EXPECT_STREQ(value.CStr(), "");
  // With HTTP_COOKIE unset, the vector is emptied rather than left with its old contents.
  env.Set("HTTP_COOKIE", nullptr);
  std::vector<std::string> values{"stale"};
  EXPECT_EQ(GetCookieValues("qvosessin", &values), 0);
  EXPECT_TRUE(values.empty());
}

}  // namespace
