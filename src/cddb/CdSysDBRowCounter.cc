#include "cddb/CdSysDBRowCounter.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "cddb/CdColumn.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysTables.h"

namespace {

int CheckArguments(CdDBConnection* connection, const char* prefix, const char* table_id) {
  if (connection == nullptr || prefix == nullptr) return kCdDBErrArgument;
  return CdColumnCheckTableId(table_id);
}

int Run(CdDBConnection* connection, const std::string& sql) {
  return connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0);
}

}  // namespace

int CdSysDBCreateRowCounter(CdDBConnection* connection, const char* prefix, const char* table_id) {
  int rc = CheckArguments(connection, prefix, table_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string counter = std::string(prefix) + kCdSysTableRowCount;
    int rc =
        Run(connection, "INSERT INTO " + counter + " (TABLE_ID,ROW_COUNT,CHANGE_COUNT) VALUES ('" +
                            table_id + "',0,0)");
    if (rc != 0) return rc;
    std::vector<std::string> statements;
    connection->Dialect().RowCounterStatements(
        CdColumnDataTable(prefix, table_id).c_str(), counter.c_str(),
        (std::string(prefix) + kCdSysRowCountFunction).c_str(), table_id, &statements);
    for (const std::string& statement : statements) {
      rc = Run(connection, statement);
      if (rc != 0) return rc;
    }
    return kCdDBOk;
  });
}

int CdSysDBDropRowCounter(CdDBConnection* connection, const char* prefix, const char* table_id) {
  int rc = CheckArguments(connection, prefix, table_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    return Run(connection, std::string("DELETE FROM ") + prefix + kCdSysTableRowCount +
                               " WHERE TABLE_ID='" + table_id + "'");
  });
}

int CdSysDBReadRowCounter(CdDBConnection* connection, const char* prefix, const char* table_id,
                          CdSysDBRowCount* count) {
  if (count == nullptr) return kCdDBErrArgument;
  *count = CdSysDBRowCount();
  int rc = CheckArguments(connection, prefix, table_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    CdDB counter(prefix, connection->Dialect());
    counter.SetSQL((std::string("SELECT ROW_COUNT,CHANGE_COUNT FROM ") + prefix +
                    kCdSysTableRowCount + " WHERE TABLE_ID='" + table_id + "'")
                       .c_str());
    int rc = counter.Select(connection, 0, 0);
    if (rc != 0 || counter.GetRowCount() == 0) return rc;
    const char* rows = nullptr;
    const char* changes = nullptr;
    rc = counter.GetValue(1, 0, &rows);
    if (rc == 0) rc = counter.GetValue(1, 1, &changes);
    if (rc != 0) return rc;
    count->found = true;
    count->rows = strtoll(rows, nullptr, 10);
    count->changes = strtoll(changes, nullptr, 10);
    return kCdDBOk;
  });
}
