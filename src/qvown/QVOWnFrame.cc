#include "qvown/QVOWnFrame.h"

#include <string>

#include "cddb/CdSysTables.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnStatus.h"

namespace {

// The request's "frmmain" value, or null when it is missing, empty or holds a control
// character: a line break must not reach the page.
const char* MainQuery(const QVOAppCgi& app) {
  const char* value = app.GetParam("frmmain");
  if (value == nullptr || value[0] == '\0') return nullptr;
  for (const char* p = value; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x20 || byte == 0x7f) return nullptr;
  }
  return value;
}

}  // namespace

QVOWnFrame::QVOWnFrame(QVOAppCgi* app, const char* head_page, const char* menu_page,
                       const char* main_page, bool scroll, bool initial)
    : QVOWn(app, "qvoframe.html"),
      head_page_(head_page),
      menu_page_(menu_page),
      main_page_(main_page),
      scroll_(scroll),
      initial_(initial) {}

QVOWnFrame::~QVOWnFrame() = default;

int QVOWnFrame::Run() {
  const int rc = ShowPage();
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
  return rc;
}

int QVOWnFrame::Open(DovNUTemplateToOutput* renderer) {
  const int rc = OpenSystemRecord(&system_record_);
  if (rc != 0) return rc;
  return StoreValue(renderer, "oname",
                    QVOWnRowText(system_record_.get(), 1, kCdSysSettingsOrgColumn), 1);
}

int QVOWnFrame::WriteStyle(DovNUTemplateToOutput* /*renderer*/) { return 0; }

int QVOWnFrame::SetPageValues(DovNUTemplateToOutput* renderer) {
  if (head_page_ == nullptr || App() == nullptr) {
    QVO_LOG_LINE("[%s:%d] head=[%d] app=[%d]", head_page_ != nullptr, App() != nullptr);
    return kWnErrArgument;
  }
  const std::string program = ProgramName();
  int rc = StoreValue(renderer, "frmhd", (program + "?pg=" + head_page_).c_str(), 0);
  if (rc == 0 && menu_page_ != nullptr) {
    const std::string menu = program + "?pg=" + menu_page_ + (initial_ ? "&init=1" : "");
    rc = StoreValue(renderer, "frmmenu", menu.c_str(), 0);
    if (rc == 0) rc = StoreValue(renderer, "hscroll", scroll_ ? "" : "SCROLLING=\"no\"", 0);
  }
  if (rc != 0) return rc;
  // The request's query always follows this program's own name, so the pane stays inside
  // the installation; it is escaped for the attribute it lands in.
  const char* query = MainQuery(*App());
  if (query != nullptr) return StoreValue(renderer, "frmmain", (program + "?" + query).c_str(), 1);
  if (main_page_ == nullptr) return 0;
  return StoreValue(renderer, "frmmain", (program + "?pg=" + main_page_ + "&init=1").c_str(), 0);
}
