#ifndef QVO_QVOBASE_QVOIOOBJTEMPPID_H_
#define QVO_QVOBASE_QVOIOOBJTEMPPID_H_

#include "nu/NUString.h"
#include "qvobase/QVOPageId.h"
#include "qvobase/QVOioObjTemp.h"

// A temporary record file kept in the page-id directory of one use of a page.
class QVOioObjTempPid : public QVOioObjTemp {
 public:
  // The caller's page id (digits, at least 9), or a new one for null or empty; -10001.
  [[nodiscard]] int SetPageId(const char* page_id);
  const char* GetPageId() const { return page_id_.CStr(); }
  // The user's temporary directory + the page-id directory; -10016 before a page id is set.
  [[nodiscard]] int GetDirectory(NUString* directory) const override;

 private:
  QVOPageId page_id_;
};

#endif  // QVO_QVOBASE_QVOIOOBJTEMPPID_H_
