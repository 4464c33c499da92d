/*
 * Checks, on every backend the fixture instantiates, how CdSysDBObjAssign writes, reads and
 * deletes (ID, ASSIGN_ID) pairs in one table that also holds a SEQNO and a PRIVATE_ID. SetUp
 * creates that table before each test. Each test then builds one or more CdSysDBObjAssign objects
 * on it and writes through AddAssign. It checks the result either through the object's own selects
 * and row access or through direct SQL with QueryOne. GetRowCount and GetValue always refer to the
 * rows of whichever select ran last on that object.
 */
#include "cddb/CdSysDBObjAssign.h"

#include <gtest/gtest.h>

#include <string>

#include "CdDBTestSupport.h"
#include "cddb/CdDBStatus.h"

namespace {

class CdSysDBObjAssignTest : public cddbtest::BackendTest {
 protected:
  // The base SetUp may skip this backend or fail; returning early keeps the table from being
  // created when there is no usable backend for the test.
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The primary key over (ID, ASSIGN_ID) is what makes a second AddAssign of the same pair fail
    // with kCdDBErrDuplicateKey.
    CreateTable(Table("TM_GROUP_CUSTOMER"),
                "ID varchar(12) NOT NULL, ASSIGN_ID varchar(12) NOT NULL, SEQNO integer, "
                "PRIVATE_ID varchar(12), PRIMARY KEY (ID, ASSIGN_ID)");
  }

  // The first column of the fetched rows, joined by " ".
  static std::string Column(const CdSysDBObjAssign& assigns) {
    // Rows are numbered from 1 up to GetRowCount, and column 0 holds the ASSIGN_ID. A failing
    // GetValue yields "error", so the comparison fails with a readable value; rows c2 and c1 give
    // "c2 c1".
    std::string list;
    for (int row = 1; row <= assigns.GetRowCount(); ++row) {
      const char* value = nullptr;
      if (assigns.GetValue(row, 0, &value) != 0) return "error";
      list += (list.empty() ? "" : " ") + std::string(value);
    }
    return list;
  }

  std::string Rows() { return QueryOne("select count(*) from " + Table("TM_GROUP_CUSTOMER")); }
};

// SEQNO counts per ID in the order of the adds: c2 enters g1 first and c1 second, so c1 gets 2. A
// false flag leaves SEQNO NULL, which QueryOne shows as "(null)".
TEST_P(CdSysDBObjAssignTest, AddsInSeqnoOrderAndSelectsBothWays) {
  // The program's form: an empty prefix and the whole table name.
  CdSysDBObjAssign assigns("", Table("TM_GROUP_CUSTOMER").c_str(), conn_->Dialect(), nullptr);
  ASSERT_EQ(assigns.AddAssign(conn_.get(), "c2", "g1", true), 0);
  ASSERT_EQ(assigns.AddAssign(conn_.get(), "c1", "g1", true), 0);
  ASSERT_EQ(assigns.AddAssign(conn_.get(), "c1", "g2", true), 0);
  ASSERT_EQ(assigns.AddAssign(conn_.get(), "c3", "g2", false), 0);
  EXPECT_EQ(QueryOne("select SEQNO from " + Table("TM_GROUP_CUSTOMER") +
                     " where ID='g1' and ASSIGN_ID='c1'"),
            "2");
  EXPECT_EQ(QueryOne("select SEQNO from " + Table("TM_GROUP_CUSTOMER") + " where ASSIGN_ID='c3'"),
            "(null)");

  // Ordering by SEQNO gives the add order "c2 c1"; ordering by ASSIGN_ID gives "c1 c2".
  ASSERT_EQ(assigns.SelectAssignsOf(conn_.get(), "g1", "SEQNO"), 0);
  EXPECT_EQ(Column(assigns), "c2 c1");
  ASSERT_EQ(assigns.SelectAssignsOf(conn_.get(), "g1", "ASSIGN_ID"), 0);
  EXPECT_EQ(Column(assigns), "c1 c2");
  // c1 sits in g1 and g2, so the select by ASSIGN_ID returns two rows.
  ASSERT_EQ(assigns.SelectIdsOf(conn_.get(), "c1"), 0);
  EXPECT_EQ(assigns.GetRowCount(), 2);
  EXPECT_EQ(assigns.AddAssign(conn_.get(), "c1", "g1", true), kCdDBErrDuplicateKey);
}

TEST_P(CdSysDBObjAssignTest, RemovesOneOrEveryAssignment) {
  // A prefix plus the bare name reaches the same table as the previous test, which passes the
  // whole name with an empty prefix.
  CdSysDBObjAssign assigns(prefix_.c_str(), "TM_GROUP_CUSTOMER", conn_->Dialect(), nullptr);
  for (const char* group : {"g1", "g2", "g3"}) {
    ASSERT_EQ(assigns.AddAssign(conn_.get(), "c1", group, true), 0);
  }
  ASSERT_EQ(assigns.AddAssign(conn_.get(), "c2", "g1", true), 0);
  // Removing one pair leaves c1 in g1 and g3. A null id then removes every row of c1, leaving only
  // c2's row in g1.
  ASSERT_EQ(assigns.RemoveAssign(conn_.get(), "c1", "g2"), 0);
  ASSERT_EQ(assigns.SelectIdsOf(conn_.get(), "c1"), 0);
  EXPECT_EQ(assigns.GetRowCount(), 2);
  ASSERT_EQ(assigns.RemoveAssign(conn_.get(), "c1", nullptr), 0);
  EXPECT_EQ(Rows(), "1");
}

TEST_P(CdSysDBObjAssignTest, PrivateIdOwnsItsRows) {
  CdSysDBObjAssign shared(prefix_.c_str(), "TM_GROUP_CUSTOMER", conn_->Dialect(), nullptr);
  // The object built with a PRIVATE_ID stamps it on the rows it adds. Its remove with a null id
  // deletes only c1's rows that carry that id, so the shared row in g1 remains.
  CdSysDBObjAssign mine(prefix_.c_str(), "TM_GROUP_CUSTOMER", conn_->Dialect(), "owner1");
  ASSERT_EQ(shared.AddAssign(conn_.get(), "c1", "g1", true), 0);
  ASSERT_EQ(mine.AddAssign(conn_.get(), "c1", "g2", true), 0);
  EXPECT_EQ(QueryOne("select PRIVATE_ID from " + Table("TM_GROUP_CUSTOMER") + " where ID='g2'"),
            "owner1");
  ASSERT_EQ(mine.RemoveAssign(conn_.get(), "c1", nullptr), 0);
  EXPECT_EQ(Rows(), "1");
  EXPECT_EQ(QueryOne("select ID from " + Table("TM_GROUP_CUSTOMER")), "g1");
}

TEST_P(CdSysDBObjAssignTest, RefusesUnsafeIdsAndOrderColumns) {
  struct Case {
    const char* assign_id;
    const char* id;
    const char* order;
    int status;
  };
  // Quotes give kCdDBErrIdUnsafe and an id of 15 characters gives kCdDBErrIdLength, since the
  // columns hold 12. An order that is not a plain column name, such as a statement tail or a bare
  // number, is refused as unsafe.
  const Case cases[] = {
      {"c'1", "g1", nullptr, kCdDBErrIdUnsafe},
      {"c1", "g' or 1=1", nullptr, kCdDBErrIdUnsafe},
      {"c1", "g12345678901234", nullptr, kCdDBErrIdLength},
      {"c1", "g1", "SEQNO;drop table x", kCdDBErrIdUnsafe},
      {"c1", "g1", "1", kCdDBErrIdUnsafe},
  };
  CdSysDBObjAssign assigns(prefix_.c_str(), "TM_GROUP_CUSTOMER", conn_->Dialect(), nullptr);
  CdSysDBObjAssign bad_owner(prefix_.c_str(), "TM_GROUP_CUSTOMER", conn_->Dialect(), "o'1");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.assign_id) + " / " + c.id + " / " + (c.order ? c.order : ""));
    if (c.order == nullptr) {
      EXPECT_EQ(assigns.AddAssign(conn_.get(), c.assign_id, c.id, true), c.status);
      EXPECT_EQ(assigns.RemoveAssign(conn_.get(), c.assign_id, c.id), c.status);
      // Either select may be the one that meets the bad value, so the check only requires that the
      // two do not both succeed.
      EXPECT_EQ(assigns.SelectIdsOf(conn_.get(), c.assign_id) == 0 &&
                    assigns.SelectAssignsOf(conn_.get(), c.id, nullptr) == 0,
                false);
    } else {
      EXPECT_EQ(assigns.SelectAssignsOf(conn_.get(), c.id, c.order), c.status);
    }
  }
  // A PRIVATE_ID with a quote is refused on add and on remove, just like a bad id.
  EXPECT_EQ(bad_owner.AddAssign(conn_.get(), "c1", "g1", true), kCdDBErrIdUnsafe);
  EXPECT_EQ(bad_owner.RemoveAssign(conn_.get(), "c1", "g1"), kCdDBErrIdUnsafe);
  // None of the refused calls wrote a row.
  EXPECT_EQ(Rows(), "0");
}

CDDB_INSTANTIATE_BACKENDS(CdSysDBObjAssignTest);

}  // namespace
