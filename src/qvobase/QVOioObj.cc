/*
 * Gives suite records their file path. GetFilePath asks the subclass for its kind and directory,
 * passes them to the base list's SetPath, then returns the base's composed path. The default
 * directory is the current settings' data directory.
 */
#include "qvobase/QVOioObj.h"

#include "nu/NUStatus.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"

int QVOioObj::GetFilePath(NUString* path) {
  path->Clear();
  NUString kind;
  int rc = GetKind(&kind);
  if (rc != kNUOk) return rc;
  NUString directory;
  rc = GetDirectory(&directory);
  if (rc != kNUOk) return rc;
  rc = SetPath(kind.CStr(), directory.CStr());
  if (rc != kNUOk) return rc;
  return NUioObjList::GetFilePath(path);
}

int QVOioObj::GetDirectory(NUString* directory) const {
  directory->Clear();
  const QVOSettings* settings = QVOSettings::Current();
  if (settings == nullptr) return kQVOErrNoSettings;
  return directory->Assign(settings->GetDataDir());
}
