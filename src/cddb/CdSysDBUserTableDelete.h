#ifndef QVO_CDDB_CDSYSDBUSERTABLEDELETE_H_
#define QVO_CDDB_CDSYSDBUSERTABLEDELETE_H_

#include <string>
#include <vector>

#include "cddb/CdDBConnection.h"

// Deletes user tables (KIND "01") with everything that names them, inside the connection's
// transaction: the attachment tables, the data table and its row counter, the table
// dictionary row, the column dictionary rows, the views with their shared and personal view
// columns and their conditions, and the access rows for all users, groups and users. Every id
// is checked before any statement (-1108 longer than 12 characters, -1109 not letters and
// digits); -1106 when an id names no user table, -1099 for a null connection or prefix. A
// failure may leave earlier steps done: the caller rolls back.
[[nodiscard]] int CdSysDBDeleteUserTables(CdDBConnection* connection, const char* prefix,
                                          const std::vector<std::string>& table_ids);

#endif  // QVO_CDDB_CDSYSDBUSERTABLEDELETE_H_
