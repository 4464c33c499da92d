/*
 * Places a page's parameter store under a page-id subdirectory of the user's temporary directory,
 * making a page id on first use when none was set.
 */
#include "qvobase/QVOioParamMgrPid.h"

#include "nu/NUStatus.h"

int QVOioParamMgrPid::SetPageId(const char* page_id) { return page_id_.Set(page_id); }

int QVOioParamMgrPid::GetStoreDir(NUString* directory) {
  directory->Clear();
  int rc = kNUOk;
  // Without a page id, Set(nullptr) makes a new one, which GetPageId then returns.
  if (page_id_.IsEmpty()) {
    rc = page_id_.Set(nullptr);
    if (rc != kNUOk) return rc;
  }
  NUString page_path;
  rc = page_id_.GetPath(&page_path);
  if (rc != kNUOk) return rc;
  rc = QVOioParamMgr::GetStoreDir(directory);
  if (rc != kNUOk) return rc;
  return directory->Append(page_path.CStr());
}
