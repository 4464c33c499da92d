#ifndef QVO_CDDB_CDSYSDBROWBATCH_H_
#define QVO_CDDB_CDSYSDBROWBATCH_H_

#include <functional>
#include <string>
#include <vector>

#include "cddb/CdDBConnection.h"

// Sets the values of the next row of CdSysDBAddRows: id is the row's new id, and values gets
// one text per column (null for NULL), which stays valid until the next call.
using CdSysDBRowValues = std::function<void(const std::string& id, const char** values)>;

// Adds count rows to the data table of a user table with one statement prepared once and run
// per row (CdDBConnection::ExecuteBatch), each row as CdSysDBDynamic::AddRecord with SEQNO adds
// one: a new id of the table, also its SEQNO, and the current time as REGIST_DATE and
// UPDATE_DATE. The ids follow each other, and the last is stored as the table's last id. The
// other values are those of columns, physical names of the data table other than ID, SEQNO
// and the two dates (UPDATE_USER_ID and UPDATE_USER_NM are the caller's), set by values_of.
// All rows or none are written. A large batch builds the table's sort indexes again after
// its rows instead of keeping them in order row by row, and counts its rows once. -1099 for a null
// connection or prefix, a count below 1 or columns that are empty, too many or name ID, SEQNO or a
// date; -1109 for a refused table id or column name; -1103 when the ids would exceed 12 characters;
// statuses of the connection.
[[nodiscard]] int CdSysDBAddRows(CdDBConnection* connection, const char* prefix,
                                 const char* table_id, const std::vector<std::string>& columns,
                                 long count, const CdSysDBRowValues& values_of);

#endif  // QVO_CDDB_CDSYSDBROWBATCH_H_
