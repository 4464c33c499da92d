// Replaces the attachments of one row's attachment column of an installation with one file,
// streamed in as a saved form would store it; the attachment benchmarks of the CGI programs
// start from it, on the installation's own backend.
// Usage: attach_row_file HOME TABLE_ID COLUMN ROW_ID FILE SHOWN_NAME MIME_TYPE
#include <cstdio>
#include <memory>
#include <string>

#include "cddb/CdDB.h"
#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDBDynamicAtt.h"
#include "qvobase/QVOioObjApp.h"
#include "tools/QVOUserAdmin.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    fprintf(stderr, "usage: %s HOME TABLE_ID COLUMN ROW_ID FILE SHOWN_NAME MIME_TYPE\n", argv[0]);
    return 2;
  }
  const char* row_id = argv[4];
  std::unique_ptr<CdDBConnection> connection;
  std::string error;
  int rc = QVOOpenInstallation(argv[1], CdDBAccess::kWrite, &connection, &error);
  if (rc == 0) {
    CdSysDBDynamicAtt attachments(kCdDBTablePrefix, connection->Dialect(), argv[2], argv[3]);
    rc = attachments.RemoveAttachment(connection.get(), nullptr, row_id);
    if (rc == 0) {
      rc = attachments.AddAttachment(connection.get(), row_id, argv[5], argv[6], argv[7], 1,
                                     nullptr);
    }
    if (rc == 0) rc = connection->Commit();
    if (rc != 0) error = connection->GetErrorMessage();
  }
  if (rc != 0) {
    fprintf(stderr, "%s: cannot attach %s to row %s: %d %s\n", argv[0], argv[5], row_id, rc,
            error.c_str());
  }
  QVOioObjApp::Release();
  return rc == 0 ? 0 : 1;
}
