#ifndef QVO_QVOBASE_QVOIOOBJ_H_
#define QVO_QVOBASE_QVOIOOBJ_H_

#include "nu/NUString.h"
#include "nu/NUioObjList.h"

// A record object of the suite: its file is named by its kind and lies in its directory,
// the data directory unless a subclass says otherwise.
class QVOioObj : public NUioObjList {
 public:
  // Composes the path from GetDirectory and GetKind, then copies it. Their failures are
  // returned (*path empty), or -1 for a path of 1024 bytes or more.
  [[nodiscard]] int GetFilePath(NUString* path) override;
  // The file name of the record.
  [[nodiscard]] virtual int GetKind(NUString* kind) const = 0;
  // The directory of the record file; -10002 without current settings.
  [[nodiscard]] virtual int GetDirectory(NUString* directory) const;
};

#endif  // QVO_QVOBASE_QVOIOOBJ_H_
