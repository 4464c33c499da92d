/*
 * Keeps the counter row of a user data table in prefix + kCdSysTableRowCount, keyed by TABLE_ID,
 * and the triggers that the dialect generates to keep it current. Each entry point checks the
 * connection, prefix and table id, then runs inside CdDBGuarded, because the table id goes into
 * the SQL text. Create inserts a zeroed row and then the triggers; Suspend drops the triggers;
 * Resume recreates them and adds a count; Drop deletes the row; Read selects the two counts into a
 * CdSysDBRowCount. Suspend must be followed by Resume, or rows inserted in between are never
 * counted.
 */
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
  // Runs a statement that takes no parameters and returns no rows, so only its status matters.
  return connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0);
}

int RunAll(CdDBConnection* connection, const std::vector<std::string>& statements) {
  // Runs the statements in order and stops at the first failure; statements already run stay run.
  for (const std::string& statement : statements) {
    const int rc = Run(connection, statement);
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

// The triggers that keep the counter row of the table.
int CreateTriggers(CdDBConnection* connection, const char* prefix, const char* table_id) {
  std::vector<std::string> statements;
  // The dialect builds the statements from the data table, the counter table, the counter function
  // name and the table id.
  connection->Dialect().RowCounterStatements(CdColumnDataTable(prefix, table_id).c_str(),
                                             (std::string(prefix) + kCdSysTableRowCount).c_str(),
                                             (std::string(prefix) + kCdSysRowCountFunction).c_str(),
                                             table_id, &statements);
  return RunAll(connection, statements);
}

}  // namespace

int CdSysDBCreateRowCounter(CdDBConnection* connection, const char* prefix, const char* table_id) {
  int rc = CheckArguments(connection, prefix, table_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    // The row starts at 0 rows and 0 changes, which fits a new, empty data table. It is inserted
    // before the triggers that update it.
    int rc =
        Run(connection, "INSERT INTO " + std::string(prefix) + kCdSysTableRowCount +
                            " (TABLE_ID,ROW_COUNT,CHANGE_COUNT) VALUES ('" + table_id + "',0,0)");
    if (rc != 0) return rc;
    return CreateTriggers(connection, prefix, table_id);
  });
}

int CdSysDBSuspendRowCounter(CdDBConnection* connection, const char* prefix, const char* table_id) {
  int rc = CheckArguments(connection, prefix, table_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::vector<std::string> statements;
    // Only the triggers are dropped; the counter row keeps its values until Resume adds the
    // batch's rows.
    connection->Dialect().RowCounterDropStatements(CdColumnDataTable(prefix, table_id).c_str(),
                                                   &statements);
    return RunAll(connection, statements);
  });
}

int CdSysDBResumeRowCounter(CdDBConnection* connection, const char* prefix, const char* table_id,
                            int64_t added) {
  int rc = CheckArguments(connection, prefix, table_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    // The triggers come back before the update. If they cannot be created, the counter is left
    // unchanged.
    int rc = CreateTriggers(connection, prefix, table_id);
    if (rc != 0) return rc;
    // For example, with added 12000 a row of 5 rows and 7 changes becomes 12005 rows and 8
    // changes.
    return Run(connection, "UPDATE " + std::string(prefix) + kCdSysTableRowCount +
                               " SET ROW_COUNT=ROW_COUNT+" + std::to_string(added) +
                               ",CHANGE_COUNT=CHANGE_COUNT+1 WHERE TABLE_ID='" + table_id + "'");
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
  // *count is reset before the argument check, so any failure after this point leaves found false
  // and both counts 0.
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
    // A table without a counter row returns kCdDBOk with found still false.
    if (rc != 0 || counter.GetRowCount() == 0) return rc;
    const char* rows = nullptr;
    const char* changes = nullptr;
    rc = counter.GetValue(1, 0, &rows);
    if (rc == 0) rc = counter.GetValue(1, 1, &changes);
    if (rc != 0) return rc;
    count->found = true;
    // Both values are read in base 10; text strtoll cannot read gives 0.
    count->rows = strtoll(rows, nullptr, 10);
    count->changes = strtoll(changes, nullptr, 10);
    return kCdDBOk;
  });
}
