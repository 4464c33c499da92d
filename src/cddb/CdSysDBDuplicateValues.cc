/*
 * Lists the values of a user table's data column that occur more than once, using one grouped
 * query. The table id and column name are checked before they are written into the statement text,
 * and the dialect appends the row limit. A CdDB object then selects the result, and each row's
 * value and count are copied out. The work runs inside CdDBGuarded, and the list is cleared on
 * failure.
 */
#include "cddb/CdSysDBDuplicateValues.h"

#include <cstdlib>

#include "cddb/CdColumn.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"

int CdSysDBListDuplicates(CdDBConnection* connection, const char* prefix, const char* table_id,
                          const char* column, int limit,
                          std::vector<CdSysDBDuplicate>* duplicates) {
  if (duplicates == nullptr) return kCdDBErrArgument;
  duplicates->clear();
  if (connection == nullptr || prefix == nullptr || limit < 1) return kCdDBErrArgument;
  int rc = CdColumnCheckTableId(table_id);
  if (rc == 0) rc = CdColumnCheckName(column);
  if (rc != 0) return rc;
  rc = CdDBGuarded([&] {
    const std::string name = column;
    // Ordering by count descending, then by value, makes the limit drop the least frequent values,
    // and equal counts come out in a fixed order.
    std::string sql = "SELECT " + name + ", COUNT(*) FROM " + CdColumnDataTable(prefix, table_id) +
                      " WHERE " + name + " IS NOT NULL GROUP BY " + name +
                      " HAVING COUNT(*)>1 ORDER BY COUNT(*) " + "DESC, " + name;
    connection->Dialect().AppendRowLimit(0, limit, &sql);
    CdDB db(prefix, connection->Dialect());
    db.SetSQL(sql.c_str());
    int rc = db.Select(connection, 0, 0);
    if (rc != 0) return rc;
    for (int row = 1; row <= db.GetRowCount(); ++row) {
      const char* value = nullptr;
      const char* count = nullptr;
      rc = db.GetValue(row, 0, &value);
      if (rc == 0) rc = db.GetValue(row, 1, &count);
      if (rc != 0) return rc;
      duplicates->push_back({value == nullptr ? "" : value, strtoll(count, nullptr, 10)});
    }
    return kCdDBOk;
  });
  if (rc != 0) duplicates->clear();
  return rc;
}
