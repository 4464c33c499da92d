#ifndef QVO_QVOCDB_QVOWNCDBSEARCH_H_
#define QVO_QVOCDB_QVOWNCDBSEARCH_H_

#include <string>

#include "qvown/QVOWnSearch.h"

// The search form of a user table ("cdbsearch", table "ds_tid"): OK keeps the search in the
// session's store "cdbsearchtmp" and shows its result on "cdbsearchlist"; back returns to the
// data list. A selection pop-up sends the browser back with the page name alone: the table is
// then the one the form's store keeps.
class QVOWnCDBSearch : public QVOWnSearch {
 public:
  explicit QVOWnCDBSearch(QVOAppCgi* app);
  ~QVOWnCDBSearch() override;

  // -20010 without a database connection; a command when a parameter begins with "s_".
  [[nodiscard]] int Run() override;
  // The table: -20017 without "ds_tid", -1108 / -1109 for an id that is too long / not safe,
  // -20018 when the access kind or the table cannot be read or it is no user table, -20025
  // without the read right, -24004 for a stopped table.
  [[nodiscard]] int Prepare() override;
  // "ds_tid", "ds_vid" (empty: the form has no view) and "tblname".
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // "s_back" returns to the data list of the table; the other buttons as QVOWnSearch.
  [[nodiscard]] int Command(std::string* query) override;

 private:
  std::string table_name_;
};

#endif  // QVO_QVOCDB_QVOWNCDBSEARCH_H_
