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
    EXPECT_EQ(ChoosePageName(request, false, &page), 0) << c.query;
    EXPECT_STREQ(page.CStr(), c.page) << c.query;
  }
}

TEST(PageNameTest, FailedSessionLookupIsReportedWithThePage) {
  QVORequest request;
  ASSERT_EQ(request.AddField("pg", "cdbmain"), 0);
  NUString page;
  EXPECT_EQ(ChoosePageName(request, true, &page), kAppErrSessionLookup);
  EXPECT_STREQ(page.CStr(), "cdbmain");
}

}  // namespace
