/*
 * Exercises CdSysDBGroupUser against a TM_GROUP_USER table keyed on GROUP_ID and ASSIGN_ID, with a
 * SEQNO per row. Tests check that adding a member numbers it within its group, and that a user's
 * groups can be listed, joined and removed. They also check that MoveMembers reorders a user's
 * groups, and that quoted, overlong or null ids are refused while lookups by value simply find
 * nothing.
 */
#include "cddb/CdSysDBGroupUser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CdDBTestSupport.h"
#include "cddb/CdDBStatus.h"

namespace {

class CdSysDBGroupUserTest : public cddbtest::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The table is made here directly; the composite key makes a second add of the same user and
    // group a duplicate.
    CreateTable(Table("TM_GROUP_USER"),
                "GROUP_ID varchar(12) NOT NULL, ASSIGN_ID varchar(12) NOT NULL, SEQNO integer, "
                "PRIMARY KEY (GROUP_ID, ASSIGN_ID)");
  }

  std::string Seqno(const std::string& user, const std::string& group) {
    return QueryOne("select SEQNO from " + Table("TM_GROUP_USER") + " where ASSIGN_ID='" + user +
                    "' and GROUP_ID='" + group + "'");
  }

  // The user's groups in SEQNO order, joined by " ".
  std::string GroupsOf(CdSysDBGroupUser* groups, const char* user) {
    std::string list;
    if (groups->SelectGroupsOf(conn_.get(), user) != 0) return "error";
    for (int row = 1; row <= groups->GetRowCount(); ++row) {
      const char* id = nullptr;
      // GetValue takes a 0-based column index and returns 0 on success.
      if (groups->GetValue(row, 0, &id) != 0) return "error";
      list += (list.empty() ? "" : " ") + std::string(id);
    }
    return list;
  }
};

// SEQNO counts within each group: u1 is 1 in g1 and again 1 in g2, while g1's later members get 2
// and 3.
TEST_P(CdSysDBGroupUserTest, AddMemberTakesTheNextSeqnoWithinTheGroup) {
  CdSysDBGroupUser groups(prefix_.c_str(), conn_->Dialect());
  ASSERT_EQ(groups.AddMember(conn_.get(), "u1", "g1"), 0);
  ASSERT_EQ(groups.AddMember(conn_.get(), "u2", "g1"), 0);
  ASSERT_EQ(groups.AddMember(conn_.get(), "u1", "g2"), 0);
  ASSERT_EQ(groups.AddMember(conn_.get(), "u3", "g1"), 0);
  EXPECT_EQ(Seqno("u1", "g1"), "1");
  EXPECT_EQ(Seqno("u2", "g1"), "2");
  EXPECT_EQ(Seqno("u3", "g1"), "3");
  EXPECT_EQ(Seqno("u1", "g2"), "1");
  EXPECT_EQ(groups.AddMember(conn_.get(), "u1", "g1"), kCdDBErrDuplicateKey);
}

TEST_P(CdSysDBGroupUserTest, SelectsAndRemovesMemberships) {
  CdSysDBGroupUser groups(prefix_.c_str(), conn_->Dialect());
  ASSERT_EQ(groups.AddMember(conn_.get(), "u1", "g1"), 0);
  ASSERT_EQ(groups.AddMember(conn_.get(), "u1", "g2"), 0);
  ASSERT_EQ(groups.AddMember(conn_.get(), "u2", "g2"), 0);
  EXPECT_EQ(GroupsOf(&groups, "u1"), "g1 g2");

  std::string list = "stale";
  ASSERT_EQ(groups.GroupIdList(conn_.get(), "u1", &list), 0);
  // With several groups the list is quoted and comma-joined; with one group it is bare, and with
  // none it is empty, replacing the old "stale" value each time.
  EXPECT_EQ(list, "'g1','g2'");
  ASSERT_EQ(groups.GroupIdList(conn_.get(), "u2", &list), 0);
  EXPECT_EQ(list, "g2");
  ASSERT_EQ(groups.GroupIdList(conn_.get(), "nobody", &list), 0);
  EXPECT_EQ(list, "");

  ASSERT_EQ(groups.SelectMembersOf(conn_.get(), "g2"), 0);
  EXPECT_EQ(groups.GetRowCount(), 2);

  ASSERT_EQ(groups.RemoveMember(conn_.get(), "u1", "g1"), 0);
  EXPECT_EQ(GroupsOf(&groups, "u1"), "g2");
  // A null group removes u2 from every group, while u1 keeps g2.
  ASSERT_EQ(groups.RemoveMember(conn_.get(), "u2", nullptr), 0);
  EXPECT_EQ(GroupsOf(&groups, "u2"), "");
  EXPECT_EQ(GroupsOf(&groups, "u1"), "g2");
}

TEST_P(CdSysDBGroupUserTest, MoveMembersReordersTheUsersGroups) {
  CdSysDBGroupUser groups(prefix_.c_str(), conn_->Dialect());
  for (const char* group : {"g1", "g2", "g3"}) {
    ASSERT_EQ(groups.AddMember(conn_.get(), "u1", group), 0);
  }
  // Each group's first member: SEQNO 1 everywhere, so the order is set first.
  Exec("update " + Table("TM_GROUP_USER") + " set SEQNO=2 where GROUP_ID='g2'");
  Exec("update " + Table("TM_GROUP_USER") + " set SEQNO=3 where GROUP_ID='g3'");
  // With 2, g3 moves from last to first; with -1 it moves to the middle. An empty list or a move
  // of 0 is an argument error.
  ASSERT_EQ(groups.MoveMembers(conn_.get(), "u1", {"g3"}, 2), 0);
  EXPECT_EQ(GroupsOf(&groups, "u1"), "g3 g1 g2");
  ASSERT_EQ(groups.MoveMembers(conn_.get(), "u1", {"g3"}, -1), 0);
  EXPECT_EQ(GroupsOf(&groups, "u1"), "g1 g3 g2");
  EXPECT_EQ(groups.MoveMembers(conn_.get(), "u1", {}, 1), kCdDBErrArgument);
  EXPECT_EQ(groups.MoveMembers(conn_.get(), "u1", {"g1"}, 0), kCdDBErrArgument);
}

TEST_P(CdSysDBGroupUserTest, UnsafeIdsNeverReachTheStatement) {
  struct Case {
    const char* user;
    const char* group;
    int status;
  };
  // Each case is fed to add, remove and move, and every refusal leaves only the single u1/g1 row.
  const Case cases[] = {
      {"u'1", "g1", kCdDBErrIdUnsafe},
      {"u1", "g' or '1'='1", kCdDBErrIdUnsafe},
      {"u1234567890123", "g1", kCdDBErrIdLength},
      {nullptr, "g1", kCdDBErrArgument},
  };
  CdSysDBGroupUser groups(prefix_.c_str(), conn_->Dialect());
  ASSERT_EQ(groups.AddMember(conn_.get(), "u1", "g1"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user == nullptr ? "(null)" : c.user) + " / " + c.group);
    EXPECT_EQ(groups.AddMember(conn_.get(), c.user, c.group), c.status);
    EXPECT_EQ(groups.RemoveMember(conn_.get(), c.user, c.group), c.status);
    EXPECT_EQ(groups.MoveMembers(conn_.get(), c.user, {c.group}, 1), c.status);
  }
  EXPECT_EQ(QueryOne("select count(*) from " + Table("TM_GROUP_USER")), "1");
  // Bound values need no check: a quote finds nothing.
  ASSERT_EQ(groups.SelectMembersOf(conn_.get(), "g1' or '1'='1"), 0);
  EXPECT_EQ(groups.GetRowCount(), 0);
}

CDDB_INSTANTIATE_BACKENDS(CdSysDBGroupUserTest);

}  // namespace
