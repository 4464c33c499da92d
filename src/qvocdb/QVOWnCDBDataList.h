#ifndef QVO_QVOCDB_QVOWNCDBDATALIST_H_
#define QVO_QVOCDB_QVOWNCDBDATALIST_H_

#include <string>
#include <vector>

#include "qvocdb/QVOCdbViewCondition.h"
#include "qvown/QVOWnListSearch.h"

// The data list: the rows of one user table, a page at a time, for the pages "cdbdatalist"
// (from the table index, optionally narrowed by a saved search view "sv_vid_whe" or listing
// the columns of a view "sv_vid_sel") and "cdbsearchlist" (the search result, with a back
// button). The table is "sv_c_tid". Adding, modifying, deleting and exporting follow the
// login user's access kind on the table; every command checks it again.
class QVOWnCDBDataList : public QVOWnListSearch {
 public:
  // store_page: the list page whose store holds the table, views and sort (null or empty:
  // the current page).
  explicit QVOWnCDBDataList(QVOAppCgi* app, const char* store_page = nullptr);
  ~QVOWnCDBDataList() override;

  // -24001 without a database connection; a command when a parameter begins with "s_", else
  // the page.
  [[nodiscard]] int Run() override;
  // The store, then the table: -20017 without "sv_c_tid", -1108 / -1109 for an id that is too
  // long / not safe, -20018 when the table cannot be read or is not a user table, -20025
  // without the read right, -24004 for a stopped table. The view ids are checked the same way.
  [[nodiscard]] int Prepare() override;
  // The list; a failed select (-20040) becomes -24011.
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // The list columns, once: those of the selected view, else the user's own choice of this
  // session, else the table's base view with its COLVIEW flags ("1" listed, "2" listed and
  // editable in the list). -10001 when called twice, -24002 without a base view, -20018 /
  // -10021 when the columns cannot be read, -20034 when the user's choice cannot be read.
  [[nodiscard]] int OpenView() override;
  // The condition: a saved search view's (which clears the session's search values), else
  // the session's search values.
  [[nodiscard]] int AfterOpen() override;
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // The list, without the "no rows" notice.
  [[nodiscard]] int WriteList(DovNUTemplateToOutput* renderer) override;
  // Neither the list navigation nor the list: the "no rows" notice.
  [[nodiscard]] int SkipList(DovNUTemplateToOutput* renderer) override;
  [[nodiscard]] int Command(std::string* query) override;
  // The check cell and the edit link of a row.
  [[nodiscard]] int RowLink(int data_row, std::string* out) override;
  // Columns editable in the list are inputs named "ds_" + NAME_A + "_" + the row's ID when
  // the user may modify rows.
  [[nodiscard]] int WriteCell(int data_row, int row, std::string* out) override;
  // True for the list columns with COLVIEW "2" that hold a value of their own.
  bool IsEditable(int row) const override;
  // A failed row keeps the rows saved before it.
  [[nodiscard]] int SaveChecks() override;

 private:
  // True when the access kind grants the right.
  bool Has(CdDBRight right) const { return CdDBHasRight(permission_, right); }
  // Reads the table's dictionary row: its NAME and STATUS.
  int ReadTable();
  // Empties the session's stored search values.
  int ClearSearchValues();
  // Loads the list columns of a view (joined with their definitions) into the dictionary.
  int LoadViewColumns(const char* view_id, bool listed_only, bool own_flags);
  // Loads the user's own list columns of this session; -16 when there are none.
  int LoadChosenColumns();
  // Appends "&" when the query holds something, then the text.
  static void AppendQuery(std::string* query, const std::string& text);

  std::string selected_view_;
  std::string where_view_;
  std::string table_name_;
  QVOCdbSavedView saved_view_;
  int permission_ = 0;
  bool columns_loaded_ = false;
};

#endif  // QVO_QVOCDB_QVOWNCDBDATALIST_H_
