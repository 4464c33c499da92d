/*
 * Sends a stored file of the user's attachment work area. The file is opened first; then the set's
 * list is loaded and searched by FindEntry. Only after that do the header and the bytes of the
 * already opened descriptor go out, so the bytes sent are those of the file opened before the list
 * was checked.
 */
#include "qvorefer/ReferWorkArea.h"

#include "nu/NUStatus.h"
#include "nu/NUString.h"
#include "nu/NUUniqueFd.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjAttach.h"
#include "qvorefer/QVOReferStatus.h"
#include "qvorefer/ReferOpenInside.h"
#include "qvorefer/ReferSend.h"

namespace {

// The entry of the set whose stored file is `stored_name`; -10153 when none is.
int FindEntry(const QVOioObjAttach& store, const std::string& stored_name, QVOAttachEntry* entry) {
  int number = 0;
  // NextNumber is asked from 0 and then from each number it returns; kQVOErrNoMoreAttach ends the
  // walk as not found.
  for (;;) {
    int found = 0;
    const int rc = store.NextNumber(number, &found, entry);
    if (rc == kQVOErrNoMoreAttach) return kReferErrNotFound;
    if (rc != 0) return rc;
    if (entry->stored_name.Str() == stored_name) return 0;
    number = found;
  }
}

}  // namespace

int ReferSendWorkAreaFile(const QVOReferPath& path) {
  NUString temp;
  int rc = QVOCurrentTempDir(&temp, false);
  if (rc != 0) return rc;
  NUUniqueFd file;
  long long size = 0;
  rc = ReferOpenInside(temp.Str(), {"att" + path.area, path.set_key, path.stored_name}, &file,
                       &size);
  if (rc != 0) return rc;
  QVOioObjAttach store;
  if (store.SetArea(path.area.c_str()) != 0) return kQVOErrReferPath;
  rc = store.Load(path.set_key.c_str());
  if (rc == kNUErrMissing) return kReferErrNotFound;
  if (rc == kQVOErrAttachKey) return kQVOErrReferPath;
  if (rc != 0) return rc;
  QVOAttachEntry entry;
  rc = FindEntry(store, path.stored_name, &entry);
  if (rc != 0) return rc;
  // The stored name stands in when the entry has no shown name.
  rc = ReferSendHeader(entry.content_type.CStr(), entry.shown_name.CStr(), path.stored_name.c_str(),
                       size);
  if (rc != 0) return rc;
  return ReferSendFile(file.Get(), size);
}
