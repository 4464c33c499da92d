#ifndef QVO_QVOWN_QVOWNLISTSEARCH_H_
#define QVO_QVOWN_QVOWNLISTSEARCH_H_

#include <memory>
#include <string>

#include "cddb/CdDBDialect.h"
#include "nu/NUParamMgr.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWnList.h"

// Appends to *sql the condition of one column's search values (from, and to for a range) as
// the search list applies it: text columns match anywhere in the value. The status of
// CdViewAppendCondition; a refused value appends nothing.
[[nodiscard]] int QVOWnSearchCondition(const CdDBDialect& dialect, const QVOWnDictColumn& dict,
                                       const std::string& from, const std::string& to,
                                       std::string* sql);

// A list narrowed by the values that the search screen left in its page's store: every
// column with a value adds one condition, joined with " and ".
class QVOWnListSearch : public QVOWnList {
 public:
  // search_page: the page whose store holds the search values. The page selector is always
  // on and check boxes are off.
  QVOWnListSearch(QVOAppCgi* app, QVOWnListSettings settings, const char* search_page);
  ~QVOWnListSearch() override;

  // Builds the condition from the search page's store and applies it.
  [[nodiscard]] int AfterOpen() override;
  // Appends the condition of one column's values (lower and upper for ranges) to
  // *condition. -20042 (logged, the column's NAME handed to the message) when refused.
  [[nodiscard]] virtual int AddCondition(const QVOWnDictColumn& dict, const std::string& from,
                                         const std::string& to, std::string* condition);
  // Opens the store of the search page into *store with this request's values; an "init"
  // empties it, except on a result list. -20017 (logged).
  [[nodiscard]] virtual int OpenSearchStore(std::unique_ptr<QVOioParamMgr>* store);

 protected:
  // The condition of the search values of the columns, read from `store`: ranges (numbers,
  // dates) as "sv_s" and "sv_e" + NAME_A, other columns as "sv_" + NAME_A. Empty values (a
  // date of blanks reads as empty) add nothing. *condition is replaced.
  [[nodiscard]] int BuildSearchCondition(const NUParamMgr& store,
                                         const std::vector<QVOWnDictColumn>& columns,
                                         std::string* condition);
  const std::string& SearchPage() const { return search_page_; }
  // A result list is opened with "init" right after its search values were stored.
  void SetResultList(bool result_list) { result_list_ = result_list; }

 private:
  std::string search_page_;
  bool result_list_ = false;
};

#endif  // QVO_QVOWN_QVOWNLISTSEARCH_H_
