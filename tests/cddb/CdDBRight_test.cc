#include "cddb/CdDBRight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CdSysDBTestSupport.h"
#include "cddb/CdDBAcc.h"
#include "cddb/CdSysDBTable.h"

namespace {

constexpr CdDBRight kRights[] = {CdDBRight::kRead, CdDBRight::kAdd, CdDBRight::kModify,
                                 CdDBRight::kDelete, CdDBRight::kExport};

TEST(CdDBRightTest, EachChangeNeedsItsOwnBit) {
  struct Case {
    int kind;
    bool read, add, modify, del, export_;
  };
  const Case cases[] = {
      {0, false, false, false, false, false}, {1, true, false, false, false, false},
      {2, true, true, false, false, false},   {3, true, true, false, false, false},
      {4, true, false, true, false, false},   {5, true, false, true, false, false},
      {8, true, false, false, true, false},   {9, true, false, false, true, false},
      {15, true, true, true, true, false},    {16, false, false, false, false, true},
      {17, true, false, false, false, true},  {19, true, true, false, false, true},
      {31, true, true, true, true, true},     {255, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(CdDBHasRight(c.kind, CdDBRight::kRead), c.read);
    EXPECT_EQ(CdDBHasRight(c.kind, CdDBRight::kAdd), c.add);
    EXPECT_EQ(CdDBHasRight(c.kind, CdDBRight::kModify), c.modify);
    EXPECT_EQ(CdDBHasRight(c.kind, CdDBRight::kDelete), c.del);
    EXPECT_EQ(CdDBHasRight(c.kind, CdDBRight::kExport), c.export_);
  }
}

// The dictionary with the three access tables of user tables, under the test's prefix.
class CdDBTableRightTest : public cddbtest::DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* table : {"TM_ACCU_DB", "TM_ACCG_DB", "TM_ACCA_DB"}) {
      CreateTable(Table(table), "ID varchar(12), ASSIGN_ID varchar(12), ACCKIND integer");
    }
  }

  // A started user table whose id and SEQNO are `id`, written directly for speed.
  void AddTable(const std::string& id, const char* kind = "01") {
    Exec("INSERT INTO " + Table("TM_TABLE") + " (TABLE_ID,STATUS,SEQNO,NAME,KIND) VALUES ('" + id +
         "','1','" + id + "','t" + id + "','" + kind + "')");
  }

  // An entry in "U", "G" or "A" (user, group, all).
  void Grant(char which, const char* assign_id, const std::string& table_id, int kind) {
    const std::string table = Table(which == 'U'   ? "TM_ACCU_DB"
                                    : which == 'G' ? "TM_ACCG_DB"
                                                   : "TM_ACCA_DB");
    CdDBAcc access(prefix_.c_str(), conn_->Dialect());
    ASSERT_EQ(access.AddAccess(conn_.get(), table.c_str(), kind, assign_id, table_id.c_str()), 0);
  }

  // The TABLE_IDs of the loaded rows, in order.
  static std::vector<std::string> Ids(const CdSysDBTable& tables) {
    std::vector<std::string> ids;
    for (int row = 1; row <= tables.GetRowCount(); ++row) {
      const char* id = nullptr;
      EXPECT_EQ(tables.GetValueByName(row, "TABLE_ID", &id), 1);
      ids.push_back(id != nullptr ? id : "(null)");
    }
    return ids;
  }

  // The user tables whose kind for the user (GetAccessKind) grants the right, in the
  // dictionary's order: the rule that the single condition must keep.
  std::vector<std::string> GrantedByKind(const char* user_id, const char* group_ids,
                                         CdDBRight right) {
    CdDBAcc access(prefix_.c_str(), conn_->Dialect());
    CdSysDBTable tables(prefix_.c_str(), conn_->Dialect());
    EXPECT_EQ(tables.LoadUserTables(conn_.get()), 0);
    std::vector<std::string> ids;
    for (const std::string& id : Ids(tables)) {
      const int kind = access.GetAccessKind(
          conn_.get(), Table("TM_ACCU_DB").c_str(), Table("TM_ACCG_DB").c_str(),
          Table("TM_ACCA_DB").c_str(), id.c_str(), user_id, group_ids);
      EXPECT_GE(kind, 0) << id;
      if (CdDBHasRight(kind, right)) ids.push_back(id);
    }
    return ids;
  }

  // The user tables that the single condition lets through for the right.
  std::vector<std::string> GrantedByCondition(const char* user_id, const char* group_ids,
                                              CdDBRight right) {
    CdDBAcc access(prefix_.c_str(), conn_->Dialect());
    std::string condition;
    EXPECT_EQ(access.BuildTableRightCondition("TABLE_ID", user_id, group_ids, right, &condition),
              0);
    CdSysDBTable tables(prefix_.c_str(), conn_->Dialect());
    EXPECT_EQ(tables.Load(conn_.get(), condition.c_str(), 0, 0), 0) << conn_->GetErrorMessage();
    return Ids(tables);
  }
};

TEST_P(CdDBTableRightTest, UserBeforeGroupsBeforeAll) {
  // T01 user entry 0 closes what group and all grant; T02 user entry 1 opens what all
  // closes; T03 the groups' entries join; T04 a group entry of 0 closes
  // what all grants; T05 only all; T06 no entry; T07 export only is not reading; T08 an
  // entry of another user or a group the user is not in does not count; T09 not a user
  // table; T10 several rows of one table for the user join.
  for (const char* id : {"T01", "T02", "T03", "T04", "T05", "T06", "T07", "T08", "T10"}) {
    AddTable(id);
  }
  AddTable("T09", "02");
  Grant('U', "U1", "T01", 0);
  Grant('G', "G1", "T01", 15);
  Grant('A', "0", "T01", 15);
  Grant('U', "U1", "T02", 1);
  Grant('A', "0", "T02", 0);
  Grant('G', "G1", "T03", 0);
  Grant('G', "G2", "T03", 2);
  Grant('G', "G1", "T04", 0);
  Grant('A', "0", "T04", 15);
  Grant('A', "0", "T05", 8);
  Grant('A', "0", "T07", 16);
  Grant('U', "U2", "T08", 15);
  Grant('G', "G9", "T08", 15);
  Grant('A', "0", "T09", 15);
  Grant('U', "U1", "T10", 0);
  Grant('U', "U1", "T10", 4);
  struct Case {
    const char* user_id;
    const char* group_ids;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"U1", "'G1','G2'", {"T02", "T03", "T05", "T10"}},
      {"U1", "G1", {"T02", "T05", "T10"}},  // T03 only through G2
      {"U1", "G2", {"T02", "T03", "T04", "T05", "T10"}},
      {"U1", "", {"T02", "T04", "T05", "T10"}},  // no groups: all decides
      {"U3", "'G1','G9'", {"T01", "T05", "T08"}},
      {"U3", nullptr, {"T01", "T04", "T05"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user_id) + " " + (c.group_ids == nullptr ? "null" : c.group_ids));
    CdSysDBTable tables(prefix_.c_str(), conn_->Dialect());
    ASSERT_EQ(tables.LoadReadableUserTables(conn_.get(), c.user_id, c.group_ids), 0)
        << conn_->GetErrorMessage();
    EXPECT_EQ(Ids(tables), c.ids);
    EXPECT_EQ(Ids(tables), GrantedByKind(c.user_id, c.group_ids, CdDBRight::kRead));
  }
}

TEST_P(CdDBTableRightTest, ConditionAgreesWithTheBitChecksForEveryKind) {
  for (int kind = 0; kind < 32; ++kind) {
    const std::string id = "K" + std::to_string(100 + kind);
    AddTable(id);
    Grant('A', "0", id, kind);
  }
  CdDBAcc access(prefix_.c_str(), conn_->Dialect());
  for (CdDBRight right : kRights) {
    SCOPED_TRACE(static_cast<int>(right));
    std::string condition;
    ASSERT_EQ(access.BuildTableRightCondition("TABLE_ID", "U1", "G1", right, &condition), 0);
    CdSysDBTable tables(prefix_.c_str(), conn_->Dialect());
    ASSERT_EQ(tables.Load(conn_.get(), condition.c_str(), 0, 0), 0) << conn_->GetErrorMessage();
    std::vector<std::string> expected;
    for (int kind = 0; kind < 32; ++kind) {
      if (CdDBHasRight(kind, right)) expected.push_back("K" + std::to_string(100 + kind));
    }
    EXPECT_EQ(Ids(tables), expected);
  }
}

// A member of several groups holds what any of them grants, bit by bit; her own entry still
// decides alone.
TEST_P(CdDBTableRightTest, GroupGrantsJoinBitByBit) {
  for (const char* id : {"J01", "J02", "J03"}) AddTable(id);
  Grant('G', "G1", "J01", 3);   // see and add
  Grant('G', "G2", "J01", 9);   // see and delete
  Grant('G', "G1", "J02", 17);  // see and export
  Grant('G', "G2", "J02", 5);   // see and modify
  Grant('U', "U1", "J03", 1);   // her own entry: see only
  Grant('G', "G1", "J03", 15);
  const struct {
    CdDBRight right;
    std::vector<std::string> ids;
  } cases[] = {
      {CdDBRight::kRead, {"J01", "J02", "J03"}},
      {CdDBRight::kAdd, {"J01"}},
      {CdDBRight::kModify, {"J02"}},
      {CdDBRight::kDelete, {"J01"}},
      {CdDBRight::kExport, {"J02"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.right));
    EXPECT_EQ(GrantedByKind("U1", "'G1','G2'", c.right), c.ids);
    EXPECT_EQ(GrantedByCondition("U1", "'G1','G2'", c.right), c.ids);
  }
}

TEST_P(CdDBTableRightTest, AThousandReadableTablesInOneShortStatement) {
  constexpr int kTables = 1000;
  std::vector<std::string> expected;
  for (int i = 0; i < kTables; ++i) {
    char id[16];
    snprintf(id, sizeof(id), "%012d", 100000 + i);
    AddTable(id);
    // Half through the user's group, half through the entry for all.
    Grant(i % 2 == 0 ? 'G' : 'A', i % 2 == 0 ? "G1" : "0", id, 1);
    expected.push_back(id);
  }
  CdSysDBTable tables(prefix_.c_str(), conn_->Dialect());
  ASSERT_EQ(tables.LoadReadableUserTables(conn_.get(), "U1", "'G1','G2'"), 0)
      << conn_->GetErrorMessage();
  EXPECT_EQ(Ids(tables), expected);
}

TEST_P(CdDBTableRightTest, IdsThatMustNotReachSql) {
  struct Case {
    const char* user_id;
    const char* group_ids;
    int status;
  };
  const Case cases[] = {
      {"", "G1", kCdDBErrArgument},
      {nullptr, "G1", kCdDBErrArgument},
      {"1234567890123", "G1", kCdDBErrIdLength},
      {"U'1", "G1", kCdDBErrIdUnsafe},
      {"'U1','U2'", "G1", kCdDBErrIdUnsafe},  // one user
      {"U1", "G1' OR '1", kCdDBErrIdUnsafe},
      {"U1", "'G1','1234567890123'", kCdDBErrIdLength},
  };
  CdDBAcc access(prefix_.c_str(), conn_->Dialect());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user_id == nullptr ? "null" : c.user_id) + " " + c.group_ids);
    std::string condition = "stale";
    EXPECT_EQ(access.BuildTableRightCondition("TABLE_ID", c.user_id, c.group_ids, CdDBRight::kRead,
                                              &condition),
              c.status);
    EXPECT_EQ(condition, "");
    CdSysDBTable tables(prefix_.c_str(), conn_->Dialect());
    EXPECT_EQ(tables.LoadReadableUserTables(conn_.get(), c.user_id, c.group_ids), c.status);
  }
}

CDDB_INSTANTIATE_BACKENDS(CdDBTableRightTest);

}  // namespace
