/*
 * Prepares the administrators' column setting page for a table definition being edited: Run admits
 * only administrators, and Prepare opens the page's store, reads the table id through
 * QVOCdbOpenTableStore and hands both to QVOWnColumnSet before its own Prepare runs.
 */
#include "qvocdb/QVOWnCDBColumnSet.h"

#include <memory>
#include <string>

#include "qvocdb/QVOCdbAdminPage.h"
#include "qvocdb/QVOCdbTableStore.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr const char* kTablePage = "cdbtblset";
constexpr const char* kDefinitionName = "cdbtblset_tbl";
constexpr const char* kColumnName = "cdbcolset_col";

}  // namespace

QVOWnCDBColumnSet::QVOWnCDBColumnSet(QVOAppCgi* app)
    : QVOWnColumnSet(app, kTablePage, kDefinitionName, kColumnName) {}

QVOWnCDBColumnSet::~QVOWnCDBColumnSet() = default;

int QVOWnCDBColumnSet::Run() {
  const int rc = QVOCdbCheckAdministrator(App());
  if (rc != 0) return rc;
  return RunWithDatabase(kWnErrNoApplication);
}

int QVOWnCDBColumnSet::Prepare() {
  std::unique_ptr<QVOioParamMgr> store;
  std::string table_id;
  const int rc = QVOCdbOpenTableStore(App(), PageName(), &store, &table_id);
  if (rc != 0) return rc;
  SetTableId(table_id);
  SetStore(std::move(store));
  return QVOWnColumnSet::Prepare();
}
