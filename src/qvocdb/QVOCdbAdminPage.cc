/*
 * Provides shared entry steps for the table administration pages: one gate that admits only
 * administrators with a connection, and one helper that opens a page's parameter store from the
 * request.
 */
#include "qvocdb/QVOCdbAdminPage.h"

#include <cerrno>
#include <new>

#include "nu/NUNVList.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjApp.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWnStatus.h"

int QVOCdbCheckAdministrator(QVOAppCgi* app) {
  if (app == nullptr || app->GetConnection() == nullptr) {
    QVO_LOG_LINE("[%s:%d] app=[%d]", app != nullptr);
    return kWnErrNoApplication;
  }
  // Access comes from the application settings already loaded; when none are loaded the caller is
  // refused.
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  if (settings == nullptr || !settings->IsAdministrator()) {
    QVO_LOG_LINE("[%s:%d]");
    return kWnErrNoAccess;
  }
  return 0;
}

int QVOCdbOpenPageStore(QVOAppCgi* app, const char* page, std::unique_ptr<QVOioParamMgr>* store) {
  NUNVList request;
  store->reset(new (std::nothrow) QVOioParamMgr());
  // Both a failed allocation and a failed request conversion are reported as kWnErrNoMemory.
  int rc = *store == nullptr ? kWnErrNoMemory : app->Request().ToNVList(&request);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kWnErrNoMemory;
  }
  // On failure *store still holds the unopened object, and the caller decides whether to drop it.
  rc = (*store)->Init(request, page);
  if (rc != 0) QVO_LOG_LINE("[%s:%d] Init Error=[%d] errno=[%d]", rc, errno);
  return rc;
}
