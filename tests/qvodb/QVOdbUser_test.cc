/*
 * Checks QVOdbUser on every backend. It covers how the login id in COL000000006 is stored and
 * matched, the checks on setting columns, and password hashing and checking. It also covers
 * authentication, the removal and modification rules tied to the logged-in user and the system
 * setting, and the user lists. SetUp adds group g00000000001, named Sales, next to the default
 * group. AddUser adds users through the list class, with COL000000007 read back as the stored hash
 * and COL000000001 as the main group.
 */
#include "qvodb/QVOdbUser.h"

#include <gtest/gtest.h>

#include <string>

#include "QVOdbTestSupport.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBGroupUser.h"
#include "qvobase/QVOStatus.h"
#include "qvodb/QVOdbStatus.h"

namespace {

class QVOdbUserTest : public qvodbtest::ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("insert into " + Groups() + " (ID, COL000000001) values ('g00000000001', 'Sales')");
  }

  // Adds a user through the list class, as the administrator's tools do.
  std::string AddUser(const char* login_id, const char* password, const char* main_group) {
    QVOdbUser users(prefix_.c_str(), conn_->Dialect());
    std::string id;
    // Each later step runs only while rc is 0, so rc ends up holding the first failure, reported
    // with the login id.
    int rc = users.SetStrValue("COL000000004", login_id);
    if (rc == 0) rc = users.SetStrValue("COL000000006", login_id);
    if (rc == 0) rc = users.SetStrValue("COL000000003", "0");
    if (rc == 0) rc = users.SetStrValue("COL000000001", main_group);
    if (rc == 0) rc = users.SetPassword(password);
    if (rc == 0) rc = users.AddRecord(conn_.get(), nullptr, true, &id, nullptr);
    EXPECT_EQ(rc, 0) << login_id;
    return id;
  }

  std::string UserCount() { return QueryOne("select count(*) from " + Users()); }
};

TEST_P(QVOdbUserTest, LoginIdIsStoredNormalisedAndFoundInAnyCase) {
  std::string id = AddUser("Alice.Smith", "pw", "g00000000001");
  // The login id is stored in lower case.
  EXPECT_EQ(QueryOne("select COL000000006 from " + Users()), "alice.smith");

  QVOdbUser users(prefix_.c_str(), conn_->Dialect());
  for (const char* login : {"alice.smith", "ALICE.SMITH", "Alice.Smith"}) {
    SCOPED_TRACE(login);
    // Lookups by login id match in any case.
    ASSERT_EQ(users.SelectUser(conn_.get(), "COL000000006", login), 0);
    ASSERT_EQ(users.GetRowCount(), 1);
    const char* value = nullptr;
    ASSERT_EQ(users.GetValue(1, 0, &value), 0);
    EXPECT_EQ(std::string(value), id);
    // GetValueByName returns 1 when it finds the column, while GetValue returns 0 on success.
    ASSERT_EQ(users.GetValueByName(1, "COL000000006", &value), 1);
    EXPECT_STREQ(value, "alice.smith");
    // Column 3 is the level, column 6 the main group's name through the join.
    ASSERT_EQ(users.GetValue(1, 3, &value), 0);
    EXPECT_STREQ(value, "0");
    ASSERT_EQ(users.GetValue(1, 6, &value), 0);
    EXPECT_STREQ(value, "Sales");
  }
  // A lookup by ID works as well.
  ASSERT_EQ(users.SelectUser(conn_.get(), "ID", id.c_str()), 0);
  EXPECT_EQ(users.GetRowCount(), 1);
  for (const char* login : {"bob", "", "alice.smith' or '1'='1"}) {
    SCOPED_TRACE(login);
    int rc = users.SelectUser(conn_.get(), "COL000000006", login);
    // An unknown login finds no row. The empty text and the quoted text may instead be refused
    // with kQVOErrUniqueChar. Either way no row is left.
    EXPECT_TRUE(rc == 0 || rc == kQVOErrUniqueChar) << rc;
    EXPECT_EQ(users.GetRowCount(), 0);
  }
  // A lookup by COL000000004 is refused with kCdDBErrIdUnsafe.
  EXPECT_EQ(users.SelectUser(conn_.get(), "COL000000004", "alice"), kCdDBErrIdUnsafe);
  // A null value is an argument error.
  EXPECT_EQ(users.SelectUser(conn_.get(), "ID", nullptr), kQVOdbErrArgument);
}

TEST_P(QVOdbUserTest, EmptyLoginIdIsAUniquePlaceholderThatReadsEmpty) {
  // Two users with empty login ids can both be added despite the UNIQUE column, because each is
  // stored as a different text starting with '*'.
  std::string first = AddUser("", "pw", nullptr);
  std::string second = AddUser("", "pw", nullptr);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  std::string stored =
      QueryOne("select COL000000006 from " + Users() + " where ID='" + first + "'");
  EXPECT_EQ(stored[0], '*') << stored;

  QVOdbUser users(prefix_.c_str(), conn_->Dialect());
  ASSERT_EQ(users.SelectUser(conn_.get(), "ID", first.c_str()), 0);
  const char* value = nullptr;
  // Read by name, the placeholder comes back as the empty text.
  ASSERT_EQ(users.GetValueByName(1, "COL000000006", &value), 1);
  EXPECT_STREQ(value, "");
  // A select of all columns finds the column by name as well.
  ASSERT_EQ(users.SelectAll(conn_.get(), "ID"), 0);
  ASSERT_EQ(users.GetValueByName(2, "COL000000006", &value), 1);
  EXPECT_STREQ(value, "");
}

TEST_P(QVOdbUserTest, LoginIdOutsideTheAllowedSetIsRefused) {
  QVOdbUser users(prefix_.c_str(), conn_->Dialect());
  // Spaces and quotes are outside the allowed set, and the refusal is also recorded as the last
  // database error.
  EXPECT_EQ(users.SetStrValue("COL000000006", "a b"), kQVOErrUniqueChar);
  EXPECT_EQ(GetLastDBError(), kQVOErrUniqueChar);
  EXPECT_EQ(users.SetStrValue("COL000000006", "o'brien"), kQVOErrUniqueChar);
}

TEST_P(QVOdbUserTest, DefaultGroupCannotBeTheMainGroup) {
  QVOdbUser users(prefix_.c_str(), conn_->Dialect());
  // Cleared first, so the check below sees the error this call records.
  SetLastDBError(0);
  EXPECT_EQ(users.SetStrValue("COL000000001", "000000000000"), kQVOdbErrDefaultGroup);
  EXPECT_EQ(GetLastDBError(), kQVOdbErrDefaultGroup);
  // An ordinary group, or null, is accepted.
  EXPECT_EQ(users.SetStrValue("COL000000001", "g00000000001"), 0);
  EXPECT_EQ(users.SetStrValue("COL000000001", nullptr), 0);
}

TEST_P(QVOdbUserTest, PasswordCheck) {
  AddUser("carol", "S3cret pass", nullptr);
  std::string hash = QueryOne("select COL000000007 from " + Users());
  // The stored hash starts with "$y$" and does not contain the password.
  EXPECT_EQ(hash.rfind("$y$", 0), 0u) << hash;
  EXPECT_EQ(hash.find("S3cret"), std::string::npos);

  struct Case {
    const char* password;
    int status;
  };
  // Only an exact match passes: a shorter, a differently cased, a trailing-space or an empty
  // password fails, and null is an argument error.
  const Case cases[] = {
      {"S3cret pass", 0},
      {"S3cret pas", kQVOdbErrPassword},
      {"s3cret pass", kQVOdbErrPassword},
      {"S3cret pass ", kQVOdbErrPassword},
      {"", kQVOdbErrPassword},
      {nullptr, kQVOdbErrArgument},
  };
  QVOdbUser users(prefix_.c_str(), conn_->Dialect());
  ASSERT_EQ(users.SelectUser(conn_.get(), "COL000000006", "carol"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password == nullptr ? "(null)" : c.password);
    EXPECT_EQ(users.CheckPassword(c.password), c.status);
  }
  // No row: nothing to check against.
  ASSERT_EQ(users.SelectUser(conn_.get(), "COL000000006", "nobody"), 0);
  EXPECT_EQ(users.CheckPassword("S3cret pass"), kQVOdbErrNoPassword);
  QVOdbUser fresh(prefix_.c_str(), conn_->Dialect());
  EXPECT_EQ(fresh.CheckPassword("S3cret pass"), kQVOdbErrNoPassword);
}

TEST_P(QVOdbUserTest, AuthenticateAnswersAlikeForUnknownLoginAndWrongPassword) {
  AddUser("dave", "right", nullptr);
  // dave is left with no stored hash.
  Exec("update " + Users() + " set COL000000007=NULL where COL000000006='dave'");
  AddUser("erin", "right", nullptr);
  struct Case {
    const char* login;
    const char* password;
    int status;
  };
  // An unknown login, refused characters, a missing hash and a wrong password all give
  // kQVOdbErrPassword. The login id matches in any case.
  const Case cases[] = {
      {"erin", "right", 0},
      {"ERIN", "right", 0},
      {"erin", "wrong", kQVOdbErrPassword},
      {"nobody", "right", kQVOdbErrPassword},
      {"a b", "right", kQVOdbErrPassword},
      {"dave", "right", kQVOdbErrPassword},
      {"", "", kQVOdbErrPassword},
  };
  QVOdbUser users(prefix_.c_str(), conn_->Dialect());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.login) + " / " + c.password);
    EXPECT_EQ(users.Authenticate(conn_.get(), c.login, c.password), c.status);
  }
  // A successful Authenticate leaves the user's row selected.
  ASSERT_EQ(users.Authenticate(conn_.get(), "erin", "right"), 0);
  const char* login = nullptr;
  ASSERT_EQ(users.GetValueByName(1, "COL000000006", &login), 1);
  EXPECT_STREQ(login, "erin");
}

TEST_P(QVOdbUserTest, HashesAreSaltedAndVerifyOnlyTheirPassword) {
  std::string first;
  std::string second;
  ASSERT_EQ(QVOdbUser::HashPassword("same", &first), 0);
  ASSERT_EQ(QVOdbUser::HashPassword("same", &second), 0);
  // Two hashes of the same password differ, yet each one verifies it.
  EXPECT_NE(first, second);
  EXPECT_EQ(QVOdbUser::VerifyPassword("same", first.c_str()), 0);
  EXPECT_EQ(QVOdbUser::VerifyPassword("same", second.c_str()), 0);
  EXPECT_EQ(QVOdbUser::VerifyPassword("Same", first.c_str()), kQVOdbErrPassword);
  // Stored values that are not a complete hash of this form never verify.
  for (const char* stored : {"", "same", "*0", "$y$", "$1$x$"}) {
    SCOPED_TRACE(stored);
    EXPECT_EQ(QVOdbUser::VerifyPassword("same", stored), kQVOdbErrPassword);
  }
  // A null password fails and leaves the output empty.
  EXPECT_EQ(QVOdbUser::HashPassword(nullptr, &first), kQVOdbErrArgument);
  EXPECT_TRUE(first.empty());
}

TEST_P(QVOdbUserTest, LoggedInUserCannotBeRemoved) {
  std::string me = AddUser("me", "pw", nullptr);
  std::string other = AddUser("other", "pw", nullptr);
  LogIn(me.c_str());
  QVOdbUser users(prefix_.c_str(), conn_->Dialect());
  SetLastDBError(0);
  // Removing the logged-in user is refused both by ID and by login id, and the refusal is recorded
  // as the last error. Other users can be removed.
  EXPECT_EQ(users.RemoveRecord(conn_.get(), nullptr, me.c_str()), kQVOdbErrRemoveSelf);
  EXPECT_EQ(GetLastDBError(), kQVOdbErrRemoveSelf);
  EXPECT_EQ(users.RemoveRecord(conn_.get(), "COL000000006", "me"), kQVOdbErrRemoveSelf);
  EXPECT_EQ(UserCount(), "2");
  ASSERT_EQ(users.RemoveRecord(conn_.get(), nullptr, other.c_str()), 0);
  EXPECT_EQ(UserCount(), "1");
  // A quote in the id is refused.
  EXPECT_EQ(users.RemoveRecord(conn_.get(), nullptr, "x'1"), kCdDBErrIdUnsafe);
}

TEST_P(QVOdbUserTest, OwnLoginIdChangeFollowsTheSystemSetting) {
  std::string me = AddUser("me", "pw", nullptr);
  std::string other = AddUser("other", "pw", nullptr);
  LogIn(me.c_str());
  std::string settings = Table("_TBL000000000018");
  // With COL000000006 of the settings row at 2, a user may not change their own login id. Set to
  // 1, the change goes through.
  Exec("insert into " + settings + " (ID, COL000000006) values ('000000000018', '2')");

  QVOdbUser users(prefix_.c_str(), conn_->Dialect());
  ASSERT_EQ(users.SetStrValue("COL000000006", "me2"), 0);
  EXPECT_EQ(users.ModifyRecord(conn_.get(), nullptr, me.c_str()), kQVOdbErrOwnLoginId);
  EXPECT_EQ(GetLastDBError(), kQVOdbErrOwnLoginId);
  // The refused change leaves the stored login id as it was.
  EXPECT_EQ(QueryOne("select COL000000006 from " + Users() + " where ID='" + me + "'"), "me");
  // The same login id in another case is no change; other columns and other users are free.
  QVOdbUser same(prefix_.c_str(), conn_->Dialect());
  ASSERT_EQ(same.SetStrValue("COL000000006", "ME"), 0);
  ASSERT_EQ(same.SetStrValue("COL000000004", "Me Myself"), 0);
  EXPECT_EQ(same.ModifyRecord(conn_.get(), nullptr, me.c_str()), 0);
  QVOdbUser rename_other(prefix_.c_str(), conn_->Dialect());
  ASSERT_EQ(rename_other.SetStrValue("COL000000006", "other2"), 0);
  EXPECT_EQ(rename_other.ModifyRecord(conn_.get(), nullptr, other.c_str()), 0);

  Exec("update " + settings + " set COL000000006='1'");
  // The same object still holds "me2", so the retry succeeds once the setting is 1.
  EXPECT_EQ(users.ModifyRecord(conn_.get(), nullptr, me.c_str()), 0);
  EXPECT_EQ(QueryOne("select COL000000006 from " + Users() + " where ID='" + me + "'"), "me2");
}

TEST_P(QVOdbUserTest, ListsUsersAndTheUsersOfAGroup) {
  std::string a = AddUser("a", "pw", nullptr);
  std::string b = AddUser("b", "pw", "g00000000001");
  CdSysDBGroupUser memberships(prefix_.c_str(), conn_->Dialect());
  // b joins the group before a, so b comes first in the group's list.
  ASSERT_EQ(memberships.AddMember(conn_.get(), b.c_str(), "g00000000001"), 0);
  ASSERT_EQ(memberships.AddMember(conn_.get(), a.c_str(), "g00000000001"), 0);

  QVOdbUser users(prefix_.c_str(), conn_->Dialect());
  // SelectUsers lists both users.
  ASSERT_EQ(users.SelectUsers(conn_.get()), 0);
  EXPECT_EQ(users.GetRowCount(), 2);
  ASSERT_EQ(users.SelectUsersOfGroup(conn_.get(), "g00000000001", nullptr), 0);
  ASSERT_EQ(users.GetRowCount(), 2);
  const char* first = nullptr;
  ASSERT_EQ(users.GetValue(1, 0, &first), 0);
  EXPECT_EQ(std::string(first), b);
  std::string extra = " and b.ID<>'" + b + "'";
  // The extra condition narrows the list; here it drops user b.
  ASSERT_EQ(users.SelectUsersOfGroup(conn_.get(), "g00000000001", extra.c_str()), 0);
  EXPECT_EQ(users.GetRowCount(), 1);
}

CDDB_INSTANTIATE_BACKENDS(QVOdbUserTest);

}  // namespace
