/*
 * Tests how QVOApp opens and closes its database and builds dictionary accessors. The SQLite
 * installation is made once by qvoctl for the whole suite. Each test loads its configuration into
 * the QVOioObjApp singleton and releases it again, so logs and settings never carry over between
 * tests. End commits or rolls back depending on the status it is given. Open maps connection
 * failures to its own statuses and logs them. The Create*Access factories check table or view ids,
 * read the dictionary and log failures. The last test shows QVOAppCgi choosing read or write
 * access from the request's parameters.
 */
#include "qvoapp/QVOApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "TempDir.h"
#include "cddb/CdDBStatus.h"
#include "qvoapp/QVOAppStatus.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"

namespace {

// Two hex digits per byte. A pair that starts with a carriage return is skipped whole, and a lone
// trailing digit is dropped.
std::string Unhex(const char* detail) {
  std::string text;
  for (const char* p = detail; p[0] != '\0' && p[1] != '\0'; p += 2) {
    if (p[0] == '\r') continue;
    text.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
  }
  return text;
}

// An application that only opens the database.
class DbApp : public QVOApp {
 public:
  int Main() override { return 0; }
  // Fixes the home directory to ".", so Open depends on neither SCRIPT_FILENAME nor argv.
  int GetHomeDir(int /*argc*/, char** /*argv*/, NUString* home_dir, int /*size*/) override {
    return home_dir->Assign(".");
  }
};

// One SQLite installation made by qvoctl for the whole suite; each test gets fresh settings.
class QVOAppTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new qvotest::TempDir();
    home_ = dir_->File("home");
    // qvoctl's output is discarded, and only its exit status decides whether the suite can run.
    const std::string command = std::string(QVOCTL_PATH) + " init " + home_ + " >/dev/null 2>&1";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(QVOioObjApp::Instance(), nullptr);
    // Every test starts from the configuration of the shared installation.
    ASSERT_EQ(QVOioObjApp::Instance()->LoadConfiguration(home_.c_str()), 0);
  }
  // Dropping the singleton here gives the next test an empty error detail.
  void TearDown() override { QVOioObjApp::Release(); }

  static std::string Log() { return Unhex(QVOioObjApp::Existing()->GetErrorDetail()); }

  // Runs a statement on the app's connection.
  static int Exec(QVOApp* app, const char* sql) {
    return app->GetConnection()->Execute(sql, nullptr, nullptr, nullptr, 0);
  }
  // Whether a table exists, seen from a new run.
  static bool TableExists(const char* name) {
    // A separate run on its own connection, so it sees only what an earlier run committed.
    DbApp app;
    if (app.Open(0, nullptr) != 0) return false;
    const std::string sql = std::string("select count(*) from ") + name;
    // The count query succeeds only if the table exists.
    const bool exists = Exec(&app, sql.c_str()) == 0;
    // This run only reads: it is rolled back, and its status is ignored.
    static_cast<void>(app.End(-1));
    return exists;
  }

  // Shared by all tests in the suite and deleted in TearDownTestSuite, which removes the
  // installation.
  static qvotest::TempDir* dir_;
  static std::string home_;
};

qvotest::TempDir* QVOAppTest::dir_ = nullptr;
std::string QVOAppTest::home_;

TEST_F(QVOAppTest, EndCommitsOnZeroAndRollsBackOtherwise) {
  DbApp idle;
  // With no connection open, End has nothing to finish and answers 0 for any status.
  EXPECT_EQ(idle.End(0), 0);  // no connection
  EXPECT_EQ(idle.End(-5), 0);

  {
    DbApp app;
    ASSERT_EQ(app.Open(0, nullptr), 0);
    ASSERT_EQ(Exec(&app, "create table T_ROLLBACK (A int)"), 0);
    // A nonzero status rolls the work back, yet End itself still answers 0.
    EXPECT_EQ(app.End(kAppErrUnknownPage), 0);
  }
  EXPECT_FALSE(TableExists("T_ROLLBACK"));
  {
    DbApp app;
    app.SetDbAccess(CdDBAccess::kWrite);
    ASSERT_EQ(app.Open(0, nullptr), 0);
    // The write-access run's End(0) is what makes the table visible to TableExists below.
    ASSERT_EQ(Exec(&app, "create table T_COMMIT (A int)"), 0);
    EXPECT_EQ(app.End(0), 0);
  }
  EXPECT_TRUE(TableExists("T_COMMIT"));
}

TEST_F(QVOAppTest, FailedCommitIsReportedAndLogged) {
  DbApp app;
  app.SetDbAccess(CdDBAccess::kWrite);
  ASSERT_EQ(app.Open(0, nullptr), 0);
  // A deferred foreign key is checked only at commit, so the commit itself fails.
  ASSERT_EQ(Exec(&app, "create table T_PARENT (ID int primary key)"), 0);
  ASSERT_EQ(Exec(&app,
                 "create table T_CHILD (P int references T_PARENT(ID) deferrable initially "
                 "deferred)"),
            0);
  ASSERT_EQ(Exec(&app, "insert into T_CHILD values (5)"), 0);
  // The failed commit gives kAppErrCommit, and the log records the return value and the database
  // text.
  EXPECT_EQ(app.End(0), kAppErrCommit);
  EXPECT_NE(Log().find("] ret=[-1004] db=["), std::string::npos) << Log();
}

TEST_F(QVOAppTest, OpenFailureIsMappedAndNeverLogsThePassword) {
  struct Case {
    std::string config;
    int status;
  };
  // A dbname in a directory that does not exist gives kAppErrDbOpen. An unreachable PostgreSQL
  // server with retrycnt=1 gives kAppErrDbBusy.
  const Case cases[] = {
      {"dbname=" + home_ + "/missing/dir/x.sqlite\ndbpwd=secretpw\n", kAppErrDbOpen},
      // Nothing listens on port 1: every attempt fails on the network.
      {"dbdriver=postgresql\ndbs=127.0.0.1:1\ndbname=x\ndbuser=u\ndbpwd=secretpw\nretrycnt=1\n",
       kAppErrDbBusy},
  };
  for (const Case& c : cases) {
    qvotest::TempDir other;
    // The configuration is read from the qvodata/app file under the home directory given to
    // LoadConfiguration.
    ASSERT_EQ(system(("mkdir -p " + other.File("qvodata")).c_str()), 0);
    qvotest::WriteFile(other.File("qvodata/app"), c.config);
    // Releasing first makes LoadConfiguration fill a new singleton with only this case's settings.
    QVOioObjApp::Release();
    ASSERT_EQ(QVOioObjApp::Instance()->LoadConfiguration(other.path().c_str()), 0);
    DbApp app;
    EXPECT_EQ(app.Open(0, nullptr), c.status) << c.config;
    // A failed Open leaves no connection behind.
    EXPECT_EQ(app.GetConnection(), nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find("] iret=["), std::string::npos) << log;
    EXPECT_NE(log.find(" open=["), std::string::npos) << log;
    // The log must hold the failure entries but never the password from dbpwd.
    EXPECT_EQ(log.find("secretpw"), std::string::npos) << log;
  }
}

TEST_F(QVOAppTest, TableAccessChecksTheIdAndLoadsTheColumns) {
  DbApp app;
  ASSERT_EQ(app.Open(0, nullptr), 0);
  std::unique_ptr<CdSysDBDynamic> dynamic;
  std::unique_ptr<CdSysDBColumn> columns;
  // With a well-formed id, both the dynamic record and the column list are created.
  ASSERT_EQ(app.CreateTableAccess("000000000011", &dynamic, &columns), 0);
  ASSERT_NE(dynamic, nullptr);
  ASSERT_NE(columns, nullptr);
  EXPECT_GT(columns->GetRowCount(), 5);  // the user table's seeded columns
  // ReleaseAccess resets each pointer it is given, and the null argument is skipped.
  app.ReleaseAccess(&dynamic, nullptr, &columns);
  EXPECT_EQ(dynamic, nullptr);
  EXPECT_EQ(columns, nullptr);

  // Thirteen characters are refused for length. A quote, or a null id, is refused as unsafe before
  // the database is touched.
  EXPECT_EQ(app.CreateTableAccess("0000000000111", nullptr, &columns), kCdDBErrIdLength);
  EXPECT_EQ(app.CreateTableAccess("00'1", nullptr, &columns), kCdDBErrIdUnsafe);
  EXPECT_EQ(app.CreateTableAccess(nullptr, nullptr, &columns), kCdDBErrIdUnsafe);
  // Still null: it was reset by ReleaseAccess, and the failed calls did not fill it.
  EXPECT_EQ(columns, nullptr);
  // Only the dynamic record asked for: no columns are read.
  EXPECT_EQ(app.CreateTableAccess("000000000011", &dynamic, nullptr), 0);
  EXPECT_NE(dynamic, nullptr);
  // Nothing was written, so the commit of End(0) has no effect on later tests.
  EXPECT_EQ(app.End(0), 0);
}

TEST_F(QVOAppTest, FactoriesWithoutAConnectionLogAndFailTheirReads) {
  DbApp app;
  std::unique_ptr<CdSysDBDynamic> dynamic;
  std::unique_ptr<CdSysDBColumn> columns;
  std::unique_ptr<CdSysDBViewCol> view_columns;
  // Without Open there is no connection, so both factories answer kAppErrDictionary.
  EXPECT_EQ(app.CreateTableAccess("000000000011", &dynamic, &columns), kAppErrDictionary);
  EXPECT_EQ(app.CreateViewAccess("000000000061", &dynamic, &view_columns, nullptr, ""),
            kAppErrDictionary);
  const std::string log = Log();
  // Each failure is logged with its id and the connection text.
  EXPECT_NE(log.find("] ret=[-1099] tid=[000000000011] db=[0:]"), std::string::npos) << log;
  EXPECT_NE(log.find("] ret=[-1099] vid=[000000000061] db=[0:]"), std::string::npos) << log;
}

TEST_F(QVOAppTest, ViewAccessLoadsTheListColumns) {
  DbApp app;
  app.SetDbAccess(CdDBAccess::kWrite);
  ASSERT_EQ(app.Open(0, nullptr), 0);
  // Adds one list column for view 000000000900, which this test alone uses.
  ASSERT_EQ(Exec(&app,
                 "insert into QUVOTM_VIEWCOLMN (VIEW_ID,ID,TABLE_ID,COLUMN_ID,COLSEQNO,COLVIEW) "
                 "values ('000000000900',1,'000000000011',4,1,'1')"),
            0);
  std::unique_ptr<CdSysDBDynamic> dynamic;
  std::unique_ptr<CdSysDBViewCol> columns;
  ASSERT_EQ(app.CreateViewAccess("000000000900", &dynamic, &columns, nullptr, nullptr), 0);
  ASSERT_NE(dynamic, nullptr);
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(columns->GetRowCount(), 1);
  EXPECT_FALSE(columns->IsPersonal());
  // An empty view id fails, and the log shows the id as empty brackets.
  EXPECT_EQ(app.CreateViewAccess("", nullptr, &columns, nullptr, nullptr), kAppErrDictionary);
  EXPECT_NE(Log().find("] ret=[-1099] vid=[] db=["), std::string::npos) << Log();
  // The rollback removes the inserted column so that later tests on the shared installation do not
  // see it.
  EXPECT_EQ(app.End(-1), 0);
}

TEST_F(QVOAppTest, DynamicAccessNeedsATableId) {
  DbApp app;
  app.SetDbAccess(CdDBAccess::kWrite);
  ASSERT_EQ(app.Open(0, nullptr), 0);
  std::unique_ptr<CdSysDBDynamic> dynamic;
  // An empty or null id is refused as an argument error before any dictionary work.
  EXPECT_EQ(app.CreateDynamicAccess("", &dynamic, false), kQVOErrArgument);
  EXPECT_EQ(app.CreateDynamicAccess(nullptr, &dynamic, false), kQVOErrArgument);
  // An id with a quote fails as a dictionary error, logs an iret entry and leaves the pointer
  // null.
  EXPECT_EQ(app.CreateDynamicAccess("00'1", &dynamic, false), kAppErrDictionary);
  EXPECT_EQ(dynamic, nullptr);
  EXPECT_NE(Log().find("] iret=["), std::string::npos);
  EXPECT_EQ(app.CreateDynamicAccess("000000000011", &dynamic, false), 0);
  EXPECT_NE(dynamic, nullptr);
  // Reading the definition refuses a table the dictionary does not hold.
  EXPECT_EQ(app.CreateDynamicAccess("000000000900", &dynamic, true), kAppErrDictionary);
  ASSERT_EQ(Exec(&app,
                 "insert into QUVOTM_TABLE (TABLE_ID,STATUS,SEQNO,NAME_A,NAME,KIND) values "
                 "('000000000900','1','1','T','T','01')"),
            0);
  EXPECT_EQ(app.CreateDynamicAccess("000000000900", &dynamic, true), 0);
  // Rolled back, so the inserted dictionary row does not stay in the shared installation.
  EXPECT_EQ(app.End(-1), 0);
}

// Sets the CGI variables of one request and unsets them again.
class CgiEnv {
 public:
  // Both variables are overwritten and then unset, not restored, so a test must not rely on
  // earlier values.
  CgiEnv(const char* method, const char* query) {
    setenv("REQUEST_METHOD", method, 1);
    setenv("QUERY_STRING", query, 1);
  }
  ~CgiEnv() {
    unsetenv("REQUEST_METHOD");
    unsetenv("QUERY_STRING");
  }
  CgiEnv(const CgiEnv&) = delete;
  CgiEnv& operator=(const CgiEnv&) = delete;
};

// A program that runs without a session, as the login program does.
class NoSessionApp : public QVOAppCgi {
 public:
  int Main() override { return 0; }
  // Answers success without a user, so Open gets past the session step.
  int OpenSession(const NUString& /*session_user_id*/) override { return 0; }
};

TEST_F(QVOAppTest, OnlyAButtonRequestOpensForWriting) {
  struct Case {
    const char* query;
    CdDBAccess access;
    const char* page;
  };
  // A parameter whose name starts with "s_", such as s_ok or s_new.x, opens for writing. "sv_s_"
  // and "xs_", which hold "s_" only later in the name, keep read access. The page name comes from
  // pg or cmd.
  const Case cases[] = {
      {"pg=cdbdatalist", CdDBAccess::kRead, "cdbdatalist"},
      {"cmd=cdbdataentry&s_ok=1", CdDBAccess::kWrite, "cdbdataentry"},
      {"cmd=cdbdataentry&s_new.x=3", CdDBAccess::kWrite, "cdbdataentry"},
      {"cmd=cdbdataentry&sv_s_=1&xs_=1", CdDBAccess::kRead, "cdbdataentry"},
  };
  for (const Case& c : cases) {
    CgiEnv env("GET", c.query);
    NoSessionApp app;
    ASSERT_EQ(app.Open(0, nullptr), 0) << c.query;
    EXPECT_EQ(app.GetDbAccess(), c.access) << c.query;
    EXPECT_STREQ(app.GetPageName().CStr(), c.page);
    EXPECT_EQ(app.End(0), 0);
  }
}

}  // namespace
