#include "qvocdb/QVOWnCDBTableSet.h"

#include <cstring>
#include <memory>

#include "cddb/CdColumn.h"
#include "cddb/CdDBStatus.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbAdminPage.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr const char* kTemplate = "qvocdbtableset.html";
constexpr const char* kListPage = "cdbtbllist";
constexpr const char* kColumnPage = "cdbcolset";
constexpr const char* kDefinitionName = "cdbtblset_tbl";
constexpr size_t kIdLimit = 12;

}  // namespace

QVOWnCDBTableSet::QVOWnCDBTableSet(QVOAppCgi* app)
    : QVOWnTableSet(app, kTemplate, kListPage, kColumnPage, kDefinitionName) {}

QVOWnCDBTableSet::~QVOWnCDBTableSet() = default;

int QVOWnCDBTableSet::Run() {
  const int rc = QVOCdbCheckAdministrator(App());
  if (rc != 0) return rc;
  return RunWithDatabase(kWnErrNoApplication);
}

int QVOWnCDBTableSet::Prepare() {
  std::unique_ptr<QVOioParamMgr> store;
  int rc = QVOCdbOpenPageStore(App(), PageName(), &store);
  if (rc != 0) return rc;
  const char* table_id = store->Get("sv_tid");
  if (table_id == nullptr || table_id[0] == '\0') {
    QVO_LOG_LINE("[%s:%d] %s=[%s]", "sv_tid", table_id == nullptr ? "" : table_id);
    return kWnErrBadName;
  }
  // The id names the data table in SQL text: only a short id of letters and digits passes.
  if (strlen(table_id) > kIdLimit) return kCdDBErrIdLength;
  rc = CdColumnCheckTableId(table_id);
  if (rc != 0) return kCdDBErrIdUnsafe;
  SetTableId(table_id);
  SetStore(std::move(store));
  return QVOWnTableSet::Prepare();
}
