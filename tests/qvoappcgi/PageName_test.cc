/*
 * Checks how ChoosePageName picks the page name from a decoded request, and how IsPlainPageName
 * screens a back page. Each query is set as a GET through the CGI environment and decoded with
 * DecodeRequest before ChoosePageName is called. The table shows the order of choice: a logout
 * field first, then the first non-empty cmd, then the last pg.
 */
#include "qvoappcgi/PageName.h"

#include <gtest/gtest.h>

#include "CgiTestSupport.h"
#include "qvoappcgi/DecodeRequest.h"
#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

TEST(PageNameTest, LogoutThenFirstCmdThenLastPg) {
  struct Case {
    const char* query;
    const char* page;
  };
  // Only a lower-case logout counts, while cmd and pg match in any case. An empty cmd is skipped,
  // so "cmd=&cmd=y" gives "y". A request with none of these fields leaves the page empty.
  const Case cases[] = {
      {"cmd=cdbmain&pg=cdbtidx", "cdbmain"},
      {"pg=a&pg=b", "b"},
      {"pg=a&cmd=x&logout=1&cmd=y", "logout"},
      {"logout", "logout"},
      {"Logout=1&pg=a", "a"},
      {"CMD=x&Cmd=y", "x"},
      {"cmd=&cmd=y", "y"},
      {"cmd=&Pg=b&PG=c", "c"},
      {"a=1", ""},
  };
  for (const Case& c : cases) {
    qvotest::ScopedEnv env;
    env.Set("REQUEST_METHOD", "GET");
    env.Set("QUERY_STRING", c.query);
    QVORequest request;
    ASSERT_GE(DecodeRequest(&request, "", {}, RequestLimits{}, -1), 1) << c.query;
    NUString page;
    // With no failed session lookup (false), the status stays 0 whatever page is chosen.
    EXPECT_EQ(ChoosePageName(request, false, &page), 0) << c.query;
    EXPECT_STREQ(page.CStr(), c.page) << c.query;
  }
}

// A back page goes into a redirect as it is: anything but letters and digits could leave the
// program or add a parameter.
TEST(PageNameTest, PlainPageNamesAreLettersAndDigits) {
  const struct {
    const char* page;
    bool plain;
  } cases[] = {
      {"cdbsystbllist", true}, {"", true},          {"cdbdatalist2", true},
      {"a&pg=x", false},       {"//evil", false},   {"cdb list", false},
      {"a\r\nb", false},       {"\x83\x65", false}, {"tbl-list", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainPageName(c.page), c.plain) << c.page;
}

TEST(PageNameTest, FailedSessionLookupIsReportedWithThePage) {
  QVORequest request;
  ASSERT_EQ(request.AddField("pg", "cdbmain"), 0);
  NUString page;
  // The lookup flag turns the status into kAppErrSessionLookup, but the page is still filled in so
  // the failure can be reported along with it.
  EXPECT_EQ(ChoosePageName(request, true, &page), kAppErrSessionLookup);
  EXPECT_STREQ(page.CStr(), "cdbmain");
}

}  // namespace
