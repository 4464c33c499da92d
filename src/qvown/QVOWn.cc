/*
 * Base of the HTML screens of a CGI program. ShowPage runs Prepare and Open, which loads the
 * page's module record for its colour scheme. It then reads the template, writes the head, style,
 * common values, page values and body, and always calls Release. DoCommand handles requests that
 * carry an "s_" parameter: Command builds a query, and the screen answers with a redirect.
 * RunWithDatabase chooses between the two paths. module_record_ is the state that lives from Open
 * to Release.
 */
#include "qvown/QVOWn.h"

#include <cerrno>
#include <new>

#include "cddb/CdSysTables.h"
#include "nu/NUNVList.h"
#include "nu/NUOutput.h"
#include "nu/NUStatus.h"
#include "nu/NUString.h"
#include "qvoapp/QVOApp.h"
#include "qvoappcgi/BrowserTest.h"
#include "qvoappcgi/OutputHeader.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjApp.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnStyle.h"

namespace {

// Charset of the page header, and the META charset when the catalogue gives none.
constexpr const char* kPageCharset = "Shift_JIS";

}  // namespace

// Returns "" for null rows, for a lookup that does not return 1 and for a null value, so callers
// can compare or atoi the result without checks.
const char* QVOWnRowText(const CdDB* rows, int row, const char* column) {
  const char* value = nullptr;
  if (rows == nullptr || rows->GetValueByName(row, column, &value) != 1 || value == nullptr) {
    return "";
  }
  return value;
}

QVOWn::QVOWn(QVOAppCgi* app, const char* template_name) : app_(app) {
  SetTemplateName(template_name);
}

QVOWn::~QVOWn() = default;

int QVOWn::Prepare() { return 0; }

// Drops the module record loaded by Open. ShowPage and DoCommand call this on every path, whatever
// the outcome.
int QVOWn::Release() {
  module_record_.reset();
  return 0;
}

// Each step runs only while rc is still 0, so the first failing status is the one returned and
// logged with the page name. Release runs in every case.
int QVOWn::ShowPage() {
  DovNUTemplateToOutput renderer;
  int rc = Prepare();
  if (rc == 0) rc = Open(&renderer);
  if (rc == 0) {
    rc = renderer.SetFile(TemplatePath(template_name_.CStr()).c_str());
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] tmpl=[%s]", rc, template_name_.CStr());
      rc = kWnErrTemplate;
    }
  }
  if (rc == 0) rc = WriteMeta(&renderer);
  if (rc == 0) rc = WriteStyle(&renderer);
  if (rc == 0) rc = SetCommonValues(&renderer);
  if (rc == 0) rc = SetPageValues(&renderer);
  if (rc == 0) rc = WriteBody(&renderer);
  Release();
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d] page=[%s]", rc, PageName());
  return rc;
}

// Without a connection this fails before anything is written. A page with no module id keeps no
// record, and its scheme is then judged from empty text.
int QVOWn::Open(DovNUTemplateToOutput* /*renderer*/) {
  CdDBConnection* connection = app_ != nullptr ? app_->GetConnection() : nullptr;
  if (connection == nullptr) {
    QVO_LOG_LINE("[%s:%d] app=[%d]", app_ != nullptr);
    return kWnErrNoApplication;
  }
  const char* module_id = QVOWnModuleId(PageName());
  if (module_id == nullptr) return 0;
  // A nothrow allocation, so running out of memory is reported as kWnErrNoMemory rather than
  // thrown.
  std::unique_ptr<CdSysDBDynamic> record(new (std::nothrow) CdSysDBDynamic(
      kCdDBTablePrefix, connection->Dialect(), nullptr, kCdSysModuleTableId));
  if (record == nullptr) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kWnErrNoMemory;
  }
  const int rc = record->SelectByKey(connection, module_id, "ID", true);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] id=[%s] db=[%d:%s]", rc, module_id, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  module_record_ = std::move(record);
  return 0;
}

int QVOWn::WriteMeta(DovNUTemplateToOutput* renderer) {
  // The head piece is cut before anything is sent: a template that cannot be read leaves
  // the response empty for the error page.
  std::string head;
  int rc = renderer->SetEndMark("<!--meta_s-->");
  if (rc == 0) rc = renderer->Output(&head);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tmpl=[%s]", rc, template_name_.CStr());
    return kWnErrTemplate;
  }
  // Output order: the HTTP header with Shift_JIS, then the cut head bytes unchanged, then one META
  // line.
  rc = OutputPageHeader(kPageCharset);
  if (rc == 0) rc = OutputBytes(head.data(), head.size());
  // This program has no language setting, so a catalogue without the charset means the
  // pages' own Shift_JIS.
  const char* charset = GetText("commetacharset");
  if (rc == 0) {
    rc = Output("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=%s\">\n",
                charset != nullptr ? charset : kPageCharset);
  }
  // Clearing the end mark lets later reads run on past it. StartAfter then skips to
  // "<!--meta_e-->", so the template's own meta block is left out and the META line above stands
  // in its place.
  if (rc == 0) rc = renderer->SetEndMark(nullptr);
  // Written logs any nonzero status and turns it into kWnErrTemplate.
  rc = Written(rc);
  if (rc != 0) return rc;
  return StartAfter(renderer, "<!--meta_e-->");
}

int QVOWn::WriteStyle(DovNUTemplateToOutput* renderer) {
  // The template is copied up to "<!--css_s-->" and resumes after "<!--css_e-->"; the generated
  // style sheet fills the gap. Its second argument is true only for MSIE that is not Opera.
  int rc = OutputUpTo(renderer, "<!--css_s-->", "<!--css_e-->");
  if (rc != 0) return rc;
  return Written(QVOWnWriteStyleSheet(ColourScheme(), IsMsie() && !IsOpera()));
}

int QVOWn::SetCommonValues(DovNUTemplateToOutput* renderer) {
  const std::string scheme = SchemeFolder();
  const char* constname = GetText("comconstname");
  const char* csmconstname = GetText("comcsmconstname");
  int rc = StoreValue(renderer, "form", ProgramName(), 0);
  if (rc == 0) rc = StoreValue(renderer, "cginm", ProgramName(), 0);
  // The page name comes from the request and reaches the message screen of an unknown page.
  if (rc == 0) rc = StoreValue(renderer, "cmd", PageName(), 1);
  if (rc == 0) rc = StoreValue(renderer, "constname", constname, 0);
  if (rc == 0) rc = StoreValue(renderer, "csmconstname", csmconstname, 0);
  if (rc == 0) rc = StoreValue(renderer, "cno", scheme.c_str(), 0);
  if (rc == 0) rc = StoreValue(renderer, "cgiext", ".exe", 0);
  return rc;
}

int QVOWn::SetPageValues(DovNUTemplateToOutput* /*renderer*/) { return 0; }

// No end mark: the rest of the template is written.
int QVOWn::WriteBody(DovNUTemplateToOutput* renderer) {
  return OutputUpTo(renderer, nullptr, nullptr);
}

// Command's result decides what happens. 1 redirects to this page with the query, 0 redirects to
// the program with the query alone, and any other value is returned as it is without a redirect.
int QVOWn::DoCommand() {
  std::string query;
  int rc = Prepare();
  if (rc != 0) {
    Release();
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  rc = Command(&query);
  if (rc == 1) {
    rc = RedirectToPage(query);
  } else if (rc == 0) {
    rc = RedirectWithQuery(query);
  }
  Release();
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d] page=[%s]", rc, PageName());
  return rc;
}

// The default builds no query and returns 0, so an unchanged screen redirects to "program?" with
// nothing after it.
int QVOWn::Command(std::string* /*query*/) { return 0; }

int QVOWn::RedirectToPage(const std::string& query) {
  if (app_ == nullptr) {
    QVO_LOG_LINE("[%s:%d] query=[%s]", query.c_str());
    return kWnErrNoApplication;
  }
  // Example: program "x.exe", page "list" and query "id=3" give "x.exe?pg=list&id=3"; an empty
  // query drops the "&id=3" part.
  if (query.empty()) return OutputRedirect("%s?pg=%s", ProgramName(), PageName());
  return OutputRedirect("%s?pg=%s&%s", ProgramName(), PageName(), query.c_str());
}

int QVOWn::RedirectWithQuery(const std::string& query) {
  if (app_ == nullptr) {
    QVO_LOG_LINE("[%s:%d] query=[%s]", query.c_str());
    return kWnErrNoApplication;
  }
  return OutputRedirect("%s?%s", ProgramName(), query.c_str());
}

// The first OPTION of a select list: an empty value labelled with the catalogue text "comselect",
// or with no label when that text is missing.
int QVOWn::WriteEmptyOption() {
  const char* text = GetText("comselect");
  return Output("<OPTION value=\"\">%s\n", text != nullptr ? text : "");
}

// Without a module record (no module id, or after Release) the scheme text is "".
int QVOWn::ColourScheme() const {
  return QVOWnSchemeNumber(PageName(),
                           QVOWnRowText(module_record_.get(), 1, kCdSysModuleSchemeColumn));
}

// Empty without an application, as ProgramName is.
const char* QVOWn::PageName() const { return app_ != nullptr ? app_->GetPageName().CStr() : ""; }

const char* QVOWn::ProgramName() const {
  return app_ != nullptr ? app_->GetProgramName().CStr() : "";
}

// A failed Assign leaves the name empty.
void QVOWn::SetTemplateName(const char* name) {
  if (template_name_.Assign(name != nullptr ? name : "") != 0) template_name_.Clear();
}

// Two-digit folder name: scheme 3 gives "103", which becomes "03"; scheme 12 gives "112", which
// becomes "12".
std::string QVOWn::SchemeFolder() const { return std::to_string(100 + ColourScheme()).substr(1); }

std::string QVOWn::TemplatePath(const char* name) const {
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  // The page directory and the name are joined with no separator added.
  std::string path = settings != nullptr ? settings->GetPageDir() : "";
  return path + (name != nullptr ? name : "");
}

// Copies the template from its current position to end_mark, or to its end when end_mark is null,
// then skips to next_start when one is given. Any failure is logged with the end mark and becomes
// kWnErrTemplate.
int QVOWn::OutputUpTo(DovNUTemplateToOutput* renderer, const char* end_mark,
                      const char* next_start) {
  int rc = renderer->SetEndMark(end_mark);
  if (rc == 0) rc = renderer->Output(nullptr);
  if (rc == 0 && next_start != nullptr) rc = renderer->SetStartMark(next_start);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] mark=[%s]", rc, end_mark != nullptr ? end_mark : "");
    return kWnErrTemplate;
  }
  return 0;
}

// Loads every row of the settings table into *record. On failure the record is reset, so the
// caller never keeps a half-loaded one.
int QVOWn::OpenSystemRecord(std::unique_ptr<CdSysDBDynamic>* record) {
  if (app_ == nullptr || app_->GetConnection() == nullptr) {
    QVO_LOG_LINE("[%s:%d] app=[%d]", app_ != nullptr);
    return kWnErrNoApplication;
  }
  int rc = app_->CreateDynamicAccess(kCdSysSettingsTableId, record, false);
  if (rc == 0) rc = (*record)->SelectAll(app_->GetConnection(), nullptr);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    record->reset();
    return kWnErrDbSelect;
  }
  return 0;
}

int QVOWn::StartAfter(DovNUTemplateToOutput* renderer, const char* mark) {
  const int rc = renderer->SetStartMark(mark);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] mark=[%s]", rc, mark);
    return kWnErrTemplate;
  }
  return 0;
}

int QVOWn::Written(int rc) {
  if (rc == 0) return 0;
  QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
  return kWnErrTemplate;
}

int QVOWn::StoreValue(DovNUTemplateToOutput* renderer, const char* name, const char* value,
                      int mode) {
  // Removing the name first makes a repeated store replace the earlier value; a null value is
  // stored as "".
  renderer->RemoveValue(name);
  const int rc = renderer->SetValue(name, value != nullptr ? value : "", mode);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] arg[%s:%s]", rc, name, value != nullptr ? value : "");
    return kWnErrTemplate;
  }
  return 0;
}

// A hidden note gets "<!--" at its start mark and "-->" at its end mark, so its block becomes an
// HTML comment. Example: must true and unique false show the must note and hide the other two; the
// none note is shown only when both are false.
int QVOWn::SetGuidanceSwitches(DovNUTemplateToOutput* renderer, bool must, bool unique) {
  const struct {
    const char* start;
    const char* end;
    bool shown;
  } notes[] = {{"guidance_must_s", "guidance_must_e", must},
               {"guidance_uniq_s", "guidance_uniq_e", unique},
               {"guidance_none_s", "guidance_none_e", !must && !unique}};
  for (const auto& note : notes) {
    int rc = StoreValue(renderer, note.start, note.shown ? "" : "<!--", 0);
    if (rc == 0) rc = StoreValue(renderer, note.end, note.shown ? "" : "-->", 0);
    if (rc != 0) return rc;
  }
  return 0;
}

// Without a connection this returns the caller's no_database status and writes nothing. A request
// that has any parameter starting with "s_" is a command; any other request shows the page.
int QVOWn::RunWithDatabase(int no_database) {
  if (app_ == nullptr || app_->GetConnection() == nullptr) {
    QVO_LOG_LINE("[%s:%d] app=[%d]", app_ != nullptr);
    return no_database;
  }
  if (app_->HasParamPrefix("s_")) {
    const int rc = DoCommand();
    if (rc < 0) QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  return ShowPage();
}

// Returns the first parameter name, in request order, that starts with "s_"; nullptr when there is
// none or no application.
const char* QVOWn::PressedButton() const {
  if (app_ == nullptr) return nullptr;
  for (int index = 0; index < app_->GetParamCount(); ++index) {
    const char* name = app_->GetParamName(index);
    if (name != nullptr && NUStartsWith(name, "s_")) return name;
  }
  return nullptr;
}

// Writes the text unchanged; a failed write becomes kWnErrTemplate.
int QVOWn::Emit(const std::string& text) { return Written(OutputBytes(text.data(), text.size())); }

// "" when the list is null, the lookup does not return kNUOk, or the value is null.
const char* QVOWnUserField(const NUNVList* user, int field) {
  const char* value = nullptr;
  if (user == nullptr || user->GetValue(field, &value) != kNUOk || value == nullptr) return "";
  return value;
}
