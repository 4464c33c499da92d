/*
 * Runs qvocdb.exe as a CGI program against a fresh installation for each test, once per database
 * backend named by the suite parameter. It checks the answers a browser would see. SetUp builds
 * the installation and three users at levels 0, 1 and 2. Get and Post build the CGI environment,
 * add the session cookie only when one is given, and hand it to Installation::Run. SessionCookie
 * makes a new session on every call. ExpectError compares a result with the fixed page header and
 * looks for the status's catalogue text in the body.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "CgiHarness.h"
#include "TempDir.h"
#include "qvobase/QVOPwd.h"

namespace {

namespace fs = std::filesystem;
using qvotest::CgiResult;
using qvotest::Installation;
using qvotest::UrlEncode;

// One installation per test, on the backend of the test parameter, with three users.
class QvocdbTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    install_ = std::make_unique<Installation>(GetParam());
    // If the installation cannot provide this backend, the test is skipped rather than failed; the
    // ok() check below still catches real set-up errors.
    if (!install_->skip_reason().empty()) GTEST_SKIP() << install_->skip_reason();
    ASSERT_TRUE(install_->ok()) << install_->error();
    // The second argument is the user's level; the tests below expect "1" and "2" to be the two
    // administrator levels and "0" an ordinary user.
    user_ = install_->AddUser("plain", "0");
    table_admin_ = install_->AddUser("tables", "1");
    admin_ = install_->AddUser("boss", "2");
    // AddUser's failures surface through ok(), so one check after all three calls covers them.
    ASSERT_TRUE(install_->ok()) << install_->error();
  }

  std::string SessionCookie(const std::string& user_id) {
    const std::string value = install_->CreateSession(user_id);
    // An empty value means CreateSession failed; the test then continues with a cookie that
    // carries no session value.
    EXPECT_FALSE(value.empty()) << install_->error();
    return "qvosessin=" + value;
  }

  // A GET request of qvocdb.exe.
  CgiResult Get(const std::string& query, const std::string& cookie) const {
    std::map<std::string, std::string> env = {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", query}};
    // With no cookie, HTTP_COOKIE is left out of the environment entirely rather than set to an
    // empty string.
    if (!cookie.empty()) env["HTTP_COOKIE"] = cookie;
    return install_->Run("qvocdb.exe", env, "");
  }

  // The length is passed as given, not computed from the body, so a test can announce more bytes
  // than it sends.
  CgiResult Post(const std::string& body, const std::string& length, const std::string& cookie) {
    std::map<std::string, std::string> env = {{"REQUEST_METHOD", "POST"},
                                              {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
                                              {"CONTENT_LENGTH", length}};
    if (!cookie.empty()) env["HTTP_COOKIE"] = cookie;
    return install_->Run("qvocdb.exe", env, body);
  }

  // The message screen of a status: the catalogue text of the status in an HTML page.
  void ExpectError(const CgiResult& result, int status, const std::string& label) {
    // An empty catalogue text would make the find below match any body, which is why its emptiness
    // is checked separately.
    const std::string text = install_->MessageText(status);
    EXPECT_EQ(result.exit_code, 0) << label;
    // Every error page must carry exactly these four header lines, in this order, and nothing
    // else.
    EXPECT_EQ(result.Header(),
              "X-Frame-Options: SAMEORIGIN\nX-Content-Type-Options: nosniff\n"
              "Cache-Control: no-store\nContent-Type: text/html; charset=Shift_JIS\n")
        << label << ": " << result.output.substr(0, 200);
    EXPECT_FALSE(text.empty()) << status;
    EXPECT_NE(result.Body().find(text), std::string::npos)
        << label << ": " << result.output.substr(0, 200);
  }

  std::unique_ptr<Installation> install_;
  std::string user_;
  std::string table_admin_;
  std::string admin_;
};

TEST_P(QvocdbTest, TopFrameWithoutSessionRedirectsToTheLoginProgram) {
  // No cookie, an empty session value and an 800-byte value all count as having no session.
  for (const std::string& cookie :
       {std::string(), std::string("qvosessin="), "qvosessin=" + std::string(800, 'Z')}) {
    CgiResult result = Get("", cookie);
    EXPECT_EQ(result.exit_code, 0);
    // The top frame answers with a bare redirect to qvo.exe and no body, never with an error page.
    EXPECT_EQ(result.output,
              "X-Frame-Options: SAMEORIGIN\nX-Content-Type-Options: nosniff\n"
              "Status: 302 Moved Temporarily\nLocation: qvo.exe?\n\n")
        << cookie;
  }
}

TEST_P(QvocdbTest, InnerPageWithoutAValidSessionIsAnError) {
  // A fixed seed gives the same garbage cookie on every run; random() % 255 + 1 yields bytes from
  // 1 to 255, so no zero byte cuts the string short.
  std::mt19937 random(7);
  std::string garbage;
  for (int i = 0; i < 800; ++i) garbage += static_cast<char>(random() % 255 + 1);
  std::string traversal;
  // The scrambled form of a relative path that climbs out of the data directory is used as a
  // session value; the check after the loop confirms that no qvodata/etc appeared.
  ASSERT_EQ(QVOPwd::Scramble("../../etc", &traversal), 0);
  const std::string quoted = install_->CreateSession("a'b");
  const std::string cookies[] = {
      "",
      "qvosessin=" + UrlEncode(garbage),
      "qvosessin=" + std::string(800, '@'),
      "qvosessin=" + UrlEncode(traversal),
      "qvosessin=" + quoted,  // a session whose user id is not an id
      "qvosessin=" + install_->CreateSession("999999999999"),  // no such user
  };
  for (const std::string& cookie : cookies) {
    // Every cookie, the empty one included, must give -10011 on an inner page, unlike the top
    // frame's redirect; the label is cut to 40 characters to keep failure output short.
    ExpectError(Get("cmd=cdbdatalist", cookie), -10011, cookie.substr(0, 40));
  }
  EXPECT_FALSE(fs::exists(install_->home() + "/qvodata/etc"));
}

TEST_P(QvocdbTest, UnknownAndUnbuiltPagesAnswerUnknownPage) {
  // An administrator, who is shown the run's log lines.
  const std::string cookie = SessionCookie(table_admin_);
  // A 5000-byte page name checks that the name reaches the log whole.
  const std::string long_page(5000, 'p');
  for (const std::string& page : {std::string("nosuchpage"), std::string("xcsmsel"), long_page}) {
    CgiResult result = Get("cmd=" + page, cookie);
    ExpectError(result, -10110, page.substr(0, 40));
    // A table administrator sees the run's log in the page; LogHex gives the form a log line takes
    // there, and the whole command must appear untruncated.
    EXPECT_NE(result.Body().find(qvotest::LogHex("] cmd=[" + page + "]")), std::string::npos)
        << page.substr(0, 40);
  }
  // The frame set is the page of no page name.
  const CgiResult frame = Get("", cookie);
  EXPECT_NE(frame.Body().find("qvocdb.exe?pg=cdbhd"), std::string::npos) << frame.output;
}

TEST_P(QvocdbTest, SystemPagesNeedAdministrators) {
  struct Case {
    std::string user_id;
    const char* page;
    int status;
  };
  // An ordinary user gets -20025 for any system page; a level-1 administrator gets -10118 only for
  // the display setting, which needs level 2.
  const Case cases[] = {
      {user_, "cdbsystbllist", -20025},
      {user_, "cdbsysdispset", -20025},
      {table_admin_, "cdbsysdispset", -10118},
      {user_, "cdbtbllist", -20025},
  };
  for (const Case& c : cases) {
    ExpectError(Get(std::string("cmd=") + c.page, SessionCookie(c.user_id)), c.status,
                c.user_id + " " + c.page);
  }
  // Both administrator levels get the table list.
  for (const std::string& user_id : {table_admin_, admin_}) {
    const CgiResult result = Get("cmd=cdbsystbllist", SessionCookie(user_id));
    EXPECT_NE(result.Body().find("NAME=\"s_new\""), std::string::npos) << user_id;
  }
  // Only a full administrator gets the display setting.
  const CgiResult settings = Get("cmd=cdbsysdispset", SessionCookie(admin_));
  // A fresh installation shows a row limit of 100 on the display setting page.
  EXPECT_NE(settings.Body().find("NAME=\"cdbmaxrow\" VALUE=\"100\""), std::string::npos)
      << settings.output.substr(0, 400);
}

TEST_P(QvocdbTest, ShortPostBodyIsReported) {
  // A large body is read in pieces until it ends; a small one in a single read.
  ExpectError(Post("cmd=nosuchpage", "5000", ""), -10111, "short body");
  ExpectError(Post("cmd=nosuchpage", "100", ""), -10114, "short small body");
  ExpectError(Post("cmd=nosuchpage", "14", SessionCookie(user_)), -10110, "whole body");
}

// The remembered login: a "User" cookie names a record that names the user row.
TEST_P(QvocdbTest, RememberedLoginUnlessALoginFormWasPosted) {
  // RememberLogin stores a record for the user and returns the cookie value naming that record.
  const std::string cookie = "User=" + install_->RememberLogin(user_);
  ASSERT_TRUE(install_->ok()) << install_->error();
  ExpectError(Get("cmd=nosuchpage", cookie), -10110, "remembered");
  // The body is 24 bytes (14 for cmd=nosuchpage plus 10 for &s_login=1); with s_login posted, the
  // User cookie is not used, so there is no session.
  ExpectError(Post("cmd=nosuchpage&s_login=1", "24", cookie), -10011, "login form posted");
  // A record that names a user who does not exist gives no session either.
  ExpectError(Get("cmd=nosuchpage", "User=" + install_->RememberLogin("nosuchuser")), -10011,
              "no such user");
}

// Each test runs once per backend; a backend that is not available skips its tests in SetUp.
INSTANTIATE_TEST_SUITE_P(Backends, QvocdbTest, testing::Values("sqlite", "postgresql"));

}  // namespace
