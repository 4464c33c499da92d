/*
 * Reads the rows of an export by reusing the data list on the list page the user came from. Start
 * prepares that list, checks that it shows the requested table, opens it, reads its sort, narrows
 * the condition by area, counts the hits and sets the row range. NextRows then selects the range
 * in reads of at most kRowsPerRead rows, passing on the page mark from the read before. Start must
 * succeed before NextRows is called.
 */
#include "qvocdb/QVOWnCDBExpRows.h"

#include <algorithm>

#include "cddb/CdViewCondition.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnStatus.h"

namespace {

// Rows read per statement: enough to keep the statements few, few enough that memory stays
// small whatever the table holds.
constexpr int kRowsPerRead = 1000;

}  // namespace

QVOWnCDBExpRows::QVOWnCDBExpRows(QVOAppCgi* app, const char* list_page)
    : QVOWnCDBDataList(app, list_page) {}

QVOWnCDBExpRows::~QVOWnCDBExpRows() = default;

int QVOWnCDBExpRows::Start(const std::string& table_id, const std::vector<std::string>& columns) {
  int rc = Prepare();
  if (rc != 0) return rc;
  // The list page's store must name the same table as the export, or the rows would come from
  // another table.
  if (TableId() != table_id) {
    QVO_LOG_LINE("[%s:%d] tid=[%s] list=[%s]", table_id.c_str(), TableId().c_str());
    return kWnErrStore;
  }
  rc = OpenMore();
  if (rc == 0) rc = OpenForCommand();
  if (rc != 0) return rc;
  ReadSort();
  Query().columns = columns;
  const std::string area = StoreText("sv_selarea");
  bool none = false;
  if (area == "1") rc = KeepCheckedRows(&none);
  // When area "1" has no checked row, Start returns 0 before counting.
  if (rc != 0 || none) return rc;
  CdDBConnection* connection = App()->GetConnection();
  rc = Page()->Count(connection, Query(), nullptr, &hits_);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] tid=[%s] db=[%d:%s]", rc, TableId().c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrSelectRows;
  }
  end_row_ = hits_;
  if (area == "2") {
    // A page beyond the rows (some were deleted since) is the last page, as the list shows it.
    next_row_ =
        FirstRow() < hits_ || hits_ == 0 ? FirstRow() : PageSize() * ((hits_ - 1) / PageSize());
    end_row_ = std::min(next_row_ + PageSize(), hits_);
  }
  return 0;
}

int QVOWnCDBExpRows::KeepCheckedRows(bool* none) {
  std::vector<const char*> ids;
  const int rc = StoreIds(Settings().key_selector.c_str(), &ids);
  if (rc != 0) return rc;
  *none = ids.empty();
  if (*none) return 0;
  // The ids point into the store, so they are copied into strings before the condition is
  // restricted to them.
  return CdViewRestrictToIds(std::vector<std::string>(ids.begin(), ids.end()), &Query().condition);
}

int QVOWnCDBExpRows::NextRows(const CdDB** rows, int* first, int* last) {
  *rows = Page();
  // For the range 0 to 2500 the reads take 1000, 1000 and 500 rows. A fourth call gets first 2501
  // and last 2500 and selects nothing.
  const int count = std::min(kRowsPerRead, end_row_ - next_row_);
  *first = next_row_ + 1;
  *last = next_row_ + count;
  if (count <= 0) return 0;
  CdDBConnection* connection = App()->GetConnection();
  CdDataPageMark shown;
  const int rc = Page()->SelectPage(connection, Query(), next_row_, count, hits_,
                                    has_mark_ ? &mark_ : nullptr, &shown);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] tid=[%s] db=[%d:%s]", rc, TableId().c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrSelectRows;
  }
  // The mark of this read is passed to the next SelectPage, so each read continues from the one
  // before.
  mark_ = shown;
  has_mark_ = true;
  next_row_ += count;
  return 0;
}
