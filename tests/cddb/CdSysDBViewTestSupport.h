/*
 * Provides the view tests with a fixture holding empty copies of the dictionary tables that views
 * use, plus helpers that turn fetched rows into short strings. SetUp builds on BackendTest and
 * names every table through Table. Derived fixtures call SetUp first, then seed columns with
 * AddColumn, and compare the strings that Fetched or Query return.
 */
#ifndef QVO_TESTS_CDDB_CDSYSDBVIEWTESTSUPPORT_H_
#define QVO_TESTS_CDDB_CDSYSDBVIEWTESTSUPPORT_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "CdDBTestSupport.h"
#include "cddb/CdDB.h"

namespace cddbtest {

// The dictionary tables that views use, in the shape of the installed ones, under the prefix
// of the test.
class ViewTablesTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // A skipped backend or a failed base setup returns before any table is created; derived
    // fixtures check the same two conditions before their own work.
    if (IsSkipped() || HasFatalFailure()) return;
    CreateTable(Table("TM_LASTID_SYS"),
                "TABLE_KIND varchar(2) NOT NULL, LAST_ID varchar(12), CONSTRAINT " +
                    Table("TM_LASTID_SYS_PK") + " PRIMARY KEY (TABLE_KIND)");
    CreateTable(Table("TM_COLUMN"),
                "TABLE_ID varchar(12) NOT NULL, COLUMN_ID integer NOT NULL, COLUMN_TYPE integer, "
                "COLUMN_LEN integer, NOCHG varchar(1), MUSTCHK varchar(1), PKEY varchar(1), "
                "UNIQ varchar(1), REGIST_DATE varchar(14), UPDATE_DATE varchar(14), "
                "NAME_A varchar(32), NAME varchar(128), PREVAL varchar(2000), SELVAL text, "
                "COLUMN_ATTR varchar(255), NOTE varchar(255), SEQNO integer, CONSTRAINT " +
                    Table("TM_COLUMN_PK") + " PRIMARY KEY (TABLE_ID,COLUMN_ID)");
    CreateTable(Table("TM_VIEW"),
                "VIEW_ID varchar(12) NOT NULL, REGIST_DATE varchar(14), UPDATE_DATE varchar(14), "
                "SEQNO varchar(12), TABLE_ID varchar(12), VIEW_KIND integer, SQL_FORM text, "
                "SQL_REAL text, NOTE varchar(255), FOLDER_ID varchar(12), CONSTRAINT " +
                    Table("TM_VIEW_PK") + " PRIMARY KEY (VIEW_ID)");
    CreateTable(Table("TM_VIEWWHERE"),
                "ID integer NOT NULL, VIEW_ID varchar(12) NOT NULL, TABLE_ID varchar(12), "
                "COLUMN_ID integer, COMPFLG varchar(2), COMPVAL text, CONSTRAINT " +
                    Table("TM_VIEWWHERE_PK") + " PRIMARY KEY (VIEW_ID,ID)");
    CreateTable(Table("TM_VIEWCOLMN"),
                "VIEW_ID varchar(12) NOT NULL, ID integer NOT NULL, TABLE_ID varchar(12), "
                "COLUMN_ID integer, COLSEQNO integer, COLVIEW varchar(2), CONSTRAINT " +
                    Table("TM_VIEWCOLMN_PK") + " PRIMARY KEY (VIEW_ID,ID)");
    // The personal table adds PRIVATE_ID to the key, so the same view and ID can exist once per
    // user.
    CreateTable(Table("TMPR_VIEWCOLMN"),
                "VIEW_ID varchar(12) NOT NULL, ID integer NOT NULL, TABLE_ID varchar(12), "
                "COLUMN_ID integer, COLSEQNO integer, COLVIEW varchar(2), "
                "PRIVATE_ID varchar(12) NOT NULL, CONSTRAINT " +
                    Table("TMPR_VIEWCOLMN_PK") + " PRIMARY KEY (VIEW_ID,PRIVATE_ID,ID)");
  }

  // A column of a table in the column dictionary.
  void AddColumn(const std::string& table_id, int column_id, int type, const std::string& name_a) {
    // Values are spliced into the SQL text between plain quotes, so names must not contain a
    // quote. COLUMN_LEN is always 20, NAME is "name " followed by name_a, and SEQNO repeats
    // column_id.
    Exec("INSERT INTO " + Table("TM_COLUMN") +
         " (TABLE_ID,COLUMN_ID,COLUMN_TYPE,COLUMN_LEN,NAME_A,NAME,SEQNO) VALUES ('" + table_id +
         "'," + std::to_string(column_id) + "," + std::to_string(type) + ",20,'" + name_a +
         "','name " + name_a + "'," + std::to_string(column_id) + ")");
  }

  // The named columns of the fetched rows: the values of a row joined by "|", the rows by " ".
  static std::string Fetched(const CdDB& db, std::initializer_list<const char*> columns) {
    std::string text;
    // Rows are numbered from 1 up to GetRowCount.
    for (int row = 1; row <= db.GetRowCount(); ++row) {
      if (row > 1) text += " ";
      const char* separator = "";
      for (const char* column : columns) {
        const char* value = nullptr;
        int rc = db.GetValueByName(row, column, &value);
        text += separator;
        // GetValueByName returns 1 when it has a value. Any other status prints ?COLUMN, so a
        // missing column or an unfilled row appears in the expected text, as ?COMPVAL does in the
        // condition tests.
        text += rc == 1 ? std::string(value) : "?" + std::string(column);
        separator = "|";
      }
    }
    return text;
  }

  // The same for a query.
  std::string Query(const std::string& sql, std::initializer_list<const char*> columns) {
    // A fresh CdDB for each query leaves the fixture's object under test untouched; Select with 0,
    // 0 reads every row.
    CdDB db(prefix_.c_str(), conn_->Dialect());
    db.SetSQL(sql.c_str());
    int rc = db.Select(conn_.get(), 0, 0);
    // A failed query returns the status together with the connection's message, so the expected
    // text fails with the reason shown.
    if (rc != 0) return "error " + std::to_string(rc) + ": " + conn_->GetErrorMessage();
    return Fetched(db, columns);
  }
};

}  // namespace cddbtest

#endif  // QVO_TESTS_CDDB_CDSYSDBVIEWTESTSUPPORT_H_
