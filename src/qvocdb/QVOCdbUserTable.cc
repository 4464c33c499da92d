/*
 * Reads one user table's dictionary row and refuses a table that is missing, is not a single user
 * table, or is stopped.
 */
#include "qvocdb/QVOCdbUserTable.h"

#include <cstring>

#include "cddb/CdSysDBTable.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvown/QVOWn.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr char kStopped[] = "0";

}  // namespace

int QVOCdbReadUserTable(CdDBConnection* connection, const std::string& table_id,
                        std::string* name) {
  name->clear();
  CdSysDBTable tables(kCdDBTablePrefix, connection->Dialect());
  const int rc = tables.LoadUserTable(connection, table_id.c_str());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret[%d]", rc);
    return kWnErrDbSelect;
  }
  // Zero rows and more than one row both count as a failed select, so only a single matching row
  // is accepted.
  if (tables.GetRowCount() != 1) {
    QVO_LOG_LINE("[%s:%d] tid=[%s] rows=[%d] not a user table", table_id.c_str(),
                 tables.GetRowCount());
    return kWnErrDbSelect;
  }
  *name = QVOWnRowText(&tables, 1, "NAME");
  if (strcmp(QVOWnRowText(&tables, 1, "STATUS"), kStopped) == 0) {
    QVO_LOG_LINE("[%s:%d] tid=[%s] stopped", table_id.c_str());
    return kCdbErrTableStopped;
  }
  return 0;
}
