#ifndef QVO_QVOWN_QVOWNDYNAMIC_H_
#define QVO_QVOWN_QVOWNDYNAMIC_H_

#include <memory>
#include <string>
#include <vector>

#include "cddb/CdColumn.h"
#include "cddb/CdColumnType.h"
#include "cddb/CdDBRight.h"
#include "cddb/CdSysDBDynamic.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWn.h"

class CdDB;

// One row of a screen's column dictionary: the column's definition, its display flag (the
// COLVIEW of a view's list column; empty without a view), its type object (null for an
// unknown COLUMN_TYPE) and the index of its column in the data record (-1: not there).
struct QVOWnDictColumn {
  CdColumn column;
  std::string display_flag;
  const CdColumnType* type = nullptr;
  int data_index = -1;

  const std::string& NameA() const { return column.Get(CdColumnField::kNameA); }
};

// How WriteField writes one field.
struct QVOWnFieldForm {
  const char* prefix = "sv_";      // the field name is the prefix and NAME_A
  const char* suffix = nullptr;    // appended as "_suffix" (the row key of a list row)
  const char* mode = nullptr;      // kWnMode...; "search" writes the search form
  const char* presentation = "2";  // "2" an input, anything else a display
};

// The base of the screens whose fields come from the column dictionary of a user table or of
// a saved view: the list, detail, input and search screens. It owns the table's data record,
// the dictionary, the map from dictionary rows to data columns and the page's parameter
// store, in which form values survive between requests.
//
// Dictionary rows are numbered from 0 here. Statuses: those of QVOWn and qvown/QVOWnStatus.h.
class QVOWnDynamic : public QVOWn {
 public:
  // view_id, table_id, store_page and key_column may be null or empty: no view, no table, the
  // current page's store, "ID".
  QVOWnDynamic(QVOAppCgi* app, const char* view_id, const char* template_name, const char* table_id,
               const char* store_page, const char* key_column);
  ~QVOWnDynamic() override;

  // Opens the store and reads the confirmation flags from "confirm" and "confirm2".
  [[nodiscard]] int Prepare() override;
  // Frees the store, the data and the dictionary.
  int Release() override;
  // CheckAccess(false), the module record, OpenMore, OpenData and MapColumns.
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // "menureload" from the store when the menu reload flag is set; "tmpnm" when there is one.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // Both put "tmpnm=<name>" in front of the query when a temporary name is set.
  [[nodiscard]] int RedirectToPage(const std::string& query) override;
  [[nodiscard]] int RedirectWithQuery(const std::string& query) override;

  // The page's store for the store page, once per screen. A "tmpnm" of the request (or else
  // of the store) must be empty or a whole number of at most 25 characters (-20013).
  // -20017 (logged) when the store cannot be opened.
  [[nodiscard]] virtual int OpenStore();
  virtual void CloseStore();
  // The login user's access kind on the table (255 for administrators): it must grant
  // reading, and with `all` (or RequireAllAccess) adding, modifying and deleting as well.
  // Nothing to check without a table. -20018 (logged) when the kind cannot be read, -20025
  // (logged) when it does not grant what is required.
  [[nodiscard]] virtual int CheckAccess(bool all);
  virtual void RequireAllAccess(bool all);
  // A hook for subclasses, run after the module record is open; 0 here.
  [[nodiscard]] virtual int OpenMore();
  // OpenView, AfterOpen and SelectRows.
  [[nodiscard]] virtual int OpenData();
  // Maps every dictionary row to its data column and calls ColumnHook for each.
  [[nodiscard]] virtual int MapColumns();
  [[nodiscard]] virtual int ColumnHook(int row);
  // The data record and the list columns of the view (no view: the table's, OpenTable).
  // -20018 (logged) when they cannot be read.
  [[nodiscard]] virtual int OpenView();
  // The data record and the column dictionary of the table. -20018 (logged).
  [[nodiscard]] virtual int OpenTable();
  // The view's list columns when there are any, else the table's columns.
  const std::vector<QVOWnDictColumn>& Dictionary() const;
  // Hands back the data record and both dictionaries.
  virtual void ReleaseAccess();
  // Hooks between opening and selecting; 0 here.
  [[nodiscard]] virtual int AfterOpen();
  // Selects every row of the data record. -20040 (logged) on failure.
  [[nodiscard]] virtual int SelectRows();

  // Appends the column's NAME: raw as it is, or HTML-escaped between `before` and `after`.
  [[nodiscard]] virtual int WriteCaption(int row, const char* before, const char* after, bool raw,
                                         std::string* out) const;
  // True without a view; with one, when the row's display flag is "1" or "2".
  virtual bool IsShown(int row) const;
  // The value of a data row in the column of a dictionary row; "" for an unmapped column.
  virtual const char* GetValue(int data_row, int row) const;
  // Reads one posted field back through the column type (the store holds this request's
  // values). *changed is false when the stored value is to stay. -20022 without the row,
  // -20036 (logged) when the type refuses the value.
  [[nodiscard]] virtual int ReadField(int row, const char* prefix, const char* suffix,
                                      std::string* value, bool* changed);
  // Reads a column's field from any page's store (the search values of a list). -20036
  // (logged) when the type refuses the value.
  [[nodiscard]] static int ReadColumnField(const NUParamMgr& store, const QVOWnDictColumn& dict,
                                           const char* prefix, const char* suffix,
                                           std::string* value, bool* changed);
  // Appends one field. value null: a new row's default (none in search mode). -20001 without
  // a dictionary row, -20035 (logged) when the column cannot be rendered.
  [[nodiscard]] virtual int WriteField(int row, const char* value, const QVOWnFieldForm& form,
                                       std::string* out);
  // Sets the data record's values from the posted fields of every dictionary row that
  // IsEditable allows: numbers bare (NULL when empty), everything else as text. Each user
  // column's fields are checked first (CheckPosted; a key means an existing row), and a
  // COLUMN_TYPE without a type object is refused. With a key UPDATE_DATE is set to now, else
  // REGIST_DATE. *has_seq (may be null) tells that a SEQNO column was filled. -20036 (the
  // column's NAME handed to the message) for a refused value, a failed check's code kept as
  // the last database error; -20029 (logged) when a value cannot be set.
  [[nodiscard]] virtual int FillRecord(const char* prefix, const char* key, const char* suffix,
                                       bool* has_seq);
  // True when FillRecord takes the dictionary row's field: every row here.
  virtual bool IsEditable(int row) const;

  // The dictionary row of a form field name: NAME_A as it is, or after "sv_" / "ds_"; -1.
  int FindFieldRow(const char* name) const;

 protected:
  // Reads dictionary rows (a column cursor with the dictionary's columns, and COLVIEW when
  // display_flags is set) into *columns. -20022 (logged) when a column is missing.
  [[nodiscard]] static int FindDictColumns(const CdDB& rows, bool display_flags,
                                           std::vector<QVOWnDictColumn>* columns);

  // Hands the column's NAME to the message screen of `status`.
  void NameTheColumn(const QVOWnDictColumn& dict, int status);
  const std::string& ViewId() const { return view_id_; }
  const std::string& TableId() const { return table_id_; }
  void SetTableId(const char* table_id) { table_id_ = table_id != nullptr ? table_id : ""; }
  const std::string& StorePage() const { return store_page_; }
  QVOioParamMgr* Store() const { return store_.get(); }
  // The store's value of a name, or "".
  const char* StoreText(const char* name) const;
  // The non-empty values of a name in the store (borrowed until the store changes), each an
  // id: they may go into SQL. CdDBCheckId's status (logged, *ids empty) otherwise.
  [[nodiscard]] int StoreIds(const char* name, std::vector<const char*>* ids) const;
  CdSysDBDynamic* DataRecord() const { return data_.get(); }
  void SetDataRecord(std::unique_ptr<CdSysDBDynamic> data) { data_ = std::move(data); }
  std::vector<QVOWnDictColumn>* ViewColumns() { return &view_columns_; }
  std::vector<QVOWnDictColumn>* TableColumns() { return &table_columns_; }
  bool HasViewColumns() const { return has_view_columns_; }
  void SetHasViewColumns(bool has) { has_view_columns_ = has; }
  // The access kind read by CheckAccess (or AccessKind), -1 before.
  int TableAccess() const { return table_access_; }
  // Reads the login user's access kind on the table into TableAccess. -20011 without a login
  // user, -20018 (logged) when it cannot be read.
  [[nodiscard]] int ReadTableAccess();
  bool Confirmed() const { return confirm_; }
  bool Confirmed2() const { return confirm2_; }
  void SetMenuReload(bool on) { menu_reload_ = on; }
  bool MenuReload() const { return menu_reload_; }
  const std::string& TemporaryName() const { return temporary_name_; }

 private:
  // The query with "tmpnm=<name>" in front when a temporary name is set.
  std::string WithTemporaryName(const std::string& query) const;
  // Refuses a column's entered value with the detail code of the rule it breaks: the error
  // response shows that code's message with the column's NAME. -20036.
  int RefuseEntry(const QVOWnDictColumn& dict, int code);
  // Sets one column of the data record from a read value.
  int SetRecordValue(const QVOWnDictColumn& dict, const std::string& value);

  std::string view_id_;
  std::string table_id_;
  std::string key_column_;
  std::string store_page_;
  std::unique_ptr<CdSysDBDynamic> data_;
  std::vector<QVOWnDictColumn> view_columns_;
  std::vector<QVOWnDictColumn> table_columns_;
  bool has_view_columns_ = false;
  std::unique_ptr<QVOioParamMgr> store_;
  bool confirm_ = false;
  bool confirm2_ = false;
  bool require_all_ = false;
  int table_access_ = -1;
  bool menu_reload_ = false;
  std::string temporary_name_;
};

#endif  // QVO_QVOWN_QVOWNDYNAMIC_H_
