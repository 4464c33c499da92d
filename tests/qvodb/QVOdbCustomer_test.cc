/*
 * Checks that QVOdbCustomer keeps the TM_GROUP_CUSTOMER assignments in line with the group list in
 * COL000000015 on add and modify. It also checks that unsafe group ids are refused and that a
 * group's customers can be listed. The tests run once per backend through
 * CDDB_INSTANTIATE_BACKENDS, on the tables ListTest creates. Customers are added through the list
 * class, and assignments are read back with plain SQL.
 */
#include "qvodb/QVOdbCustomer.h"

#include <gtest/gtest.h>

#include <string>

#include "QVOdbTestSupport.h"
#include "cddb/CdDBStatus.h"

namespace {

class QVOdbCustomerTest : public qvodbtest::ListTest {
 protected:
  // The customer's groups in the assignment table, ordered by group id, joined by " ".
  std::string AssignedGroups(const std::string& customer) {
    // Ordering by ID makes the result independent of insertion order.
    return FirstColumn("select ID from " + Table("TM_GROUP_CUSTOMER") + " where ASSIGN_ID='" +
                       customer + "' order by ID");
  }

  std::string Add(const char* groups) {
    QVOdbCustomer customers(prefix_.c_str(), conn_->Dialect());
    std::string id;
    EXPECT_EQ(customers.SetStrValue("COL000000001", "Acme"), 0);
    EXPECT_EQ(customers.SetStrValue("COL000000015", groups), 0);
    // The new customer id comes back in id.
    EXPECT_EQ(customers.AddRecord(conn_.get(), nullptr, true, &id, nullptr), 0) << groups;
    return id;
  }
};

TEST_P(QVOdbCustomerTest, AddRecordAssignsTheGivenGroups) {
  struct Case {
    const char* groups;
    const char* assigned;
  };
  // Spaces around ids are trimmed, and empty items and duplicates are dropped. An empty list
  // assigns nothing.
  const Case cases[] = {
      {"cg1,cg2", "cg1 cg2"},
      {" cg2 , cg1,,cg2 ", "cg1 cg2"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups);
    std::string id = Add(c.groups);
    EXPECT_EQ(AssignedGroups(id), c.assigned);
  }
}

TEST_P(QVOdbCustomerTest, ModifyRecordOfTheGroupsBringsAssignmentsInLine) {
  std::string id = Add("cg1,cg2");
  std::string other = Add("cg1");
  QVOdbCustomer customers(prefix_.c_str(), conn_->Dialect());
  ASSERT_EQ(customers.SetStrValue("COL000000015", "cg2,cg3"), 0);
  // Changing the list removes cg1, keeps cg2 and adds cg3 for this customer only.
  ASSERT_EQ(customers.ModifyRecord(conn_.get(), nullptr, id.c_str()), 0);
  EXPECT_EQ(AssignedGroups(id), "cg2 cg3");
  EXPECT_EQ(AssignedGroups(other), "cg1");
  // SEQNO continues within each group.
  EXPECT_EQ(QueryOne("select SEQNO from " + Table("TM_GROUP_CUSTOMER") + " where ASSIGN_ID='" +
                     other + "'"),
            "2");

  // A change of other columns leaves the assignments alone, even when they differ.
  Exec("delete from " + Table("TM_GROUP_CUSTOMER") + " where ASSIGN_ID='" + id + "' and ID='cg3'");
  QVOdbCustomer rename(prefix_.c_str(), conn_->Dialect());
  // The value only looks like a group-column condition. Written to COL000000001 it leaves the
  // assignments alone, so the deleted cg3 row stays gone.
  ASSERT_EQ(rename.SetStrValue("COL000000001", "COL000000015='x'"), 0);
  ASSERT_EQ(rename.ModifyRecord(conn_.get(), nullptr, id.c_str()), 0);
  EXPECT_EQ(AssignedGroups(id), "cg2");
}

TEST_P(QVOdbCustomerTest, UnsafeGroupIdIsRefusedAndCustomersOfAGroupAreListed) {
  QVOdbCustomer customers(prefix_.c_str(), conn_->Dialect());
  ASSERT_EQ(customers.SetStrValue("COL000000015", "cg1,x'y"), 0);
  std::string id;
  // One unsafe id refuses the whole add, leaving no customer id and no assignment row.
  EXPECT_EQ(customers.AddRecord(conn_.get(), nullptr, true, &id, nullptr), kCdDBErrIdUnsafe);
  EXPECT_TRUE(id.empty());
  EXPECT_EQ(QueryOne("select count(*) from " + Table("TM_GROUP_CUSTOMER")), "0");

  std::string first = Add("cg1");
  std::string second = Add("cg1,cg2");
  ASSERT_EQ(customers.SelectCustomersOfGroup(conn_.get(), "cg1", nullptr), 0);
  ASSERT_EQ(customers.GetRowCount(), 2);
  const char* value = nullptr;
  // Row 1, column 0 is the first customer's id, so the customer added first is listed first here.
  ASSERT_EQ(customers.GetValue(1, 0, &value), 0);
  EXPECT_EQ(std::string(value), first);
  ASSERT_EQ(customers.SelectCustomersOfGroup(conn_.get(), "cg2", nullptr), 0);
  EXPECT_EQ(customers.GetRowCount(), 1);
}

CDDB_INSTANTIATE_BACKENDS(QVOdbCustomerTest);

}  // namespace
