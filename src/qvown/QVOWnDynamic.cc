/*
 * Builds a screen's fields from the column dictionary of a saved view or a user table, opens that
 * table's data record and reads posted form values back into it. Prepare must run first: it opens
 * the parameter store that holds form values and the validated "tmpnm", then reads the
 * confirmation flags. Open checks table access, then OpenData (OpenView or OpenTable, AfterOpen,
 * SelectRows) and MapColumns, which ties each dictionary row to a data column index.
 * has_view_columns_ decides whether the view's or the table's dictionary is used, and ReadField
 * and FillRecord depend on both the store and data_ being open.
 */
#include "qvown/QVOWnDynamic.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "cddb/CdDB.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDB.h"
#include "nu/NUNVList.h"
#include "nu/NUStatus.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvodb/QVOdbUser.h"
#include "qvown/QVOWnColumnRender.h"
#include "qvown/QVOWnHtml.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnTableAccess.h"

namespace {

// Longest accepted "tmpnm", counting the sign and trailing white space: "-123  " is 6 characters.
constexpr size_t kTemporaryNameLimit = 25;

// A temporary store name: empty, or an optional "-", digits and trailing white space.
bool IsTemporaryName(const char* name) {
  // Null or empty means no temporary name and is accepted.
  if (name == nullptr || name[0] == '\0') return true;
  if (strlen(name) > kTemporaryNameLimit) return false;
  // Example "-42 \n": the '-' is skipped, 2 digits follow, then 2 white-space bytes, and the
  // string ends there, so the name is accepted; "4a" and a lone "-" are refused.
  const char* at = name + (name[0] == '-' ? 1 : 0);
  const size_t digits = strspn(at, "0123456789");
  if (digits == 0) return false;
  return at[digits + strspn(at + digits, " \t\r\n")] == '\0';
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// The posted fields as a store holds them.
CdPostedValue PostedFrom(const NUParamMgr& store) {
  // The lambda holds the store by reference, so the callable may only be used while that store is
  // alive, as it is within ReadColumnField and FillRecord.
  return [&store](const std::string& field) { return store.Get(field.c_str()); };
}

}  // namespace

// Null ids become empty strings, which later mean no view, no table or the current page's store; a
// null or empty key column becomes "ID".
QVOWnDynamic::QVOWnDynamic(QVOAppCgi* app, const char* view_id, const char* template_name,
                           const char* table_id, const char* store_page, const char* key_column)
    : QVOWn(app, template_name),
      view_id_(OrEmpty(view_id)),
      table_id_(OrEmpty(table_id)),
      key_column_(key_column != nullptr && key_column[0] != '\0' ? key_column : "ID"),
      store_page_(OrEmpty(store_page)) {}

QVOWnDynamic::~QVOWnDynamic() = default;

// The store has to be open before the flags are read. Any non-empty value sets a flag, so "0" in
// "confirm" makes Confirmed() true.
int QVOWnDynamic::Prepare() {
  int rc = OpenStore();
  if (rc != 0) return rc;
  confirm_ = StoreText("confirm")[0] != '\0';
  confirm2_ = StoreText("confirm2")[0] != '\0';
  return 0;
}

// The base is released first, then the data record and dictionaries, then the store; 0 is returned
// whatever happens.
int QVOWnDynamic::Release() {
  QVOWn::Release();
  ReleaseAccess();
  CloseStore();
  return 0;
}

// Each step runs only when the one before returned 0, and the first failing code is logged and
// returned.
int QVOWnDynamic::Open(DovNUTemplateToOutput* renderer) {
  if (App() == nullptr || App()->GetConnection() == nullptr) {
    QVO_LOG_LINE("[%s:%d] app=[%d]", App() != nullptr);
    return kWnErrNoApplication;
  }
  int rc = CheckAccess(false);
  if (rc == 0) rc = QVOWn::Open(renderer);
  if (rc == 0) rc = OpenMore();
  if (rc == 0) rc = OpenData();
  if (rc == 0) rc = MapColumns();
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
  return rc;
}

int QVOWnDynamic::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = 0;
  if (menu_reload_) rc = StoreValue(renderer, "menureload", StoreText("menureload"), 1);
  if (rc == 0 && !temporary_name_.empty()) {
    rc = StoreValue(renderer, "tmpnm", temporary_name_.c_str(), 0);
  }
  if (rc != 0) return rc;
  return QVOWn::SetPageValues(renderer);
}

// With temporary name "12", "pg=a" becomes "tmpnm=12&pg=a" and an empty query becomes "tmpnm=12".
std::string QVOWnDynamic::WithTemporaryName(const std::string& query) const {
  if (temporary_name_.empty()) return query;
  std::string prefixed = "tmpnm=" + temporary_name_;
  if (!query.empty()) prefixed += "&" + query;
  return prefixed;
}

int QVOWnDynamic::RedirectToPage(const std::string& query) {
  return QVOWn::RedirectToPage(WithTemporaryName(query));
}

int QVOWnDynamic::RedirectWithQuery(const std::string& query) {
  return QVOWn::RedirectWithQuery(WithTemporaryName(query));
}

// Opens the store once per screen; later calls return 0 while store_ is set. The request's "tmpnm"
// is checked before anything is allocated.
int QVOWnDynamic::OpenStore() {
  if (store_ != nullptr) return 0;
  if (App() == nullptr) return kWnErrNoApplication;
  const char* requested = App()->GetParam("tmpnm");
  if (!IsTemporaryName(requested)) {
    QVO_LOG_LINE("[%s:%d] tmpnm=[%s]", requested);
    return kWnErrBadName;
  }
  NUNVList request;
  store_.reset(new (std::nothrow) QVOioParamMgr());
  // A failed nothrow allocation gives kWnErrNoMemory here, but like every Init failure it is
  // logged and reported as kWnErrStore, with store_ reset.
  int rc = store_ == nullptr ? kWnErrNoMemory : App()->Request().ToNVList(&request);
  if (rc == 0) rc = store_->Init(request, store_page_.empty() ? PageName() : store_page_.c_str());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] Init Error=[%d] errno=[%d]", rc, errno);
    store_.reset();
    return kWnErrStore;
  }
  // Without a name in the request, the name kept in the store is used, and it has to pass the same
  // check.
  const char* name =
      requested != nullptr && requested[0] != '\0' ? requested : store_->Get("tmpnm");
  if (!IsTemporaryName(name)) {
    QVO_LOG_LINE("[%s:%d] tmpnm=[%s]", name);
    return kWnErrBadName;
  }
  temporary_name_ = OrEmpty(name);
  return 0;
}

void QVOWnDynamic::CloseStore() { store_.reset(); }

const char* QVOWnDynamic::StoreText(const char* name) const {
  const char* value = store_ != nullptr ? store_->Get(name) : nullptr;
  return value != nullptr ? value : "";
}

// Empty values are skipped. The first value CdDBCheckId rejects empties *ids and returns its code,
// so callers get either every id or none. The pointers are borrowed from the store.
int QVOWnDynamic::StoreIds(const char* name, std::vector<const char*>* ids) const {
  ids->clear();
  std::vector<const char*> values;
  if (store_ != nullptr) store_->GetAll(name, &values);
  for (const char* value : values) {
    if (value == nullptr || value[0] == '\0') continue;
    const int rc = CdDBCheckId(value);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] %s=[%s]", rc, name, value);
      ids->clear();
      return rc;
    }
    ids->push_back(value);
  }
  return 0;
}

// Any non-negative kind counts as already read, so the access kind is fetched from the database at
// most once per screen.
int QVOWnDynamic::ReadTableAccess() {
  if (table_access_ >= 0) return 0;
  return QVOWnReadUserAccess(App()->GetConnection(), table_id_, &table_access_);
}

// require_all_ only ever turns on. After any call with all set, or RequireAllAccess(true), a later
// CheckAccess(false) still demands read, add, modify and delete. An empty table id passes without
// reading anything.
int QVOWnDynamic::CheckAccess(bool all) {
  if (table_id_.empty()) return 0;
  RequireAllAccess(all);
  int rc = ReadTableAccess();
  if (rc != 0) return rc;
  bool granted = CdDBHasRight(table_access_, CdDBRight::kRead);
  if (require_all_) {
    granted = granted && CdDBHasRight(table_access_, CdDBRight::kAdd) &&
              CdDBHasRight(table_access_, CdDBRight::kModify) &&
              CdDBHasRight(table_access_, CdDBRight::kDelete);
  }
  if (!granted) {
    QVO_LOG_LINE("[%s:%d] perm=[%d]", table_access_);
    return kWnErrNoAccess;
  }
  return 0;
}

void QVOWnDynamic::RequireAllAccess(bool all) {
  if (all) require_all_ = true;
}

int QVOWnDynamic::OpenMore() { return 0; }

int QVOWnDynamic::OpenData() {
  int rc = OpenView();
  if (rc == 0) rc = AfterOpen();
  if (rc == 0) rc = SelectRows();
  return rc;
}

int QVOWnDynamic::MapColumns() {
  // Uses the same dictionary choice as Dictionary(). Each row is reset to -1 first, so a missing
  // data record, an empty NAME_A or a name the record lacks leaves the row unmapped. ColumnHook
  // runs for each row in order, and its first non-zero status stops the loop.
  std::vector<QVOWnDictColumn>& dictionary = has_view_columns_ ? view_columns_ : table_columns_;
  for (size_t row = 0; row < dictionary.size(); ++row) {
    QVOWnDictColumn& dict = dictionary[row];
    dict.data_index = -1;
    if (data_ != nullptr && !dict.NameA().empty()) {
      const int index = data_->GetColumnIndex(dict.NameA().c_str());
      dict.data_index = index >= 0 ? index : -1;
    }
    const int rc = ColumnHook(static_cast<int>(row));
    if (rc != 0) return rc;
  }
  return 0;
}

int QVOWnDynamic::ColumnHook(int /*row*/) { return 0; }

// has_view_columns_ is set only after the view's columns were read, so a failure leaves
// Dictionary() on the table's columns. Every failure is reported as kWnErrDbSelect.
int QVOWnDynamic::OpenView() {
  if (view_id_.empty()) return OpenTable();
  std::unique_ptr<CdSysDBViewCol> columns;
  int rc = App()->CreateViewAccess(view_id_.c_str(), &data_, &columns, nullptr, nullptr);
  if (rc == 0) rc = FindDictColumns(*columns, true, &view_columns_);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s]", rc, view_id_.c_str());
    return kWnErrDbSelect;
  }
  has_view_columns_ = true;
  return 0;
}

int QVOWnDynamic::OpenTable() {
  std::unique_ptr<CdSysDBColumn> columns;
  // A data record that is already set (SetDataRecord) is kept: a null slot is passed, and only the
  // column dictionary is read.
  std::unique_ptr<CdSysDBDynamic>* data = data_ == nullptr ? &data_ : nullptr;
  int rc = App()->CreateTableAccess(table_id_.c_str(), data, &columns);
  if (rc == 0) rc = FindDictColumns(*columns, false, &table_columns_);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, table_id_.c_str());
    return kWnErrDbSelect;
  }
  return 0;
}

const std::vector<QVOWnDictColumn>& QVOWnDynamic::Dictionary() const {
  return has_view_columns_ ? view_columns_ : table_columns_;
}

void QVOWnDynamic::ReleaseAccess() {
  data_.reset();
  view_columns_.clear();
  table_columns_.clear();
  has_view_columns_ = false;
}

int QVOWnDynamic::AfterOpen() { return 0; }

// A missing data record gives kWnErrArgument, which is logged together with the connection's error
// and then returned as kWnErrSelectRows.
int QVOWnDynamic::SelectRows() {
  CdDBConnection* connection = App()->GetConnection();
  const int rc = data_ == nullptr ? kWnErrArgument : data_->SelectAll(connection, nullptr);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] vid=[%s] db=[%d:%s]", rc, view_id_.c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrSelectRows;
  }
  return 0;
}

// Each dictionary field's cursor column is looked up once, and a field the cursor lacks is skipped
// on every row. Cursor rows are numbered from 1. An empty cursor gives an empty dictionary and 0.
// Each row needs a COLUMN_ID and a NAME_A. An unknown COLUMN_TYPE leaves type null, to be refused
// later by ReadColumnField or FillRecord.
int QVOWnDynamic::FindDictColumns(const CdDB& rows, bool display_flags,
                                  std::vector<QVOWnDictColumn>* columns) {
  columns->clear();
  if (rows.GetRowCount() == 0) return 0;
  int indices[kCdColumnFieldCount];
  for (int field = 0; field < kCdColumnFieldCount; ++field) {
    indices[field] = rows.GetColumnIndex(CdColumn::FieldName(static_cast<CdColumnField>(field)));
  }
  const int flag_index = display_flags ? rows.GetColumnIndex("COLVIEW") : -1;
  if (display_flags && flag_index < 0) {
    QVO_LOG_LINE("[%s:%d] col=[COLVIEW]");
    return kWnErrColumn;
  }
  for (int row = 1; row <= rows.GetRowCount(); ++row) {
    QVOWnDictColumn dict;
    for (int field = 0; field < kCdColumnFieldCount; ++field) {
      // Dates and the order of a column are not part of every cursor.
      if (indices[field] < 0) continue;
      const char* value = nullptr;
      if (rows.GetValue(row, indices[field], &value) != 0) {
        QVO_LOG_LINE("[%s:%d] row=[%d] col=[%d]", row, field);
        return kWnErrColumn;
      }
      dict.column.Set(static_cast<CdColumnField>(field), value);
    }
    if (dict.column.Get(CdColumnField::kColumnId).empty() || dict.NameA().empty()) {
      QVO_LOG_LINE("[%s:%d] row=[%d] no COLUMN_ID or NAME_A", row);
      return kWnErrColumn;
    }
    if (flag_index >= 0) {
      const char* flag = nullptr;
      if (rows.GetValue(row, flag_index, &flag) != 0) return kWnErrColumn;
      dict.display_flag = OrEmpty(flag);
    }
    dict.type = CdFindColumnType(dict.column.ColumnType());
    columns->push_back(std::move(dict));
  }
  return 0;
}

// raw appends NAME unchanged. Otherwise only NAME goes through Text, while before and after are
// appended as they are. A failed HTML writer is reported as kWnErrNoMemory.
int QVOWnDynamic::WriteCaption(int row, const char* before, const char* after, bool raw,
                               std::string* out) const {
  const std::vector<QVOWnDictColumn>& dictionary = Dictionary();
  if (row < 0 || static_cast<size_t>(row) >= dictionary.size()) {
    QVO_LOG_LINE("[%s:%d] row=[%d]", row);
    return kWnErrColumn;
  }
  const std::string& name = dictionary[row].column.Get(CdColumnField::kName);
  if (raw) {
    out->append(name);
    return 0;
  }
  QVOWnHtml html(out);
  html.Raw(OrEmpty(before)).Text(name).Raw(OrEmpty(after));
  return html.status() == 0 ? 0 : kWnErrNoMemory;
}

// With a view, row must be a valid index into view_columns_: no range check is made here.
bool QVOWnDynamic::IsShown(int row) const {
  if (!has_view_columns_) return true;
  const std::string& flag = view_columns_[row].display_flag;
  return flag == "1" || flag == "2";
}

// Every failure (no record, bad row, unmapped column, failed read) returns "", so it looks the
// same as an empty value.
const char* QVOWnDynamic::GetValue(int data_row, int row) const {
  const std::vector<QVOWnDictColumn>& dictionary = Dictionary();
  if (data_ == nullptr || row < 0 || static_cast<size_t>(row) >= dictionary.size()) return "";
  const int index = dictionary[row].data_index;
  const char* value = nullptr;
  if (index < 0 || data_->GetValue(data_row, index, &value) != 0) return "";
  return OrEmpty(value);
}

int QVOWnDynamic::ReadField(int row, const char* prefix, const char* suffix, std::string* value,
                            bool* changed) {
  const std::vector<QVOWnDictColumn>& dictionary = Dictionary();
  if (row < 0 || static_cast<size_t>(row) >= dictionary.size() || store_ == nullptr) {
    QVO_LOG_LINE("[%s:%d] row=[%d]", row);
    return kWnErrColumn;
  }
  return ReadColumnField(*store_, dictionary[row], prefix, suffix, value, changed);
}

// The posted field is named prefix plus NAME_A, so "sv_" and "TITLE" read "sv_TITLE", with the
// suffix passed on. The type gets QVOdbUser::HashPassword to apply to password columns.
int QVOWnDynamic::ReadColumnField(const NUParamMgr& store, const QVOWnDictColumn& dict,
                                  const char* prefix, const char* suffix, std::string* value,
                                  bool* changed) {
  if (dict.type == nullptr) {
    QVO_LOG_LINE("[%s:%d] fld=[%s] type=[%s]", dict.NameA().c_str(),
                 dict.column.Get(CdColumnField::kColumnType).c_str());
    return kWnErrFieldRead;
  }
  const int rc = dict.type->ReadPosted(dict.column, OrEmpty(prefix) + dict.NameA(), suffix,
                                       PostedFrom(store), QVOdbUser::HashPassword, value, changed);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] fld=[%s]", rc, dict.NameA().c_str());
    return kWnErrFieldRead;
  }
  return 0;
}

int QVOWnDynamic::WriteField(int row, const char* value, const QVOWnFieldForm& form,
                             std::string* out) {
  const std::vector<QVOWnDictColumn>& dictionary = Dictionary();
  if (row < 0 || static_cast<size_t>(row) >= dictionary.size()) {
    QVO_LOG_LINE("[%s:%d] row=[%d]", row);
    return kWnErrArgument;
  }
  const QVOWnDictColumn& dict = dictionary[row];
  // Only a null value outside search mode takes the type's entry default. initial stays in scope
  // through QVOWnRenderColumn, which reads it through field.value.
  const bool search = form.mode != nullptr && strcmp(form.mode, kWnModeSearch) == 0;
  std::string initial;
  if (value == nullptr && !search && dict.type != nullptr &&
      dict.type->EntryDefault(dict.column, &initial) == 0) {
    value = initial.c_str();
  }
  QVOWnColumnField field;
  field.column = &dict.column;
  field.value = value;
  field.name = OrEmpty(form.prefix) + dict.NameA();
  field.suffix = form.suffix;
  // note points into the dictionary's string, which must not change while the field renders.
  field.note = dict.column.Get(CdColumnField::kNote).c_str();
  field.presentation = form.presentation;
  field.mode = form.mode;
  const int rc = QVOWnRenderColumn(field, out);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] fld=[%s] val=[%s]", rc, field.name.c_str(), OrEmpty(value));
    return kWnErrFieldRender;
  }
  return 0;
}

void QVOWnDynamic::NameTheColumn(const QVOWnDictColumn& dict, int status) {
  // A refused value's message has a place for the name; the others get it appended. A name
  // that cannot be kept leaves the message without it.
  NUString& text =
      status == kWnErrFieldRead ? App()->MessageArgument() : App()->MessageColumnName();
  if (text.Assign(dict.column.Get(CdColumnField::kName).c_str()) != 0) text.Clear();
}

// The rule's own code is kept as the last database error, while the caller gets the generic
// kWnErrFieldRead.
int QVOWnDynamic::RefuseEntry(const QVOWnDictColumn& dict, int code) {
  SetLastDBError(code);
  NameTheColumn(dict, code);
  QVO_LOG_LINE("[%s:%d] ret=[%d] fld=[%s]", code, dict.NameA().c_str());
  return kWnErrFieldRead;
}

// The caller must have checked that dict.type and data_ are non-null. An empty normalized number
// is stored as NULL, but an empty text value stays "".
int QVOWnDynamic::SetRecordValue(const QVOWnDictColumn& dict, const std::string& value) {
  std::string normal;
  int rc = dict.type->Normalize(dict.column, value.c_str(), &normal);
  if (rc != 0) {
    NameTheColumn(dict, kWnErrFieldRead);
    QVO_LOG_LINE("[%s:%d] ret=[%d] fld=[%s]", rc, dict.NameA().c_str());
    return kWnErrFieldRead;
  }
  const char* column = dict.NameA().c_str();
  if (dict.type->IsNumber()) {
    rc = data_->SetValue(column, normal.empty() ? nullptr : normal.c_str());
  } else {
    rc = data_->SetStrValue(column, normal.c_str());
  }
  if (rc != 0) {
    NameTheColumn(dict, kWnErrRecordFill);
    QVO_LOG_LINE("[%s:%d] ret=[%d] key=[%s] val=[%s]", rc, column, normal.c_str());
    return kWnErrRecordFill;
  }
  return 0;
}

// ClearValues comes first, so no value from an earlier fill is written again. Per row the order
// is: IsEditable, refuse a null type, skip system-filled types, note SEQNO, read, check user
// columns, then set only changed values that have an SQL type. A non-empty key marks an existing
// row.
int QVOWnDynamic::FillRecord(const char* prefix, const char* key, const char* suffix,
                             bool* has_seq) {
  if (has_seq != nullptr) *has_seq = false;
  if (data_ == nullptr) return kWnErrNoApplication;
  data_->ClearValues();
  const bool existing_row = key != nullptr && key[0] != '\0';
  const std::vector<QVOWnDictColumn>& dictionary = Dictionary();
  for (size_t row = 0; row < dictionary.size(); ++row) {
    const QVOWnDictColumn& dict = dictionary[row];
    if (!IsEditable(static_cast<int>(row))) continue;
    if (dict.type == nullptr) return RefuseEntry(dict, kCdDBErrColumnType);
    if (dict.type->IsFilledBySystem()) continue;
    // SEQNO is noted before reading, so *has_seq is true even when the value is unchanged or a
    // later row fails.
    if (dict.NameA() == "SEQNO" && has_seq != nullptr) *has_seq = true;
    std::string value;
    bool changed = true;
    int rc = ReadField(static_cast<int>(row), prefix, suffix, &value, &changed);
    if (rc != 0) {
      // rc is kWnErrColumn or kWnErrFieldRead here, which picks the message slot that receives the
      // column's name.
      NameTheColumn(dict, rc);
      return rc;
    }
    // The fixed columns (ids below 1: row id, stamps, updater) are the system's to fill.
    if (dict.column.ColumnId() > 0) {
      rc = dict.type->CheckPosted(dict.column, OrEmpty(prefix) + dict.NameA(), suffix,
                                  PostedFrom(*store_), existing_row);
      if (rc != 0) return RefuseEntry(dict, rc);
    }
    // Files alone (type 16) have no data column: their table holds them.
    if (!changed || dict.type->SqlType() == nullptr) continue;
    rc = SetRecordValue(dict, value);
    if (rc != 0) return rc;
  }
  // Stamped only after every column is set: UPDATE_DATE for an existing row, REGIST_DATE for a new
  // one.
  std::string now;
  int rc = CdSysDB::NowText(&now);
  if (rc == 0) {
    rc = data_->SetStrValue(existing_row ? "UPDATE_DATE" : "REGIST_DATE", now.c_str());
  }
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] date", rc);
    return kWnErrRecordFill;
  }
  return 0;
}

bool QVOWnDynamic::IsEditable(int /*row*/) const { return true; }

// The first pass matches NAME_A exactly. If that fails and the name starts with "sv_" or "ds_",
// the second pass strips those 3 characters: "sv_TITLE" then matches TITLE. Any other prefix ends
// the search with -1.
int QVOWnDynamic::FindFieldRow(const char* name) const {
  if (name == nullptr) return -1;
  const std::vector<QVOWnDictColumn>& dictionary = Dictionary();
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      if (strncmp(name, "sv_", 3) != 0 && strncmp(name, "ds_", 3) != 0) break;
      name += 3;
    }
    for (size_t row = 0; row < dictionary.size(); ++row) {
      if (dictionary[row].NameA() == name) return static_cast<int>(row);
    }
  }
  return -1;
}
