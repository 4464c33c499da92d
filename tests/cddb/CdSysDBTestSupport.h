#ifndef QVO_TESTS_CDDB_CDSYSDBTESTSUPPORT_H_
#define QVO_TESTS_CDDB_CDSYSDBTESTSUPPORT_H_

#include <string>

#include "CdDBTestSupport.h"

namespace cddbtest {

// The backend fixture with the dictionary tables that an installation has before the program
// runs, under the test's own prefix, in the column shapes of install/schema.
class DictionaryTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    CreateTable(Table("TM_TABLE"),
                "TABLE_ID varchar(12) NOT NULL, STATUS varchar(1), REGIST_DATE varchar(14), "
                "UPDATE_DATE varchar(14), SEQNO varchar(12), NAME_A varchar(32), "
                "NAME varchar(128), NOTE varchar(255), KIND varchar(2), PRIMARY KEY (TABLE_ID)");
    CreateTable(Table("TM_COLUMN"),
                "TABLE_ID varchar(12) NOT NULL, COLUMN_ID integer NOT NULL, COLUMN_TYPE integer, "
                "COLUMN_LEN integer, NOCHG varchar(1), MUSTCHK varchar(1), PKEY varchar(1), "
                "UNIQ varchar(1), REGIST_DATE varchar(14), UPDATE_DATE varchar(14), "
                "NAME_A varchar(32), NAME varchar(128), PREVAL varchar(2000), SELVAL text, "
                "COLUMN_ATTR varchar(255), NOTE varchar(255), SEQNO integer, "
                "PRIMARY KEY (TABLE_ID, COLUMN_ID)");
    CreateTable(Table("TM_LASTID"),
                "TABLE_ID varchar(12) NOT NULL, COLUMN_ID integer NOT NULL, LAST_ID varchar(12), "
                "PRIMARY KEY (TABLE_ID, COLUMN_ID)");
    CreateTable(Table("TM_LASTID_SYS"),
                "TABLE_KIND varchar(2) NOT NULL, LAST_ID varchar(12), PRIMARY KEY (TABLE_KIND)");
    CreateTable(Table("TM_ROWCOUNT"),
                "TABLE_ID varchar(12) NOT NULL, ROW_COUNT bigint, CHANGE_COUNT bigint, "
                "PRIMARY KEY (TABLE_ID)");
    CreateTable(Table("TM_VIEW"),
                "VIEW_ID varchar(12) NOT NULL, REGIST_DATE varchar(14), UPDATE_DATE varchar(14), "
                "SEQNO varchar(12), TABLE_ID varchar(12), VIEW_KIND integer, SQL_FORM text, "
                "SQL_REAL text, NOTE varchar(255), FOLDER_ID varchar(12), PRIMARY KEY (VIEW_ID)");
  }

  // The view column, view condition and access tables that the columns of a user table touch.
  void CreateViewAndAccessTables() {
    CreateTable(Table("TM_VIEWWHERE"),
                "ID integer NOT NULL, VIEW_ID varchar(12) NOT NULL, TABLE_ID varchar(12), "
                "COLUMN_ID integer, COMPFLG varchar(2), COMPVAL text, PRIMARY KEY (VIEW_ID,ID)");
    CreateTable(
        Table("TM_VIEWCOLMN"),
        "VIEW_ID varchar(12) NOT NULL, ID integer NOT NULL, TABLE_ID varchar(12), "
        "COLUMN_ID integer, COLSEQNO integer, COLVIEW varchar(2), PRIMARY KEY (VIEW_ID,ID)");
    CreateTable(Table("TMPR_VIEWCOLMN"),
                "VIEW_ID varchar(12) NOT NULL, ID integer NOT NULL, TABLE_ID varchar(12), "
                "COLUMN_ID integer, COLSEQNO integer, COLVIEW varchar(2), "
                "PRIVATE_ID varchar(12) NOT NULL, PRIMARY KEY (VIEW_ID,PRIVATE_ID,ID)");
    for (const char* table : {"TM_ACCA_DB", "TM_ACCG_DB", "TM_ACCU_DB"}) {
      CreateTable(Table(table), "ID varchar(12), ASSIGN_ID varchar(12), ACCKIND integer");
    }
  }

  // The name of a data table of this test, dropped after the test on PostgreSQL.
  std::string DataTable(const std::string& table_id) {
    std::string name = prefix_ + "_TBL" + table_id;
    tables_.insert(tables_.begin(), name);
    return name;
  }
  // The same for an attachment table; it is dropped before its data table.
  std::string AttachmentTable(const std::string& table_id, const std::string& column) {
    std::string name = prefix_ + "_TBLATT" + table_id + column;
    tables_.insert(tables_.begin(), name);
    return name;
  }
};

}  // namespace cddbtest

#endif  // QVO_TESTS_CDDB_CDSYSDBTESTSUPPORT_H_
