/*
 * Checks, on every backend, that saving a user-table definition keeps the column dictionary, the
 * view tables and the physical data table in step. SetUp makes a user table as the administration
 * does, with the view and access tables. It adds two user columns, id 1 (type 3, "text") and id 2
 * (type 5, "number"), and commits, so every test starts from that state. Tests then either add
 * columns with CdSysDBAddUserColumns, or load the definition with Def, edit its column records and
 * change marks, and pass it to CdSysDBSaveTableDef. Dictionary, HasColumn and CountOf read back
 * what was written.
 */
#include "cddb/CdSysDBSaveTableDef.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CdSysDBTestSupport.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBUserTable.h"

namespace {

// A user table made as the table administration makes it, with the view and access tables
// that its columns touch.
class CdSysDBSaveTableDefTest : public cddbtest::DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    // Returning early keeps the table setup from running when the base SetUp skipped this backend
    // or failed.
    if (IsSkipped() || HasFatalFailure()) return;
    CreateViewAndAccessTables();
    // Names for the six fixed columns. Their dictionary ids are below 1, and they come first in a
    // loaded definition, which is why an insert at begin()+6 lands before the first user column.
    CdSysDBFixedColumnNames names{"id", "regist", "update", "user id", "user", "seqno"};
    ASSERT_EQ(CdSysDBCreateUserTable(conn_.get(), prefix_.c_str(), "table", names, &table_id_), 0)
        << conn_->GetErrorMessage();
    data_table_ = DataTable(table_id_);
    ASSERT_EQ(
        CdSysDBAddUserColumns(conn_.get(), prefix_.c_str(), table_id_.c_str(),
                              {Column("3", "20", "text"), Column("5", "9", "number")}, nullptr),
        0)
        << conn_->GetErrorMessage();
    // Committing lets the table survive a later Rollback, which the midway-failure test relies on.
    ASSERT_EQ(conn_->Commit(), 0);
  }

  static CdSysDBNewColumn Column(const char* type, const char* length, const char* name) {
    CdSysDBNewColumn column;
    column.values.column_type = type;
    column.values.column_len = length;
    column.values.name = name;
    column.values.uniq = "0";
    return column;
  }

  // A column record to add.
  static CdColumn ToAdd(const char* column_id, const char* type, const char* length,
                        const char* name) {
    CdColumn column;
    column.Set(CdColumnField::kColumnId, column_id);
    column.Set(CdColumnField::kColumnType, type);
    column.Set(CdColumnField::kColumnLen, length);
    column.Set(CdColumnField::kName, name);
    column.Set(CdColumnField::kUniq, "0");
    // kCdColumnToAdd makes the save create the column. With an empty id the save picks one: 3 in
    // the midway-failure test, whose blocking table is named for it.
    column.set_change_mark(kCdColumnToAdd);
    return column;
  }

  std::unique_ptr<CdSysDBTableDef> Def() {
    std::unique_ptr<CdSysDBTableDef> def;
    // EXPECT_EQ is used because ASSERT_EQ cannot return from a function that returns a value.
    EXPECT_EQ(CdSysDBTableDef::Load(conn_.get(), prefix_.c_str(), table_id_.c_str(), &def), 0);
    return def;
  }

  CdColumn* UserColumn(CdSysDBTableDef* def, const char* column_id) {
    for (const auto& column : def->columns) {
      if (column->Get(CdColumnField::kColumnId) == column_id) return column.get();
    }
    // On a missing id the test is marked failed, and the first column is returned so that the
    // caller's Set has a record to write to.
    ADD_FAILURE() << "no column " << column_id;
    return def->columns.front().get();
  }

  // "COLUMN_ID:NAME:SEQNO:UNIQ" of the user columns in SEQNO order.
  std::string Dictionary() {
    auto def = Def();
    std::string text;
    for (const auto& column : def->columns) {
      // Fixed columns have ids below 1 and are left out, so the text lists only user columns; the
      // SEQNO field shows the order after the save renumbered it.
      if (column->ColumnId() < 1) continue;
      if (!text.empty()) text += ' ';
      text += column->Get(CdColumnField::kColumnId) + ":" + column->Get(CdColumnField::kName) +
              ":" + column->Get(CdColumnField::kSeqno) + ":" + column->Get(CdColumnField::kUniq);
    }
    return text;
  }

  // Whether the data table has the column.
  bool HasColumn(const std::string& table, const std::string& column) {
    // WHERE 1=0 returns no rows, so the statement succeeds exactly when the column exists.
    std::string sql = "SELECT " + column + " FROM " + table + " WHERE 1=0";
    return conn_->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0) == 0;
  }

  std::string CountOf(const std::string& table, const std::string& where) {
    return QueryOne("SELECT COUNT(*) FROM " + Table(table.c_str()) + " WHERE " + where);
  }

  // A data row; a quote in the text is doubled.
  void InsertRow(const std::string& id, std::string text) {
    // Each quote gets a second one inserted before it, and the search resumes two places on, past
    // the pair: "c'x" becomes "c''x". An empty text is written as NULL.
    for (size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2)) {
      text.insert(at, 1, '\'');
    }
    Exec("INSERT INTO " + data_table_ + " (ID, COL000000001) VALUES ('" + id + "', " +
         (text.empty() ? "NULL" : "'" + text + "'") + ")");
  }

  std::string table_id_;
  std::string data_table_;
};

TEST_P(CdSysDBSaveTableDefTest, AddedColumnsGetRowsViewColumnsAndDataColumns) {
  std::vector<std::string> ids;
  CdSysDBNewColumn files = Column("17", "1", "files");
  files.colview = "0";
  ASSERT_EQ(CdSysDBAddUserColumns(conn_.get(), prefix_.c_str(), table_id_.c_str(),
                                  {Column("6", "8", "date"), files}, &ids),
            0)
      << conn_->GetErrorMessage();
  // The two new columns get ids 3 and 4, after the existing 1 and 2, and SEQNOs 3 and 4.
  EXPECT_EQ(ids, (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(Dictionary(), "1:text:1:0 2:number:2:0 3:date:3:0 4:files:4:0");
  EXPECT_TRUE(HasColumn(data_table_, "COL000000003"));
  EXPECT_TRUE(HasColumn(data_table_, "COL000000004"));
  // The type 17 column also gets an attachment table with an ATTACH_BIN column.
  EXPECT_TRUE(HasColumn(AttachmentTable(table_id_, "COL000000004"), "ATTACH_BIN"));
  // The base and default views list the new columns with their flags.
  EXPECT_EQ(CountOf("TM_VIEWCOLMN", "COLUMN_ID=3 AND COLVIEW='1'"), "2");
  // colview "0" is stored as COLVIEW='0' on both view rows of column 4.
  EXPECT_EQ(CountOf("TM_VIEWCOLMN", "COLUMN_ID=4 AND COLVIEW='0'"), "2");
}

TEST_P(CdSysDBSaveTableDefTest, EditedDefinitionChangesDropsAndReorders) {
  // Rows that refer to column 2 in the view condition table and in a private view; dropping the
  // column must delete them.
  Exec("INSERT INTO " + Table("TM_VIEWWHERE") + " (ID, VIEW_ID, TABLE_ID, COLUMN_ID) VALUES " +
       "(1, 'v1', '" + table_id_ + "', 2)");
  Exec("INSERT INTO " + Table("TMPR_VIEWCOLMN") + " (VIEW_ID, ID, TABLE_ID, COLUMN_ID, " +
       "PRIVATE_ID) VALUES ('v1', 1, '" + table_id_ + "', 2, 'u1')");
  auto def = Def();
  // Column 1 is renamed and column 2 is marked for dropping in the same save as the added column.
  UserColumn(def.get(), "1")->Set(CdColumnField::kName, "caption");
  UserColumn(def.get(), "2")->set_change_mark(kCdColumnToDrop);
  // The new column goes before the first one.
  def->columns.insert(def->columns.begin() + 6,
                      std::make_unique<CdColumn>(ToAdd("7", "4", "200", "area")));
  ASSERT_EQ(CdSysDBSaveTableDef(conn_.get(), def.get(), {}, nullptr), 0)
      << conn_->GetErrorMessage();
  // SEQNO follows the list order after the save: area comes first, caption second, and the dropped
  // column 2 is gone from the dictionary.
  EXPECT_EQ(Dictionary(), "7:area:1:0 1:caption:2:0");
  EXPECT_TRUE(HasColumn(data_table_, "COL000000007"));
  EXPECT_FALSE(HasColumn(data_table_, "COL000000002"));
  EXPECT_EQ(CountOf("TM_VIEWCOLMN", "COLUMN_ID=2"), "0");
  EXPECT_EQ(CountOf("TMPR_VIEWCOLMN", "COLUMN_ID=2"), "0");
  EXPECT_EQ(CountOf("TM_VIEWWHERE", "COLUMN_ID=2"), "0");
}

TEST_P(CdSysDBSaveTableDefTest, UniqueOverDuplicatesIsRefusedWithTheValues) {
  // Two values repeat: "c'x" three times and "b" twice. The two NULLs do not count.
  InsertRow("r1", "a");
  InsertRow("r2", "b");
  InsertRow("r3", "b");
  InsertRow("r4", "c'x");
  InsertRow("r5", "c'x");
  InsertRow("r6", "c'x");
  InsertRow("r7", "");
  InsertRow("r8", "");
  auto def = Def();
  UserColumn(def.get(), "1")->Set(CdColumnField::kUniq, "1");
  UserColumn(def.get(), "1")->Set(CdColumnField::kName, "renamed");
  // Clearing the last error first shows that the save itself sets kCdDBErrUniqueOverDuplicates.
  SetLastDBError(0);
  std::vector<CdSysDBDuplicate> duplicates;
  EXPECT_EQ(CdSysDBSaveTableDef(conn_.get(), def.get(), {}, &duplicates),
            kCdDBErrUniqueOverDuplicates);
  EXPECT_EQ(GetLastDBError(), kCdDBErrUniqueOverDuplicates);
  ASSERT_EQ(duplicates.size(), 2u);  // NULLs are no duplicates
  // The duplicates come with the most frequent value first, and the rename of column 1 in the same
  // definition is not written either.
  EXPECT_EQ(duplicates[0].value, "c'x");
  EXPECT_EQ(duplicates[0].count, 3);
  EXPECT_EQ(duplicates[1].value, "b");
  EXPECT_EQ(duplicates[1].count, 2);
  EXPECT_EQ(Dictionary(), "1:text:1:0 2:number:2:0");  // nothing written
}

TEST_P(CdSysDBSaveTableDefTest, UniqueOverDistinctValuesIsAddedAndCanBeRemoved) {
  InsertRow("r1", "a");
  InsertRow("r2", "b");
  auto def = Def();
  UserColumn(def.get(), "1")->Set(CdColumnField::kUniq, "1");
  ASSERT_EQ(CdSysDBSaveTableDef(conn_.get(), def.get(), {}, nullptr), 0)
      << conn_->GetErrorMessage();
  EXPECT_EQ(Dictionary(), "1:text:1:1 2:number:2:0");
  std::string sql = "INSERT INTO " + data_table_ + " (ID, COL000000001) VALUES ('r3', 'a')";
  // With the constraint in place, the backend refuses a second 'a'.
  EXPECT_NE(conn_->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0), 0);

  def = Def();
  UserColumn(def.get(), "1")->Set(CdColumnField::kUniq, "0");
  ASSERT_EQ(CdSysDBSaveTableDef(conn_.get(), def.get(), {}, nullptr), 0)
      << conn_->GetErrorMessage();
  // With unique set back to "0", the repeated value 'a' goes in again.
  InsertRow("r3", "a");
}

TEST_P(CdSysDBSaveTableDefTest, DefinitionsThatCannotBeWrittenAreRefused) {
  struct Case {
    const char* name;
    const char* column_id;
    CdColumnField field;
    const char* value;
    int mark;
    int expected;
  } cases[] = {
      {"length of a kept column", "1", CdColumnField::kColumnLen, "30", kCdColumnUnchanged,
       kCdDBErrArgument},
      {"type of a kept column", "1", CdColumnField::kColumnType, "4", kCdColumnUnchanged,
       kCdDBErrArgument},
      {"physical name from outside", "1", CdColumnField::kNameA, "ID", kCdColumnUnchanged,
       kCdDBErrArgument},
      {"kept column not in the dictionary", "1", CdColumnField::kColumnId, "9", kCdColumnUnchanged,
       kCdDBErrNoSuchRow},
      {"fixed column dropped", "-1", CdColumnField::kNote, "", kCdColumnToDrop, kCdDBErrArgument},
  };
  // In every case the refusal leaves the dictionary as SetUp made it. The length, type and
  // physical name of a kept column cannot change, a kept column must exist in the dictionary, and
  // a fixed column cannot be dropped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case loads a fresh definition, so edits from one case never carry into the next.
    auto def = Def();
    CdColumn* column = UserColumn(def.get(), c.column_id);
    column->Set(c.field, c.value);
    column->set_change_mark(c.mark);
    EXPECT_EQ(CdSysDBSaveTableDef(conn_.get(), def.get(), {}, nullptr), c.expected);
    EXPECT_EQ(Dictionary(), "1:text:1:0 2:number:2:0");
  }
  auto def = Def();
  def->table_id = "x' OR '1'='1";
  // A table id with a quote is refused before any statement uses it.
  EXPECT_EQ(CdSysDBSaveTableDef(conn_.get(), def.get(), {}, nullptr), kCdDBErrIdUnsafe);
}

// A statement that fails after the dictionary rows and the data column were written leaves
// neither once the transaction rolls back.
TEST_P(CdSysDBSaveTableDefTest, FailureMidwayRollsTheDictionaryBack) {
  // A table in the way of the new column's attachment table makes the last statement fail.
  std::string blocker = AttachmentTable(table_id_, "COL000000003");
  // Committed so that the blocking table outlives the rollback below.
  Exec("CREATE TABLE " + blocker + " (X integer)");
  ASSERT_EQ(conn_->Commit(), 0);
  auto def = Def();
  UserColumn(def.get(), "1")->Set(CdColumnField::kName, "changed");
  UserColumn(def.get(), "2")->set_change_mark(kCdColumnToDrop);
  // The new column gets id 3, whose attachment table name is taken, so creating it fails only
  // after the rename, the drop and the new data column were already written.
  def->AppendColumn(ToAdd("", "17", "1", "files"));
  EXPECT_NE(CdSysDBSaveTableDef(conn_.get(), def.get(), {}, nullptr), 0);
  ASSERT_EQ(conn_->Rollback(), 0);
  // After the rollback the dictionary, both view rows of column 2 and the data columns are as
  // before, and no view row exists for column 3.
  EXPECT_EQ(Dictionary(), "1:text:1:0 2:number:2:0");
  EXPECT_EQ(CountOf("TM_VIEWCOLMN", "COLUMN_ID=3"), "0");
  EXPECT_EQ(CountOf("TM_VIEWCOLMN", "COLUMN_ID=2"), "2");
  EXPECT_FALSE(HasColumn(data_table_, "COL000000003"));
  EXPECT_TRUE(HasColumn(data_table_, "COL000000002"));
}

CDDB_INSTANTIATE_BACKENDS(CdSysDBSaveTableDefTest);

}  // namespace
