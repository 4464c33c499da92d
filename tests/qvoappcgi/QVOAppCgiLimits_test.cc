/*
 * Checks that QVOAppCgi::Open refuses a POST whose announced CONTENT_LENGTH is too large before it
 * asks for the session user, and that configuration can lower the multipart limit. SessionWatchApp
 * overrides GetSessionUser to set a flag and return no user, so the flag shows whether Open
 * reached the session step. Afterwards GetParamCount exposes the decoder's status and
 * MessageArgument the size text that goes into the message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "CgiTestSupport.h"
#include "TempDir.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvoappcgi/QVOAppCgiStatus.h"
#include "qvobase/QVOioObjApp.h"

namespace {

using qvotest::ScopedEnv;

// The CGI variables of a POST of `length` bytes of `type`.
void SetPost(ScopedEnv* env, const char* type, const char* length) {
  env->Set("REQUEST_METHOD", "POST");
  env->Set("CONTENT_TYPE", type);
  env->Set("CONTENT_LENGTH", length);
}

// Notes whether the run looked at the session; finds none.
class SessionWatchApp : public QVOAppCgi {
 public:
  // Main does nothing, since these tests stop at Open.
  int Main() override { return 0; }
  int GetSessionUser(NUString* user_id) override {
    session_looked_up = true;
    user_id->Clear();
    return 0;
  }
  bool session_looked_up = false;
};

constexpr const char* kForm = "application/x-www-form-urlencoded";
constexpr const char* kMultipart = "multipart/form-data; boundary=x";

TEST(QVOAppCgiLimitsTest, OversizedBodiesAreRefusedBeforeTheSession) {
  struct Case {
    const char* type;
    const char* length;
    int decoder_status;
    int status;
    const char* message_argument;
  };
  // Each length is one byte over a default limit: 8388609 against 8388608 for a form and 104857601
  // against 104857600 for multipart. Only the multipart refusal carries a size argument.
  const Case cases[] = {
      {kForm, "8388609", kCgiErrBodyTooLarge, kAppErrBodyTooLarge, ""},
      {kMultipart, "104857601", kCgiErrTooLarge, kAppErrUploadTooLarge, "100MB"},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    SetPost(&env, c.type, c.length);
    SessionWatchApp app;
    EXPECT_EQ(app.Open(0, nullptr), c.status) << c.type;
    EXPECT_FALSE(app.session_looked_up) << c.type;
    EXPECT_EQ(app.GetParamCount(), c.decoder_status) << c.type;
    EXPECT_STREQ(app.MessageArgument().CStr(), c.message_argument) << c.type;
  }
}

TEST(QVOAppCgiLimitsTest, UploadLimitComesFromTheConfiguration) {
  qvotest::TempDir home;
  ASSERT_EQ(mkdir(home.File("qvodata").c_str(), 0700), 0);
  // The configuration under qvodata lowers the multipart limit to 2048 bytes, so announcing 2049
  // is refused and reported as "2KB".
  qvotest::WriteFile(home.File("qvodata/app"), "uploadmaxsize=2048\n");
  QVOioObjApp* settings = QVOioObjApp::Instance();
  ASSERT_NE(settings, nullptr);
  ASSERT_EQ(settings->LoadConfiguration(home.path().c_str()), 0);
  {
    ScopedEnv env;
    SetPost(&env, kMultipart, "2049");
    SessionWatchApp app;
    EXPECT_EQ(app.Open(0, nullptr), kAppErrUploadTooLarge);
    EXPECT_FALSE(app.session_looked_up);
    EXPECT_STREQ(app.MessageArgument().CStr(), "2KB");
  }
  // The detail is read while the instance is still held, because Release gives it up.
  const std::string detail = settings->GetErrorDetail();
  QVOioObjApp::Release();
  // The decoding failure's line, with the announced length (kept as hexadecimal digits).
  EXPECT_NE(detail.find("5d207265743d5b2d31315d"), std::string::npos) << detail;  // "] ret=[-11]"
}

}  // namespace
