/*
 * Binds the generic table setting page to the administrators' table store. Run refuses anyone who
 * is not an administrator before any database work. Prepare opens the store and reads the table
 * id, then hands both to the base class before the base Prepare runs.
 */
#include "qvocdb/QVOWnCDBTableSet.h"

#include <memory>
#include <string>

#include "qvocdb/QVOCdbAdminPage.h"
#include "qvocdb/QVOCdbTableStore.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr const char* kTemplate = "qvocdbtableset.html";
constexpr const char* kListPage = "cdbtbllist";
constexpr const char* kColumnPage = "cdbcolset";
constexpr const char* kDefinitionName = "cdbtblset_tbl";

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
  std::string table_id;
  const int rc = QVOCdbOpenTableStore(App(), PageName(), &store, &table_id);
  if (rc != 0) return rc;
  // The id and the store must be set before the base Prepare, which reads the definition being
  // edited from them.
  SetTableId(table_id);
  SetStore(std::move(store));
  return QVOWnTableSet::Prepare();
}
