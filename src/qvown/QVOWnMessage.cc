/*
 * Builds the page shown for a message status: Open fetches the status's catalogue text and kind,
 * and the kind then picks the template. SetPageValues fills the text, code, time and the cancel
 * link. WriteBody writes either hidden copies of the request or the error detail into the
 * template. Open must run before the other steps, because each of them reads the kind and text it
 * fetched. The file also holds the store-name check used for the "tmpnm" parameter.
 */
#include "qvown/QVOWnMessage.h"

#include <cctype>
#include <cstring>
#include <string>

#include "nu/NUOutput.h"
#include "nu/NUSjisCut.h"
#include "nu/NUString.h"
#include "qvoapp/QVOApp.h"
#include "qvoappcgi/ErrorResponse.h"
#include "qvoappcgi/HtmlEscape.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnStatus.h"

namespace {

// Bytes a formatted message may take; the cut keeps one byte less (1023).
constexpr size_t kMessageLimit = 1024;
constexpr size_t kStoreNameLimit = 25;
constexpr const char* kWarnTemplate = "qvomsgwarn.html";

// A menu page is one whose name begins with one of these prefixes; it gets the menu variants of
// the templates and the module record in Open.
bool IsMenuPage(const char* page) {
  for (const char* prefix : {"emlmenu", "telmenu", "cdbmenu", "csmmenu", "dmlmenu"}) {
    if (NUStartsWith(page, prefix)) return true;
  }
  return false;
}

// The message text with its one "%s" replaced by the argument ("%%" gives "%"). A text
// that is not a format of exactly one "%s" stays as it is: a catalogue text must never
// read arguments that are not there. Kept to the message limit.
std::string FormatMessage(const char* text, const char* argument) {
  // The first pass only validates. Each '%' must start "%s" or "%%", and the search resumes two
  // bytes on so the second '%' of "%%" is not read again. A '%' at the very end has '\0' after it,
  // so the text comes back unchanged.
  int conversions = 0;
  for (const char* p = strchr(text, '%'); p != nullptr; p = strchr(p + 2, '%')) {
    if (p[1] == 's') {
      ++conversions;
    } else if (p[1] != '%') {
      return text;
    }
  }
  // Example: "a %s b %% c" with "X" counts one conversion and becomes "a X b % c"; "%s%s" counts
  // two and stays as it is. Only texts that reach this point are cut to the limit.
  if (conversions != 1) return text;
  std::string formatted;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%') {
      formatted.push_back(*p);
    } else if (*++p == 's') {
      formatted.append(argument);
    } else {
      formatted.push_back('%');
    }
  }
  std::string kept;
  // Cuts at kMessageLimit - 1 bytes, with no marker added.
  NUSjisCut(formatted.c_str(), kMessageLimit - 1, nullptr, &kept);
  return kept;
}

}  // namespace

// A null or empty name passes, because the caller then adds no "tmpnm" at all.
bool QVOWnIsStoreName(const char* name) {
  if (name == nullptr || name[0] == '\0') return true;
  // The 25-character limit counts the whole string, including the minus sign and trailing blanks.
  if (strlen(name) > kStoreNameLimit) return false;
  const char* p = name;
  if (*p == '-') ++p;
  const char* digits = p;
  while (isdigit(static_cast<unsigned char>(*p))) ++p;
  // At least one digit is required: "-" and "" after the sign fail. So does a leading blank ("
  // 12"), as do letters after the digits ("12a"). "-12  " passes.
  if (p == digits) return false;
  while (isspace(static_cast<unsigned char>(*p))) ++p;
  return *p == '\0';
}

QVOWnMessage::QVOWnMessage(QVOAppCgi* app, int status)
    : QVOWn(app, kWarnTemplate), status_(status), template_given_(false) {}

// A null or empty template name counts as not given, and the warning template is set instead, as
// in the first constructor.
QVOWnMessage::QVOWnMessage(QVOAppCgi* app, int status, const char* template_name)
    : QVOWn(app, template_name),
      status_(status),
      template_given_(template_name != nullptr && template_name[0] != '\0') {
  if (!template_given_) SetTemplateName(kWarnTemplate);
}

QVOWnMessage::~QVOWnMessage() = default;

int QVOWnMessage::Run() {
  const int rc = ShowPage();
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d] status=[%d]", rc, status_);
  return rc;
}

int QVOWnMessage::Open(DovNUTemplateToOutput* renderer) {
  QVOAppCgi* app = App();
  if (app == nullptr) {
    QVO_LOG_LINE("[%s:%d] status=[%d]", status_);
    return kWnErrNoApplication;
  }
  // Must come before ChooseTemplate, which reads the kind that this call stores in kind_.
  app->GetMessage(status_, &text_, &kind_);
  ChooseTemplate();
  if (IsMenuPage(PageName()) || IsConfirmation()) {
    const int rc = QVOWn::Open(renderer);
    if (rc != 0) return rc;
  }
  // Appends to the application's additional message itself, so each call to Open adds the
  // bracketed column name again.
  if (!app->MessageColumnName().IsEmpty()) {
    NUString& additional = app->AdditionalMessage();
    int rc = additional.Append("[");
    if (rc == 0) rc = additional.Append(app->MessageColumnName().CStr());
    if (rc == 0) rc = additional.Append("]");
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
      return kWnErrNoMemory;
    }
  }
  return 0;
}

int QVOWnMessage::SetPageValues(DovNUTemplateToOutput* renderer) {
  QVOAppCgi* app = App();
  // Catalogue texts with a "%s" are also raised without an argument; the place then
  // stays empty instead of showing the conversion.
  const std::string text = FormatMessage(text_.CStr(), app->MessageArgument().CStr());
  // Example: text "Column %s is required" with argument "NAME" shows "Column NAME is required";
  // with no argument the "%s" place stays empty.
  int rc = StoreValue(renderer, "msg", text.c_str(), 2);
  if (rc == 0) rc = StoreValue(renderer, "msgadd", app->AdditionalMessage().CStr(), 2);
  // The code and time are what a user quotes to the administrator in place of the detail.
  if (rc == 0) rc = StoreValue(renderer, "msgcode", std::to_string(status_).c_str(), 0);
  if (rc == 0) rc = StoreValue(renderer, "msgtime", ErrorTimeText().c_str(), 0);
  if (rc != 0) return rc;
  const std::string program = ProgramName();
  const char kind = KindLetter();
  // Kind 'c' goes back in the browser history, so it returns before the confirmation branch, which
  // would otherwise also match it.
  if (kind == 'c') return StoreValue(renderer, "cancelhref", "javascript:history.back();", 0);
  if (IsConfirmation()) {
    std::string href = program + "?pg=" + PageName();
    const char* store_name = app->GetParam("tmpnm");
    // "tmpnm" is checked before it is copied into the link, so only an empty value or a whole
    // number reaches the URL.
    if (!QVOWnIsStoreName(store_name)) {
      QVO_LOG_LINE("[%s:%d] tmpnm=[%s]", store_name);
      return kWnErrBadName;
    }
    if (store_name != nullptr && store_name[0] != '\0') href.append("&tmpnm=").append(store_name);
    return StoreValue(renderer, "cancelhref", href.c_str(), 1);
  }
  // Without a link page the template goes back in the history; no placeholder stays.
  if (app->MessageLinkPage().IsEmpty()) return StoreValue(renderer, "cancelhref", "", 0);
  const std::string href = program + "?pg=" + app->MessageLinkPage().CStr();
  return StoreValue(renderer, "cancelhref", href.c_str(), 1);
}

int QVOWnMessage::WriteBody(DovNUTemplateToOutput* renderer) {
  const int rc = IsConfirmation() ? WriteHiddenCopies(renderer) : WriteDetail(renderer);
  if (rc != 0) return rc;
  return QVOWn::WriteBody(renderer);
}

int QVOWnMessage::WriteHiddenCopies(DovNUTemplateToOutput* renderer) {
  // The template text between the two markers is replaced by the generated fields.
  int rc = OutputUpTo(renderer, "<!--input_s-->", "<!--input_e-->");
  if (rc != 0) return rc;
  const QVOAppCgi* app = App();
  // Every request parameter is copied, in request order, unless IsExcluded drops it. Both name and
  // value are escaped, because either may hold quotes or markup.
  for (int i = 0; i < app->GetParamCount(); ++i) {
    const char* name = app->GetParamName(i);
    if (IsExcluded(name)) continue;
    std::string escaped_name;
    std::string escaped_value;
    rc = HtmlEscape(name, {}, &escaped_name);
    if (rc == 0) rc = HtmlEscape(app->GetParamValue(i), {}, &escaped_value);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
      return kWnErrNoMemory;
    }
    rc = Written(Output("<INPUT type=\"hidden\" name=\"%s\" value=\"%s\">\n", escaped_name.c_str(),
                        escaped_value.c_str()));
    if (rc != 0) return rc;
  }
  return 0;
}

int QVOWnMessage::WriteDetail(DovNUTemplateToOutput* renderer) {
  int rc = OutputUpTo(renderer, "<!--dmsg_s", "<!--dmsg_e");
  if (rc != 0) return rc;
  // The detail string is passed as the argument of a "%s" format, so any '%' it contains is
  // written literally.
  return Written(Output("%s", VisibleErrorDetail()));
}

bool QVOWnMessage::IsExcluded(const char* /*name*/) const { return false; }

char QVOWnMessage::KindLetter() const { return kind_.CStr()[0]; }

// Kind 'c' also counts here, which makes Open read the module record and WriteBody write hidden
// copies for it.
bool QVOWnMessage::IsConfirmation() const {
  const char kind = KindLetter();
  return kind == 'C' || kind == 'c' || kind == 'M' || kind == 'R';
}

// 'C'/'c' and 'E'/'P' always replace the template, with a menu variant on menu pages. 'M' keeps a
// template given to the constructor and falls back to the plain confirmation template. 'R' always
// gets the second confirmation template. Any other kind keeps the current template, except on a
// menu page, where the warning-menu template replaces even a given one.
void QVOWnMessage::ChooseTemplate() {
  const bool menu = IsMenuPage(PageName());
  switch (KindLetter()) {
    case 'C':
    case 'c':
      SetTemplateName(menu ? "qvomsgconfirmmenu.html" : "qvomsgconfirm.html");
      break;
    case 'E':
    case 'P':
      SetTemplateName(menu ? "qvomsgerrmenu.html" : "qvomsgerr.html");
      break;
    case 'M':
      if (!template_given_) SetTemplateName("qvomsgconfirm.html");
      break;
    case 'R':
      SetTemplateName("qvomsgconfirm2.html");
      break;
    default:
      if (menu) SetTemplateName("qvomsgwarnmenu.html");
      break;
  }
}
