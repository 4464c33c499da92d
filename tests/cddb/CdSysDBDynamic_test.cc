/*
 * Exercises CdSysDBDynamic, row access to one data table, on each backend. The fixture creates the
 * table with COL000000001 (type 3, length 40) and COL000000002 (type 5, length 9), and fills rows
 * by raw SQL so that each test controls ID, text, number and SEQNO. Tests cover adding records
 * with new or given ids, and modifying, selecting and removing by a checked or escaped key. They
 * also cover sorting by checked ORDER BY lists, moving rows in SEQNO order, clamping the last page
 * start, and operations that take their SQL from a view stored in TM_VIEW.
 */
#include "cddb/CdSysDBDynamic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CdSysDBTestSupport.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBTableDef.h"

namespace {

constexpr const char* kTableId = "t1";

class CdSysDBDynamicTest : public cddbtest::DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    table_ = DataTable(kTableId);
    CdSysDBTableDef def;
    def.prefix = prefix_;
    def.table_id = kTableId;
    // Column 1 holds the text and column 2 the number; CdColumnPhysicalName gives COL000000001 and
    // COL000000002, the names used in the SQL below.
    for (const auto& [id, type, length] : {std::tuple{"1", "3", "40"}, {"2", "5", "9"}}) {
      CdColumn column;
      std::string name;
      ASSERT_EQ(CdColumnPhysicalName(atoi(id), &name), 0);
      column.Set(CdColumnField::kColumnId, id);
      column.Set(CdColumnField::kColumnType, type);
      column.Set(CdColumnField::kColumnLen, length);
      column.Set(CdColumnField::kNameA, name.c_str());
      column.Set(CdColumnField::kSeqno, id);
      def.AppendColumn(column);
    }
    ASSERT_EQ(def.CreateDataTable(conn_.get()), 0) << conn_->GetErrorMessage();
  }

  // view_id nullptr gives an object without a view; the view test passes v1, v2 or an unknown id.
  CdSysDBDynamic Rows(const char* view_id = nullptr) {
    return CdSysDBDynamic(prefix_.c_str(), conn_->Dialect(), view_id, kTableId);
  }

  // Adds a row with given id, text, number and SEQNO.
  void AddRow(const char* id, const char* text, int number, const char* seqno) {
    std::string literal;
    // Doubles each single quote, so O'Neil becomes 'O''Neil' in the statement; all other bytes
    // pass unchanged.
    for (const char* p = text; *p != '\0'; ++p) literal += *p == '\'' ? "''" : std::string(1, *p);
    Exec("INSERT INTO " + table_ + " (ID,COL000000001,COL000000002,SEQNO) VALUES ('" + id + "','" +
         literal + "'," + std::to_string(number) + ",'" + seqno + "')");
  }

  void AddView(const char* view_id, const std::string& statement) {
    CdDB views(prefix_.c_str(), conn_->Dialect());
    views.SetTableName(Table("TM_VIEW").c_str());
    ASSERT_EQ(views.SetStrValue("VIEW_ID", view_id), 0);
    ASSERT_EQ(views.SetStrValue("SQL_REAL", statement.c_str()), 0);
    ASSERT_EQ(views.Insert(conn_.get(), nullptr, nullptr), 0);
  }

  // The ID values of the fetched rows, in order.
  static std::string Ids(const CdSysDBDynamic& rows) {
    std::string ids;
    for (int row = 1; row <= rows.GetFetchedRows(); ++row) {
      const char* id = nullptr;
      // A row whose ID cannot be read is skipped rather than ending the list.
      if (rows.GetValueByName(row, "ID", &id) != 1) continue;
      if (!ids.empty()) ids += ',';
      // Keeps only the part before the first space, since a fixed-width ID may come back padded
      // with spaces.
      ids += std::string(id).substr(0, std::string(id).find(' '));
    }
    return ids;
  }

  std::string table_;
};

// With a null id, AddRecord makes a new 12-character id; with true it also writes that id as SEQNO
// and into TM_LASTID under COLUMN_ID -1, and with false SEQNO stays null. A given id is used as it
// is, while an overlong or quoted one is refused and empties the out id.
TEST_P(CdSysDBDynamicTest, AddRecordTakesANewIdOrTheGivenOne) {
  CdSysDBDynamic rows = Rows();
  ASSERT_EQ(rows.SetStrValue("COL000000001", "first"), 0);
  std::string id;
  ASSERT_EQ(rows.AddRecord(conn_.get(), kTableId, true, &id, nullptr), 0)
      << conn_->GetErrorMessage();
  ASSERT_EQ(id.size(), 12u);
  EXPECT_EQ(QueryOne("SELECT SEQNO FROM " + table_ + " WHERE ID='" + id + "'"), id);
  EXPECT_EQ(QueryOne("SELECT LAST_ID FROM " + Table("TM_LASTID") +
                     " WHERE TABLE_ID='t1' AND COLUMN_ID=-1"),
            id);
  std::string next;
  rows.ClearValues();
  ASSERT_EQ(rows.AddRecord(conn_.get(), kTableId, false, &next, nullptr), 0);
  // Ids compare as strings, and the second new id sorts after the first.
  EXPECT_GT(next, id);
  EXPECT_EQ(QueryOne("SELECT SEQNO FROM " + table_ + " WHERE ID='" + next + "'"), "(null)");
  ASSERT_EQ(rows.AddRecord(conn_.get(), kTableId, true, &id, "given"), 0);
  EXPECT_EQ(id, "given");

  struct Case {
    const char* id;
    int status;
  } cases[] = {{"0123456789abc", kCdDBErrIdLength}, {"it's", kCdDBErrIdUnsafe}};
  for (const Case& c : cases) {
    id = "old";
    EXPECT_EQ(rows.AddRecord(conn_.get(), kTableId, true, &id, c.id), c.status) << c.id;
    // The out id is cleared on refusal, from "old" to empty.
    EXPECT_EQ(id, "") << c.id;
  }
  // Three rows, made by the three successful adds; the refused ids added nothing.
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table_), "3");

  // A table id with a semicolon is refused at construction, and AddRecord then has nothing to act
  // on.
  CdSysDBDynamic refused(prefix_.c_str(), conn_->Dialect(), nullptr, "t;1");
  EXPECT_EQ(refused.GetTableName(), "");
  EXPECT_EQ(refused.AddRecord(conn_.get(), kTableId, true, &id, nullptr), kCdDBErrNothing);
}

// ModifyRecord sets COL000000002 to 7 on the rows matched by a key: ID when the column is null,
// else the named column. Malformed ID values and column names are refused, while text values such
// as O'Neil and the 0x5C byte match their rows as literal values.
TEST_P(CdSysDBDynamicTest, KeysAreCheckedOrEscaped) {
  AddRow("a", "O'Neil", 1, "1");
  AddRow("b", "\x83\x5C", 2, "2");
  CdSysDBDynamic rows = Rows();
  ASSERT_EQ(rows.SetValue("COL000000002", "7"), 0);
  struct Case {
    const char* key_column;
    const char* value;
    int status;
  } cases[] = {
      {nullptr, "a", kCdDBOk},
      {"ID", "0123456789abc", kCdDBErrIdLength},
      {nullptr, "a' OR '1'='1", kCdDBErrIdUnsafe},
      {nullptr, "a\\\n", kCdDBErrIdUnsafe},
      {nullptr, "", kCdDBErrArgument},
      {nullptr, nullptr, kCdDBErrArgument},
      {"COL000000001", "O'Neil", kCdDBOk},
      {"COL000000001", "\x83\x5C", kCdDBOk},
      {"COL000000001 OR 1=1 OR COL000000001", "x", kCdDBErrIdUnsafe},
      {"NAME", "x", kCdDBErrIdUnsafe},
      {nullptr, "nosuch", kCdDBErrNoRowUpdated},
  };
  for (const Case& c : cases) {
    std::string shown =
        std::string(c.key_column ? c.key_column : "(ID)") + "=" + (c.value ? c.value : "(null)");
    EXPECT_EQ(rows.ModifyRecord(conn_.get(), c.key_column, c.value), c.status) << shown;
  }
  // Row a got 7 by ID and again by O'Neil, and row b by its text, so 7 + 7 = 14; no refused case
  // changed anything.
  EXPECT_EQ(QueryOne("SELECT SUM(COL000000002) FROM " + table_), "14");

  // The value comes first, then the column; the last argument is false here and true in the next
  // call, and both find one row.
  ASSERT_EQ(rows.SelectByKey(conn_.get(), "O'Neil", "COL000000001", false), 0);
  EXPECT_EQ(Ids(rows), "a");
  ASSERT_EQ(rows.SelectByKey(conn_.get(), "\x83\x5C", "COL000000001", true), 0);
  EXPECT_EQ(Ids(rows), "b");
  // A trailing semicolon makes the column name unsafe.
  EXPECT_EQ(rows.SelectByKey(conn_.get(), "x", "COL000000001;", true), kCdDBErrIdUnsafe);

  EXPECT_EQ(rows.RemoveRecord(conn_.get(), nullptr, "a'"), kCdDBErrIdUnsafe);
  // Removes row a by its text, so one of the two rows remains.
  ASSERT_EQ(rows.RemoveRecord(conn_.get(), "COL000000001", "O'Neil"), 0);
  EXPECT_EQ(rows.CountAll(conn_.get()), 1);
}

// SelectAll accepts an ORDER BY list of column names, each with an optional DESC. Subqueries, a
// second statement and a LIMIT are refused, and the third case shows that not every spelling a
// database would take passes.
TEST_P(CdSysDBDynamicTest, SelectAllSortsByCheckedColumns) {
  AddRow("a", "x", 2, "3");
  AddRow("b", "y", 1, "1");
  AddRow("c", "z", 2, "2");
  CdSysDBDynamic rows = Rows();
  struct Case {
    const char* order;
    int status;
    const char* ids;
  } cases[] = {
      {"SEQNO", kCdDBOk, "b,c,a"},
      {"COL000000002 DESC,ID", kCdDBOk, "a,c,b"},
      {"COL000000002 asc, SEQNO desc", kCdDBErrIdUnsafe, ""},
      {"COL000000002,SEQNO desc", kCdDBOk, "b,a,c"},
      {"(SELECT 1)", kCdDBErrIdUnsafe, ""},
      {"SEQNO; DELETE FROM x", kCdDBErrIdUnsafe, ""},
      {"SEQNO DESC LIMIT 1", kCdDBErrIdUnsafe, ""},
  };
  // Ids are compared only after a success, since a refused order leaves nothing to check.
  for (const Case& c : cases) {
    EXPECT_EQ(rows.SelectAll(conn_.get(), c.order), c.status) << c.order;
    if (c.status == 0) {
      EXPECT_EQ(Ids(rows), c.ids) << c.order;
    }
  }
  // A null order still selects all 3 rows.
  ASSERT_EQ(rows.SelectAll(conn_.get(), nullptr), 0);
  EXPECT_EQ(rows.GetRowCount(), 3);
  EXPECT_EQ(rows.CountAll(conn_.get()), 3);
}

// Shows the observed reorderings: moving cccccccccccc with 1 puts it second, and moving the row
// with text y with 5 puts it first. It also shows that a value set on the object is not written by
// MoveRecords.
TEST_P(CdSysDBDynamicTest, MoveRecordsReordersTheSelectedRows) {
  // Row ids have 12 characters: PostgreSQL gives char(12) values back padded.
  AddRow("aaaaaaaaaaaa", "x", 1, "000000000001");
  AddRow("bbbbbbbbbbbb", "y", 2, "000000000002");
  AddRow("cccccccccccc", "z", 3, "000000000003");
  CdSysDBDynamic rows = Rows();
  // A pending value that MoveRecords must not write; the count below checks it.
  ASSERT_EQ(rows.SetStrValue("COL000000001", "not to be written"), 0);
  ASSERT_EQ(rows.SelectAll(conn_.get(), "SEQNO"), 0);
  // Rows are selected in SEQNO order before each move.
  ASSERT_EQ(rows.MoveRecords(conn_.get(), nullptr, {"cccccccccccc"}, 1), 0);
  ASSERT_EQ(rows.SelectAll(conn_.get(), "SEQNO"), 0);
  EXPECT_EQ(Ids(rows), "aaaaaaaaaaaa,cccccccccccc,bbbbbbbbbbbb");
  ASSERT_EQ(rows.MoveRecords(conn_.get(), "COL000000001", {"y"}, 5), 0);
  ASSERT_EQ(rows.SelectAll(conn_.get(), "SEQNO"), 0);
  EXPECT_EQ(Ids(rows), "bbbbbbbbbbbb,aaaaaaaaaaaa,cccccccccccc");
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table_ + " WHERE COL000000001='not to be written'"),
            "0");
  EXPECT_EQ(rows.MoveRecords(conn_.get(), nullptr, {"c'"}, 1), kCdDBErrIdUnsafe);
}

// The result is first_row when it lies before the last page, else the start of the last page: 20
// for 25 rows in pages of 10, or 10 for 20 rows. It is 0 for a negative start, a zero page size,
// no rows, or fewer rows than one page.
TEST_P(CdSysDBDynamicTest, LastPageStartStaysWithinTheRows) {
  for (int i = 1; i <= 25; ++i) {
    std::string id = "r" + std::to_string(i);
    AddRow(id.c_str(), "x", i, id.c_str());
  }
  CdSysDBDynamic rows = Rows();
  struct Case {
    int total;
    int page_size;
    int first_row;
    int start;
  } cases[] = {
      {25, 10, 0, 0},  {25, 10, 20, 20}, {25, 10, 21, 20}, {25, 10, 90, 20},
      {25, 10, -1, 0}, {20, 10, 15, 10}, {20, 10, 10, 10}, {20, 10, 5, 5},
      {5, 10, 3, 0},   {25, 0, 7, 0},    {0, 10, 7, 0},
  };
  for (const Case& c : cases) {
    // The number column runs from 1 to 25, so <= total picks exactly total rows.
    std::string sql = "select * from " + table_ + " where COL000000002<=" + std::to_string(c.total);
    // GetRowCount is checked to equal total before LastPageStart works from it.
    ASSERT_EQ(rows.SelectBySQL(conn_.get(), sql.c_str(), nullptr, 1, 3), 0);
    ASSERT_EQ(rows.GetRowCount(), c.total);
    EXPECT_EQ(rows.LastPageStart(c.page_size, c.first_row), c.start)
        << c.total << " rows, pages of " << c.page_size << ", from " << c.first_row;
  }
}

// Views are SQL templates in TM_VIEW with two %s slots, which SetParams fills with a WHERE clause
// and an ORDER BY list. v2 is stored wrapped in double quotes and in lowercase, and it still
// drives the update.
TEST_P(CdSysDBDynamicTest, ViewOperationsTakeTheViewsCondition) {
  AddRow("a", "keep", 1, "1");
  AddRow("b", "x order by y", 2, "2");
  AddRow("c", "z", 3, "3");
  AddView("v1", "SELECT * FROM " + table_ + " %s ORDER BY %s");
  AddView("v2", "\"select * from " + table_ + " %s order by %s\"");

  CdSysDBDynamic rows = Rows("v1");
  ASSERT_EQ(rows.SetParams({"WHERE COL000000002>=2", "SEQNO DESC"}), 0);
  // Only c comes back, the first in SEQNO DESC order, yet GetRowCount reports both matching rows.
  ASSERT_EQ(rows.SelectByView(conn_.get(), nullptr, 1, 1), 0);
  EXPECT_EQ(Ids(rows), "c");
  EXPECT_EQ(rows.GetRowCount(), 2);

  // A clause word inside a value is part of the value.
  CdSysDBDynamic update = Rows("v2");
  ASSERT_EQ(update.SetParams({"where COL000000001='x order by y'", "SEQNO"}), 0);
  ASSERT_EQ(update.SetValue("COL000000002", "20"), 0);
  // Only row b matches and goes from 2 to 20, so 1 + 20 + 3 = 24: the order by inside the quoted
  // value was not taken as the view's clause.
  ASSERT_EQ(update.UpdateByView(conn_.get()), 0) << conn_->GetErrorMessage();
  EXPECT_EQ(QueryOne("SELECT SUM(COL000000002) FROM " + table_), "24");

  CdSysDBDynamic remove = Rows("v1");
  ASSERT_EQ(remove.SetParams({"WHERE COL000000001='keep'", "SEQNO"}), 0);
  // Deletes only row a, leaving 2 rows.
  ASSERT_EQ(remove.DeleteByView(conn_.get()), 0);
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table_), "2");
  // Without a WHERE every row goes.
  CdSysDBDynamic remove_all = Rows("v1");
  ASSERT_EQ(remove_all.SetParams({"", "SEQNO"}), 0);
  ASSERT_EQ(remove_all.DeleteByView(conn_.get()), 0);
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table_), "0");

  CdSysDBDynamic no_view = Rows();
  // Without a view id, view operations return kCdDBErrNothing; an id not in TM_VIEW gives
  // kCdDBErrNoView.
  EXPECT_EQ(no_view.DeleteByView(conn_.get()), kCdDBErrNothing);
  EXPECT_EQ(no_view.SelectByView(conn_.get(), nullptr, 0, 0), kCdDBErrNothing);
  CdSysDBDynamic unknown = Rows("nosuch");
  EXPECT_EQ(unknown.UpdateByView(conn_.get()), kCdDBErrNoView);
}

CDDB_INSTANTIATE_BACKENDS(CdSysDBDynamicTest);

}  // namespace
