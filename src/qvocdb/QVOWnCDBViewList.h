#ifndef QVO_QVOCDB_QVOWNCDBVIEWLIST_H_
#define QVO_QVOCDB_QVOWNCDBVIEWLIST_H_

#include <memory>
#include <string>
#include <vector>

#include "cddb/CdSysDBView.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWn.h"

// The saved search views (kind "3") of one user table ("sv_c_tid"), a page at a time, for
// the page "cdbviewlist": each view opens the table's data list narrowed by it or its view
// entry; views are made (on the view entry), deleted (after a confirmation) and reordered
// here. Everyone who may read the table may use the page.
class QVOWnCDBViewList : public QVOWn {
 public:
  explicit QVOWnCDBViewList(QVOAppCgi* app);
  ~QVOWnCDBViewList() override;

  // -24001 without a database connection; a command when a parameter begins with "s_", else
  // the page.
  [[nodiscard]] int Run() override;
  // The store (-20017), then the table: -20013 without "sv_c_tid", -1108 / -1109 for an id
  // that is too long / not safe, -20018 when the access or the table cannot be read or it
  // is not a user table, -20025 without the read right, -24004 for a stopped table.
  [[nodiscard]] int Prepare() override;
  // The views, the rows per page and the first row shown ("sv_row").
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // "menureload" and the paging values.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // The page of views: -20022 for a row that cannot be read, -20023 when the template cannot
  // be written.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // The buttons "s_new", "s_up", "s_down", "s_up_d", "s_down_d" and "s_del"; every change
  // reloads the index pane. 20000 asks for the deletion's confirmation.
  [[nodiscard]] int Command(std::string* query) override;

  // Selects the table's saved search views in their order. -20001 without a table, -1108 /
  // -1109 for a table id that is too long / not safe, -20018 when they cannot be read,
  // -20022 when a needed column is missing.
  [[nodiscard]] int LoadViews();
  // Moves the checked views of the table by step places (positive: towards the front).
  // -20022 when a view cannot be read, -20028 when the move fails.
  [[nodiscard]] int MoveViews(int step);
  // Deletes the checked views of the table with their conditions and view columns; ids of
  // other tables' views are left alone. 20000 without "confirm"; -1108 / -1109 for an id
  // that is too long / not safe (nothing is deleted then), -20021 when a view cannot be
  // deleted (those before it are).
  [[nodiscard]] int DeleteViews();

 private:
  // The checked view ids of the request ("ds_ID", several values).
  std::vector<std::string> CheckedIds() const;
  // The view id of a row of the loaded views, or "" when it cannot be read.
  std::string ViewIdAt(int row) const;
  // True when the view id names one of the loaded views.
  bool IsLoaded(const std::string& view_id) const;
  // The move buttons, as HTML.
  std::string UpDownControl() const;
  int WriteRow(DovNUTemplateToOutput* renderer, int row, const std::vector<std::string>& checked);

  std::unique_ptr<QVOioParamMgr> store_;
  std::string table_id_;
  std::unique_ptr<CdSysDBView> views_;
  int view_id_column_ = -1;
  int note_column_ = -1;
  int first_row_ = 0;
  int rows_per_page_ = 100;
};

#endif  // QVO_QVOCDB_QVOWNCDBVIEWLIST_H_
