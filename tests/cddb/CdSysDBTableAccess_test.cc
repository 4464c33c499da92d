// Reading and replacing the rights of a user table in the three access tables, and two saves
// of one table at once.
#include "cddb/CdSysDBTableAccess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CdSysDBTestSupport.h"
#include "cddb/CdDBAcc.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBUserTable.h"

namespace {

using cddbtest::DictionaryTest;
using Entries = std::vector<CdSysDBAccessEntry>;
constexpr CdSysDBAccessHolder kAll = CdSysDBAccessHolder::kAllUsers;
constexpr CdSysDBAccessHolder kGroup = CdSysDBAccessHolder::kGroup;
constexpr CdSysDBAccessHolder kUser = CdSysDBAccessHolder::kUser;

// "all:15 g:G1:3 u:U1:1": an entry list as one text, so that a failure shows it whole.
std::string Text(const Entries& entries) {
  std::string text;
  for (const CdSysDBAccessEntry& entry : entries) {
    if (!text.empty()) text += ' ';
    text += entry.holder == kAll     ? "all"
            : entry.holder == kGroup ? "g:" + entry.id
                                     : "u:" + entry.id;
    text += ":" + std::to_string(entry.kind);
  }
  return text;
}

// Two user tables; the second one has rights of its own that no save of the first may touch.
class TableAccessTest : public DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    CreateViewAndAccessTables();
    table_ = MakeTable("orders");
    other_ = MakeTable("customers");
    ASSERT_EQ(Save(conn_.get(), other_, {{kAll, "", 1}, {kGroup, "G9", 7}, {kUser, "U9", 31}}), 0);
    ASSERT_EQ(conn_->Commit(), 0);
  }

  std::string MakeTable(const char* name) {
    std::string id;
    const CdSysDBFixedColumnNames fixed{"id", "registered", "updated", "user id", "user", "order"};
    EXPECT_EQ(CdSysDBCreateUserTable(conn_.get(), prefix_.c_str(), name, fixed, &id), 0)
        << conn_->GetErrorMessage();
    DataTable(id);
    return id;
  }

  int Save(CdDBConnection* connection, const std::string& table_id, const Entries& entries) {
    return CdSysDBSaveTableAccess(connection, prefix_.c_str(), table_id.c_str(), entries);
  }

  std::string Stored(const std::string& table_id) {
    Entries entries;
    const int rc = CdSysDBLoadTableAccess(conn_.get(), prefix_.c_str(), table_id.c_str(), &entries);
    return rc == 0 ? Text(entries) : "error " + std::to_string(rc);
  }

  std::string table_;
  std::string other_;
};

TEST_P(TableAccessTest, ASaveReplacesTheTablesRightsAndLoadsBackInOrder) {
  // A new table may be read by all users.
  EXPECT_EQ(Stored(table_), "all:1");
  ASSERT_EQ(Save(conn_.get(), table_,
                 {{kUser, "U2", 3},
                  {kGroup, "G2", 1},
                  {kAll, "", 15},
                  {kUser, "U1", 31},
                  {kGroup, "G1", 9}}),
            0);
  EXPECT_EQ(Stored(table_), "all:15 g:G1:9 g:G2:1 u:U1:31 u:U2:3");
  // The entry for all users is stored under the id every reader of the table expects.
  EXPECT_EQ(QueryOne("SELECT ASSIGN_ID FROM " + Table("TM_ACCA_DB") + " WHERE ID='" + table_ + "'"),
            "0");

  ASSERT_EQ(Save(conn_.get(), table_, {{kGroup, "G2", 5}}), 0);
  EXPECT_EQ(Stored(table_), "g:G2:5");
  ASSERT_EQ(Save(conn_.get(), table_, {}), 0);
  EXPECT_EQ(Stored(table_), "");
  EXPECT_EQ(Stored(other_), "all:1 g:G9:7 u:U9:31");
}

TEST_P(TableAccessTest, RefusedSavesWriteNothing) {
  ASSERT_EQ(Save(conn_.get(), table_, {{kGroup, "G1", 3}}), 0);
  const struct {
    const char* what;
    std::string table_id;
    Entries entries;
    int expected;
  } cases[] = {
      {"table id with a quote", "0000'0000001", {}, kCdDBErrIdUnsafe},
      {"table id of 13 characters", "0000000000001", {}, kCdDBErrIdLength},
      {"no user table", "999999999999", {}, kCdDBErrNoSuchRow},
      {"group id with a quote", table_, {{kGroup, "G'1", 1}}, kCdDBErrIdUnsafe},
      {"user id of 13 characters", table_, {{kUser, "U000000000001", 1}}, kCdDBErrIdLength},
      {"user without an id", table_, {{kUser, "", 1}}, kCdDBErrArgument},
      {"kind above 31", table_, {{kAll, "", 32}}, kCdDBErrArgument},
      {"negative kind", table_, {{kGroup, "G2", -1}}, kCdDBErrArgument},
      {"a bad entry after good ones", table_, {{kAll, "", 1}, {kUser, "U'", 1}}, kCdDBErrIdUnsafe},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Save(conn_.get(), c.table_id, c.entries), c.expected) << c.what;
    EXPECT_EQ(Stored(table_), "g:G1:3") << c.what;
  }
  Entries entries{{kAll, "", 1}};
  EXPECT_EQ(CdSysDBLoadTableAccess(conn_.get(), prefix_.c_str(), "x'", &entries), kCdDBErrIdUnsafe);
  EXPECT_TRUE(entries.empty());
}

// The second save starts while the first one's transaction is still open: whichever order the
// backend gives them, the table ends with the whole selection of one of them.
TEST_P(TableAccessTest, TwoSavesAtOnceEndWithOneSelection) {
  const Entries first{{kAll, "", 1}, {kGroup, "G1", 3}, {kUser, "U1", 15}};
  const Entries second{{kGroup, "G2", 7}, {kUser, "U2", 31}, {kUser, "U3", 1}};
  // The fixture's own connection would hold SQLite's write lock all along.
  conn_.reset();
  std::unique_ptr<CdDBConnection> one;
  ASSERT_EQ(Connect(CdDBAccess::kWrite, &one, 10), 0);
  ASSERT_EQ(Save(one.get(), table_, first), 0) << one->GetErrorMessage();

  int second_rc = -1;
  std::thread other([&] {
    std::unique_ptr<CdDBConnection> two;
    second_rc = Connect(CdDBAccess::kWrite, &two, 10);
    if (second_rc == 0) second_rc = Save(two.get(), table_, second);
    if (second_rc == 0) second_rc = two->Commit();
  });
  // Gives the second save the time to reach the table before the first one ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(one->Commit(), 0);
  // A run ends after its commit; a connection left open would begin its next transaction.
  one.reset();
  other.join();
  EXPECT_EQ(second_rc, 0);
  ASSERT_EQ(Connect(CdDBAccess::kRead, &conn_), 0);

  const std::string stored = Stored(table_);
  EXPECT_TRUE(stored == Text(first) || stored == Text(second)) << stored;
  EXPECT_EQ(Stored(other_), "all:1 g:G9:7 u:U9:31");
}

CDDB_INSTANTIATE_BACKENDS(TableAccessTest);

}  // namespace
