/*
 * Tests CheckRequestLength, which compares a POST's CONTENT_LENGTH with the limit for its content
 * type, and ByteSizeText, which renders a byte count for messages. Each case sets the three CGI
 * variables through ScopedEnv, where a null value leaves the variable unset.
 */
#include "qvoappcgi/RequestLimits.h"

#include <gtest/gtest.h>

#include "CgiTestSupport.h"
#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

using qvotest::ScopedEnv;

constexpr const char* kMultipart = "multipart/form-data; boundary=x";

TEST(RequestLimitsTest, ContentLengthAgainstTheLimitOfItsKind) {
  // The small limit only changes multipart_max, showing that the multipart limit comes from the
  // argument while the form limit keeps its default.
  RequestLimits small;
  small.multipart_max = 1000;
  struct Case {
    const char* method;
    const char* type;
    const char* length;
    RequestLimits limits;
    int expected;
  };
  // 8388608 is the largest form length accepted. A twenty-digit length counts as too large instead
  // of wrapping round. A missing type falls under the form limit, and only the exact method "POST"
  // is checked.
  const Case cases[] = {
      {"POST", "application/x-www-form-urlencoded", "8388608", {}, 0},
      {"POST", "application/x-www-form-urlencoded", "8388609", {}, kCgiErrBodyTooLarge},
      {"POST", nullptr, "8388609", {}, kCgiErrBodyTooLarge},
      {"POST", nullptr, "99999999999999999999", {}, kCgiErrBodyTooLarge},
      // Without the ";" the body is not read as multipart, so the form limit holds.
      {"POST", "multipart/form-data", "8388609", {}, kCgiErrBodyTooLarge},
      {"POST", kMultipart, "104857600", {}, 0},
      {"POST", kMultipart, "104857601", {}, kCgiErrTooLarge},
      {"POST", kMultipart, "1000", small, 0},
      {"POST", kMultipart, "1001", small, kCgiErrTooLarge},
      // The decoder itself reports a missing, empty or negative length.
      {"POST", kMultipart, nullptr, small, 0},
      {"POST", nullptr, "-1", {}, 0},
      {"POST", nullptr, "", {}, 0},
      // Only a POST body is read.
      {"GET", nullptr, "99999999999", {}, 0},
      {"post", nullptr, "99999999999", {}, 0},
      {nullptr, nullptr, "99999999999", {}, 0},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    env.Set("REQUEST_METHOD", c.method);
    env.Set("CONTENT_TYPE", c.type);
    env.Set("CONTENT_LENGTH", c.length);
    EXPECT_EQ(CheckRequestLength(c.limits), c.expected)
        << (c.method ? c.method : "(unset)") << " " << (c.type ? c.type : "(unset)") << " "
        << (c.length ? c.length : "(unset)") << " max " << c.limits.multipart_max;
  }
}

TEST(RequestLimitsTest, ByteSizeText) {
  struct Case {
    long long bytes;
    const char* text;
  };
  // A unit is used only for exact multiples. 1536 KiB is not a whole MiB, so it reads "1536KB",
  // and 1048577 fits neither unit, so it stays in bytes.
  const Case cases[] = {
      {104857600, "100MB"}, {1048576, "1MB"},      {2048, "2KB"}, {1536 * 1024, "1536KB"},
      {1000, "1000B"},      {1048577, "1048577B"}, {0, "0B"},
  };
  for (const Case& c : cases) EXPECT_EQ(ByteSizeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
