/*
 * Checks the standard CGI header writers. These are the page header, a redirect, an error fallback
 * and an export header, each written to standard output after the frame and sniff lines. Each test
 * captures standard output and compares it with the exact header text expected.
 */
#include "qvoappcgi/OutputHeader.h"

#include <gtest/gtest.h>

#include <string>

#include "CgiTestSupport.h"
#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

using qvotest::kFrameAndSniff;
using qvotest::ScopedEnv;
using qvotest::StdoutCapture;

// Every page says no-store, once: old browsers that get the no-cache lines take it among them.
TEST(OutputHeaderTest, PageHeader) {
  struct Case {
    const char* agent;
    const char* charset;
    const char* expected;  // after the frame and sniff lines
  };
  const Case cases[] = {
      {"Mozilla/5.0 Firefox/115.0", "Shift_JIS",
       "Cache-Control: no-store\nContent-Type: text/html; charset=Shift_JIS\n\n"},
      {nullptr, nullptr, "Cache-Control: no-store\nContent-Type: text/html\n\n"},
      {"Mozilla/2.0 (compatible; MSIE 3.02; Windows 95)", "Shift_JIS",
       "Expires: 0\nPragma: no-cache\nCache-Control: no-store\n"
       "Content-Type: text/html; charset=Shift_JIS\n\n"},
      {"Mozilla/4.0 (compatible; MSIE 4.01; Mac_PowerPC)", "Shift_JIS",
       "Expires: 0\nPragma: no-cache\nCache-Control: no-store\n"
       "Content-Type: text/html; charset=Shift_JIS\n\n"},
      {"Mozilla/4.0 (compatible; MSIE 4.01; Windows 98)", "Shift_JIS",
       "Cache-Control: no-store\nContent-Type: text/html; charset=Shift_JIS\n\n"},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    env.Set("HTTP_USER_AGENT", c.agent);
    StdoutCapture capture;
    ASSERT_EQ(OutputPageHeader(c.charset), 0);
    EXPECT_EQ(capture.Finish(), kFrameAndSniff + c.expected) << (c.agent ? c.agent : "no agent");
  }
}

TEST(OutputHeaderTest, RedirectWritesStatusAndLocation) {
  StdoutCapture capture;
  // The location is built printf-style from the format and the arguments that follow it.
  ASSERT_EQ(OutputRedirect("%s?cmd=%s&id=%d", "qvocdb.exe", "cdbdatalist", 7), 0);
  EXPECT_EQ(capture.Finish(), kFrameAndSniff +
                                  "Status: 302 Moved Temporarily\n"
                                  "Location: qvocdb.exe?cmd=cdbdatalist&id=7\n\n");
}

TEST(OutputHeaderTest, RedirectWithLineBreakWritesNothing) {
  // A CR or LF anywhere in the built URL returns kOutErrLineBreak and writes nothing, not even the
  // frame and sniff lines.
  for (const char* url : {"a.exe\nSet-Cookie: x=1", "a.exe\rX: 1", "\n"}) {
    StdoutCapture capture;
    EXPECT_EQ(OutputRedirect("%s", url), kOutErrLineBreak) << url;
    EXPECT_EQ(capture.Finish(), "") << url;
  }
}

TEST(OutputHeaderTest, RedirectUrlIsCutAt2047Bytes) {
  // A 3000-byte URL is cut to its first 2047 bytes rather than rejected.
  std::string url(3000, 'u');
  StdoutCapture capture;
  ASSERT_EQ(OutputRedirect("%s", url.c_str()), 0);
  EXPECT_EQ(capture.Finish(), kFrameAndSniff + "Status: 302 Moved Temporarily\nLocation: " +
                                  std::string(2047, 'u') + "\n\n");
}

TEST(OutputHeaderTest, ErrorFallbackAndExportHeader) {
  {
    StdoutCapture capture;
    // The fallback writes text/plain, then a blank line, then "error [code]" and the detail
    // unchanged, CR LF included.
    ASSERT_EQ(OutputErrorFallback(-10112, "detail\r\n"), 0);
    EXPECT_EQ(capture.Finish(),
              kFrameAndSniff + "Content-Type: text/plain\n\n\nerror [-10112]\ndetail\r\n");
  }
  {
    StdoutCapture capture;
    // The export name has quotes turned into "_" and CR LF removed. The header uses
    // application/unknown and adds Accept-Ranges.
    ASSERT_EQ(OutputExportHeader("list \"2024\"\r\n.csv"), 0);
    EXPECT_EQ(capture.Finish(),
              kFrameAndSniff +
                  "Content-Type: application/unknown\n"
                  "Content-Disposition: attachment; filename=\"list _2024_.csv\"\n"
                  "Accept-Ranges: bytes\n\n");
  }
}

}  // namespace
