#ifndef QVO_QVOWN_QVOWNLISTSEARCH_H_
#define QVO_QVOWN_QVOWNLISTSEARCH_H_

#include <memory>
#include <string>

#include "nu/NUParamMgr.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWnList.h"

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
  // Opens the store of the search page into *store. -20017 (logged).
  [[nodiscard]] virtual int OpenSearchStore(std::unique_ptr<QVOioParamMgr>* store);

 protected:
  // The condition of the search values of the columns, read from `store`: ranges (numbers,
  // dates) as "sv_s" and "sv_e" + NAME_A, other columns as "sv_" + NAME_A. Empty values (a
  // date of blanks reads as empty) add nothing. *condition is replaced.
  [[nodiscard]] int BuildSearchCondition(const NUParamMgr& store,
                                         const std::vector<QVOWnDictColumn>& columns,
                                         std::string* condition);
  const std::string& SearchPage() const { return search_page_; }

 private:
  std::string search_page_;
};

#endif  // QVO_QVOWN_QVOWNLISTSEARCH_H_
