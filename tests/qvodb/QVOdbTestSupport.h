/*
 * Provides the shared fixture for the qvodb tests. On top of the backend fixture it creates the id
 * table, the user, group, settings and customer tables and the two membership tables, all under
 * the test's prefix. It also inserts the default group 000000000000. Helpers name the tables, log
 * a user in through the QVOioObjApp singleton and return query results as space-joined text.
 * TearDown releases that singleton before the base teardown runs.
 */
#ifndef QVO_TESTS_QVODB_QVODBTESTSUPPORT_H_
#define QVO_TESTS_QVODB_QVODBTESTSUPPORT_H_

#include <memory>
#include <string>

#include "CdDBTestSupport.h"
#include "nu/NUNVList.h"
#include "qvobase/QVOioObjApp.h"

namespace qvodbtest {

// Ends with ", " so each table can append its own columns and primary key.
constexpr const char* kDataColumns =
    "ID char(12) NOT NULL, REGIST_DATE char(14), UPDATE_DATE char(14), "
    "UPDATE_USER_ID char(12), UPDATE_USER_NM char(128), SEQNO char(12), ";

// The backend fixture with the user, group, settings and customer tables and their
// membership tables under the test's own prefix, in the shapes of install/schema.
class ListTest : public cddbtest::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // Nothing is created when the backend was skipped or failed to connect.
    if (IsSkipped() || HasFatalFailure()) return;
    CreateIdTable();
    // UNIQUE on COL000000006 lets the database itself refuse duplicate values in that column.
    CreateTable(Users(), std::string(kDataColumns) +
                             "COL000000001 varchar(12), COL000000003 varchar(1), "
                             "COL000000004 varchar(128), COL000000006 varchar(128) UNIQUE, "
                             "COL000000007 varchar(255), COL000000008 varchar(255), "
                             "PRIMARY KEY (ID)");
    CreateTable(Groups(),
                std::string(kDataColumns) + "COL000000001 varchar(128), PRIMARY KEY (ID)");
    CreateTable(Table("_TBL000000000018"),
                std::string(kDataColumns) +
                    "COL000000001 varchar(128), COL000000006 varchar(1), PRIMARY KEY (ID)");
    CreateTable(Table("_TBL000000000041"),
                std::string(kDataColumns) +
                    "COL000000001 varchar(128), COL000000004 varchar(128), "
                    "COL000000015 varchar(2000), PRIMARY KEY (ID)");
    CreateTable(Table("TM_GROUP_USER"),
                "GROUP_ID varchar(12) NOT NULL, ASSIGN_ID varchar(12) NOT NULL, SEQNO integer, "
                "PRIMARY KEY (GROUP_ID, ASSIGN_ID)");
    // Unlike TM_GROUP_USER, the group column here is ID, and the table has an extra PRIVATE_ID
    // column.
    CreateTable(Table("TM_GROUP_CUSTOMER"),
                "ID varchar(12) NOT NULL, ASSIGN_ID varchar(12) NOT NULL, SEQNO integer, "
                "PRIVATE_ID varchar(12), PRIMARY KEY (ID, ASSIGN_ID)");
    Exec("insert into " + Groups() + " (ID, COL000000001) values ('000000000000', 'default')");
  }

  void TearDown() override {
    // Released first, since LogIn may have left a current user in the app object.
    QVOioObjApp::Release();
    BackendTest::TearDown();
  }

  std::string Users() const { return Table("_TBL000000000011"); }
  std::string Groups() const { return Table("_TBL000000000012"); }

  // Makes a user id the logged-in user.
  static void LogIn(const char* user_id) {
    // The row holds only ID, and ownership passes to the app through the move.
    auto row = std::make_unique<NUNVList>();
    ASSERT_EQ(row->AddString("ID", user_id), 0);
    QVOioObjApp* app = QVOioObjApp::Instance();
    ASSERT_NE(app, nullptr);
    app->SetCurrentUser(std::move(row));
  }

  // The group ids of a user in membership order, joined by " ".
  std::string GroupsOf(const std::string& user_id) {
    // SEQNO orders memberships, and GROUP_ID breaks ties between equal numbers.
    return FirstColumn("select GROUP_ID from " + Table("TM_GROUP_USER") + " where ASSIGN_ID='" +
                       user_id + "' order by SEQNO, GROUP_ID");
  }

  // The first column of every row of a query, joined by " "; "error" when it fails.
  std::string FirstColumn(const std::string& sql) {
    std::string list;
    // Any failing step returns "error", so a comparison with expected ids fails visibly.
    if (conn_->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0) != 0) return "error";
    while (!conn_->IsEOF()) {
      const char* value = nullptr;
      size_t length = 0;
      if (conn_->GetFieldValue(&value, &length, 0) != 0) return "error";
      // Values are taken with their length, so they need not end in a null byte.
      list += (list.empty() ? "" : " ") + std::string(value, length);
      if (conn_->MoveNext() != 0) return "error";
    }
    return list;
  }
};

}  // namespace qvodbtest

#endif  // QVO_TESTS_QVODB_QVODBTESTSUPPORT_H_
