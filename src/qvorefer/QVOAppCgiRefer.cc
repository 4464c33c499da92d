#include "qvorefer/QVOAppCgiRefer.h"

#include <string>

#include "qvobase/QVOReferPath.h"
#include "qvobase/QVOSettings.h"
#include "qvorefer/QVOReferStatus.h"
#include "qvorefer/ReferRequestPath.h"
#include "qvorefer/ReferSavedRow.h"
#include "qvorefer/ReferWorkArea.h"
#include "qvown/QVOWnMessage.h"

int QVOAppCgiRefer::Main() {
  const std::string text = ReferRequestPath(*this);
  QVOReferPath path;
  int rc = QVOParseReferPath(text, &path);
  if (rc == 0) {
    rc = path.kind == QVOReferKind::kWorkArea ? ReferSendWorkAreaFile(path)
                                              : ReferSendSavedFile(GetConnection(), path);
  }
  if (rc == 0) return 0;
  // The path is logged as the request gave it; the log escapes every byte.
  QVO_LOG_LINE("[%s:%d] ret=[%d] fp=[%s]", rc, text.c_str());
  // A cut body is no refusal: the header is out, and a message page would only corrupt it.
  return rc == kReferErrCut ? 0 : rc;
}

int QVOAppCgiRefer::ShowMessageScreen(int code) {
  QVOWnMessage screen(this, code);
  return screen.Run();
}
