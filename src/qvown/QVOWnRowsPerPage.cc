/*
 * Reads a list's rows per page from one column of the first row of a built-in dynamic record, with
 * 100 as the fallback.
 */
#include "qvown/QVOWnRowsPerPage.h"

#include <memory>

#include "cddb/CdColumn.h"
#include "cddb/CdSysDBDynamic.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWn.h"

namespace {

constexpr int kDefaultRowsPerPage = 100;

}  // namespace

int QVOWnRowsPerPage(QVOAppCgi* app, const char* record, const char* column) {
  std::unique_ptr<CdSysDBDynamic> settings;
  int rc = app->CreateDynamicAccess(record, &settings, false);
  if (rc == 0) rc = settings->SelectAll(app->GetConnection(), nullptr);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] rec=[%s]", rc, record);
    return kDefaultRowsPerPage;
  }
  int rows = 0;
  // Text that does not parse as a whole number gives 100 without a log line, unlike a failed read.
  if (CdColumnParseInt(QVOWnRowText(settings.get(), 1, column), &rows) != 0)
    return kDefaultRowsPerPage;
  return rows > 0 ? rows : kDefaultRowsPerPage;
}
