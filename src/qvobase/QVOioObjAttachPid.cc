/*
 * Places attachments under the page id's own directory inside the user's temporary directory, and
 * gives every new store made from this one the same page id.
 */
#include "qvobase/QVOioObjAttachPid.h"

#include <new>
#include <utility>

#include "nu/NUStatus.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"

int QVOioObjAttachPid::SetPageId(const char* page_id) { return page_id_.Set(page_id); }

int QVOioObjAttachPid::GetDirectory(NUString* directory) const {
  if (page_id_.IsEmpty()) return QVOioObjAttach::GetDirectory(directory);
  directory->Clear();
  NUString page_path;
  int rc = page_id_.GetPath(&page_path);
  if (rc != kNUOk) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  NUString parent;
  rc = QVOCurrentTempDir(&parent, true);
  if (rc != kNUOk) return rc;
  rc = parent.Append(page_path.CStr());
  if (rc != kNUOk) return rc;
  return AreaDirectory(parent.CStr(), directory);
}

int QVOioObjAttachPid::CreateLike(std::unique_ptr<QVOioObjAttach>* store) const {
  std::unique_ptr<QVOioObjAttachPid> like(new (std::nothrow) QVOioObjAttachPid());
  // Emptied before any failure can return, so *store stays null unless the copy got the page id.
  store->reset();
  // The nothrow allocation yields null instead of throwing when memory runs out.
  if (like == nullptr) return kQVOErrArgument;
  int rc = like->SetPageId(page_id_.CStr());
  if (rc != kNUOk) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  *store = std::move(like);
  return kNUOk;
}
