#ifndef QVO_QVOBASE_QVOIOOBJATTACHPID_H_
#define QVO_QVOBASE_QVOIOOBJATTACHPID_H_

#include <memory>

#include "nu/NUString.h"
#include "qvobase/QVOPageId.h"
#include "qvobase/QVOioObjAttach.h"

// An attachment store kept in the page-id directory of one use of a page, so that two
// windows entering records never share their attachments.
class QVOioObjAttachPid : public QVOioObjAttach {
 public:
  // The caller's page id (digits, at least 9), or a new one for null or empty; -10001.
  [[nodiscard]] int SetPageId(const char* page_id);
  const char* GetPageId() const { return page_id_.CStr(); }
  // With a page id: the user's temporary directory + the page-id directory + area name +
  // "/"; without one, as the plain store. The page-id path's failure is logged and returned
  // (*directory empty).
  [[nodiscard]] int GetDirectory(NUString* directory) const override;
  // A new empty store of the same page; a failure to give it the page id is logged.
  [[nodiscard]] int CreateLike(std::unique_ptr<QVOioObjAttach>* store) const override;

 private:
  QVOPageId page_id_;
};

#endif  // QVO_QVOBASE_QVOIOOBJATTACHPID_H_
