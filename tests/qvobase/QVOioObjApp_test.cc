/*
 * These tests cover the QVOioObjApp singleton. Instance creates or returns it and makes it
 * QVOSettings::Current(), and Release destroys it. LoadConfiguration reads key=value lines from
 * qvodata/app under the home directory and lays them over defaults. SetLoginId or SetCurrentUser
 * then give the user id, the user's directories and the administrator levels. Tests that need a
 * second configuration call Release and Instance before loading again, because a loaded instance
 * keeps its values. TearDown also clears the error log file, which loading a configuration can set
 * for the whole process.
 */
#include "qvobase/QVOioObjApp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "TempDir.h"
#include "nu/NUDate.h"
#include "nu/NUErrorLog.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"

namespace {

class QVOioObjAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This creates the data directory where the configuration file is written.
    ASSERT_EQ(mkdir(home_.File("qvodata").c_str(), 0700), 0);
    app_ = QVOioObjApp::Instance();
    ASSERT_NE(app_, nullptr);
  }
  void TearDown() override {
    QVOioObjApp::Release();
    // Loading "errlogfname" sets the process-wide error log, so it is reset here to keep the next
    // test from writing into a removed temporary directory.
    NUSetErrorLogFile(nullptr);
  }
  void WriteConfig(const std::string& text) { qvotest::WriteFile(home_.File("qvodata/app"), text); }
  static std::string Today() {
    NUString today;
    // The global function is named with "::" because the fixture's own Today hides it.
    EXPECT_EQ(::Today(&today, true), kNUOk);
    return today.Str();
  }

  qvotest::TempDir home_;
  QVOioObjApp* app_ = nullptr;
};

// Home, data and page directories all come from the loaded home and end in "/". The upload default
// 104857600 is 100 × 1024 × 1024 bytes.
TEST_F(QVOioObjAppTest, EmptyConfigurationKeepsDefaults) {
  WriteConfig("");
  ASSERT_EQ(app_->LoadConfiguration(home_.path().c_str()), kNUOk);
  EXPECT_STREQ(app_->GetDbServer(), "ggaeugn");
  EXPECT_STREQ(app_->GetDbName(), "vspiwi");
  EXPECT_STREQ(app_->GetDbUser(), "quvo");
  EXPECT_STREQ(app_->GetDbPassword(), "");
  EXPECT_STREQ(app_->GetDbDriver(), "sqlite");
  EXPECT_EQ(app_->GetDbTimeout(), -1);
  EXPECT_EQ(app_->GetRetryCount(), 5);
  EXPECT_EQ(app_->GetRetryWait(), 0);
  EXPECT_EQ(app_->GetTempDeleteDays(), 3);
  EXPECT_EQ(app_->GetUploadMaxSize(), 104857600);
  EXPECT_STREQ(app_->GetImageUrlPath(), "/qvoimg/");
  EXPECT_EQ(app_->GetHomeDir(), home_.path() + "/");
  EXPECT_EQ(app_->GetDataDir(), home_.path() + "/qvodata/");
  EXPECT_EQ(app_->GetPageDir(), home_.path() + "/qvopage/");
}

TEST_F(QVOioObjAppTest, MissingConfigurationIsNoError) {
  ASSERT_EQ(app_->LoadConfiguration(home_.path().c_str()), kNUOk);
  EXPECT_STREQ(app_->GetDbServer(), "ggaeugn");
}

// Keys are case-sensitive: "DBS" does not override "dbs". Unknown keys are kept and can be read
// through GetValue.
TEST_F(QVOioObjAppTest, KnownAndUnknownKeys) {
  WriteConfig(
      "dbdriver=postgresql\ndbs=db.example\ndbname=crm\ndbuser=app\ndbpwd=secret\n"
      "dbtimeout=30\nretrycnt=2\nretrytim=4\ntempdelday=7\nsqltrace=2\nsqlreadonly=1\n"
      "custom=value\nDBS=ignored\n");
  ASSERT_EQ(app_->LoadConfiguration(home_.path().c_str()), kNUOk);
  EXPECT_STREQ(app_->GetDbDriver(), "postgresql");
  EXPECT_STREQ(app_->GetDbServer(), "db.example");
  EXPECT_STREQ(app_->GetDbName(), "crm");
  EXPECT_STREQ(app_->GetDbUser(), "app");
  EXPECT_STREQ(app_->GetDbPassword(), "secret");
  EXPECT_EQ(app_->GetDbTimeout(), 30);
  EXPECT_EQ(app_->GetRetryCount(), 2);
  EXPECT_EQ(app_->GetRetryWait(), 4);
  EXPECT_EQ(app_->GetTempDeleteDays(), 7);
  EXPECT_FALSE(app_->IsSqlTraceOn());  // only 1 switches it on
  EXPECT_TRUE(app_->IsSqlReadOnly());
  const char* value = nullptr;
  ASSERT_EQ(app_->GetValue("custom", &value), kNUOk);
  EXPECT_STREQ(value, "value");
}

// Only digit strings above zero that fit a long long are taken. 8589934592 is 2^33, which needs
// more than 32 bits. Twenty nines overflow a long long, and like "0", "-5", "100MB" and "" they
// fall back to kDefaultUploadMaxSize.
TEST_F(QVOioObjAppTest, UploadLimitIsAWholeNumberOfBytesAboveZero) {
  struct Case {
    const char* value;
    long long expected;
  };
  const Case cases[] = {
      {"2048", 2048},
      {"8589934592", 8589934592LL},  // beyond 32 bits
      {"1", 1},
      {"0", kDefaultUploadMaxSize},
      {"-5", kDefaultUploadMaxSize},
      {"100MB", kDefaultUploadMaxSize},
      {"", kDefaultUploadMaxSize},
      {"99999999999999999999", kDefaultUploadMaxSize},
  };
  for (const Case& c : cases) {
    QVOioObjApp::Release();
    app_ = QVOioObjApp::Instance();
    // Each case needs a fresh instance, because a value loaded once would otherwise stay.
    WriteConfig(std::string("uploadmaxsize=") + c.value + "\n");
    ASSERT_EQ(app_->LoadConfiguration(home_.path().c_str()), kNUOk) << c.value;
    EXPECT_EQ(app_->GetUploadMaxSize(), c.expected) << c.value;
  }
}

// A log name whose date digits equal Today() is used. The trace name then gets "." plus the
// process id plus ".txt", and the error log name becomes the process-wide error log.
TEST_F(QVOioObjAppTest, DatedLogNamesSwitchOffOnOtherDays) {
  std::string today = Today();
  std::string trace = home_.File("trace" + today);
  std::string errors = home_.File("err" + today + ".log");
  WriteConfig("sqltrace=1\nlogfname=" + trace + "\nerrlogfname=" + errors + "\n");
  ASSERT_EQ(app_->LoadConfiguration(home_.path().c_str()), kNUOk);
  EXPECT_TRUE(app_->IsSqlTraceOn());
  EXPECT_EQ(app_->GetSqlTraceFileName(), trace + "." + std::to_string(getpid()) + ".txt");
  EXPECT_EQ(app_->GetErrorLogFileName(), errors);
  EXPECT_EQ(NUErrorLogFile(), errors);

  QVOioObjApp::Release();
  app_ = QVOioObjApp::Instance();
  // These names carry other days' digits, so each is blanked and the process-wide error log is
  // cleared too.
  WriteConfig("logfname=/tmp/trace20260101\nerrlogfname=/tmp/err19991231.log\n");
  ASSERT_EQ(app_->LoadConfiguration(home_.path().c_str()), kNUOk);
  // On the very day that matches the trace name, that name would be kept, so the check is skipped
  // then.
  if (today != "20260101") {
    EXPECT_STREQ(app_->GetSqlTraceFileName(), "");
  }
  EXPECT_STREQ(app_->GetErrorLogFileName(), "");
  EXPECT_STREQ(NUErrorLogFile(), "");
}

TEST_F(QVOioObjAppTest, UserRowGivesIdDirectoriesAndLevels) {
  ASSERT_EQ(app_->LoadConfiguration(home_.path().c_str()), kNUOk);
  NUString id;
  // Before any login or user row, both lookups give kQVOErrNoUser, and a null output pointer gives
  // kQVOErrArgument.
  EXPECT_EQ(app_->GetUserId(&id), kQVOErrNoUser);
  const NUNVList* row = nullptr;
  EXPECT_EQ(app_->GetCurrentUser(&row), kQVOErrNoUser);
  EXPECT_EQ(app_->GetCurrentUser(nullptr), kQVOErrArgument);
  EXPECT_FALSE(app_->IsAdministrator());

  ASSERT_EQ(app_->SetLoginId("000000000009"), kNUOk);
  ASSERT_EQ(app_->GetUserId(&id), kNUOk);
  EXPECT_STREQ(id.CStr(), "000000000009");

  struct Case {
    const char* level;
    bool admin;
    bool full;
    bool table;
  };
  // Level "2" is a full administrator and "1" a table administrator, and both count as
  // administrators. Any other text, even "22", gives none.
  const Case cases[] = {{"2", true, true, false},
                        {"1", true, false, true},
                        {"0", false, false, false},
                        {"22", false, false, false}};
  for (const Case& c : cases) {
    auto user = std::make_unique<NUNVList>();
    // Every column has the same name, so the row is read by position: the first value is the id
    // and the fourth is the level.
    for (const char* value : {"0000000000ab", "login", "name", c.level}) {
      ASSERT_EQ(user->AddString("col", value), kNUOk);
    }
    app_->SetCurrentUser(std::move(user));
    EXPECT_EQ(app_->IsAdministrator(), c.admin) << c.level;
    EXPECT_EQ(app_->IsFullAdministrator(), c.full) << c.level;
    EXPECT_EQ(app_->IsTableAdministrator(), c.table) << c.level;
  }
  // Once a row is set, the id comes from the row and no longer from SetLoginId. The user directory
  // is data dir + "user/" + id + "/".
  ASSERT_EQ(app_->GetUserId(&id), kNUOk);
  EXPECT_STREQ(id.CStr(), "0000000000ab");
  NUString dir;
  ASSERT_EQ(app_->GetUserDir(&dir, true), kNUOk);
  EXPECT_EQ(dir.Str(), home_.path() + "/qvodata/user/0000000000ab/");
  ASSERT_EQ(app_->GetTempDir(&dir, false), kNUOk);
  EXPECT_EQ(dir.Str(), home_.path() + "/qvodata/user/0000000000ab/tmp");
}

TEST_F(QVOioObjAppTest, InstanceIsTheCurrentSettingsUntilReleased) {
  EXPECT_EQ(QVOSettings::Current(), app_);
  EXPECT_EQ(QVOioObjApp::Instance(), app_);
  QVOioObjApp::Release();
  EXPECT_EQ(QVOSettings::Current(), nullptr);
  EXPECT_EQ(QVOioObjApp::Existing(), nullptr);
  // After Release there are no current settings, so logging fails with kQVOErrNoSettings.
  EXPECT_EQ(QVOLogLine("[%s:%d]", "x", 1), kQVOErrNoSettings);
  // This creates the instance again so app_ points at a live object when TearDown runs.
  app_ = QVOioObjApp::Instance();
}

// LogToFile writes one line ending in the formatted text to the named file, then sets the error
// log back to main.log. A null file name is refused.
TEST(LogToFileTest, WritesOneLineAndRestoresTheErrorLog) {
  qvotest::TempDir dir;
  std::string main_log = dir.File("main.log");
  std::string other = dir.File("other.log");
  NUSetErrorLogFile(main_log.c_str());
  ASSERT_EQ(LogToFile(other.c_str(), "value=[%d]", 7), kNUOk);
  EXPECT_EQ(NUErrorLogFile(), main_log);
  std::string written = qvotest::ReadFile(other);
  EXPECT_NE(written.find(" value=[7]\n"), std::string::npos) << written;
  EXPECT_EQ(LogToFile(nullptr, "x"), kQVOErrArgument);
  NUSetErrorLogFile(nullptr);
}

}  // namespace
