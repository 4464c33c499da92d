#ifndef QVO_QVOCDB_QVOWNCDBTIDX_H_
#define QVO_QVOCDB_QVOWNCDBTIDX_H_

#include <memory>
#include <string>

#include "cddb/CdSysDBTable.h"
#include "cddb/CdSysDBView.h"
#include "nu/NUString.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWn.h"

// The table index pane: the user tables that the login user may see, one of which may be
// expanded to show its saved search views. Every link opens the data list in the main
// pane. Which table is expanded is the "sv_cdbtidxexpand" of the data list's store.
class QVOWnCDBTIdx : public QVOWn {
 public:
  explicit QVOWnCDBTIdx(QVOAppCgi* app);
  ~QVOWnCDBTIdx() override;

  // -24001 without a database connection; else ShowPage.
  [[nodiscard]] int Run() override;
  // The module record, the store "cdbdatalist" (-20017), the visible tables, and for an
  // expanded table that is among them its saved views and default view. An expanded id
  // that is not a visible table is ignored; a stopped expanded table gives -24004.
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // The head of the template, one table row per visible table (the expanded one marked
  // current through "current" and followed by its views), then the tail. -24001 without a table
  // cursor, -20022 when a row cannot be read, -20023 when the template cannot be written.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;

  // The SQL list of the login user's groups: one group bare ("g1"), several as ",'g1','g2'"
  // (the caller skips the leading comma), none empty. -20001 without connection or user,
  // -20018 when the memberships cannot be read.
  [[nodiscard]] virtual int GetUserGroupList(const char* user_id, std::string* groups);
  // Selects the user tables (kind "01") that the user may see: every one for
  // administrators, the ones whose access value grants reading for everyone else.
  // -20011 without a login user, -20018 when a query fails, -20022 when a column is missing.
  [[nodiscard]] virtual int LoadTables();
  // Selects the saved search views (kind "3") of a table. -20001 for an empty id, -1108 /
  // -1109 for an id that is too long / not safe, -20018 when the query fails, -20022 when a
  // column is missing.
  [[nodiscard]] virtual int LoadViews(const char* table_id);
  // Writes the rows of the expanded table's views from a second rendering of the template.
  // -24001 without an expanded table or a table cursor.
  [[nodiscard]] virtual int EmitViewRows();

 private:
  // Finds the expanded table among the visible ones and loads its views and default view.
  int OpenExpandedTable();
  // Writes table row `row` of the cursor; *done is set when the rows end there.
  int WriteTableRow(DovNUTemplateToOutput* renderer, int row, bool* done);

  std::unique_ptr<QVOioParamMgr> store_;
  std::string expanded_id_;
  std::unique_ptr<CdSysDBTable> tables_;
  int table_id_column_ = -1;
  int name_column_ = -1;
  std::unique_ptr<CdSysDBView> views_;
  int view_id_column_ = -1;
  int note_column_ = -1;
  NUString default_view_id_;
};

#endif  // QVO_QVOCDB_QVOWNCDBTIDX_H_
