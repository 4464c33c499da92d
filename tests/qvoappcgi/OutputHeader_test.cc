#include "qvoappcgi/OutputHeader.h"

#include <gtest/gtest.h>

#include <string>

#include "CgiTestSupport.h"
#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

using qvotest::ScopedEnv;
using qvotest::StdoutCapture;

TEST(OutputHeaderTest, PageHeader) {
  struct Case {
    const char* agent;
    const char* charset;
    const char* expected;
  };
  const char* no_cache = "Expires: 0\nPragma: no-cache\nCache-Control: no-store\n";
  const Case cases[] = {
      {"Mozilla/5.0 Firefox/115.0", "Shift_JIS", "Content-Type: text/html; charset=Shift_JIS\n\n"},
      {nullptr, nullptr, "Content-Type: text/html\n\n"},
      {"Mozilla/2.0 (compatible; MSIE 3.02; Windows 95)", "Shift_JIS", nullptr},
      {"Mozilla/4.0 (compatible; MSIE 4.01; Mac_PowerPC)", "Shift_JIS", nullptr},
      {"Mozilla/4.0 (compatible; MSIE 4.01; Windows 98)", "Shift_JIS",
       "Content-Type: text/html; charset=Shift_JIS\n\n"},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    env.Set("HTTP_USER_AGENT", c.agent);
    StdoutCapture capture;
    ASSERT_EQ(OutputPageHeader(c.charset), 0);
    std::string expected =
        c.expected != nullptr
            ? c.expected
            : std::string(no_cache) + "Content-Type: text/html; charset=Shift_JIS\n\n";
    EXPECT_EQ(capture.Finish(), expected) << (c.agent ? c.agent : "no agent");
  }
}

TEST(OutputHeaderTest, RedirectWritesStatusAndLocation) {
  StdoutCapture capture;
  ASSERT_EQ(OutputRedirect("%s?cmd=%s&id=%d", "qvocdb.exe", "cdbdatalist", 7), 0);
  EXPECT_EQ(capture.Finish(),
            "Status: 302 Moved Temporarily\nLocation: qvocdb.exe?cmd=cdbdatalist&id=7\n\n");
}

TEST(OutputHeaderTest, RedirectWithLineBreakWritesNothing) {
  for (const char* url : {"a.exe\nSet-Cookie: x=1", "a.exe\rX: 1", "\n"}) {
    StdoutCapture capture;
    EXPECT_EQ(OutputRedirect("%s", url), kOutErrLineBreak) << url;
    EXPECT_EQ(capture.Finish(), "") << url;
  }
}

TEST(OutputHeaderTest, RedirectUrlIsCutAt2047Bytes) {
  std::string url(3000, 'u');
  StdoutCapture capture;
  ASSERT_EQ(OutputRedirect("%s", url.c_str()), 0);
  EXPECT_EQ(capture.Finish(),
            "Status: 302 Moved Temporarily\nLocation: " + std::string(2047, 'u') + "\n\n");
}

TEST(OutputHeaderTest, ErrorFallbackAndExportHeader) {
  {
    StdoutCapture capture;
    ASSERT_EQ(OutputErrorFallback(-10112, "detail\r\n"), 0);
    EXPECT_EQ(capture.Finish(), "Content-Type: text/plain\n\n\nerror [-10112]\ndetail\r\n");
  }
  {
    StdoutCapture capture;
    ASSERT_EQ(OutputExportHeader("list \"2024\"\r\n.csv"), 0);
    EXPECT_EQ(capture.Finish(),
              "Content-Type: application/unknown\n"
              "Content-Disposition: attachment; filename=\"list _2024_.csv\"\n"
              "Accept-Ranges: bytes\n\n");
  }
}

}  // namespace
