/*
 * Opens the store of a table setup page and checks its table id before anything builds SQL from
 * it.
 */
#include "qvocdb/QVOCdbTableStore.h"

#include <cstring>

#include "cddb/CdColumn.h"
#include "cddb/CdDBStatus.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbAdminPage.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr size_t kIdLimit = 12;

int CheckTableId(const char* table_id) {
  if (table_id == nullptr || table_id[0] == '\0') {
    QVO_LOG_LINE("[%s:%d] %s=[%s]", "sv_tid", table_id == nullptr ? "" : table_id);
    return kWnErrBadName;
  }
  // The id names the data table in SQL text: only a short id of letters and digits passes.
  if (strlen(table_id) > kIdLimit) return kCdDBErrIdLength;
  // Any non-zero result of the character check becomes kCdDBErrIdUnsafe.
  return CdColumnCheckTableId(table_id) == 0 ? 0 : kCdDBErrIdUnsafe;
}

}  // namespace

int QVOCdbOpenTableStore(QVOAppCgi* app, const char* page, std::unique_ptr<QVOioParamMgr>* store,
                         std::string* table_id) {
  table_id->clear();
  int rc = QVOCdbOpenPageStore(app, page, store);
  // The id is checked only after the store has opened, because it is read from the store's
  // parameters.
  if (rc == 0) rc = CheckTableId((*store)->Get("sv_tid"));
  if (rc != 0) {
    // Resetting on every failure keeps *store null whenever the result is non-zero.
    store->reset();
    return rc;
  }
  *table_id = (*store)->Get("sv_tid");
  return 0;
}
