#include "qvocdb/QVOWnCDBMain.h"

#include <cerrno>
#include <string>

#include "cddb/CdColumn.h"
#include "nu/NUNVList.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjApp.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvown/QVOWnStatus.h"

namespace {

// A stored id as it may stand in a URL: letters and digits only, else empty.
std::string PlainId(const char* id) {
  if (id == nullptr || CdColumnCheckTableId(id) != 0) return "";
  return id;
}

}  // namespace

QVOWnCDBMain::QVOWnCDBMain(QVOAppCgi* app) : QVOWn(app, "qvocdbmain.html") {}

QVOWnCDBMain::~QVOWnCDBMain() = default;

int QVOWnCDBMain::Run() {
  if (App() == nullptr || App()->GetConnection() == nullptr) {
    QVO_LOG_LINE("[%s:%d] app=[%d]", App() != nullptr);
    return kCdbErrNoCursor;
  }
  return ShowPage();
}

int QVOWnCDBMain::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWn::SetPageValues(renderer);
  if (rc != 0) return rc;
  NUNVList request;
  QVOioParamMgr store;
  rc = App()->Request().ToNVList(&request);
  if (rc == 0) rc = store.Init(request, "cdbmain");
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kWnErrStore;
  }
  const std::string table_id = PlainId(store.Get("sv_c_tid"));
  const std::string expanded = PlainId(store.Get("sv_cdbtidxexpand"));
  const char* init = store.Get("init");
  // Without a table to jump to both stay empty, so that no placeholder reaches the page.
  std::string url;
  if (init != nullptr && init[0] != '\0' && !table_id.empty()) {
    url = std::string(ProgramName()) + "?pg=cdbtidx&sv_cdbtidxexpand=" + expanded + "&init=1#jmp" +
          table_id;
  }
  rc = StoreValue(renderer, "menureload", url.empty() ? "" : "on", 0);
  if (rc == 0) rc = StoreValue(renderer, "lpg", url.c_str(), 0);
  return rc;
}

int QVOWnCDBMain::WriteBody(DovNUTemplateToOutput* renderer) {
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  const bool administrator = settings != nullptr && settings->IsAdministrator();
  const bool full = settings != nullptr && settings->IsFullAdministrator();
  int rc =
      OutputUpTo(renderer, "<!--admin_s-->", administrator ? "<!--admin_s-->" : "<!--admin_e-->");
  if (rc == 0 && administrator) {
    // The links of pages that need a full administrator are left out for the others.
    rc = OutputUpTo(renderer, "<!--sysmn_s-->", full ? "<!--sysmn_s-->" : "<!--sysmn_e-->");
    if (rc == 0 && full) rc = OutputUpTo(renderer, "<!--sysmn_e-->", "<!--sysmn_e-->");
    if (rc == 0) rc = OutputUpTo(renderer, "<!--admin_e-->", "<!--admin_e-->");
  }
  if (rc != 0) return rc;
  return QVOWn::WriteBody(renderer);
}
