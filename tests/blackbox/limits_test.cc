/*
 * Black-box tests of the CGI program's request limits, run once per backend. Each test sends raw
 * requests through the harness without a session. It then checks for one of two outcomes: the
 * catalogue message screen of a refusal, or the redirect to the login program that an accepted
 * request gets. The fixture appends an upload limit of 2048 bytes to the installation's app
 * settings before any request. The multipart helper builds a one-field body whose exact size the
 * upload test works out.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "CgiHarness.h"

namespace {

using qvotest::CgiResult;
using qvotest::Installation;

constexpr char kBoundary[] = "----qvoLimitsBoundary";

// Wraps value as the single field "note" inside a fixed envelope, so MultipartBody("").size() is
// the overhead that the upload test subtracts.
std::string MultipartBody(const std::string& value) {
  return std::string("--") + kBoundary +
         "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\n" + value + "\r\n--" +
         kBoundary + "--\r\n";
}

// Requests without a session, on an installation of the test's backend whose upload limit is
// 2048 bytes.
class LimitsTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    install_ = std::make_unique<Installation>(GetParam());
    if (!install_->skip_reason().empty()) GTEST_SKIP() << install_->skip_reason();
    ASSERT_TRUE(install_->ok()) << install_->error();
    std::ofstream(install_->home() + "/qvodata/app", std::ios::app) << "uploadmaxsize=2048\n";
  }

  // CONTENT_LENGTH is passed apart from the body so that a test can announce a length the body
  // does not have.
  CgiResult Post(const std::string& type, const std::string& body, const std::string& length) {
    const std::map<std::string, std::string> env = {
        {"REQUEST_METHOD", "POST"}, {"CONTENT_TYPE", type}, {"CONTENT_LENGTH", length}};
    return install_->Run("qvocdb.exe", env, body);
  }
  CgiResult PostForm(const std::string& body) {
    return Post("application/x-www-form-urlencoded", body, std::to_string(body.size()));
  }
  CgiResult PostMultipart(const std::string& body) {
    return Post(std::string("multipart/form-data; boundary=") + kBoundary, body,
                std::to_string(body.size()));
  }

  // The message screen with the catalogue text of `status` (its "%s" given `argument`).
  void ExpectMessage(const CgiResult& result, int status, const std::string& argument,
                     const std::string& label) {
    std::string text = install_->MessageText(status);
    ASSERT_FALSE(text.empty()) << status;
    // Only the first "%s" is replaced; a text without one is compared as it stands.
    const size_t conversion = text.find("%s");
    if (conversion != std::string::npos) text.replace(conversion, 2, argument);
    EXPECT_EQ(result.exit_code, 0) << label;
    EXPECT_NE(result.output.find("Content-Type: text/html; charset=Shift_JIS\n"), std::string::npos)
        << label << ": " << result.output.substr(0, 300);
    EXPECT_NE(result.Body().find(text), std::string::npos)
        << label << ": " << result.output.substr(0, 300);
  }

  // An accepted request without a session and without a page goes to the login program.
  static void ExpectLoginRedirect(const CgiResult& result, const std::string& label) {
    EXPECT_NE(result.output.find("Status: 302 Moved Temporarily\nLocation: qvo.exe?\n"),
              std::string::npos)
        << label << ": " << result.output.substr(0, 300);
  }

  std::unique_ptr<Installation> install_;
};

TEST_P(LimitsTest, FormBodyOverEightMegabytesIsRefusedUnread) {
  // Only the announced length counts: the program answers without reading the body.
  ExpectMessage(Post("application/x-www-form-urlencoded", "a=1", "8388609"), -10140, "",
                "8 MB + 1");
  // A twenty-digit length, beyond any 64-bit integer, gets the same refusal as 8 MB + 1.
  ExpectMessage(Post("application/x-www-form-urlencoded", "a=1", "99999999999999999999"), -10140,
                "", "huge length");
}

TEST_P(LimitsTest, MoreThanTenThousandFieldsAreRefused) {
  std::string fields = "f=1";
  for (int i = 1; i < 10000; ++i) fields += "&f=1";
  // Exactly 10,000 '&' is still accepted and reaches the login redirect, while 10,001 is refused,
  // so empty pieces between separators count toward the limit.
  ExpectLoginRedirect(PostForm(std::string(10000, '&')), "10,000 &");
  ExpectMessage(PostForm(fields + "&f=1"), -10141, "", "10,001 fields");
  ExpectMessage(PostForm(std::string(10001, '&')), -10141, "", "10,001 &");
  ExpectMessage(PostForm(std::string(50000, '&')), -10141, "", "50,000 &");
  const std::map<std::string, std::string> get = {{"REQUEST_METHOD", "GET"},
                                                  {"QUERY_STRING", fields + "&f=1"}};
  // The same field limit applies to a GET query string, not only to a posted body.
  ExpectMessage(install_->Run("qvocdb.exe", get, ""), -10141, "", "GET of 10,001 fields");
}

TEST_P(LimitsTest, UploadOverTheConfiguredLimitIsRefused) {
  // The filler is 2048 minus the envelope, so the whole body is exactly at the limit, which is
  // still accepted.
  const std::string at_limit = MultipartBody(std::string(2048 - MultipartBody("").size(), 'x'));
  ASSERT_EQ(at_limit.size(), 2048u);
  ExpectLoginRedirect(PostMultipart(at_limit), "2048 bytes");
  // 2048 bytes of filler plus the envelope exceed the limit; the message's %s is filled with the
  // limit written as "2KB".
  ExpectMessage(PostMultipart(MultipartBody(std::string(2048, 'x'))), -10142, "2KB",
                "over 2048 bytes");
}

INSTANTIATE_TEST_SUITE_P(Backends, LimitsTest, testing::Values("sqlite", "postgresql"));

}  // namespace
