/*
 * Serves the administrators' table list pages "cdbtbllist" and "cdbsystbllist". After the
 * administrator check, Prepare opens the page store and Open takes the current table from its
 * "sv_tid". WriteBody loads every user table and picks a page of up to kRowsPerPage rows from the
 * store's "sv_row". It stores the paging values and the values that hide blocks, then writes each
 * row from the block of the current table or of the others. The buttons are handled by Command,
 * and RedirectWithQuery sends its query to the main program.
 */
#include "qvocdb/QVOWnCDBTableList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "qvoappcgi/OutputHeader.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbAdminPage.h"
#include "qvocdb/QVOCdbPaging.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr const char* kTemplate = "qvocdbtablelist.html";
// Used both to choose the first row shown and to build the paging values, so the two always agree.
constexpr int kRowsPerPage = 100;

}  // namespace

QVOWnCDBTableList::QVOWnCDBTableList(QVOAppCgi* app) : QVOWn(app, kTemplate) {}

QVOWnCDBTableList::~QVOWnCDBTableList() = default;

int QVOWnCDBTableList::Run() {
  const int rc = QVOCdbCheckAdministrator(App());
  if (rc != 0) return rc;
  return RunWithDatabase(kWnErrNoApplication);
}

int QVOWnCDBTableList::Prepare() { return QVOCdbOpenPageStore(App(), PageName(), &store_); }

int QVOWnCDBTableList::Open(DovNUTemplateToOutput* renderer) {
  const int rc = QVOWn::Open(renderer);
  if (rc != 0) return rc;
  const char* table = store_->Get("sv_tid");
  current_table_ = table != nullptr ? table : "";
  return 0;
}

int QVOWnCDBTableList::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWn::SetPageValues(renderer);
  if (rc != 0) return rc;
  const char* init = App()->GetParam("init");
  std::string index;
  // Only the system page opened with "init" gets the link. Its empty "sv_cdbtidxexpand" reloads
  // the index pane with no table expanded.
  if (strcmp(PageName(), "cdbsystbllist") == 0 && init != nullptr && init[0] != '\0') {
    index = std::string(ProgramName()) + "?pg=cdbtidx&sv_cdbtidxexpand=&init=1";
  }
  rc = StoreValue(renderer, "lpg", index.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "menureload", index.empty() ? "" : "on", 0);
  return rc;
}

int QVOWnCDBTableList::SetPagingValues(DovNUTemplateToOutput* renderer, int first, int count) {
  int rc = 0;
  // After the first failure, later pairs are skipped but the loop still runs to the end; the first
  // error is returned.
  for (const auto& [name, value] : QVOCdbPagingValues(first, kRowsPerPage, count)) {
    if (rc == 0) rc = StoreValue(renderer, name.c_str(), value.c_str(), 0);
  }
  return rc;
}

int QVOWnCDBTableList::WriteBody(DovNUTemplateToOutput* renderer) {
  CdDBConnection* connection = App()->GetConnection();
  tables_.reset(new (std::nothrow) CdSysDBTable(kCdDBTablePrefix, connection->Dialect()));
  if (tables_ == nullptr) return kWnErrNoMemory;
  int rc = tables_->LoadUserTables(connection);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] %d:%s", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  const int count = tables_->GetRowCount();
  // first is the number of rows before this page. For example, with 250 tables and first 200, rows
  // 201 to 250 are written, numbered 1 to 50 for striping.
  const int first = QVOCdbFirstShownRow(store_->Get("sv_row"), kRowsPerPage, count);
  const char* reload = store_->Get("menureload");
  const bool any = count > 0;
  const bool system = strcmp(PageName(), "cdbsystbllist") == 0;
  rc = SetPagingValues(renderer, first, count);
  if (rc == 0 && reload != nullptr && reload[0] != '\0') {
    rc = StoreValue(renderer, "menureload", "on", 0);
  }
  // With no tables, each button block is wrapped in "<!--" and "-->" so the page comments it out.
  for (const char* block : {"s_service", "s_del", "s_copy"}) {
    if (rc == 0)
      rc = StoreValue(renderer, (std::string(block) + "_s").c_str(), any ? "" : "<!--", 0);
    if (rc == 0)
      rc = StoreValue(renderer, (std::string(block) + "_e").c_str(), any ? "" : "-->", 0);
  }
  // The system block is shown only on "cdbsystbllist".
  if (rc == 0) rc = StoreValue(renderer, "system_s", system ? "" : "<!--", 0);
  if (rc == 0) rc = StoreValue(renderer, "system_e", system ? "" : "-->", 0);
  if (rc == 0) rc = OutputUpTo(renderer, "<!--title_s-->", "<!--title_s-->");
  // The title's closing part is written only when there is at least one table.
  if (rc == 0 && any) rc = OutputUpTo(renderer, "<!--title_e-->", "<!--title_e-->");
  const int last = std::min(first + kRowsPerPage, count);
  for (int row = first + 1; rc == 0 && row <= last; ++row) {
    rc = WriteRow(renderer, row, row - first);
  }
  if (rc == 0) rc = StartAfter(renderer, "<!--row_close_e-->");
  if (rc != 0) return rc;
  return QVOWn::WriteBody(renderer);
}

int QVOWnCDBTableList::WriteRow(DovNUTemplateToOutput* renderer, int row, int shown) {
  const std::string table_id = QVOWnRowText(tables_.get(), row, "TABLE_ID");
  if (table_id.empty()) {
    QVO_LOG_LINE("[%s:%d] cnt=[%d]", row);
    return kWnErrColumn;
  }
  // Only the exact text "1" counts as started. Any other state is shown as stopped, in red.
  const bool started = strcmp(QVOWnRowText(tables_.get(), row, "STATUS"), "1") == 0;
  const char* state = GetText(started ? "cdbstart" : "cdbstop");
  const std::string status = std::string("<font color=") + (started ? "blue" : "red") + ">" +
                             (state != nullptr ? state : "") + "</font>";
  bool checked = false;
  // A table stays checked when any "ds_ID" value of the request equals its id, so the boxes keep
  // their state when the page comes back after a command.
  for (int i = 0; i < App()->GetParamCount(); ++i) {
    if (strcmp(App()->GetParamName(i), "ds_ID") == 0 && table_id == App()->GetParamValue(i)) {
      checked = true;
    }
  }
  const bool current = table_id == current_table_;
  // Striping follows the row's position on the page, not in the cursor, so it starts again on
  // every page.
  int rc = StoreValue(renderer, "style1", shown % 2 == 0 ? "class=\"l\"" : "", 0);
  if (rc == 0) rc = StoreValue(renderer, "tablename", QVOWnRowText(tables_.get(), row, "NAME"), 1);
  if (rc == 0) rc = StoreValue(renderer, "ID", table_id.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "ds_hID", table_id.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "ds_ID", checked ? "1" : "0", 0);
  if (rc == 0) rc = StoreValue(renderer, "checked", checked ? "checked" : "", 0);
  if (rc == 0) rc = StoreValue(renderer, "status", status.c_str(), 0);
  if (rc == 0) rc = StoreValue(renderer, "bpg", PageName(), 1);
  // The current table, the one from "sv_tid", is written from the open block and every other table
  // from the close block.
  const char* block_start = current ? "<!--row_open_s-->" : "<!--row_close_s-->";
  const char* block_end = current ? "<!--row_open_e-->" : "<!--row_close_e-->";
  if (rc == 0) rc = StartAfter(renderer, block_start);
  if (rc == 0) rc = OutputUpTo(renderer, block_end, block_end);
  return rc;
}

int QVOWnCDBTableList::RedirectWithQuery(const std::string& query) {
  if (App() == nullptr) return kWnErrNoApplication;
  return OutputRedirect("qvo.exe?%s", query.c_str());
}
