#ifndef QVO_QVOREFER_REFERWORKAREA_H_
#define QVO_QVOREFER_REFERWORKAREA_H_

#include "qvobase/QVOReferPath.h"

// Sends a stored file of the current user's own attachment work area (`path` of the kind
// kWorkArea) with the content type and shown name of its entry in the set's list. The file
// is opened below the user's temporary directory without following links (ReferOpenInside)
// before the list is read; only a file that an entry of the set names as its stored file is
// sent.
//
// 0 when the file was sent. Refusals, with nothing written: -10152 a symbolic link on the
// way, -10153 the file, the set or its entry missing, kQVOErrReferPath an area or key the
// store does not take, the store's Load failures, the temporary directory's failures
// (QVOCurrentTempDir). -10156 when the file cannot be opened, -10157 when it cannot be read or sent
// after the header went out.
[[nodiscard]] int ReferSendWorkAreaFile(const QVOReferPath& path);

#endif  // QVO_QVOREFER_REFERWORKAREA_H_
