/*
 * Tests CdDB's SQL text building, id helpers and table access. The first group runs without a
 * database: most of it drives CdDB directly, and some tests use RecordingConnection, a fake
 * connection that records each statement and bound text, serves scripted rows and returns a chosen
 * status, so tests can check the exact SQL sent and which failures stay in GetLastDBError. The
 * second group derives CdDBTableTest from BackendTest, so each case runs once per driver on a
 * table named with the test's own prefix. Each test builds its own CdDB from that prefix and the
 * connection's dialect.
 */
#include "cddb/CdDB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "CdDBTestSupport.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBStatus.h"
#include "nu/NUStatus.h"

namespace {

// A connection that keeps the statements it is given, answers each with one result of
// rows, and fails on demand.
class RecordingConnection : public CdDBConnection {
 public:
  RecordingConnection() : CdDBConnection(CdDBConnectionSettings{}) {}

  int Open(const char*, const char*, const char*, const char*, int, CdDBAccess) override {
    return 0;
  }
  int Close() override { return 0; }
  bool IsOpen() const override { return true; }
  // Records the SQL and the bound text ("(none)" when null), rewinds the row cursor so every
  // statement serves the scripted rows from the first, and returns fail_with, so one setting makes
  // every statement fail with the same status.
  int Execute(const char* sql, const char* text_param, const char*, const char* const*,
              int) override {
    statements.emplace_back(sql);
    params.emplace_back(text_param == nullptr ? "(none)" : text_param);
    row = 0;
    return fail_with;
  }
  // Scripts and batches go through Execute, so they are recorded and fail the same way.
  int ExecuteScript(const char* sql) override { return Execute(sql, nullptr, nullptr, nullptr, 0); }
  int ExecuteBatch(const char* sql, int, const CdDBBatchRows&) override {
    return Execute(sql, nullptr, nullptr, nullptr, 0);
  }
  int WriteBinaryFromFile(const char*, const char*, const char*, const char*) override {
    return fail_with;
  }
  int ReadBinary(const char*, const char*, const char*, const CdDBBinarySink&) override {
    return fail_with;
  }
  int GetFieldCount() override { return 1; }
  int GetFieldName(const char** name, int) override {
    *name = "C";
    return 0;
  }
  // Serves the current scripted row as the value of the only column; rows[row] is indexed without
  // a check, so a row must exist.
  int GetFieldValue(const char** value, size_t* length, int) override {
    *value = rows[row].c_str();
    *length = rows[row].size();
    return 0;
  }
  int GetFieldToFile(int, const char*) override { return 0; }
  int MoveNext() override {
    ++row;
    return 0;
  }
  // With no scripted rows every result is empty at once.
  bool IsEOF() override { return row >= rows.size(); }
  int CloseRecordset() override { return 0; }
  int Commit() override { return 0; }
  int Rollback() override { return 0; }
  const CdDBDialect& Dialect() const override { return *CdDBDialectFor("sqlite"); }

  std::vector<std::string> statements;
  std::vector<std::string> params;
  std::vector<std::string> rows;
  // Cursor into rows, advanced by MoveNext and reset by each Execute.
  size_t row = 0;
  // Status returned by Execute and the binary calls; 0 means success.
  int fail_with = 0;
};

const CdDBDialect& SQLite() { return *CdDBDialectFor("sqlite"); }

// SetStrValue quotes and doubles apostrophes, while SetValue writes the text unquoted; an empty
// SetValue and a null SetStrValue both become NULL in an insert and null in an update.
TEST(CdDBBuildTest, InsertUpdateDeleteTexts) {
  CdDB db("QUVO", SQLite());
  db.SetTableName("T");
  ASSERT_EQ(db.SetStrValue("NAME", "O'Neil"), 0);
  std::string sql;
  ASSERT_EQ(db.BuildInsert(&sql), 0);
  EXPECT_EQ(sql, "INSERT INTO T (NAME) VALUES ('O''Neil')");

  ASSERT_EQ(db.SetValue("SEQNO", "3"), 0);
  ASSERT_EQ(db.SetValue("NOTE", ""), 0);
  ASSERT_EQ(db.SetStrValue("MEMO", nullptr), 0);
  ASSERT_EQ(db.SetStrValue("NAME", "x"), 0);  // replaces, keeps its place
  ASSERT_EQ(db.BuildInsert(&sql), 0);
  // NAME stays first although it was set again last; SEQNO stays unquoted as 3.
  EXPECT_EQ(sql, "INSERT INTO T (NAME,SEQNO,NOTE,MEMO) VALUES ('x',3,NULL,NULL)");
  ASSERT_EQ(db.BuildUpdate(&sql, "ID='1'"), 0);
  EXPECT_EQ(sql, "UPDATE T SET NAME='x',SEQNO=3,NOTE=null,MEMO=null WHERE ID='1'");
  // An empty or null condition leaves out the WHERE clause entirely.
  ASSERT_EQ(db.BuildUpdate(&sql, ""), 0);
  EXPECT_EQ(sql, "UPDATE T SET NAME='x',SEQNO=3,NOTE=null,MEMO=null");
  ASSERT_EQ(db.BuildDelete(&sql, "ID='1'"), 0);
  EXPECT_EQ(sql, "DELETE FROM T WHERE ID='1'");
  ASSERT_EQ(db.BuildDelete(&sql, nullptr), 0);
  EXPECT_EQ(sql, "DELETE FROM T");

  // A null output is an argument error; with no values, no table name or no SQL there is nothing
  // to build.
  EXPECT_EQ(db.BuildInsert(nullptr), kCdDBErrArgument);
  db.ClearValues();
  EXPECT_EQ(db.BuildInsert(&sql), kCdDBErrNothing);
  EXPECT_EQ(db.BuildUpdate(&sql, "x"), kCdDBErrNothing);
  db.SetTableName(nullptr);
  EXPECT_EQ(db.BuildDelete(&sql, nullptr), kCdDBErrNothing);
  EXPECT_EQ(db.BuildSelect(&sql), kCdDBErrNothing);
}

// Only parameter 1 is flagged, so the first it's is put in verbatim and the second doubled; the
// third %s has no parameter and stays, as does '%%'. The expected text starts with 16 spaces.
TEST(CdDBBuildTest, SelectFillsPlaceholdersInOrderEscapingFlaggedValues) {
  CdDB db("QUVO", SQLite());
  db.SetSQL("SELECT A FROM T WHERE A='%s' AND B='%s' AND C LIKE '%%' AND D='%s'");
  db.SetQuoteFlag(1, true);
  ASSERT_EQ(db.SetParams({"it's", "it's"}), 0);
  std::string sql;
  ASSERT_EQ(db.BuildSelect(&sql), 0);
  EXPECT_EQ(sql, std::string(16, ' ') +
                     "SELECT A FROM T WHERE A='it's' AND B='it''s' AND C LIKE '%%' AND D='%s'");
  db.SetQuoteFlag(-1, true);
  ASSERT_EQ(db.SetParams({"x'"}), 0);
  ASSERT_EQ(db.BuildSelect(&sql), 0);
  // Only the escaped x' after D= is checked, not the whole statement.
  EXPECT_NE(sql.find("D='x'''"), std::string::npos) << sql;
}

// Count swaps the select list for COUNT(*) padded to the old length: "SELECT A,B " is 11
// characters, so 11 spaces follow; ORDER BY is cut, the bound text is passed on, and the single
// row "35" is the result.
TEST(CdDBBuildTest, CountReplacesTheSelectListAndDropsTheOrder) {
  RecordingConnection connection;
  connection.rows = {"35"};
  CdDB db("QUVO", SQLite());
  db.SetSQL("SELECT A,B FROM T WHERE X=1 ORDER BY A");
  db.SetBoundText("bound");
  EXPECT_EQ(db.Count(&connection), 35);
  ASSERT_EQ(connection.statements.size(), 1u);
  EXPECT_EQ(connection.statements[0],
            "SELECT COUNT(*) " + std::string(strlen("SELECT A,B "), ' ') + "FROM T WHERE X=1 ");
  EXPECT_EQ(connection.params[0], "bound");

  // "select a " is 9 characters, giving 9 spaces of padding.
  db.SetSQL("select a from t order by a");  // keywords in any case
  EXPECT_EQ(db.Count(&connection), 35);
  EXPECT_EQ(connection.statements[1], "SELECT COUNT(*) " + std::string(9, ' ') + "from t ");
  // A statement with no FROM cannot be counted.
  db.SetSQL("SELECT 1");
  EXPECT_EQ(db.Count(&connection), kCdDBErrNothing);
}

// Per status, whether Update, Select and Count leave it in GetLastDBError: timeouts and deadlocks
// stay after all three, constraint, duplicate, too-long and no-row-updated only after writes, and
// syntax and statement errors after none.
TEST(CdDBBuildTest, FailuresAUserShouldHearAboutAreKept) {
  struct Case {
    int status;
    bool kept_by_write;
    bool kept_by_select;
    bool kept_by_count;
  } cases[] = {
      {kCdDBErrConstraint, true, false, false},   {kCdDBErrTimeout, true, true, true},
      {kCdDBErrDuplicateKey, true, false, false}, {kCdDBErrTooLong, true, false, false},
      {kCdDBErrDeadlock, true, true, true},       {kCdDBErrNoRowUpdated, true, false, false},
      {kCdDBErrSyntax, false, false, false},      {kCdDBErrStatement, false, false, false},
  };
  for (const Case& c : cases) {
    RecordingConnection connection;
    connection.fail_with = c.status;
    CdDB db("QUVO", SQLite());
    db.SetTableName("T");
    db.SetSQL("SELECT A FROM T");
    ASSERT_EQ(db.SetValue("A", "1"), 0);
    SetLastDBError(0);
    EXPECT_EQ(db.Update(&connection, "A=2"), c.status);
    EXPECT_EQ(GetLastDBError(), c.kept_by_write ? c.status : 0) << "write " << c.status;
    SetLastDBError(0);
    EXPECT_EQ(db.Select(&connection, 0, 0), c.status);
    EXPECT_EQ(GetLastDBError(), c.kept_by_select ? c.status : 0) << "select " << c.status;
    // A failed Select leaves no rows behind.
    EXPECT_EQ(db.GetRowCount(), 0);
    SetLastDBError(0);
    EXPECT_EQ(db.Count(&connection), c.status);
    EXPECT_EQ(GetLastDBError(), c.kept_by_count ? c.status : 0) << "count " << c.status;
  }
  // The last error is shared state, so it is reset for later tests.
  SetLastDBError(0);
}

// Ids are checked before any SQL: 13 characters is too long, quotes, backslashes, newlines, spaces
// and an empty column id are unsafe, and a null table id is an argument error; the output id is
// cleared and no statement is recorded.
TEST(CdDBBuildTest, UnsafeIdsNeverReachTheDatabase) {
  RecordingConnection connection;
  CdDB db("QUVO", SQLite());
  std::string id = "unchanged";
  struct Case {
    const char* table_id;
    const char* column_id;
    int status;
  } cases[] = {
      {"0000000000013", "-1", kCdDBErrIdLength},
      {"1'", "-1", kCdDBErrIdUnsafe},
      {"1\\\n", "-1", kCdDBErrIdUnsafe},
      {"1", "1 OR 1=1", kCdDBErrIdUnsafe},
      {"1", "", kCdDBErrIdUnsafe},
      {"1", "1234567890123", kCdDBErrIdLength},
      {nullptr, "1", kCdDBErrArgument},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(db.AllocateId(&connection, c.table_id, c.column_id, &id, true), c.status)
        << (c.table_id == nullptr ? "(null)" : c.table_id) << " / " << c.column_id;
    EXPECT_EQ(id, "");
    EXPECT_EQ(db.StoreLastId(&connection, c.table_id, c.column_id, "000000000001", true), c.status);
  }
  EXPECT_TRUE(connection.statements.empty());
}

// Decimal text to lower-case base 36: 35 is z, 36 is 10 and 1295 = 35*36+35 is zz. For 1295x9 the
// test expects zz in the output together with the argument error. 127 digits are accepted, 128
// refused.
TEST(CdDBIdTest, ToBase36) {
  struct Case {
    const char* decimal;
    const char* expected;
    int status;
  } cases[] = {
      {"0", "0", kCdDBOk},
      {"35", "z", kCdDBOk},
      {"36", "10", kCdDBOk},
      {"1295", "zz", kCdDBOk},
      {"202401020304050001", "1jcx693ljscx", kCdDBOk},
      {"99999999999999999999", "l3r41ifs0q5tr", kCdDBOk},
      {"1295x9", "zz", kCdDBErrArgument},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(CdDB::ToBase36(c.decimal, &out), c.status) << c.decimal;
    EXPECT_EQ(out, c.expected) << c.decimal;
  }
  std::string out;
  EXPECT_EQ(CdDB::ToBase36(std::string(128, '1').c_str(), &out), kCdDBErrArgument);
  EXPECT_EQ(CdDB::ToBase36(std::string(127, '1').c_str(), &out), kCdDBOk);
}

// NextId adds one in base 36 with carry: z becomes 10, 9 becomes a, zz becomes 100 at the same
// width, Z counts as z, and twelve z's grow to 13 characters.
TEST(CdDBIdTest, NextId) {
  struct Case {
    const char* id;
    const char* expected;
  } cases[] = {
      {"00000000000z", "000000000010"},  {"000000000009", "00000000000a"},
      {"0000000000zz", "000000000100"},  {"00000000000Z", "000000000010"},
      {"zzzzzzzzzzzz", "1000000000000"}, {"1jcx693ljscx", "1jcx693ljscy"},
  };
  for (const Case& c : cases) {
    std::string out;
    CdDB::NextId(c.id, &out);
    EXPECT_EQ(out, c.expected) << c.id;
  }
}

// The id is the local time as YYYYMMDDhhmmss plus 0001, in base 36, left-padded with zeros to 12;
// comparing against the time before and after the call allows for a second boundary.
TEST(CdDBIdTest, MakeTimeIdIsTheTimeInBase36) {
  auto expected_at = [](time_t when) {
    struct tm local {};
    localtime_r(&when, &local);
    char digits[64];
    snprintf(digits, sizeof(digits), "%04d%02d%02d%02d%02d%02d0001", local.tm_year + 1900,
             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string id;
    EXPECT_EQ(CdDB::ToBase36(digits, &id), 0);
    return std::string(12 - id.size(), '0') + id;
  };
  time_t before = time(nullptr);
  std::string id;
  ASSERT_EQ(CdDB::MakeTimeId(&id), 0);
  time_t after = time(nullptr);
  EXPECT_EQ(id.size(), 12u);
  EXPECT_TRUE(id == expected_at(before) || id == expected_at(after)) << id;
  EXPECT_EQ(id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos);
}

}  // namespace

namespace {

// The table-access operations against both backends.
class CdDBTableTest : public cddbtest::BackendTest {
 protected:
  // Rows 1 to n: ID "%03d", SEQNO = n + 1 - i, NAME "name%d" (i % 3).
  void FillRows(int n) {
    // Rows are inserted one by one through CdDB, reusing the value list because setting a name
    // again replaces its value; the commit makes them visible to later selects. With n = 35, row 1
    // is ID 001, SEQNO 35, NAME name1.
    CreateTable(Table("_TBL"), "ID varchar(12) PRIMARY KEY, SEQNO decimal(9,0), NAME varchar(40)");
    CdDB db(prefix_.c_str(), conn_->Dialect());
    db.SetTableName(Table("_TBL").c_str());
    for (int i = 1; i <= n; ++i) {
      char id[16];
      snprintf(id, sizeof(id), "%03d", i);
      ASSERT_EQ(db.SetStrValue("ID", id), 0);
      ASSERT_EQ(db.SetValue("SEQNO", std::to_string(n + 1 - i).c_str()), 0);
      ASSERT_EQ(db.SetStrValue("NAME", ("name" + std::to_string(i % 3)).c_str()), 0);
      ASSERT_EQ(db.Insert(conn_.get(), nullptr, nullptr), 0) << conn_->GetErrorMessage();
    }
    ASSERT_EQ(conn_->Commit(), 0);
  }

  // The IDs of rows first..last of the last Select: "H" for the name row, "-" for an entry
  // before the page or beyond the rows.
  static std::string Ids(const CdDB& db, int first, int last) {
    // Column lookup ignores case, so "id" finds ID; row 0 is the header and is marked H without
    // being read, and any failed read shows as "-".
    std::string ids;
    int column = db.GetColumnIndex("id");
    for (int row = first; row <= last; ++row) {
      const char* value = nullptr;
      if (row == 0) {
        ids += "H ";
        continue;
      }
      ids += db.GetValue(row, column, &value) == 0 ? value : "-";
      ids += ' ';
    }
    return ids;
  }
};

// Select(first, last) reads rows up to last: for 11..20 it fetches 20 of the 35 rows, and rows 10
// and 21 cannot be read. 31..40 stops at 35, and 0..0 reads all rows with row 0 as the header.
TEST_P(CdDBTableTest, PagedSelectReadsOnlyThePageAndCountsTheWhole) {
  FillRows(35);
  CdDB db(prefix_.c_str(), conn_->Dialect());
  db.SetSQL(("SELECT ID,NAME FROM " + Table("_TBL") + " ORDER BY ID").c_str());
  struct Case {
    int first;
    int last;
    int fetched;
    int total;
    const char* ids;  // rows first - 1 to last + 1
  } cases[] = {
      {11, 20, 20, 35, "- 011 012 013 014 015 016 017 018 019 020 - "},
      {1, 10, 10, 35, "H 001 002 003 004 005 006 007 008 009 010 - "},
      {31, 40, 35, 35, "- 031 032 033 034 035 - - - - - - "},
      {26, 35, 35, 35, "- 026 027 028 029 030 031 032 033 034 035 - "},
      {36, 40, 35, 35, "- - - - - - - "},
      {0, 0, 35, 35, "- H 001 "},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(db.Select(conn_.get(), c.first, c.last), 0) << c.first << ".." << c.last;
    EXPECT_EQ(db.GetFetchedRows(), c.fetched) << c.first << ".." << c.last;
    EXPECT_EQ(db.GetRowCount(), c.total) << c.first << ".." << c.last;
    EXPECT_EQ(db.RowCount(), c.fetched);
    EXPECT_EQ(Ids(db, c.first - 1, c.last + 1), c.ids) << c.first << ".." << c.last;
  }
  const char* value = nullptr;
  ASSERT_EQ(db.Select(conn_.get(), 11, 20), 0);
  // A row past the page is a row-range error, while a row before the page or a third column of two
  // is a list index error.
  EXPECT_EQ(db.GetValue(21, 0, &value), kCdDBErrRowRange);
  EXPECT_EQ(db.GetValue(5, 0, &value), kNUListErrIndex);
  EXPECT_EQ(db.GetValue(11, 2, &value), kNUListErrIndex);
  ASSERT_EQ(db.GetValue(0, 1, &value), 0);
  // The header row holds the column names, which PostgreSQL reports in lower case.
  EXPECT_STREQ(value, IsPg() ? "name" : "NAME");
  EXPECT_EQ(db.Count(conn_.get()), 35);
}

// Before any Select there are no columns to find. Values are 5 to 1 by SEQNO and names follow i %
// 3, so row 3 is the first name0 and row 2 has SEQNO 4; FindRow needs an exact match, so "name"
// finds none.
TEST_P(CdDBTableTest, LookupByNameFindAndReplaceValues) {
  FillRows(5);
  CdDB db(prefix_.c_str(), conn_->Dialect());
  db.SetSQL(
      ("SELECT ID,SEQNO,NAME FROM " + Table("_TBL") + " WHERE NAME<>'%s' ORDER BY ID").c_str());
  db.SetQuoteFlag(0, true);
  ASSERT_EQ(db.SetParams({"it's"}), 0);
  EXPECT_EQ(db.GetColumnIndex("NAME"), kCdDBErrNothing);
  ASSERT_EQ(db.Select(conn_.get(), 0, 0), 0);
  ASSERT_EQ(db.GetRowCount(), 5);
  EXPECT_EQ(db.GetColumnIndex("Name"), 2);
  EXPECT_EQ(db.GetColumnIndex("NOTE"), kCdDBErrNoColumn);
  const char* value = nullptr;
  // GetValueByName returns 1 when the column exists and 0 with a null value when it does not.
  EXPECT_EQ(db.GetValueByName(2, "seqno", &value), 1);
  EXPECT_STREQ(value, "4");
  EXPECT_EQ(db.GetValueByName(2, "NOTE", &value), 0);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(db.FindRowByName("NAME", "name0"), 3);
  EXPECT_EQ(db.FindRow(2, "name"), kCdDBErrNoSuchRow);
  ASSERT_EQ(db.SetValueAt(3, 2, "changed"), 0);
  EXPECT_EQ(db.FindRowByName("NAME", "changed"), 3);
  EXPECT_EQ(db.SetValueAt(6, 2, "x"), kCdDBErrRowRange);

  // The bound text fills the ? placeholder; names name1 are rows 1 and 4, since i % 3 == 1 there.
  db.SetBoundText("name1");
  db.ClearParams();
  db.SetSQL(("SELECT ID FROM " + Table("_TBL") + " WHERE NAME=? ORDER BY ID").c_str());
  ASSERT_EQ(db.Select(conn_.get(), 0, 0), 0);
  EXPECT_EQ(Ids(db, 1, 2), "001 004 ");
  EXPECT_EQ(db.Count(conn_.get()), 2);

  db.SetBoundText(nullptr);
  // SelectMax needs the table name. name2 is on rows 2 and 5, with SEQNO 4 and 1, so the maximum
  // is 4.
  EXPECT_EQ(db.SelectMax(conn_.get(), "SEQNO", "NAME='name2'"), kCdDBErrSyntax);  // no table
  db.SetTableName(Table("_TBL").c_str());
  ASSERT_EQ(db.SelectMax(conn_.get(), "SEQNO", "NAME='name2'"), 0);
  ASSERT_EQ(db.GetValue(1, 0, &value), 0);
  EXPECT_STREQ(value, "4");
}

// Each key is a column and a direction: 1 sorts as text, 2 as numbers, negative descends, later
// keys break ties. In the first case the empty K of row 6 comes first, and within b the empty N of
// row 3 precedes 10. The third case places row 6's N "x" between -1 and 9.
TEST_P(CdDBTableTest, SortByTextsAndNumbersKeyAfterKey) {
  CreateTable(Table("_TBL"), "ID char(12) PRIMARY KEY, K varchar(9), N varchar(9)");
  const char* rows[][3] = {{"1", "b", "10"}, {"2", "a", "9"},  {"3", "b", ""},
                           {"4", "a", "-1"}, {"5", "b", "10"}, {"6", "", "x"}};
  for (const auto& row : rows) {
    Exec("INSERT INTO " + Table("_TBL") + " VALUES ('" + row[0] + "','" + row[1] + "','" + row[2] +
         "')");
  }
  CdDB db(prefix_.c_str(), conn_->Dialect());
  db.SetSQL(("SELECT ID,K,N FROM " + Table("_TBL") + " ORDER BY ID").c_str());
  ASSERT_EQ(db.Select(conn_.get(), 0, 0), 0);
  struct Case {
    std::vector<CdDBSortKey> keys;
    const char* ids;
  } cases[] = {
      {{{1, 1}, {2, 2}, {0, 1}}, "6 4 2 3 1 5 "},
      {{{1, -1}, {2, -2}, {0, -1}}, "5 1 3 2 4 6 "},
      {{{2, 2}, {0, 1}}, "3 4 6 2 1 5 "},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(db.Sort(c.keys), 0);
    std::string ids;
    for (int row = 1; row <= 6; ++row) {
      const char* value = nullptr;
      ASSERT_EQ(db.GetValue(row, 0, &value), 0);
      ids += std::string(value).substr(0, 1) + " ";
    }
    EXPECT_EQ(ids, c.ids);
  }
  // A direction of magnitude 3 or a negative column is rejected.
  EXPECT_EQ(db.Sort({{1, 3}}), kCdDBErrArgument);
  EXPECT_EQ(db.Sort({{-1, 1}}), kCdDBErrArgument);
}

// A positive shift moves the selected rows toward the first place and a negative one toward the
// last, clamped at the ends: B,D by 1 and by 5 both give B A D C E, A by 2 and E by -1 change
// nothing. A row not in the list or a zero shift is an argument error and leaves SEQNO untouched.
TEST_P(CdDBTableTest, MoveRowsGivesEachMovedRowTheOrderValueOfItsNewPlace) {
  struct Case {
    std::vector<const char*> selected;
    int shift;
    int status;
    const char* order;  // IDs by SEQNO after the move
  } cases[] = {
      {{"B", "D"}, 1, kCdDBOk, "B A D C E "},     {{"B", "D"}, 5, kCdDBOk, "B A D C E "},
      {{"A"}, 2, kCdDBOk, "A B C D E "},          {{"B", "C"}, -2, kCdDBOk, "A D E B C "},
      {{"E"}, -1, kCdDBOk, "A B C D E "},         {{"X"}, 1, kCdDBErrArgument, "A B C D E "},
      {{"B"}, 0, kCdDBErrArgument, "A B C D E "},
  };
  CreateTable(Table("_TBL"), "ID char(1) PRIMARY KEY, SEQNO decimal(9,0)");
  for (const Case& c : cases) {
    Exec("DELETE FROM " + Table("_TBL"));
    NUNVList rows;
    const char* ids[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i) {
      Exec("INSERT INTO " + Table("_TBL") + " VALUES ('" + ids[i] + "'," +
           std::to_string(10 * (i + 1)) + ")");
      // The list maps each row's condition to its current SEQNO, in order: A 10 to E 50.
      std::string where = std::string("ID='") + ids[i] + "'";
      ASSERT_EQ(rows.AddString(where.c_str(), std::to_string(10 * (i + 1)).c_str()), 0);
    }
    NUNVList selected;
    for (const char* id : c.selected) {
      ASSERT_EQ(selected.AddString((std::string("ID='") + id + "'").c_str(), ""), 0);
    }
    CdDB db(prefix_.c_str(), conn_->Dialect());
    db.SetTableName(Table("_TBL").c_str());
    EXPECT_EQ(db.MoveRows(conn_.get(), "SEQNO", rows, selected, c.shift, true), c.status)
        << c.shift;
    CdDB check(prefix_.c_str(), conn_->Dialect());
    check.SetSQL(("SELECT ID,SEQNO FROM " + Table("_TBL") + " ORDER BY SEQNO").c_str());
    ASSERT_EQ(check.Select(conn_.get(), 0, 0), 0);
    std::string order;
    for (int row = 1; row <= check.GetRowCount(); ++row) {
      const char* value = nullptr;
      ASSERT_EQ(check.GetValue(row, 0, &value), 0);
      order += std::string(value) + " ";
    }
    EXPECT_EQ(order, c.order) << c.selected.size() << " rows by " << c.shift;
  }
}

// AllocateId creates the TM_LASTID row when none exists and, with its last argument true, stores
// the id it gives; the id is never below the current time id.
TEST_P(CdDBTableTest, AllocateIdFollowsTheTimeOrTheLastIdAndStoresIt) {
  CreateIdTable();
  CdDB db(prefix_.c_str(), conn_->Dialect());
  db.SetTableName("UNTOUCHED");
  std::string id;
  std::string now;
  ASSERT_EQ(CdDB::MakeTimeId(&now), 0);
  ASSERT_EQ(db.AllocateId(conn_.get(), "7", "-1", &id, true), 0) << conn_->GetErrorMessage();
  EXPECT_GE(id, now);
  std::string where = " WHERE TABLE_ID='7' AND COLUMN_ID=-1";
  EXPECT_EQ(QueryOne("SELECT LAST_ID FROM " + Table("TM_LASTID") + where), id);
  std::string second;
  ASSERT_EQ(db.AllocateId(conn_.get(), "7", "-1", &second, true), 0);
  EXPECT_GT(second, id);

  Exec("UPDATE " + Table("TM_LASTID") + " SET LAST_ID='zzzzzzzzzzzy'" + where);
  // With false the id follows LAST_ID, zzzzzzzzzzzy giving zzzzzzzzzzzz, and the stored value
  // stays as it was.
  ASSERT_EQ(db.AllocateId(conn_.get(), "7", "-1", &id, false), 0);
  EXPECT_EQ(id, "zzzzzzzzzzzz");
  EXPECT_EQ(QueryOne("SELECT LAST_ID FROM " + Table("TM_LASTID") + where), "zzzzzzzzzzzy");
  ASSERT_EQ(db.StoreLastId(conn_.get(), "7", "-1", id.c_str(), true), 0);
  // After twelve z's the next id would need 13 characters, so allocation fails and clears the
  // output.
  EXPECT_EQ(db.AllocateId(conn_.get(), "7", "-1", &id, true), kCdDBErrIdTooLong);
  EXPECT_EQ(id, "");

  // A LAST_ID older than the time still yields an id at least the time id, and allocation never
  // changes the CdDB's own table name.
  Exec("UPDATE " + Table("TM_LASTID") + " SET LAST_ID='000000000001'" + where);
  ASSERT_EQ(db.AllocateId(conn_.get(), "7", "-1", &id, false), 0);
  EXPECT_GE(id, now);
  EXPECT_EQ(db.GetTableName(), "UNTOUCHED");
}

TEST_P(CdDBTableTest, WritesReportDuplicatesAndRowsChangedMeanwhile) {
  FillRows(2);
  CdDB db(prefix_.c_str(), conn_->Dialect());
  db.SetTableName(Table("_TBL").c_str());
  ASSERT_EQ(db.SetStrValue("ID", "001"), 0);
  SetLastDBError(0);
  // Inserting an existing ID is a duplicate key, and an update that matches no row is reported as
  // no row updated; both stay in the last error.
  EXPECT_EQ(db.Insert(conn_.get(), nullptr, nullptr), kCdDBErrDuplicateKey);
  EXPECT_EQ(GetLastDBError(), kCdDBErrDuplicateKey);
  db.ClearValues();
  ASSERT_EQ(db.SetStrValue("NAME", "x"), 0);
  EXPECT_EQ(db.Update(conn_.get(), "ID='999'"), kCdDBErrNoRowUpdated);
  EXPECT_EQ(GetLastDBError(), kCdDBErrNoRowUpdated);
  EXPECT_EQ(db.Update(conn_.get(), "ID='001'"), 0);
  EXPECT_EQ(db.Delete(conn_.get(), "ID='002'"), 0);
  EXPECT_EQ(conn_->GetRecordsAffected(), 1);
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + Table("_TBL")), "1");
  SetLastDBError(0);
}

// Runs the table tests once on SQLite and once on PostgreSQL, which is skipped without a
// configured server.
CDDB_INSTANTIATE_BACKENDS(CdDBTableTest);

}  // namespace
