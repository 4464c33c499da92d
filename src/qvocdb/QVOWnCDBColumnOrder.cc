/*
 * Runs a page that picks and orders the columns of one user table, keeping the choice in a working
 * list that lasts across requests of the session. Prepare opens the page's parameter store, checks
 * the back page and the table id, and reads the table's columns from the column dictionary. It
 * then either fills the working list afresh through the subclass's LoadInitialList or reads it
 * back from the working file. The store field sv_worktid ties that file to one table, so it is
 * rewritten whenever the list starts again. WriteBody renders the offered columns not yet listed
 * and then the listed ones through the subclass's Offers and ShownName hooks, while FindView,
 * LoadViewList and SaveIntoView let subclasses read the list from a view of the table or write it
 * into one.
 */
#include "qvocdb/QVOWnCDBColumnOrder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cddb/CdDBEscape.h"
#include "cddb/CdSysDBColumn.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewCol.h"
#include "nu/NUFileIO.h"
#include "nu/NUStatus.h"
#include "qvoappcgi/PageName.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjTemp.h"
#include "qvocdb/QVOCdbAdminPage.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvocdb/QVOCdbUserTable.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnTableAccess.h"

namespace {

// The store's note of the table whose columns the working list holds.
constexpr const char* kWorkTableField = "sv_worktid";

// True only for the exact text "1": null, "", "0" or "11" all count as unset, so a MUSTCHK or UNIQ
// value must be just "1" to set the flag.
bool IsSet(const char* flag) { return flag != nullptr && strcmp(flag, "1") == 0; }

}  // namespace

QVOWnCDBColumnOrder::QVOWnCDBColumnOrder(QVOAppCgi* app, const char* page_template,
                                         const char* store_name, const char* work_file,
                                         const char* default_back_page)
    : QVOWn(app, page_template),
      store_name_(store_name),
      work_file_(work_file),
      default_back_page_(default_back_page) {}

QVOWnCDBColumnOrder::~QVOWnCDBColumnOrder() = default;

int QVOWnCDBColumnOrder::Run() {
  // The administrator check is skipped without an application or a connection; that case is left
  // to RunWithDatabase, which is given kCdbErrNoCursor.
  if (App() != nullptr && App()->GetConnection() != nullptr && ForAdministratorsOnly()) {
    const int rc = QVOCdbCheckAdministrator(App());
    if (rc != 0) return rc;
  }
  return RunWithDatabase(kCdbErrNoCursor);
}

int QVOWnCDBColumnOrder::Prepare() {
  int rc = QVOWn::Prepare();
  if (rc != 0) return rc;
  if (QVOCdbOpenPageStore(App(), store_name_, &store_) != 0) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kWnErrStore;
  }
  const char* back = store_->Get("sv_bpg");
  // A non-empty sv_bpg in the store wins, else the constructor's default is used; either way it
  // must pass IsPlainPageName because Command puts it into the "pg=" query.
  back_page_ = back != nullptr && back[0] != '\0' ? back : default_back_page_;
  if (!IsPlainPageName(back_page_)) {
    QVO_LOG_LINE("[%s:%d] %s=[%s]", "sv_bpg", back_page_.c_str());
    return kWnErrBadName;
  }
  const char* table_id = App()->GetParam("ds_tid");
  if (table_id == nullptr || table_id[0] == '\0') {
    QVO_LOG_LINE("[%s:%d] %s=[]", "ds_tid");
    return kWnErrStore;
  }
  // The id is checked before it reaches any statement.
  rc = CdDBCheckId(table_id);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, table_id);
    return rc;
  }
  table_id_ = table_id;
  rc = CheckTableAccess();
  // Each step runs only when the one before returned 0: the subclass's access check, then the
  // table's name, then its columns.
  if (rc == 0) rc = QVOCdbReadUserTable(App()->GetConnection(), table_id_, &table_name_);
  if (rc == 0) rc = ReadTableColumns();
  if (rc != 0) return rc;
  // The working list is of one table: another table's page starts it again.
  const char* work_table = store_->Get(kWorkTableField);
  // For example, a list built while the page showed table 12 is started again when the page is
  // opened for table 15, as it is after "init" or when the store has no table noted.
  if (store_->IsInit() || work_table == nullptr || table_id_ != work_table) return InitWorkList();
  rc = ReadListFile(work_file_, &work_list_);
  // A missing working file counts as an empty list, since ReadListFile has already cleared
  // work_list_.
  return rc == kNUErrMissing ? 0 : rc;
}

int QVOWnCDBColumnOrder::ReadTableColumns() {
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBColumn dictionary(kCdDBTablePrefix, connection->Dialect());
  const int rc = dictionary.LoadByIds(connection, table_id_.c_str(), nullptr);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] %d:%s", rc, table_id_.c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  // Dictionary rows are numbered from 1 through GetRowCount inclusive.
  for (int row = 1; row <= dictionary.GetRowCount(); ++row) {
    TableColumn column;
    column.id = QVOWnRowText(&dictionary, row, "COLUMN_ID");
    column.name = QVOWnRowText(&dictionary, row, "NAME");
    int type = 0;
    // type stays null when COLUMN_TYPE does not parse as a whole number.
    if (CdColumnParseInt(QVOWnRowText(&dictionary, row, "COLUMN_TYPE"), &type) == 0) {
      column.type = CdFindColumnType(type);
    }
    column.must = IsSet(QVOWnRowText(&dictionary, row, "MUSTCHK"));
    column.unique = IsSet(QVOWnRowText(&dictionary, row, "UNIQ"));
    // columns_ keeps the dictionary's row order, which is the order WriteBody offers the columns
    // in.
    columns_.push_back(std::move(column));
  }
  return 0;
}

const QVOWnCDBColumnOrder::TableColumn* QVOWnCDBColumnOrder::FindColumn(
    const std::string& column_id) const {
  // Matches ids as text, so "07" does not find column "7"; the first match is returned.
  for (const TableColumn& column : columns_) {
    if (column.id == column_id) return &column;
  }
  return nullptr;
}

// Linear search; WriteBody uses it to leave listed columns out of the offered block, and Command
// uses it to avoid adding a column twice.
int QVOWnCDBColumnOrder::ListIndex(const std::string& column_id) const {
  for (size_t index = 0; index < work_list_.size(); ++index) {
    if (work_list_[index].first == column_id) return static_cast<int>(index);
  }
  return -1;
}

// Nothing is recorded when LoadInitialList fails; otherwise the table is noted in the store and
// saved before the list file is written, and a failed note gives kWnErrWorkFile.
int QVOWnCDBColumnOrder::InitWorkList() {
  int rc = LoadInitialList(&work_list_);
  if (rc != 0) return rc;
  rc = store_->SetValue(kWorkTableField, table_id_.c_str());
  if (rc == 0) rc = store_->Save();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kWnErrWorkFile;
  }
  return StoreWorkList();
}

int QVOWnCDBColumnOrder::FindView(const char* kind, std::string* view_id) const {
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBView views(kCdDBTablePrefix, connection->Dialect());
  // kind selects which of the table's views is loaded.
  const int rc = views.LoadTableViews(connection, table_id_.c_str(), kind);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] db=[%d:%s]", rc, table_id_.c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  *view_id = QVOWnRowText(&views, 1, "VIEW_ID");
  if (view_id->empty()) {
    QVO_LOG_LINE("[%s:%d] tid=[%s] kind=[%s] no view", table_id_.c_str(), kind);
    return kCdbErrNoBaseView;
  }
  return 0;
}

int QVOWnCDBColumnOrder::LoadViewList(const char* kind, std::vector<Entry>* entries) const {
  std::string view_id;
  int rc = FindView(kind, &view_id);
  if (rc != 0) return rc;
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBViewCol view_columns(kCdDBTablePrefix, connection->Dialect(), view_id.c_str(), nullptr);
  rc = view_columns.LoadListColumns(connection, kCdViewColListedOrInput);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s] db=[%d:%s]", rc, view_id.c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kCdbErrViewColumns;
  }
  // Cleared only after the view's columns were read, so on any failure *entries is left as it was.
  entries->clear();
  for (int row = 1; row <= view_columns.GetRowCount(); ++row) {
    const std::string column_id = QVOWnRowText(&view_columns, row, "COLUMN_ID");
    const TableColumn* column = FindColumn(column_id);
    // View columns missing from the dictionary or refused by Offers are skipped; COLVIEW is copied
    // unchanged.
    if (column == nullptr || !Offers(*column)) continue;
    entries->emplace_back(column_id, QVOWnRowText(&view_columns, row, "COLVIEW"));
  }
  return 0;
}

int QVOWnCDBColumnOrder::SaveIntoView(const char* kind) const {
  std::string view_id;
  int rc = FindView(kind, &view_id);
  if (rc != 0) return rc;
  std::vector<CdViewListColumn> columns;
  for (const Entry& entry : work_list_) {
    // One row per working list entry, in list order, with an empty fourth member.
    columns.push_back({table_id_, entry.first, entry.second, ""});
  }
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBViewCol view_columns(kCdDBTablePrefix, connection->Dialect(), view_id.c_str(), nullptr);
  rc = view_columns.WriteListedColumns(connection, columns);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s] %d:%s", rc, view_id.c_str(), connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrRowInsert;
  }
  return 0;
}

int QVOWnCDBColumnOrder::ReadListFile(const std::string& name, std::vector<Entry>* entries) const {
  // Cleared first, so a missing file leaves an empty list and returns kNUErrMissing without a log
  // line.
  entries->clear();
  QVOioObjTemp file;
  int rc = file.SetName(name.c_str());
  if (rc == 0) rc = file.Load();
  if (rc == kNUErrMissing) return rc;
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kWnErrColumnFile;
  }
  const char* column_id = nullptr;
  const char* colview = nullptr;
  // Entries are read from index 0 until GetEntry returns non-zero.
  for (int index = 0; file.GetEntry(index, &column_id, &colview) == 0; ++index) {
    // A column dropped since, or one of another table, is left out.
    const TableColumn* column = column_id != nullptr ? FindColumn(column_id) : nullptr;
    if (column == nullptr || !Offers(*column)) continue;
    const std::string flag = colview != nullptr ? colview : "";
    // Only COLVIEW "1" or "2" is kept: an entry with "" or "3" is dropped.
    if (flag == "1" || flag == "2") entries->emplace_back(column_id, flag);
  }
  return 0;
}

int QVOWnCDBColumnOrder::WriteListFile(const std::string& name,
                                       const std::vector<Entry>& entries) const {
  QVOioObjTemp file;
  int rc = file.SetName(name.c_str());
  // Once SetName or a SetLine fails, the remaining lines are skipped and the error carries through
  // to the single kWnErrWorkFile below.
  for (const Entry& entry : entries) {
    if (rc == 0) rc = file.SetLine(entry.first.c_str(), entry.second.c_str());
  }
  NUFileIO writer;
  if (rc == 0) rc = writer.Write(file, false, false);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kWnErrWorkFile;
  }
  return 0;
}

int QVOWnCDBColumnOrder::StoreWorkList() const { return WriteListFile(work_file_, work_list_); }

int QVOWnCDBColumnOrder::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWn::SetPageValues(renderer);
  // The id and the back page were checked in Prepare; the name comes from the database.
  if (rc == 0) rc = StoreValue(renderer, "ds_tid", table_id_.c_str(), 0);
  if (rc == 0) rc = StoreValue(renderer, "sv_bpg", back_page_.c_str(), 0);
  if (rc == 0) rc = StoreValue(renderer, "tblname", table_name_.c_str(), 1);
  return rc;
}

int QVOWnCDBColumnOrder::WriteOption(DovNUTemplateToOutput* renderer, const char* block,
                                     const std::string& id, const std::string& name,
                                     bool selected) {
  // For block "optid" the markers are "<!--optid_s-->" and "<!--optid_e-->"; each call sets the
  // three values and then renders the template text between them.
  const std::string start = std::string("<!--") + block + "_s-->";
  const std::string end = std::string("<!--") + block + "_e-->";
  int rc = StoreValue(renderer, "opt_id", id.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "opt_nm", name.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "selected", selected ? "selected" : "", 0);
  if (rc == 0) rc = StartAfter(renderer, start.c_str());
  if (rc == 0) rc = OutputUpTo(renderer, end.c_str(), end.c_str());
  return rc;
}

int QVOWnCDBColumnOrder::WriteBody(DovNUTemplateToOutput* renderer) {
  std::vector<std::string> chosen;
  // Every ds_cdbselid value of the request is gathered without checking; it only marks which
  // listed options are shown selected.
  for (int i = 0; i < App()->GetParamCount(); ++i) {
    const char* value = App()->GetParamValue(i);
    if (strcmp(App()->GetParamName(i), "ds_cdbselid") == 0 && value != nullptr) {
      chosen.emplace_back(value);
    }
  }
  int rc = OutputUpTo(renderer, "<!--optid_s-->", "<!--optid_s-->");
  for (const TableColumn& column : columns_) {
    // After a failed write the loop keeps going but writes nothing more.
    if (rc != 0 || !Offers(column) || ListIndex(column.id) >= 0) continue;
    rc = WriteOption(renderer, "optid", column.id, ShownName(column, nullptr), false);
  }
  if (rc == 0) rc = StartAfter(renderer, "<!--optid_e-->");
  if (rc == 0) rc = OutputUpTo(renderer, "<!--selid_s-->", "<!--selid_s-->");
  for (const Entry& entry : work_list_) {
    if (rc != 0) break;
    const std::string name = ShownName(*FindColumn(entry.first), &entry);
    // Ids that Command passes back as ds_cdbselid stay selected, so a column moved up or down can
    // be moved again at once.
    const bool selected = std::find(chosen.begin(), chosen.end(), entry.first) != chosen.end();
    rc = WriteOption(renderer, "selid", entry.first, name, selected);
  }
  if (rc == 0) rc = StartAfter(renderer, "<!--selid_e-->");
  if (rc != 0) return rc;
  // The base class renders the rest of the template only after both blocks succeeded.
  return QVOWn::WriteBody(renderer);
}
