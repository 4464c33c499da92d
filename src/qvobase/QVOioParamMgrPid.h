#ifndef QVO_QVOBASE_QVOIOPARAMMGRPID_H_
#define QVO_QVOBASE_QVOIOPARAMMGRPID_H_

#include "nu/NUString.h"
#include "qvobase/QVOPageId.h"
#include "qvobase/QVOioParamMgr.h"

// A parameter store kept in the page-id directory of one use of a page, so that two uses
// of the same page by one user (two windows) keep separate values.
class QVOioParamMgrPid : public QVOioParamMgr {
 public:
  // The caller's page id (digits, at least 9), or a new one for null or empty; -10001.
  [[nodiscard]] int SetPageId(const char* page_id);
  // The page id; a new one is made by Init when none was set.
  const char* GetPageId() const { return page_id_.CStr(); }

 protected:
  // The user's temporary directory + the page-id directory; -10016 (logged) when the
  // page-id directory cannot be derived.
  [[nodiscard]] int GetStoreDir(NUString* directory) override;

 private:
  QVOPageId page_id_;
};

#endif  // QVO_QVOBASE_QVOIOPARAMMGRPID_H_
