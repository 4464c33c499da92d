#ifndef QVO_QVOCDB_QVOWNCDBEXPROWS_H_
#define QVO_QVOCDB_QVOWNCDBEXPROWS_H_

#include <string>
#include <vector>

#include "cddb/CdDataPageMark.h"
#include "qvocdb/QVOWnCDBDataList.h"
#include "qvown/QVOWnIndexNumExport.h"

// The rows of a data list page for its export: the list's own table, condition (saved view or
// search values) and sort, read from the list page's store, and of those the rows of the area
// "sv_selarea" names: "1" the checked rows "ds_cdbchkid", "2" the page the list shows
// ("sv_row" and the rows per page), anything else all. Rows are read a page at a time, each
// page sought from where the one before ended.
class QVOWnCDBExpRows : public QVOWnCDBDataList, public QVOWnExportRows {
 public:
  // list_page: the data list page whose store holds the list.
  QVOWnCDBExpRows(QVOAppCgi* app, const char* list_page);
  ~QVOWnCDBExpRows() override;

  // Opens the list as the data list does (its statuses, -20025 without the read right) for the
  // table, reading the data columns named (NAME_A). -20017 when the list holds another table;
  // -1109 for a checked id that is not an id; -20040 when the rows cannot be counted.
  [[nodiscard]] int Start(const std::string& table_id, const std::vector<std::string>& columns);
  [[nodiscard]] int NextRows(const CdDB** rows, int* first, int* last) override;

 private:
  // Narrows the query to the checked rows; *none true when no row is checked.
  int KeepCheckedRows(bool* none);

  int next_row_ = 0;
  int end_row_ = 0;
  int hits_ = 0;
  CdDataPageMark mark_;
  bool has_mark_ = false;
};

#endif  // QVO_QVOCDB_QVOWNCDBEXPROWS_H_
