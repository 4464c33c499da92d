/*
 * Tests QVOWnCDBTIdx against one SQLite installation built once for the suite, holding four users,
 * two groups and a table. Each case starts a fresh ScreenApp for page cdbtidx, with or without a
 * login user. It then asks the screen for a user's group list, a table's views or the tables.
 * Every test reads the static ids set in SetUpTestSuite, so that setup must succeed first.
 */
#include "qvocdb/QVOWnCDBTIdx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CgiHarness.h"
#include "ScreenTestSupport.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBGroupUser.h"
#include "cddb/CdSysDBTable.h"
#include "qvoapp/QVOApp.h"
#include "qvodb/QVOdbGroup.h"
#include "qvown/QVOWnStatus.h"

namespace {

using qvotest::Installation;
using qvotest::ScreenApp;

// One SQLite installation for the suite: users in no, one and two groups, and a table.
class QVOWnCDBTIdxTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Created once here and deleted in TearDownTestSuite. Every test shares its home directory.
    install_ = new Installation("sqlite");
    ASSERT_TRUE(install_->ok()) << install_->error();
    loner_ = install_->AddUser("loner", "0");
    single_ = install_->AddUser("single", "0");
    double_ = install_->AddUser("double", "0");
    // "other" only adds a further member to west, and no test looks it up.
    const std::string other = install_->AddUser("other", "0");
    ASSERT_TRUE(install_->ok()) << install_->error();
    std::unique_ptr<CdDBConnection> connection;
    ASSERT_EQ(install_->Connect(&connection), 0);
    for (const char* name : {"east", "west"}) {
      QVOdbGroup groups(kCdDBTablePrefix, connection->Dialect());
      std::string id;
      ASSERT_EQ(groups.SetStrValue("COL000000001", name), 0);
      // AddRecord returns the new group's id through id, and the cases below keep it.
      ASSERT_EQ(groups.AddRecord(connection.get(), QVOdbGroup::kTableId, true, &id, nullptr), 0);
      (name[0] == 'e' ? east_ : west_) = id;
    }
    // "double" joins west as its second member, so its memberships read east, west.
    CdSysDBGroupUser members(kCdDBTablePrefix, connection->Dialect());
    ASSERT_EQ(members.AddMember(connection.get(), single_.c_str(), west_.c_str()), 0);
    ASSERT_EQ(members.AddMember(connection.get(), other.c_str(), west_.c_str()), 0);
    ASSERT_EQ(members.AddMember(connection.get(), double_.c_str(), east_.c_str()), 0);
    ASSERT_EQ(members.AddMember(connection.get(), double_.c_str(), west_.c_str()), 0);
    CdSysDBTable tables(kCdDBTablePrefix, connection->Dialect());
    // The new table's id is returned in table_.
    ASSERT_EQ(tables.Add(connection.get(), "1", "Orders", "", "01", &table_), 0);
    // The rows are committed before the connection is dropped.
    ASSERT_EQ(connection->Commit(), 0);
    connection.reset();
    QVOioObjApp::Release();
  }
  static void TearDownTestSuite() {
    delete install_;
    install_ = nullptr;
  }

  static Installation* install_;
  static std::string loner_;
  static std::string single_;
  static std::string double_;
  static std::string east_;
  static std::string west_;
  static std::string table_;
};

// Static data members need one definition outside the class.
Installation* QVOWnCDBTIdxTest::install_ = nullptr;
std::string QVOWnCDBTIdxTest::loner_;
std::string QVOWnCDBTIdxTest::single_;
std::string QVOWnCDBTIdxTest::double_;
std::string QVOWnCDBTIdxTest::east_;
std::string QVOWnCDBTIdxTest::west_;
std::string QVOWnCDBTIdxTest::table_;

TEST_F(QVOWnCDBTIdxTest, GroupListOfAUser) {
  struct Case {
    std::string user_id;
    std::string groups;
  };
  // One group gives the bare id. Two groups give a list of quoted ids, each led by a comma. No
  // group, or an unknown user, gives the empty text.
  const Case cases[] = {
      {loner_, ""},
      {single_, west_},  // one group: the id alone
      {double_, ",'" + east_ + "','" + west_ + "'"},
      {"999999999999", ""},
  };
  for (const Case& c : cases) {
    ScreenApp app(install_->home(), "pg=cdbtidx", "");
    ASSERT_EQ(app.Start(), 0) << qvotest::LogText();
    QVOWnCDBTIdx screen(&app);
    // Preset so the test shows that the call overwrites it.
    std::string groups = "stale";
    EXPECT_EQ(screen.GetUserGroupList(c.user_id.c_str(), &groups), 0) << c.user_id;
    EXPECT_EQ(groups, c.groups) << c.user_id;
  }
  ScreenApp app(install_->home(), "pg=cdbtidx", "");
  ASSERT_EQ(app.Start(), 0) << qvotest::LogText();
  QVOWnCDBTIdx screen(&app);
  std::string groups = "stale";
  // A null user id fails with kWnErrArgument, still clears the output and writes a log line
  // containing aobjpconn.
  EXPECT_EQ(screen.GetUserGroupList(nullptr, &groups), kWnErrArgument);
  EXPECT_EQ(groups, "");
  EXPECT_NE(qvotest::LogText().find("] aobjpconn:["), std::string::npos) << qvotest::LogText();
}

TEST_F(QVOWnCDBTIdxTest, ViewsOnlyOfAValidTableId) {
  struct Case {
    std::string table_id;
    int status;
  };
  // Only a table id that passes the checks is read. Empty fails as an argument. A too-long id
  // fails the length check, and quote, backslash or newline characters fail as unsafe.
  const Case cases[] = {
      {table_, 0},
      {"", kWnErrArgument},
      {"1234567890123", kCdDBErrIdLength},
      {"12'4", kCdDBErrIdUnsafe},
      {"1\\\n", kCdDBErrIdUnsafe},
  };
  for (const Case& c : cases) {
    ScreenApp app(install_->home(), "pg=cdbtidx", single_);
    ASSERT_EQ(app.Start(), 0) << qvotest::LogText();
    QVOWnCDBTIdx screen(&app);
    EXPECT_EQ(screen.LoadViews(c.table_id.c_str()), c.status) << c.table_id;
  }
}

TEST_F(QVOWnCDBTIdxTest, TablesNeedALoginUser) {
  // The app starts with an empty user, so listing tables fails with kWnErrNoUser.
  ScreenApp app(install_->home(), "pg=cdbtidx", "");
  ASSERT_EQ(app.Start(), 0) << qvotest::LogText();
  QVOWnCDBTIdx screen(&app);
  EXPECT_EQ(screen.LoadTables(), kWnErrNoUser);
}

}  // namespace
