/*
 * Lists the saved search views of one user table a page at a time. Prepare opens the page store,
 * takes and checks the table id from "sv_c_tid", checks the read right and allocates the view
 * accessor. Open loads the views and works out the rows per page and the first row shown from
 * "sv_row". WriteBody writes the header, the move buttons when the page has rows, and one template
 * block per row through WriteRow, ticking views whose ids came back in "ds_ID". LoadViews keeps
 * the column indexes that ViewIdAt and WriteRow read.
 */
#include "qvocdb/QVOWnCDBViewList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBRight.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbAdminPage.h"
#include "qvocdb/QVOCdbPaging.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvocdb/QVOCdbUserTable.h"
#include "qvown/QVOWnHtml.h"
#include "qvown/QVOWnRowsPerPage.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnTableAccess.h"

namespace {

constexpr const char* kTemplate = "qvocdbviewlist.html";
constexpr const char* kStoreName = "cdbviewlist";
// The built-in setting that holds the rows per page of the lists.
constexpr const char* kPageSizeRecord = "000000000061";
constexpr const char* kPageSizeColumn = "COL000000099";

}  // namespace

QVOWnCDBViewList::QVOWnCDBViewList(QVOAppCgi* app) : QVOWn(app, kTemplate) {}

QVOWnCDBViewList::~QVOWnCDBViewList() = default;

// No administrator check runs here; the read right is checked in Prepare.
int QVOWnCDBViewList::Run() { return RunWithDatabase(kCdbErrNoCursor); }

int QVOWnCDBViewList::Prepare() {
  int rc = QVOWn::Prepare();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  // errno is logged as the failed open left it.
  if (QVOCdbOpenPageStore(App(), kStoreName, &store_) != 0) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kWnErrStore;
  }
  const char* table_id = store_->Get("sv_c_tid");
  if (table_id == nullptr || table_id[0] == '\0') {
    QVO_LOG_LINE("[%s:%d]");
    return kWnErrBadName;
  }
  // The id is checked before it reaches any statement.
  rc = CdDBCheckId(table_id);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, table_id);
    return rc;
  }
  table_id_ = table_id;
  CdDBConnection* connection = App()->GetConnection();
  rc = QVOWnCheckUserRight(connection, table_id_, CdDBRight::kRead);
  if (rc != 0) return rc;
  views_.reset(new (std::nothrow) CdSysDBView(kCdDBTablePrefix, connection->Dialect()));
  if (views_ == nullptr) return kWnErrNoMemory;
  std::string table_name;
  // Only the result code matters here; the name is dropped.
  return QVOCdbReadUserTable(connection, table_id_, &table_name);
}

int QVOWnCDBViewList::Open(DovNUTemplateToOutput* renderer) {
  int rc = QVOWn::Open(renderer);
  // The views are loaded before the paging values because the first row shown is worked out from
  // their count.
  if (rc == 0) rc = LoadViews();
  if (rc != 0) return rc;
  // The rows per page come from a stored setting and replace the member's default of 100.
  rows_per_page_ = QVOWnRowsPerPage(App(), kPageSizeRecord, kPageSizeColumn);
  first_row_ = QVOCdbFirstShownRow(store_->Get("sv_row"), rows_per_page_, views_->GetRowCount());
  return 0;
}

int QVOWnCDBViewList::LoadViews() {
  // Guards against a call before Prepare has set the id and the accessor.
  if (table_id_.empty() || views_ == nullptr) return kWnErrArgument;
  int rc = CdDBCheckId(table_id_.c_str());
  if (rc != 0) return rc;
  CdDBConnection* connection = App()->GetConnection();
  rc = views_->LoadTableViews(connection, table_id_.c_str(), kCdViewKindSearch);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] %d:%s", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  // An empty result succeeds without looking up columns, so the indexes stay -1; ViewIdAt and
  // WriteRow are only reached for existing rows.
  if (views_->GetRowCount() == 0) return 0;
  view_id_column_ = views_->GetColumnIndex("VIEW_ID");
  // SEQNO only has to exist; its index is not kept.
  const int seqno_column = views_->GetColumnIndex("SEQNO");
  note_column_ = views_->GetColumnIndex("NOTE");
  if (view_id_column_ < 0 || seqno_column < 0 || note_column_ < 0) {
    QVO_LOG_LINE("[%s:%d] vid=[%d] seq=[%d] note=[%d]", view_id_column_, seqno_column,
                 note_column_);
    return kWnErrColumn;
  }
  return 0;
}

std::string QVOWnCDBViewList::ViewIdAt(int row) const {
  const char* view_id = nullptr;
  // A failed read or a null value gives "", which WriteRow treats as a broken row.
  if (views_->GetValue(row, view_id_column_, &view_id) != 0 || view_id == nullptr) return "";
  return view_id;
}

bool QVOWnCDBViewList::IsLoaded(const std::string& view_id) const {
  // Linear scan over rows 1 to the row count, comparing each ViewIdAt with the id.
  for (int row = 1; row <= views_->GetRowCount(); ++row) {
    if (ViewIdAt(row) == view_id) return true;
  }
  return false;
}

std::vector<std::string> QVOWnCDBViewList::CheckedIds() const {
  std::vector<std::string> ids;
  for (int i = 0; i < App()->GetParamCount(); ++i) {
    const char* value = App()->GetParamValue(i);
    // Every "ds_ID" parameter counts, one per ticked checkbox; empty values are dropped and
    // duplicates are kept.
    if (strcmp(App()->GetParamName(i), "ds_ID") == 0 && value != nullptr && value[0] != '\0') {
      ids.emplace_back(value);
    }
  }
  return ids;
}

int QVOWnCDBViewList::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWn::SetPageValues(renderer);
  if (rc != 0) return rc;
  // The store blanks "menureload" so that only the response to a change reloads the index.
  const char* reload = App()->GetParam("menureload");
  // Any non-empty value is normalised to "on".
  rc = StoreValue(renderer, "menureload", reload != nullptr && reload[0] != '\0' ? "on" : "", 0);
  for (const auto& [name, value] :
       QVOCdbPagingValues(first_row_, rows_per_page_, views_->GetRowCount())) {
    if (rc == 0) rc = StoreValue(renderer, name.c_str(), value.c_str(), 0);
  }
  return rc;
}

std::string QVOWnCDBViewList::UpDownControl() const {
  struct Button {
    const char* name;
    const char* text;
  };
  static constexpr Button kButtons[] = {
      {"s_up_d", "comup_d"}, {"s_up", "comup"}, {"s_down", "comdown"}, {"s_down_d", "comdown_d"}};
  std::string control;
  QVOWnHtml html(&control);
  for (const Button& button : kButtons) {
    html.Raw("<input type=\"submit\" name=\"")
        .Raw(button.name)
        .Raw("\" value=\"")
        .Text(GetText(button.text))
        .Raw("\">");
  }
  // A failed write inside QVOWnHtml drops the whole control rather than emitting half of it.
  return html.status() == 0 ? control : "";
}

int QVOWnCDBViewList::WriteBody(DovNUTemplateToOutput* renderer) {
  const int count = views_->GetRowCount();
  // For example, 250 views with 100 per page and first_row_ 200 give last 250, so rows 201 to 250
  // are written.
  const int last = std::min(first_row_ + rows_per_page_, count);
  // rowspan counts two template rows per view plus two, over all views rather than only this page.
  int rc = StoreValue(renderer, "rowspan", std::to_string(2 * count + 2).c_str(), 0);
  if (rc == 0) rc = StoreValue(renderer, "sv_tid", table_id_.c_str(), 0);
  if (rc == 0) rc = OutputUpTo(renderer, "<!--title_s-->", "<!--title_s-->");
  // The move buttons and the closing part of the title are written only when the page shows at
  // least one row.
  if (rc == 0 && last > first_row_) {
    rc = StoreValue(renderer, "updown", UpDownControl().c_str(), 0);
    if (rc == 0) rc = OutputUpTo(renderer, "<!--title_e-->", "<!--title_e-->");
  }
  const std::vector<std::string> checked = CheckedIds();
  // Rows are 1-based, so the page starts at first_row_ + 1; the loop stops at the first failure.
  for (int row = first_row_ + 1; rc == 0 && row <= last; ++row) {
    rc = WriteRow(renderer, row, checked);
  }
  if (rc == 0) rc = StartAfter(renderer, "<!--list_e-->");
  if (rc != 0) return rc;
  return QVOWn::WriteBody(renderer);
}

int QVOWnCDBViewList::WriteRow(DovNUTemplateToOutput* renderer, int row,
                               const std::vector<std::string>& checked) {
  const std::string view_id = ViewIdAt(row);
  const char* name = nullptr;
  // name stays null after a failed read, and the log prints it as empty.
  if (view_id.empty() || views_->GetValue(row, note_column_, &name) != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] cnt=[%d] vid=[%s] vnm=[%s]", kWnErrColumn, row, view_id.c_str(),
                 name != nullptr ? name : "");
    return kWnErrColumn;
  }
  // The ticks come from the current request, so they survive a redisplay of the same page.
  const bool is_checked = std::find(checked.begin(), checked.end(), view_id) != checked.end();
  // Every second row of the page is shaded.
  int rc = StoreValue(renderer, "class", (row - first_row_) % 2 == 0 ? "class=\"l\"" : "", 0);
  if (rc == 0) rc = StoreValue(renderer, "sv_vid", view_id.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "viewname", name != nullptr ? name : "", 1);
  if (rc == 0) rc = StoreValue(renderer, "ds_ID", is_checked ? "1" : "0", 0);
  if (rc == 0) rc = StoreValue(renderer, "checked", is_checked ? "checked" : "", 0);
  if (rc == 0) rc = StartAfter(renderer, "<!--list_s-->");
  if (rc == 0) rc = OutputUpTo(renderer, "<!--list_e-->", "<!--list_e-->");
  return rc;
}
