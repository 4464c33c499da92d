#ifndef QVO_QVOBASE_QVOIOPARAMMGR_H_
#define QVO_QVOBASE_QVOIOPARAMMGR_H_

#include "nu/NUFileIO.h"
#include "nu/NUNVList.h"
#include "nu/NUParamMgr.h"
#include "nu/NUString.h"

// The parameter store of a page for the current user: the file "tmp" + suffix in the user's
// temporary directory, written through the store's own locked writer.
class QVOioParamMgr : public NUParamMgr {
 public:
  // Opens the store named by `suffix` (usually the page name; null or "" for none) for the
  // decoded request (NUParamMgr::Setup). A "menureload" of "on"
  // (any case) is merged as the empty text. An "init" request also deletes the page's
  // attachment work directory (temporary directory + "att" + suffix) and the file of the
  // store path + "usersel". Results: -10001 for a suffix with "/" or "..", or when the
  // request cannot be copied; -10017 when the store's lock is busy; other failures of the
  // directory or of Setup as returned (logged).
  [[nodiscard]] int Init(const NUNVList& request, const char* suffix);

 protected:
  // The directory of the store: the user's temporary directory, with "/".
  [[nodiscard]] virtual int GetStoreDir(NUString* directory);

 private:
  NUFileIO writer_;
};

#endif  // QVO_QVOBASE_QVOIOPARAMMGR_H_
