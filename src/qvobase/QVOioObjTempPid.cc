/*
 * Places a temporary record file under a page-id subdirectory of the user's temporary directory,
 * so each use of a page gets its own file.
 */
#include "qvobase/QVOioObjTempPid.h"

#include "nu/NUStatus.h"

int QVOioObjTempPid::SetPageId(const char* page_id) { return page_id_.Set(page_id); }

int QVOioObjTempPid::GetDirectory(NUString* directory) const {
  NUString page_path;
  int rc = page_id_.GetPath(&page_path);
  // The page path is derived first, so a failure leaves the directory empty rather than half
  // built.
  if (rc != kNUOk) {
    directory->Clear();
    return rc;
  }
  rc = QVOioObjTemp::GetDirectory(directory);
  if (rc != kNUOk) return rc;
  return directory->Append(page_path.CStr());
}
