/*
 * Deletes whole user tables together with the dictionary, view and access rows that name them.
 * CdSysDBDeleteUserTables validates every id, then runs DeleteOne for each id inside one guarded
 * block. Each step of DeleteOne runs only while the status so far is zero, so the first failure
 * ends the whole batch and leaves the earlier deletions to the caller's rollback.
 */
#include "cddb/CdSysDBUserTableDelete.h"

#include <memory>

#include "cddb/CdColumn.h"
#include "cddb/CdDBAcc.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBColumn.h"
#include "cddb/CdSysDBTable.h"
#include "cddb/CdSysDBTableDef.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewRemove.h"
#include "cddb/CdSysTables.h"

namespace {

// The views of the table with their view columns (shared and personal) and conditions.
int RemoveViews(CdDBConnection* connection, const char* prefix, const std::string& table_id) {
  CdSysDBView views(prefix, connection->Dialect());
  const std::string where = "TABLE_ID='" + table_id + "'";
  int rc = views.LoadViews(connection, where.c_str(), 0, 0, false);
  if (rc != 0) return rc;
  // Views are removed one at a time through CdSysDBRemoveView. A loaded row without a VIEW_ID
  // stops the loop with kCdDBErrNoColumn before any later view is touched.
  for (int row = 1; row <= views.GetRowCount(); ++row) {
    const char* view_id = nullptr;
    if (views.GetValueByName(row, "VIEW_ID", &view_id) != 1 || CdDBIsEmptyText(view_id)) {
      return kCdDBErrNoColumn;
    }
    rc = CdSysDBRemoveView(connection, prefix, view_id);
    if (rc != 0) return rc;
  }
  // Users' own column choices name the table on every row, whichever view they belong to.
  CdDB personal(prefix, connection->Dialect());
  personal.SetTableName((std::string(prefix) + kCdSysTablePrivateViewCol).c_str());
  return personal.Delete(connection, where.c_str());
}

int RemoveAccess(CdDBConnection* connection, const char* prefix, const std::string& table_id) {
  CdDBAcc access(prefix, connection->Dialect());
  // The same table id is removed from the all-users, group and user access tables, in that order,
  // and the first nonzero status ends the loop.
  for (const char* table : {kCdSysTableAccAllDb, kCdSysTableAccGroupDb, kCdSysTableAccUserDb}) {
    const std::string name = std::string(prefix) + table;
    const int rc = access.RemoveAccess(connection, name.c_str(), nullptr, table_id.c_str());
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

int DeleteOne(CdDBConnection* connection, const char* prefix, const std::string& table_id) {
  CdSysDBTable tables(prefix, connection->Dialect());
  int rc = tables.LoadUserTable(connection, table_id.c_str());
  if (rc != 0) return rc;
  // Anything but exactly one loaded row counts as no such user table, and that is decided before
  // anything is dropped.
  if (tables.GetRowCount() != 1) return kCdDBErrNoSuchRow;
  std::unique_ptr<CdSysDBTableDef> def;
  rc = CdSysDBTableDef::Load(connection, prefix, table_id.c_str(), &def);
  if (rc == 0) rc = def->DropTables(connection);
  if (rc == 0) rc = tables.Remove(connection, table_id.c_str());
  CdSysDBColumn columns(prefix, connection->Dialect());
  if (rc == 0) rc = columns.Remove(connection, table_id.c_str(), nullptr);
  if (rc == 0) rc = RemoveViews(connection, prefix, table_id);
  if (rc == 0) rc = RemoveAccess(connection, prefix, table_id);
  return rc;
}

}  // namespace

int CdSysDBDeleteUserTables(CdDBConnection* connection, const char* prefix,
                            const std::vector<std::string>& table_ids) {
  if (connection == nullptr || prefix == nullptr) return kCdDBErrArgument;
  for (const std::string& table_id : table_ids) {
    // All ids are validated before the guarded block, so one bad id anywhere in the list stops the
    // call before any statement runs.
    const int rc = CdColumnCheckTableId(table_id.c_str());
    if (rc != 0) return rc;
  }
  return CdDBGuarded([&] {
    for (const std::string& table_id : table_ids) {
      const int rc = DeleteOne(connection, prefix, table_id);
      if (rc != 0) return rc;
    }
    return kCdDBOk;
  });
}
