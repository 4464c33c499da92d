/*
 * Checks how decoder status codes from the CGI request reader are turned into application error
 * codes, and what a decode failure logs. The first test walks a table of decoder codes and their
 * expected application values. The second test installs a settings object so that the logged error
 * detail can be read back through it. It then sets the CGI variables, calls ReportDecodeFailure,
 * hex-decodes the detail and matches the text against the expected log line.
 */
#include "qvoappcgi/DecodeStatus.h"

#include <gtest/gtest.h>

#include <string>

#include "CgiTestSupport.h"
#include "qvoappcgi/QVOAppCgiStatus.h"
#include "qvobase/QVOSettings.h"

namespace {

// Its constructor registers the object through SetCurrent, so it must stay alive while
// ReportDecodeFailure runs. It reports an empty user id with status 0.
class LogSettings : public QVOSettings {
 public:
  LogSettings() { SetCurrent(this); }
  const char* GetDataDir() const override { return "/nonexistent/"; }
  int GetUserId(NUString* user_id) const override {
    user_id->Clear();
    return 0;
  }
};

// The error detail keeps each byte as two hex digits; this turns it back into text.
std::string Unhex(const char* detail) {
  std::string text;
  for (const char* p = detail; p[0] != '\0' && p[1] != '\0'; p += 2) {
    // A CR at the start of a pair skips both bytes of that position, because the loop step still
    // adds 2.
    if (p[0] == '\r') continue;
    // Each pair is read as a base-16 number, so "41" becomes the byte 0x41.
    text.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
  }
  return text;
}

TEST(DecodeStatusTest, MapsDecoderResults) {
  struct Case {
    int decoder;
    int application;
  };
  // Several decoder results collapse onto one application code: no memory, bad length, cut off and
  // path too long all give -10116.
  const Case cases[] = {
      {kCgiErrMultipart, -10115},    {kCgiErrShortBlock, -10114},    {kCgiErrRead, -10113},
      {kCgiErrNoLength, -10112},     {kCgiErrShortInput, -10111},    {kCgiErrNoMemory, -10116},
      {kCgiErrBadLength, -10116},    {kCgiErrCutOff, -10116},        {kCgiErrPathTooLong, -10116},
      {kCgiErrBodyTooLarge, -10140}, {kCgiErrTooManyFields, -10141}, {kCgiErrTooLarge, -10142},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapDecodeStatus(c.decoder), c.application) << c.decoder;
  }
}

TEST(DecodeStatusTest, LogsTheRequestVariables) {
  LogSettings settings;
  qvotest::ScopedEnv env;
  env.Set("REQUEST_METHOD", "POST");
  env.Set("CONTENT_TYPE", "text/plain");
  // A null value unsets the variable, and the log then shows it as empty brackets.
  env.Set("CONTENT_LENGTH", nullptr);
  env.Set("QUERY_STRING", "a=1");
  EXPECT_EQ(ReportDecodeFailure(kCgiErrNoLength, 5), kAppErrNoLength);
  std::string line = Unhex(settings.GetErrorDetail());
  EXPECT_EQ(line.substr(0, 17), "[DecodeStatus.cc:");
  EXPECT_NE(line.find("] ret=[-3] errno=[5] REQUEST_METHOD=[POST] CONTENT_TYPE=[text/plain] "
                      "CONTENT_LENGTH=[] QUERY_STRING=[a=1]"),
            std::string::npos)
      << line;
}

}  // namespace
