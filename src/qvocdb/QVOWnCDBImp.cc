/*
 * Adapts the indexed-number import to user tables. ImportSettings picks the template, store,
 * selected field and back page, and refuses dropped columns. CheckTable stores the user's access
 * kind in access_kind_ and loads the table's name; CheckLineRight relies on that stored kind for
 * each line, so it needs CheckTable to have run. After the base selection, the query gains the
 * table id, so the list opens on the same table.
 */
#include "qvocdb/QVOWnCDBImp.h"

#include <string>
#include <utility>

#include "cddb/CdDBRight.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjApp.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvocdb/QVOCdbUserTable.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnTableAccess.h"

namespace {

QVOWnIndexNumSettings ImportSettings() {
  QVOWnIndexNumSettings settings;
  settings.template_name = "qvocdbimp.html";
  settings.store_name = "cdbimpexpcol";
  settings.selected_field = "ds_cdbselid";
  settings.back_page = "cdbdatalist";
  settings.refuse_dropped_columns = true;
  return settings;
}

}  // namespace

QVOWnCDBImp::QVOWnCDBImp(QVOAppCgi* app) : QVOWnIndexNumImport(app, ImportSettings()) {}

QVOWnCDBImp::~QVOWnCDBImp() = default;

int QVOWnCDBImp::Run() { return RunWithDatabase(kCdbErrNoCursor); }

int QVOWnCDBImp::CheckTable() {
  CdDBConnection* connection = App()->GetConnection();
  int rc = QVOWnReadUserAccess(connection, TableId(), &access_kind_);
  if (rc != 0) return rc;
  if (!CdDBHasRight(access_kind_, CdDBRight::kRead)) {
    QVO_LOG_LINE("[%s:%d] perm=[%d] tid=[%s]", access_kind_, TableId().c_str());
    return kWnErrNoAccess;
  }
  std::string name;
  rc = QVOCdbReadUserTable(connection, TableId(), &name);
  if (rc == 0) SetTableName(std::move(name));
  return rc;
}

int QVOWnCDBImp::RunSelection(std::string* query) {
  const int rc = QVOWnIndexNumImport::RunSelection(query);
  // Only a successful import adds the table, so the list that opens afterwards is the table's own
  // list.
  if (rc == 0) *query += "&sv_c_tid=" + TableId();
  return rc;
}

int QVOWnCDBImp::ImportUser(std::string* id, std::string* name) {
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  const NUNVList* user = nullptr;
  // Without the application settings there is no login user to stamp the rows with, and the import
  // fails with kWnErrNoUser.
  const int rc = settings == nullptr ? kWnErrNoUser : settings->GetCurrentUser(&user);
  if (rc != 0) return rc;
  *id = QVOWnUserField(user, kWnUserId);
  *name = QVOWnUserField(user, kWnUserName);
  return 0;
}

int QVOWnCDBImp::CheckLineRight(bool new_row) {
  // A line that creates a row needs the add right; a line that updates an existing row needs the
  // modify right. Both are judged on the kind CheckTable read.
  const CdDBRight right = new_row ? CdDBRight::kAdd : CdDBRight::kModify;
  if (CdDBHasRight(access_kind_, right)) return 0;
  QVO_LOG_LINE("[%s:%d] perm=[%d] tid=[%s]", access_kind_, TableId().c_str());
  return kWnErrNoAccess;
}
