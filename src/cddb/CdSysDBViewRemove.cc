/*
 * Deletes the view's rows from its dependent tables, then the view row itself. It stops at the
 * first failing step and returns that step's status; deletions already done stay until the caller
 * rolls back.
 */
#include "cddb/CdSysDBViewRemove.h"

#include <string>

#include "cddb/CdDB.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewCol.h"
#include "cddb/CdSysDBViewWhere.h"
#include "cddb/CdSysTables.h"

int CdSysDBRemoveView(CdDBConnection* connection, const char* prefix, const char* view_id) {
  if (connection == nullptr || prefix == nullptr || CdDBIsEmptyText(view_id)) {
    return kCdDBErrArgument;
  }
  // The id is checked here because it is pasted as text into the personal-columns DELETE below.
  int rc = CdDBCheckId(view_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    CdSysDBViewCol view_columns(prefix, connection->Dialect(), view_id, nullptr);
    int rc = view_columns.RemoveListColumns(connection);
    if (rc == 0) {
      // Every user's own column choice of the view goes with it.
      CdDB personal(prefix, connection->Dialect());
      // The personal rows need a plain CdDB on the TMPR table, because a CdSysDBViewCol with no
      // user reaches only the shared rows.
      personal.SetTableName((std::string(prefix) + kCdSysTablePrivateViewCol).c_str());
      rc = personal.Delete(connection, (std::string("VIEW_ID='") + view_id + "'").c_str());
    }
    CdSysDBViewWhere conditions(prefix, connection->Dialect());
    if (rc == 0) rc = conditions.RemoveConditions(connection, view_id, nullptr);
    CdSysDBView views(prefix, connection->Dialect());
    if (rc == 0) rc = views.RemoveViews(connection, view_id);
    return rc;
  });
}
