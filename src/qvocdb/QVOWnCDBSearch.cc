/*
 * Binds the generic search form to one user table. Prepare takes the table from the request, or
 * else from the id the form's store keeps. It then checks the id, the user's read right and the
 * table's name, and points the result page at that table. When the table differs from the kept
 * one, StartFromSearchStore is called and the new id is saved in the store. SetPageValues passes
 * the table's id and name to the template, and back leads to the table's data list.
 */
#include "qvocdb/QVOWnCDBSearch.h"

#include <cstring>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBRight.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbUserTable.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr char kTemplate[] = "qvocdbsearch.html";
constexpr char kResultPage[] = "cdbsearchlist";
constexpr char kSearchStore[] = "cdbsearchtmp";

}  // namespace

QVOWnCDBSearch::QVOWnCDBSearch(QVOAppCgi* app)
    : QVOWnSearch(app, kTemplate, kResultPage, nullptr, kSearchStore) {}

QVOWnCDBSearch::~QVOWnCDBSearch() = default;

int QVOWnCDBSearch::Run() { return RunWithDatabase(kWnErrNoApplication); }

int QVOWnCDBSearch::Prepare() {
  int rc = QVOWnSearch::Prepare();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  const std::string kept_table = StoreText(TableField());
  // A selection pop-up returns without "ds_tid", and then the table the store kept is used.
  // Example: ds_tid empty and kept "T1" gives "T1".
  const std::string table_id = StoreText("ds_tid")[0] != '\0' ? StoreText("ds_tid") : kept_table;
  if (table_id.empty()) {
    QVO_LOG_LINE("[%s:%d]");
    return kWnErrStore;
  }
  rc = CdDBCheckId(table_id.c_str());
  if (rc == 0 && table_id != kept_table) {
    // What the form's store holds was typed for another table.
    StartFromSearchStore();
    rc = Store()->SetValue(TableField(), table_id.c_str());
    if (rc == 0) rc = Store()->Save();
    // Any failure while setting or saving the store is reported as kWnErrStore.
    if (rc != 0) rc = kWnErrStore;
  }
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, table_id.c_str());
    return rc;
  }
  SetTableId(table_id.c_str());
  rc = ReadTableAccess();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] %d:%s", rc, TableAccess(), table_id.c_str());
    // Any failure reading the access kind is reported as kWnErrDbSelect; the underlying code is
    // only logged.
    return kWnErrDbSelect;
  }
  if (!CdDBHasRight(TableAccess(), CdDBRight::kRead)) {
    QVO_LOG_LINE("[%s:%d] perm=[%d]", TableAccess());
    return kWnErrNoAccess;
  }
  rc = QVOCdbReadUserTable(App()->GetConnection(), TableId(), &table_name_);
  if (rc != 0) return rc;
  // The result page carries the table id, so the result list shows the same table.
  SetResultPage(std::string(kResultPage) + "&sv_c_tid=" + TableId());
  return 0;
}

int QVOWnCDBSearch::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWnSearch::SetPageValues(renderer);
  if (rc == 0) rc = StoreValue(renderer, "ds_tid", TableId().c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "ds_vid", "", 1);
  if (rc == 0) rc = StoreValue(renderer, "tblname", table_name_.c_str(), 1);
  return rc;
}

int QVOWnCDBSearch::Command(std::string* query) {
  const char* button = PressedButton();
  if (button == nullptr || strcmp(button, "s_back") != 0) return QVOWnSearch::Command(query);
  // The back target is appended to any query already built, joined with '&'.
  if (!query->empty()) *query += '&';
  *query += "pg=cdbdatalist&sv_c_tid=" + TableId();
  return 0;
}
