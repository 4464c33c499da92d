/*
 * These tests cover the QVOSettings base through qvotest::TestSettings, which is
 * QVOSettings::Current() only while it is alive. They check the temp directory chosen for the
 * installation or a user, the escaped form QVOLogLine keeps, the file and line that QVO_LOG_LINE
 * adds, and the QVOIsPlainName rule.
 */
#include "qvobase/QVOSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSettings.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"

namespace {

// An empty user gives the installation's tmp directory, and a user id gives user/<id>/tmp. The
// flag adds or omits the trailing "/". A user that fails the plain-name check gives
// kQVOErrArgument and an empty directory.
TEST(QVOSettingsTest, TempDirOfTheUserOrOfTheInstallation) {
  qvotest::TestSettings settings("/home/qvodata/");
  struct Case {
    const char* user;
    bool slash;
    int rc;
    const char* directory;
  };
  const Case cases[] = {
      {"", true, kNUOk, "/home/qvodata/tmp/"},
      {"", false, kNUOk, "/home/qvodata/tmp"},
      {"000000000123", true, kNUOk, "/home/qvodata/user/000000000123/tmp/"},
      {"000000000123", false, kNUOk, "/home/qvodata/user/000000000123/tmp"},
      {"..", true, kQVOErrArgument, ""},
      {"a/b", true, kQVOErrArgument, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + (c.slash ? " with slash" : " without slash"));
    settings.SetUser(c.user);
    NUString directory;
    EXPECT_EQ(settings.GetTempDir(&directory, c.slash), c.rc);
    EXPECT_STREQ(directory.CStr(), c.directory);
  }
}

TEST(QVOSettingsTest, LogLinesAreKeptEscaped) {
  qvotest::TestSettings settings("/d/");
  EXPECT_EQ(QVOLogLine("a\nb"), kNUOk);
  // Each newline-separated piece is kept as the hex of its bytes followed by CRLF, so "a\nb"
  // becomes "61" and "62".
  EXPECT_STREQ(settings.GetErrorDetail(), "61\r\n62\r\n");
  EXPECT_EQ(QVOLogLine("\r%s", "c"), kNUOk);  // carriage returns are dropped
  EXPECT_STREQ(settings.GetErrorDetail(), "61\r\n62\r\n63\r\n");

  int line = __LINE__ + 1;
  // The macro supplies the "[%s:%d]" arguments itself, using the file's base name and this line.
  // The caller passes only the remaining values.
  QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", -17, 2);
  std::string text = settings.LogText();
  EXPECT_NE(text.find("[QVOSettings_test.cc:" + std::to_string(line) + "] ret=[-17] errno=[2]\n"),
            std::string::npos)
      << text;
}

TEST(QVOSettingsTest, WithoutSettingsTheLineIsLost) {
  EXPECT_EQ(QVOSettings::Current(), nullptr);
  // With no settings instance, the line is dropped and the call says so.
  EXPECT_EQ(QVOLogLine("x"), kQVOErrNoSettings);
  {
    qvotest::TestSettings settings("/d/");
    EXPECT_EQ(QVOSettings::Current(), &settings);
  }
  EXPECT_EQ(QVOSettings::Current(), nullptr);  // a destroyed instance stops being current
}

TEST(QVOSettingsTest, PlainNames) {
  // An empty name and a single dot pass. Null, any "/" and any ".." inside the name fail.
  EXPECT_TRUE(QVOIsPlainName("cdbdatalist"));
  EXPECT_TRUE(QVOIsPlainName(""));
  EXPECT_TRUE(QVOIsPlainName("a.b"));
  EXPECT_FALSE(QVOIsPlainName(nullptr));
  EXPECT_FALSE(QVOIsPlainName("a/b"));
  EXPECT_FALSE(QVOIsPlainName(".."));
  EXPECT_FALSE(QVOIsPlainName("x..y"));
}

}  // namespace
