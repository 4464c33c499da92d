/*
 * Checks QVOdbGroup's removal of a group and its listing of a user's groups, on every backend.
 * SetUp adds two groups, each named "n" plus its id, next to the default group ListTest inserts,
 * so each test starts with three groups. Memberships are added through CdSysDBGroupUser and read
 * back with GroupsOf.
 */
#include "qvodb/QVOdbGroup.h"

#include <gtest/gtest.h>

#include <string>

#include "QVOdbTestSupport.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBGroupUser.h"
#include "qvodb/QVOdbStatus.h"

namespace {

class QVOdbGroupTest : public qvodbtest::ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    // The inserts are skipped when the base setup skipped the backend or failed.
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* id : {"g00000000001", "g00000000002"}) {
      Exec("insert into " + Groups() + " (ID, COL000000001) values ('" + id + "', 'n" + id + "')");
    }
  }

  void Join(const char* user, const char* group) {
    CdSysDBGroupUser memberships(prefix_.c_str(), conn_->Dialect());
    ASSERT_EQ(memberships.AddMember(conn_.get(), user, group), 0) << user << " " << group;
  }

  std::string GroupCount() { return QueryOne("select count(*) from " + Groups()); }
};

TEST_P(QVOdbGroupTest, RemovingAGroupMovesItsOnlyMembersToTheDefaultGroup) {
  Join("only1", "g00000000001");
  Join("both", "g00000000001");
  Join("both", "g00000000002");
  Join("elsewhere", "g00000000002");
  QVOdbGroup groups(prefix_.c_str(), conn_->Dialect());
  // The group's memberships go with it. A user left in no group moves to the default group, and
  // the others keep their remaining groups.
  ASSERT_EQ(groups.RemoveRecord(conn_.get(), nullptr, "g00000000001"), 0);
  EXPECT_EQ(GroupsOf("only1"), "000000000000");
  EXPECT_EQ(GroupsOf("both"), "g00000000002");
  EXPECT_EQ(GroupsOf("elsewhere"), "g00000000002");
  EXPECT_EQ(GroupCount(), "2");
  EXPECT_EQ(
      QueryOne("select count(*) from " + Table("TM_GROUP_USER") + " where GROUP_ID='g00000000001'"),
      "0");
}

TEST_P(QVOdbGroupTest, ByAnotherKeyAndOfTheDefaultGroup) {
  Join("only1", "g00000000001");
  Join("only0", "000000000000");
  QVOdbGroup groups(prefix_.c_str(), conn_->Dialect());
  // The key column can be named; here the group is found by its name column.
  ASSERT_EQ(groups.RemoveRecord(conn_.get(), "COL000000001", "ng00000000001"), 0);
  EXPECT_EQ(GroupsOf("only1"), "000000000000");
  // The default group's own members are not added to it again (on PostgreSQL a failed
  // insert would end the transaction, so the removal must still commit).
  ASSERT_EQ(groups.RemoveRecord(conn_.get(), nullptr, "000000000000"), 0);
  // Removing the default group leaves its own members in no group.
  EXPECT_EQ(GroupsOf("only0"), "");
  ASSERT_EQ(conn_->Commit(), 0);
  // Two removals leave one of the three groups.
  EXPECT_EQ(GroupCount(), "1");
}

TEST_P(QVOdbGroupTest, RefusesUnsafeIdsAndListsAUsersGroups) {
  // SEQNO counts within a group: u1 is the second member of g00000000001.
  Join("u2", "g00000000001");
  Join("u1", "g00000000002");
  Join("u1", "g00000000001");
  QVOdbGroup groups(prefix_.c_str(), conn_->Dialect());
  // A quote in the id is refused before any row is removed.
  EXPECT_EQ(groups.RemoveRecord(conn_.get(), nullptr, "g' or 1=1"), kCdDBErrIdUnsafe);
  EXPECT_EQ(GroupCount(), "3");
  ASSERT_EQ(groups.SelectGroupsOfUser(conn_.get(), "u1"), 0);
  ASSERT_EQ(groups.GetRowCount(), 2);
  const char* name = nullptr;
  // Rows are numbered from 1 and column 1 is the name. Row 1 is g00000000002, which u1 joined
  // first.
  ASSERT_EQ(groups.GetValue(1, 1, &name), 0);
  EXPECT_STREQ(name, "ng00000000002");
  EXPECT_EQ(groups.SelectGroupsOfUser(conn_.get(), nullptr), kQVOdbErrArgument);
}

CDDB_INSTANTIATE_BACKENDS(QVOdbGroupTest);

}  // namespace
