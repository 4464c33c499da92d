#ifndef QVO_CDDB_CDSYSDBUSERTABLE_H_
#define QVO_CDDB_CDSYSDBUSERTABLE_H_

#include <string>
#include <vector>

#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDBColumn.h"
#include "cddb/CdSysDBView.h"

// Making user tables and their columns as the table administration does, step by step inside
// the connection's transaction; the caller commits, or rolls back on a failure, which may
// leave some of the steps done.

// The display names (NAME) of the six fixed columns, in the installation's catalogue texts.
struct CdSysDBFixedColumnNames {
  std::string id;              // ID
  std::string regist_date;     // REGIST_DATE
  std::string update_date;     // UPDATE_DATE
  std::string update_user_id;  // UPDATE_USER_ID
  std::string update_user_nm;  // UPDATE_USER_NM
  std::string seqno;           // SEQNO
};

// One column to add to a user table.
struct CdSysDBNewColumn {
  CdSysDBColumnValues values;  // the dictionary fields; name_a and seqno are not used
  const char* colview = "1";   // its list flag in the base and default views ("1" listed,
                               // null or "0" not listed)
};

// Creates a stopped (STATUS "0") user table of KIND "01" named `name` with an empty NOTE: its
// table dictionary row, the dictionary rows of the six fixed columns, the views of kinds "0"
// and "4" (each with the view columns ID, REGIST_DATE, UPDATE_DATE, UPDATE_USER_ID and
// UPDATE_USER_NM in this order, not listed: COLVIEW "0") and of kind "1" (no columns), each
// with the ready statement "select * from <data table> %s order by %s", the data table with
// the fixed columns, and the right "see" for all users in prefix + "TM_ACCA_DB". *table_id
// gets the new id (empty on failure). -1099 for a null connection, prefix or name.
[[nodiscard]] int CdSysDBCreateUserTable(CdDBConnection* connection, const char* prefix,
                                         const char* name, const CdSysDBFixedColumnNames& names,
                                         std::string* table_id);

// Adds columns to a user table after its present ones, through CdSysDBSaveTableDef: one
// column dictionary row each, under the next free COLUMN_ID, the data columns (and attachment
// tables) in its data table, and one view column each, after the present ones and with the
// column's list flag, in the table's views of kinds "0" and "4". *column_ids (may be null) gets the
// new COLUMN_IDs in order (empty on failure). -1711 before the data table changes for a type that
// cannot be added to an existing table (12, 16, unknown); -1106 when the table does not exist.
[[nodiscard]] int CdSysDBAddUserColumns(CdDBConnection* connection, const char* prefix,
                                        const char* table_id,
                                        const std::vector<CdSysDBNewColumn>& columns,
                                        std::vector<std::string>* column_ids);

#endif  // QVO_CDDB_CDSYSDBUSERTABLE_H_
