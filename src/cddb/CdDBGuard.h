#ifndef QVO_CDDB_CDDBGUARD_H_
#define QVO_CDDB_CDDBGUARD_H_

#include <new>

#include "cddb/CdDBStatus.h"

// Runs f (returning a status), turning an allocation failure into -1102: the database
// layer answers with statuses and lets no exception out.
template <typename F>
int CdDBGuarded(F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return kCdDBErrNoMemory;
  }
}

// True for a null or empty text.
inline bool CdDBIsEmptyText(const char* text) { return text == nullptr || text[0] == '\0'; }

#endif  // QVO_CDDB_CDDBGUARD_H_
