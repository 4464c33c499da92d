/*
 * Builds, creates and drops the sort index of one data table column, named from the table and
 * column alone, and decides with CdSysDBHasSortIndex which user columns get one. Create and Drop
 * each send a single statement through the connection inside CdDBGuarded.
 */
#include "cddb/CdSysDBSortIndex.h"

#include <cstring>

#include "cddb/CdColumnType.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"

namespace {

// Named after the table and the column only, like the unique constraints.
std::string IndexName(const std::string& table, const std::string& column) {
  // For table T and column C the name is "T_C_sx"; the same pair always gives the same name, which
  // is how Drop finds what Create made.
  return table + "_" + column + "_sx";
}

}  // namespace

bool CdSysDBHasSortIndex(const CdColumn& column) {
  const char* type = CdColumnSqlType(column.ColumnType());
  if (type == nullptr) return false;
  // A decimal column gets an index whatever its COLUMN_LEN says.
  if (strcmp(type, "decimal") == 0) return true;
  int length = 0;
  // An unreadable COLUMN_LEN means no index rather than an error.
  if (CdColumnParseInt(column.Get(CdColumnField::kColumnLen).c_str(), &length) != 0) return false;
  return length <= kCdSysDBSortIndexMaxTextLength;
}

int CdSysDBCreateSortIndex(CdDBConnection* connection, const std::string& table,
                           const std::string& column) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string sql = "CREATE INDEX " + IndexName(table, column) + " ON " + table + " (" + column +
                      connection->Dialect().NullsOrder(false) + ",ID)";
    return connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0);
  });
}

int CdSysDBDropSortIndex(CdDBConnection* connection, const std::string& table,
                         const std::string& column) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    // IF EXISTS lets the drop succeed when the column never had an index.
    std::string sql = "DROP INDEX IF EXISTS " + IndexName(table, column);
    return connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0);
  });
}
