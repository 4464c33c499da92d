/*
 * Tests the user-agent predicates of BrowserTest against a range of HTTP_USER_AGENT strings,
 * including an unset one.
 */
#include "qvoappcgi/BrowserTest.h"

#include <gtest/gtest.h>

#include "CgiTestSupport.h"

namespace {

TEST(BrowserTestTest, AgentsAndTheirTests) {
  struct Case {
    const char* agent;
    bool msie;
    bool msie8;
    bool safari;
    bool opera;
  };
  // An unset agent answers false everywhere. Trident and Edge count as at least version 8 without
  // counting as MSIE. "MSIE 9.0b" is MSIE but not at least 8. An Opera agent that also names MSIE
  // is only Opera. Safari holds for Safari and MobileSafari agents but not for agents that also
  // name Chrome.
  const Case cases[] = {
      {nullptr, false, false, false, false},
      {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)", true, false, false, false},
      {"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1)", true, true, false, false},
      {"Mozilla/4.0 (compatible; MSIE 10.0; Windows NT 6.1)", true, true, false, false},
      {"Mozilla/4.0 (compatible; MSIE 9.0b; Windows NT 6.1)", true, false, false, false},
      {"Mozilla/5.0 (Windows NT 10.0; Trident/7.0; rv:11.0) like Gecko", false, true, false, false},
      {"Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 Chrome/70.0 Safari/537.36 Edge/18.1",
       false, true, false, false},
      {"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1) Opera 9.0", false, false, false, true},
      {"Mozilla/5.0 (Macintosh) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15", false, false,
       true, false},
      {"MobileSafari/604.1 CFNetwork/3826.500 Darwin/24.0.0", false, false, true, false},
      {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36", false,
       false, false, false},
  };
  for (const Case& c : cases) {
    // A fresh ScopedEnv per case restores HTTP_USER_AGENT when the case ends.
    qvotest::ScopedEnv env;
    env.Set("HTTP_USER_AGENT", c.agent);
    const char* agent = c.agent ? c.agent : "unset";
    EXPECT_EQ(IsMsie(), c.msie) << agent;
    EXPECT_EQ(IsMsieAtLeast(8), c.msie8) << agent;
    EXPECT_EQ(IsSafari(), c.safari) << agent;
    EXPECT_EQ(IsOpera(), c.opera) << agent;
  }
}

}  // namespace
