#ifndef QVO_QVOCDB_QVOWNCDBTABLELIST_H_
#define QVO_QVOCDB_QVOWNCDBTABLELIST_H_

#include <memory>
#include <string>
#include <vector>

#include "cddb/CdSysDBTable.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWn.h"

// The administrators' list of every user table with its state, for the pages "cdbtbllist"
// (the custom database's own menu) and "cdbsystbllist" (from the system menu). Tables are
// made, deleted (after a confirmation), copied (after the choice of what the copy takes),
// started, stopped and reordered here; each table links to its setting and rename pages.
// Only administrators reach any of it: -20025 for everyone else.
class QVOWnCDBTableList : public QVOWn {
 public:
  explicit QVOWnCDBTableList(QVOAppCgi* app);
  ~QVOWnCDBTableList() override;

  // -20010 without application or connection, -20025 for a user who is not an
  // administrator; a command when a parameter begins with "s_", else the page.
  [[nodiscard]] int Run() override;
  // The page's store (-20002 when it cannot be opened).
  [[nodiscard]] int Prepare() override;
  // The module record and the current table ("sv_tid").
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // On "cdbsystbllist" opened with "init", the index pane reloads with nothing expanded.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // The page of tables: -20018 when they cannot be read, -20022 for a row that cannot be,
  // -20023 when the template cannot be written.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // The buttons. Checked ids come from the request's "ds_ID" values and are checked as ids
  // (-1108, -1109) and as user tables (-20018) before they change anything. 20000 asks for
  // the deletion's confirmation, 24000 for the copy's (with its own page).
  [[nodiscard]] int Command(std::string* query) override;
  // Redirects to the suite's main program ("qvo.exe?" and the query).
  [[nodiscard]] int RedirectWithQuery(const std::string& query) override;

 private:
  // The checked table ids of the request, each one a user table. *ids is empty on failure.
  int CheckedIds(std::vector<std::string>* ids) const;
  // True when the request carries a non-empty "confirm".
  bool Confirmed() const;
  int MoveTables(const std::vector<std::string>& ids, int shift);
  int SetStatus(const std::vector<std::string>& ids, const char* status);
  int DeleteTables(const std::vector<std::string>& ids);
  int CopyTables(const std::vector<std::string>& ids);
  // The paging values for the first row shown, rows per page and number of tables.
  int SetPagingValues(DovNUTemplateToOutput* renderer, int first, int count);
  // One table row, from the block of the current table or of the others.
  int WriteRow(DovNUTemplateToOutput* renderer, int row, int shown);

  std::unique_ptr<QVOioParamMgr> store_;
  std::string current_table_;
  std::unique_ptr<CdSysDBTable> tables_;
};

#endif  // QVO_QVOCDB_QVOWNCDBTABLELIST_H_
