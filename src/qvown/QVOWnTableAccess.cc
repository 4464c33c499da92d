/*
 * Works out what the login user may do on one user table. QVOWnReadUserAccess finds the user's
 * access kind: an administrator gets an answer at once, and anyone else is looked up in the access
 * tables through CdDBAcc. QVOWnCheckUserRight builds on that read, passes any failure through
 * unchanged, and otherwise tests one right against the kind.
 */
#include "qvown/QVOWnTableAccess.h"

#include "cddb/CdDBAcc.h"
#include "cddb/CdDBConnection.h"
#include "cddb/CdDBRight.h"
#include "nu/NUString.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjApp.h"
#include "qvown/QVOWnStatus.h"

int QVOWnReadUserAccess(CdDBConnection* connection, const std::string& table_id, int* kind) {
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  // An administrator gets the administrator kind without any query, so no user id is needed for
  // them.
  if (settings != nullptr && settings->IsAdministrator()) {
    *kind = kCdDBAdministratorKind;
    return 0;
  }
  NUString user_id;
  if (settings == nullptr || settings->GetUserId(&user_id) != 0) {
    QVO_LOG_LINE("[%s:%d]");
    return kWnErrNoUser;
  }
  CdDBAcc access(kCdDBTablePrefix, connection->Dialect());
  const int found = access.GetUserTableKind(connection, table_id.c_str(), user_id.CStr());
  // Only a negative result is a failure; zero and above is the kind itself.
  if (found < 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] db=[%d:%s]", found, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  *kind = found;
  return 0;
}

int QVOWnCheckUserRight(CdDBConnection* connection, const std::string& table_id, CdDBRight right) {
  int kind = 0;
  const int rc = QVOWnReadUserAccess(connection, table_id, &kind);
  if (rc != 0) return rc;
  if (!CdDBHasRight(kind, right)) {
    QVO_LOG_LINE("[%s:%d] tid=[%s] perm=[%d] right=[%d]", table_id.c_str(), kind,
                 static_cast<int>(right));
    return kWnErrNoAccess;
  }
  return 0;
}
