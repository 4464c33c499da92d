#include "qvobase/QVOioParamMgr.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "nu/NUStatus.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"

int QVOioParamMgr::GetStoreDir(NUString* directory) { return QVOCurrentTempDir(directory, true); }

int QVOioParamMgr::Init(const NUNVList& request, const char* suffix) {
  if (suffix == nullptr) suffix = "";
  if (!QVOIsPlainName(suffix)) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] sfx=[%s]", kQVOErrArgument, suffix);
    return kQVOErrArgument;
  }
  NUString directory;
  int rc = GetStoreDir(&directory);
  if (rc != kNUOk) return rc;
  NUString path;
  rc = path.Format("%s%s%s", directory.CStr(), "tmp", suffix);
  if (rc != kNUOk) return rc;

  // "menureload=on" asks this one response to reload the menu; the store must not repeat it.
  const NUNVList* parameters = &request;
  std::unique_ptr<NUNVList> copy;
  const char* reload = nullptr;
  if (request.Find("menureload", &reload) == 1 && reload != nullptr &&
      strcasecmp(reload, "on") == 0) {
    copy = request.Clone();
    rc = copy == nullptr ? kNUListErrMemory : copy->SetValueByName("menureload", "", 0);
    if (rc < 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
      return kQVOErrArgument;
    }
    parameters = copy.get();
  }

  // A page's choices are working state: a crash may lose the last one, a disk wait on every
  // page that changes them costs more than that.
  writer_.SetSync(false);
  rc = Setup(*parameters, path.CStr(), &writer_);
  if (rc != kNUOk) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d] path=[%s]", rc, errno, path.CStr());
    return rc == kNUErrLockBusy ? kQVOErrStoreBusy : rc;
  }

  if (IsInit()) {
    // Leftovers of the page's previous use: attachments being entered and the user pop-up.
    std::error_code ignored;
    std::filesystem::remove_all(directory.Str() + "att" + suffix, ignored);
    unlink((path.Str() + "usersel").c_str());
  }
  return kNUOk;
}
