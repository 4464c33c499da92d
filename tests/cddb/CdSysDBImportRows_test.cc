#include "cddb/CdSysDBImportRows.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "CdSysDBTestSupport.h"
#include "cddb/CdColumn.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBTableDef.h"

namespace {

constexpr const char* kTableId = "t1";

// A user table of one text column, unique on the database so that a line can fail inside
// the database as well as before it.
class CdSysDBImportRowsTest : public cddbtest::DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    table_ = DataTable(kTableId);
    CdSysDBTableDef def;
    def.prefix = prefix_;
    def.table_id = kTableId;
    CdColumn column;
    column.Set(CdColumnField::kColumnId, "1");
    column.Set(CdColumnField::kColumnType, "3");
    column.Set(CdColumnField::kColumnLen, "40");
    column.Set(CdColumnField::kNameA, "COL000000001");
    column.Set(CdColumnField::kSeqno, "1");
    def.AppendColumn(column);
    ASSERT_EQ(def.CreateDataTable(conn_.get()), 0) << conn_->GetErrorMessage();
    Exec("CREATE UNIQUE INDEX " + prefix_ + "_UQ ON " + table_ + " (COL000000001)");
    Exec("INSERT INTO " + table_ + " (ID,COL000000001,SEQNO) VALUES ('old','before','old')");
    ASSERT_EQ(conn_->Commit(), 0);
  }

  CdSysDBImportRows Import(int batch_lines) {
    return CdSysDBImportRows(conn_.get(), prefix_.c_str(), kTableId, "u1", "User One", batch_lines);
  }

  static CdSysDBImportLine Line(const char* id, const char* text) {
    return CdSysDBImportLine{id, {{"COL000000001", text}}};
  }

  // A char column on PostgreSQL comes back padded.
  std::string Trimmed(const std::string& sql) {
    std::string value = QueryOne(sql);
    return value.erase(value.find_last_not_of(' ') + 1);
  }

  std::string Texts() {
    std::string texts;
    int rc =
        conn_->Execute(("SELECT COL000000001 FROM " + table_ + " ORDER BY COL000000001").c_str(),
                       nullptr, nullptr, nullptr, 0);
    for (; rc == 0 && !conn_->IsEOF(); rc = conn_->MoveNext()) {
      const char* value = nullptr;
      size_t length = 0;
      if (conn_->GetFieldValue(&value, &length, 0) != 0) return "error";
      texts += (texts.empty() ? "" : ",") + std::string(value, length);
    }
    return rc == 0 ? texts : "error " + std::to_string(rc);
  }

  std::string table_;
};

TEST_P(CdSysDBImportRowsTest, InsertsNewRowsAndUpdatesNamedOnesWithTheirStamps) {
  CdSysDBImportRows import = Import(100);
  long failed = -1;
  ASSERT_EQ(import.SaveLine(Line("", "a"), 1, &failed), 0) << conn_->GetErrorMessage();
  ASSERT_EQ(import.SaveLine(Line("0", "b"), 2, &failed), 0) << conn_->GetErrorMessage();
  ASSERT_EQ(import.SaveLine(Line("old", "changed"), 3, &failed), 0) << conn_->GetErrorMessage();
  // A line of other columns starts another batch of new rows.
  CdSysDBImportLine stamped = Line("", "c");
  stamped.values.push_back({"UPDATE_USER_NM", "not the importer"});
  ASSERT_EQ(import.SaveLine(stamped, 4, &failed), 0) << conn_->GetErrorMessage();
  EXPECT_EQ(import.Finish(&failed), 0) << conn_->GetErrorMessage();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(import.SavedLines(), 4);
  ASSERT_EQ(conn_->Rollback(), 0);
  EXPECT_EQ(Texts(), "a,b,c,changed");
  for (const char* text : {"a", "b", "c"}) {
    SCOPED_TRACE(text);
    const std::string row = " FROM " + table_ + " WHERE COL000000001='" + text + "'";
    const std::string id = QueryOne("SELECT ID" + row);
    EXPECT_EQ(id.size(), 12u);
    EXPECT_EQ(QueryOne("SELECT SEQNO" + row), id);
    EXPECT_EQ(Trimmed("SELECT UPDATE_USER_NM" + row), "User One");
    EXPECT_EQ(Trimmed("SELECT UPDATE_USER_ID" + row), "u1");
    EXPECT_EQ(QueryOne("SELECT REGIST_DATE" + row).size(), 14u);
  }
  const std::string old = " FROM " + table_ + " WHERE ID='old'";
  EXPECT_EQ(QueryOne("SELECT REGIST_DATE" + old), "(null)");
  EXPECT_EQ(QueryOne("SELECT UPDATE_DATE" + old).size(), 14u);
  EXPECT_EQ(Trimmed("SELECT UPDATE_USER_NM" + old), "User One");
}

// A fault on line 3: lines 1 and 2 stay saved, line 3 and the lines after it leave nothing,
// whether it fails before the database (an ID that is no row of the table, or no id at all)
// or inside it (a duplicate that fails the batch of new rows it waits in, and a PostgreSQL
// transaction would not survive without a savepoint).
TEST_P(CdSysDBImportRowsTest, AFaultyLineKeepsTheLinesBeforeItAndNothingAfter) {
  const std::tuple<const char*, const char*, int> faults[] = {
      {"nosuchrow", "x", kCdDBErrNoRowUpdated},
      {"bad'id", "x", kCdDBErrIdUnsafe},
      {"", "a", kCdDBErrDuplicateKey},
  };
  for (const auto& [id, text, status] : faults) {
    SCOPED_TRACE(id);
    Exec("DELETE FROM " + table_ + " WHERE ID<>'old'");
    ASSERT_EQ(conn_->Commit(), 0);
    // A batch larger than the file: the commit after the fault is what keeps lines 1 and 2.
    CdSysDBImportRows import = Import(1000);
    const CdSysDBImportLine lines[] = {Line("", "a"), Line("0", "b"), Line(id, text),
                                       Line("", "d")};
    long failed = 0;
    int rc = 0;
    for (long number = 1; rc == 0 && number <= 4; ++number) {
      rc = import.SaveLine(lines[number - 1], number, &failed);
    }
    long finish_failed = 0;
    const int finished = import.Finish(&finish_failed);
    if (rc == 0) failed = finish_failed;
    EXPECT_EQ(rc != 0 ? rc : finished, status) << conn_->GetErrorMessage();
    EXPECT_EQ(failed, 3);
    ASSERT_EQ(conn_->Rollback(), 0);
    EXPECT_EQ(Texts(), "a,b,before");
  }
}

TEST_P(CdSysDBImportRowsTest, CommitsEveryBatchOfLines) {
  CdSysDBImportRows import = Import(2);
  long failed = 0;
  for (const char* text : {"a", "b", "c"}) {
    ASSERT_EQ(import.SaveLine(Line("", text), 1, &failed), 0) << conn_->GetErrorMessage();
  }
  // The third line waits for the next batch or Finish; a rollback loses it alone.
  ASSERT_EQ(conn_->Rollback(), 0);
  EXPECT_EQ(Texts(), "a,b,before");
}

CDDB_INSTANTIATE_BACKENDS(CdSysDBImportRowsTest);

}  // namespace
