/*
 * Streams an attachment saved with a user-table row. ReferSendSavedFile runs CheckReadRight, then
 * CheckColumn, then reads the attachment's stored name, type and size. It writes the header with
 * ReferSendHeader and pipes the pieces from ReadAttachment to ReferSendBytes. Every failed
 * dictionary or rights read becomes the same logged status through ReadFailure, whatever code the
 * read returned.
 */
#include "qvorefer/ReferSavedRow.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cddb/CdColumnType.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBAcc.h"
#include "cddb/CdDBRight.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBColumn.h"
#include "cddb/CdSysDBDynamicAtt.h"
#include "cddb/CdSysDBTable.h"
#include "nu/NUString.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"
#include "qvorefer/QVOReferStatus.h"
#include "qvorefer/ReferSend.h"
#include "qvown/QVOWn.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr char kStarted[] = "1";
constexpr size_t kColumnPrefixLength = 3;  // "COL"

// A failed dictionary or rights read, logged with the connection's error.
int ReadFailure(CdDBConnection* connection, int rc) {
  QVO_LOG_LINE("[%s:%d] ret=[%d] db=[%d:%s]", rc, connection->GetErrorCode(),
               connection->GetErrorMessage());
  return kWnErrDbSelect;
}

int CheckReadRight(CdDBConnection* connection, const std::string& table_id) {
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  if (settings == nullptr) return kQVOErrNoSettings;
  // Administrators pass before any user id or access kind is read.
  if (settings->IsAdministrator()) return 0;
  NUString user_id;
  int rc = settings->GetUserId(&user_id);
  if (rc != 0) return rc;
  CdDBAcc access(kCdDBTablePrefix, connection->Dialect());
  const int kind = access.GetUserTableKind(connection, table_id.c_str(), user_id.CStr());
  // A negative kind is a failed read, not a kind that lacks rights.
  if (kind < 0) return ReadFailure(connection, kind);
  return CdDBHasRight(kind, CdDBRight::kRead) ? 0 : kReferErrNoRight;
}

// The table is a started user table and the column one of its attachment columns.
int CheckColumn(CdDBConnection* connection, const QVOReferPath& path) {
  CdSysDBTable tables(kCdDBTablePrefix, connection->Dialect());
  int rc = tables.LoadUserTable(connection, path.table_id.c_str());
  if (rc != 0) return ReadFailure(connection, rc);
  // Exactly one table row with STATUS "1" is required; zero or several rows are refused like a
  // table that is not started.
  if (tables.GetRowCount() != 1 || std::string(QVOWnRowText(&tables, 1, "STATUS")) != kStarted) {
    return kReferErrColumn;
  }
  // The parser let only "COL" and nine digits through.
  const std::string column_id = std::to_string(atol(path.column.c_str() + kColumnPrefixLength));
  CdSysDBColumn columns(kCdDBTablePrefix, connection->Dialect());
  rc = columns.LoadByIds(connection, path.table_id.c_str(), column_id.c_str());
  if (rc != 0) return ReadFailure(connection, rc);
  // The loaded column's NAME_A must equal the requested name exactly, and its type must be one
  // with an attachment table.
  if (columns.GetRowCount() != 1 || path.column != QVOWnRowText(&columns, 1, "NAME_A") ||
      !CdColumnHasAttachmentTable(atoi(QVOWnRowText(&columns, 1, "COLUMN_TYPE")))) {
    return kReferErrColumn;
  }
  return 0;
}

}  // namespace

int ReferSendSavedFile(CdDBConnection* connection, const QVOReferPath& path) {
  int rc = CheckReadRight(connection, path.table_id);
  if (rc != 0) return rc;
  rc = CheckColumn(connection, path);
  if (rc != 0) return rc;
  CdSysDBDynamicAtt attachments(kCdDBTablePrefix, connection->Dialect(), path.table_id.c_str(),
                                path.column.c_str());
  std::string shown_name;
  std::string content_type;
  int64_t size = 0;
  rc = attachments.GetAttachmentInfo(connection, path.row_id.c_str(), path.attach_id, &shown_name,
                                     &content_type, &size);
  if (rc == kCdDBErrNoSuchRow) return kReferErrNotFound;
  if (rc != 0) return ReadFailure(connection, rc);
  // An attachment without a stored name is offered under its attachment id in decimal.
  const std::string fallback_name = std::to_string(path.attach_id);
  rc = ReferSendHeader(content_type.c_str(), shown_name.c_str(), fallback_name.c_str(), size);
  if (rc != 0) return rc;
  int64_t sent = 0;
  rc = attachments.ReadAttachment(connection, path.row_id.c_str(), path.attach_id,
                                  [&sent](const char* bytes, size_t length) {
                                    sent += static_cast<int64_t>(length);
                                    return ReferSendBytes(bytes, length);
                                  });
  // The length is announced already: a body of another length is a broken download.
  if (rc != 0 || sent != size || fflush(stdout) != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] size=[%lld] sent=[%lld]", rc, static_cast<long long>(size),
                 static_cast<long long>(sent));
    return kReferErrCut;
  }
  return 0;
}
