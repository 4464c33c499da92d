/*
 * Checks that CdDBDialectFor picks a dialect by driver name, and that every dialect's SQL
 * fragments actually run on each backend: added columns, unique constraints, LIKE escaping, null
 * and byte-length functions, lock hints and paging. The backend tests derive from
 * cddbtest::BackendTest and use its Table, CreateTable, Exec and QueryOne helpers.
 * CDDB_INSTANTIATE_BACKENDS runs them once per backend. Run returns the raw Execute status, so a
 * test can expect a failure code and then ask LastErrorIs how the error was classified.
 */
#include "cddb/CdDBDialect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CdDBTestSupport.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBStatus.h"

namespace {

// A null or empty name falls back to sqlite, and an unknown driver yields nullptr, so callers must
// check the result before dereferencing it.
TEST(CdDBDialectTest, ChosenByDriverName) {
  EXPECT_STREQ(CdDBDialectFor(nullptr)->Name(), "sqlite");
  EXPECT_STREQ(CdDBDialectFor("")->Name(), "sqlite");
  EXPECT_STREQ(CdDBDialectFor("sqlite")->Name(), "sqlite");
  EXPECT_STREQ(CdDBDialectFor("postgresql")->Name(), "postgresql");
  EXPECT_EQ(CdDBDialectFor("mssql"), nullptr);
}

// Each fragment runs on its own backend.
class CdDBDialectBackendTest : public cddbtest::BackendTest {
 protected:
  // Every callback and output argument is null, and the status is returned as it is, so error
  // codes can be compared directly.
  int Run(const std::string& sql) {
    return conn_->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0);
  }
};

TEST_P(CdDBDialectBackendTest, AddedColumnsKeepTheirLengthsAndUniqueness) {
  const CdDBDialect& dialect = conn_->Dialect();
  std::string table = Table("T");
  CreateTable(table, "ID varchar(12) PRIMARY KEY");
  Exec("INSERT INTO " + table + " (ID) VALUES ('1')");
  Exec("INSERT INTO " + table + " (ID) VALUES ('2')");
  std::vector<std::string> statements;
  // An empty column list must add no statements.
  dialect.AddColumnsStatements(table.c_str(), {}, &statements);
  EXPECT_TRUE(statements.empty());
  // Column A gets a named unique constraint, and B's length string "9, 0" carries both precision
  // and scale.
  dialect.AddColumnsStatements(table.c_str(),
                               {{"A", "varchar", "5", table + "_A_un"},
                                {"B", "decimal", "9, 0", ""},
                                {"C", "char", "3", ""}},
                               &statements);
  for (const std::string& statement : statements) Exec(statement);
  std::string insert = "INSERT INTO " + table + " (ID,A,B,C) VALUES ";
  struct Case {
    std::string values;
    int status;
  } cases[] = {
      {"('3','x',1,'abc')", kCdDBOk},
      {"('4','x',2,'abc')", kCdDBErrDuplicateKey},
      {"('5','abcdef',3,'abc')", kCdDBErrTooLong},
      {"('6','y',4,'abcd')", kCdDBErrTooLong},
  };
  // Row 3 fits. Row 4 repeats A='x' and must fail as a duplicate key. Row 5 puts 6 characters into
  // varchar(5) and row 6 puts 4 into char(3). Each failure must come back as the portable status.
  for (const Case& c : cases) EXPECT_EQ(Run(insert + c.values), c.status) << c.values;

  std::string drop;
  // The constraint is dropped under the name it was created with, which lets the earlier duplicate
  // 'x' in.
  dialect.DropUniqueStatement(table.c_str(), (table + "_A_un").c_str(), &drop);
  Exec(drop);
  EXPECT_EQ(Run(insert + "('4','x',2,'abc')"), kCdDBOk);
  Exec("alter table " + table + " drop column  A ");
  // A second drop of A must be classified as a missing column and not a missing table. The drop of
  // an unknown table checks the reverse.
  EXPECT_EQ(Run("alter table " + table + " drop column  A "), kCdDBErrStatement);
  EXPECT_TRUE(conn_->LastErrorIs(CdDBErrorKind::kColumnMissing));
  EXPECT_FALSE(conn_->LastErrorIs(CdDBErrorKind::kTableMissing));
  EXPECT_EQ(Run("drop table " + Table("NOSUCH")), kCdDBErrStatement);
  EXPECT_TRUE(conn_->LastErrorIs(CdDBErrorKind::kTableMissing));
  EXPECT_FALSE(conn_->LastErrorIs(CdDBErrorKind::kColumnMissing));
  // Rows 1, 2, 3 and the re-inserted 4 remain, so none of the refused inserts left a row behind.
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table), "4");
}

TEST_P(CdDBDialectBackendTest, UniqueConstraintsOnExistingColumnsRefuseDuplicates) {
  const CdDBDialect& dialect = conn_->Dialect();
  std::string table = Table("U");
  CreateTable(table, "ID varchar(12) PRIMARY KEY, A varchar(5), B varchar(5)");
  Exec("INSERT INTO " + table + " (ID,A,B) VALUES ('1','x','x')");
  Exec("INSERT INTO " + table + " (ID,A,B) VALUES ('2','x','y')");
  std::string statement;
  dialect.AddUniqueStatement(table.c_str(), "A", (table + "_A_un").c_str(), &statement);
  // A already holds 'x' twice, so adding the constraint must fail with the duplicate-key kind. B
  // holds distinct values, so its constraint succeeds.
  EXPECT_EQ(Run(statement), kCdDBErrDuplicateKey);
  EXPECT_TRUE(conn_->LastErrorIs(CdDBErrorKind::kDuplicateKey));
  dialect.AddUniqueStatement(table.c_str(), "B", (table + "_B_un").c_str(), &statement);
  Exec(statement);
  EXPECT_EQ(Run("INSERT INTO " + table + " (ID,A,B) VALUES ('3','z','y')"), kCdDBErrDuplicateKey);
  dialect.DropUniqueStatement(table.c_str(), (table + "_B_un").c_str(), &statement);
  Exec(statement);
  // Once B's constraint is dropped, the row refused above inserts.
  Exec("INSERT INTO " + table + " (ID,A,B) VALUES ('3','z','y')");
}

TEST_P(CdDBDialectBackendTest, LikePatternsMatchTheirSpecialCharactersLiterally) {
  const CdDBDialect& dialect = conn_->Dialect();
  std::string table = Table("T");
  CreateTable(table, "NAME varchar(20)");
  // Each special name has a near-miss neighbour ('%' against '0', '_' against 'x', a backslash, a
  // two-byte sequence whose second byte is 0x5C). A pattern that is not made literal would match
  // two rows.
  for (const char* name : {"50%", "500", "a_b", "axb", "c\\d", "cd", "\x83\x5C%", "\x83\x5Cx"}) {
    std::string sql = "INSERT INTO " + table + " VALUES ('";
    CdDBEscape(dialect, name, &sql);
    sql += "')";
    Exec(sql);
  }
  for (const char* search : {"50%", "a_b", "c\\d", "\x83\x5C%"}) {
    std::string sql = "SELECT COUNT(*) FROM " + table + " WHERE NAME like '%";
    // "%_" makes % and _ literal inside the search text, while the surrounding % stay wildcards.
    // LikeEscapeClause declares the escape character wherever the dialect needs one.
    CdDBEscape(dialect, search, &sql, "%_");
    sql += std::string("%'") + dialect.LikeEscapeClause();
    EXPECT_EQ(QueryOne(sql), "1") << sql;
  }
}

TEST_P(CdDBDialectBackendTest, FunctionsHintsAndLocksRun) {
  const CdDBDialect& dialect = conn_->Dialect();
  std::string table = Table("T");
  // BinaryType supplies the backend's own binary column type.
  CreateTable(table, std::string("ID varchar(12) PRIMARY KEY, NAME varchar(9), BIN ") +
                         dialect.BinaryType());
  Exec("INSERT INTO " + table + " VALUES ('1',NULL,NULL)");
  EXPECT_EQ(QueryOne(std::string("SELECT ") + dialect.IsNullFunction() + "(NAME,'0') FROM " +
                     table + dialect.NoLockHint()),
            "0");
  // The byte length of a NULL value stays NULL, which QueryOne reports as "(null)".
  EXPECT_EQ(QueryOne(std::string("SELECT ") + dialect.ByteLengthFunction() + "(BIN) FROM " + table),
            "(null)");
  EXPECT_EQ(QueryOne("SELECT ID FROM " + table + dialect.UpdateLockHint() + " WHERE ID='1'" +
                     dialect.UpdateLockClause()),
            "1");
  std::string key_lock;
  // Only PostgreSQL produces a key lock statement. The quote in the key must still yield a
  // statement that runs.
  dialect.KeyLockStatement("it's a key", &key_lock);
  EXPECT_EQ(key_lock.empty(), !IsPg());
  if (!key_lock.empty()) Exec(key_lock);
  Exec("INSERT INTO " + table + " VALUES ('2',NULL,NULL)");
  std::string paged = "SELECT ID FROM " + table + " ORDER BY ID";
  // Every dialect must support paging from offset 0.
  ASSERT_TRUE(dialect.AppendPaging(0, 1, &paged));
  EXPECT_EQ(QueryOne(paged), "1");
  paged = "SELECT ID FROM " + table + " ORDER BY ID";
  // A dialect may refuse a nonzero offset by returning false, and in that case it must leave the
  // SQL untouched.
  if (dialect.AppendPaging(1, 1, &paged)) {
    EXPECT_EQ(QueryOne(paged), "2");
  } else {
    EXPECT_EQ(paged, "SELECT ID FROM " + table + " ORDER BY ID");
  }
}

CDDB_INSTANTIATE_BACKENDS(CdDBDialectBackendTest);

}  // namespace
