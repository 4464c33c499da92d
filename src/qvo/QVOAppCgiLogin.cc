/*
 * Handles the login CGI: Main sends a logout command to Logout, a login form (any parameter
 * starting with s_login) to Login, and a request with a current user to the top page or, for
 * administrators, the system menu. Login checks the request's origin, the attempt lock and the
 * password, then creates a session record, sets the session cookie and, when asked, a
 * remembered-login cookie, and redirects to qvo.exe. Logout deletes the session and remembered
 * login and expires both cookies. Pages are Shift_JIS templates from the settings' page directory,
 * printed piece by piece between comment marks.
 */
#include "qvo/QVOAppCgiLogin.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "nu/NUFileIO.h"
#include "nu/NUOutput.h"
#include "qvo/QVOLoginOrigin.h"
#include "qvo/QVOLoginStatus.h"
#include "qvoapp/QVOAppStatus.h"
#include "qvoappcgi/GetCookie.h"
#include "qvoappcgi/OutputHeader.h"
#include "qvobase/QVOLoginAttempts.h"
#include "qvobase/QVORememberedLogin.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"
#include "qvobase/QVOioObjSession.h"
#include "qvodb/QVOdbStatus.h"
#include "qvodb/QVOdbUser.h"
#include "qvown/QVOWnMessage.h"
#include "template/DovNUTemplateToOutput.h"

namespace {

const char kCharset[] = "Shift_JIS";
// Columns of QVOdbUser::SelectUser.
const int kUserIdColumn = 0;
const int kUserNameColumn = 1;

// HttpOnly, SameSite=Strict and Path=/ always; Secure when the request came over HTTPS,
// so that the browser never sends the cookies over plain HTTP.
std::string CookieAttributes() {
  std::string attributes = "HttpOnly; SameSite=Strict; Path=/";
  if (QVOCameOverHttps()) attributes += "; Secure";
  return attributes;
}

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// The first non-empty value of the cookie `name`, or "".
std::string FirstCookie(const char* name) {
  std::vector<std::string> values;
  // A cookie name can carry several values; empty ones are passed over so a blank duplicate does
  // not hide a real value.
  if (GetCookieValues(name, &values) <= 0) return "";
  for (const std::string& value : values) {
    if (!value.empty()) return value;
  }
  return "";
}

// A missing file is what logout wants, so only the attempt matters.
void DeleteRecord(NUioObj& record) {
  NUFileIO io;
  static_cast<void>(io.Delete(record, false, true));
}

// Renders the piece of `page` between the marks (whole file when they are null).
int OutputPiece(DovNUTemplateToOutput* page, const char* start_mark, const char* end_mark) {
  int rc = page->SetStartMark(start_mark);
  if (rc != 0) return rc;
  rc = page->SetEndMark(end_mark);
  if (rc != 0) return rc;
  return page->Output(nullptr);
}

int OpenPage(DovNUTemplateToOutput* page, const char* file) {
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  if (settings == nullptr) return kQVOErrNoSettings;
  // The page directory is joined to the file name with no separator added, so it must end with its
  // own.
  std::string path = std::string(settings->GetPageDir()) + file;
  int rc = page->SetFile(path.c_str());
  if (rc != 0) return rc;
  // The header is printed only after SetFile succeeded, so a SetFile failure returns before any
  // output.
  return OutputPageHeader(kCharset);
}

// A page of the logged-in user: the template `file` with the user's name, escaped.
int OpenUserPage(DovNUTemplateToOutput* page, const char* file, const NUNVList& user) {
  const char* name = nullptr;
  // A failed read of the name column shows an empty name instead of failing the page.
  if (user.GetValue(kUserNameColumn, &name) != 0) name = "";
  int rc = page->SetValue("username", name, 1);
  if (rc != 0) return rc;
  return OpenPage(page, file);
}

}  // namespace

int QVOAppCgiLogin::OpenSession(const NUString& session_user_id) {
  int rc = LoadUser(session_user_id);
  // A remembered login is tried only when no session user loaded and the request is not a login
  // form, so a submitted form is handled by Login.
  if (rc == kQVOErrNoUser && !HasParamPrefix("s_login")) rc = AutoLogin();
  // No user either way is no error: the request goes on without one.
  if (rc == kQVOErrNoUser) return 0;
  return rc;
}

int QVOAppCgiLogin::Main() {
  const char* command = GetParam("cmd");
  // Logout is checked first, so cmd=logout wins even when s_login parameters are present.
  if (command != nullptr && strcmp(command, "logout") == 0) return Logout();
  if (HasParamPrefix("s_login")) return Login();
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  const NUNVList* user = nullptr;
  // Missing settings or no current user shows the login page with no message (status 0).
  if (settings == nullptr || settings->GetCurrentUser(&user) != 0) {
    return ShowLoginPage(0, nullptr);
  }
  if (GetPageName().IsEmpty()) return ShowTopPage(*user);
  if (strcmp(GetPageName().CStr(), "sysrmenu") == 0) {
    // Non-administrators get kAppErrAdministrator instead of the menu.
    if (!settings->IsAdministrator()) return kAppErrAdministrator;
    return ShowSystemMenu(*user);
  }
  return kAppErrUnknownPage;
}

int QVOAppCgiLogin::ShowMessageScreen(int code) {
  QVOWnMessage screen(this, code);
  return screen.Run();
}

int QVOAppCgiLogin::Login() {
  const char* login_id = GetParam("loginid");
  // A cross-origin request is refused before the attempt lock or the password is looked at; the
  // entered login id is put back in the form.
  if (!QVOIsSameOrigin(QVORequestOriginFromEnvironment())) {
    return ShowLoginPage(kLoginErrForeignOrigin, login_id);
  }
  if (IsEmpty(login_id)) return ShowLoginPage(kLoginErrNoLoginId, nullptr);
  QVOLoginAttempts attempts;
  // A locked login id shows the lock message without the password ever being checked.
  int rc = attempts.Begin(login_id, time(nullptr));
  if (rc == kQVOErrLoginLocked) return ShowLoginPage(rc, login_id);
  if (rc != 0) return rc;
  const char* password = GetParam("password");
  QVOdbUser user(kCdDBTablePrefix, GetConnection()->Dialect());
  // An empty password skips the database and takes the refused path below.
  rc = IsEmpty(password) ? kQVOdbErrPassword
                         : user.Authenticate(GetConnection(), login_id, password);
  // Whatever the reason, a refused login reads the same, so that it does not tell which
  // login ids exist.
  if (rc == kQVOdbErrPassword || rc == kQVOdbErrNoPassword || rc == kQVOErrUniqueChar) {
    return ShowLoginPage(kLoginErrRefused, login_id);
  }
  if (rc != 0) return rc;
  // Succeeded is reached only after authentication passed; every refused path above returns
  // without it.
  rc = attempts.Succeeded();
  if (rc != 0) return rc;
  const char* user_id = nullptr;
  rc = user.GetValue(1, kUserIdColumn, &user_id);
  if (rc != 0) return rc;

  QVOioObjSession session;
  rc = session.SetLine("userid", user_id);
  // Any SetLine failure is reported as kQVOErrNoSettings.
  if (rc != 0) return kQVOErrNoSettings;
  rc = session.Create();
  if (rc != 0) return rc;
  NUString cookie;
  rc = session.GetCookieValue(&cookie);
  if (rc != 0) return rc;
  std::string token;
  // token stays empty unless the remember parameter is non-empty, and only then is the User cookie
  // written.
  if (!IsEmpty(GetParam("remember"))) {
    rc = QVOCreateRememberedLogin(user_id, time(nullptr), &token);
    if (rc != 0) return rc;
  }
  const std::string attributes = CookieAttributes();
  // Both cookies go out as headers before the redirect; the remembered one lives
  // kRememberedLoginSeconds.
  rc = Output("Set-Cookie: qvosessin=%s; %s\n", cookie.CStr(), attributes.c_str());
  if (rc != 0) return rc;
  if (!token.empty()) {
    rc = Output("Set-Cookie: User=%s; Max-Age=%lld; %s\n", token.c_str(),
                static_cast<long long>(kRememberedLoginSeconds), attributes.c_str());
    if (rc != 0) return rc;
  }
  return OutputRedirect("%s", ScriptUrl("qvo.exe", nullptr).c_str());
}

int QVOAppCgiLogin::Logout() {
  std::string session_id = FirstCookie("qvosessin");
  if (!session_id.empty()) {
    QVOioObjSession session;
    // Only a session that loads is deleted; a cookie naming no record still has its cookie expired
    // below.
    if (session.Load(session_id.c_str()) == 0) DeleteRecord(session);
  }
  // A remembered login that cannot be removed now ends with its expiry; the cookie goes
  // anyway.
  static_cast<void>(QVODeleteRememberedLogin(FirstCookie("User").c_str()));
  const std::string attributes = CookieAttributes();
  // Max-Age=0 with the same Path and attributes as when set makes the browser drop the cookie.
  int rc = Output("Set-Cookie: qvosessin=; Max-Age=0; %s\n", attributes.c_str());
  if (rc != 0) return rc;
  rc = Output("Set-Cookie: User=; Max-Age=0; %s\n", attributes.c_str());
  if (rc != 0) return rc;
  return OutputRedirect("%s", ScriptUrl("qvo.exe", nullptr).c_str());
}

int QVOAppCgiLogin::ShowLoginPage(int status, const char* login_id) {
  NUString text;
  NUString kind;
  // Status 0 shows no message; otherwise GetMessage fills the text, and kind is not used here.
  if (status != 0) GetMessage(status, &text, &kind);
  DovNUTemplateToOutput page;
  int rc = page.SetValue("message", text.CStr(), 1);
  if (rc != 0) return rc;
  rc = page.SetValue("loginid", login_id, 1);
  if (rc != 0) return rc;
  rc = OpenPage(&page, "qvologin.html");
  if (rc != 0) return rc;
  // Null marks render the whole login template.
  return OutputPiece(&page, nullptr, nullptr);
}

int QVOAppCgiLogin::ShowTopPage(const NUNVList& user) {
  DovNUTemplateToOutput page;
  int rc = OpenUserPage(&page, "qvotop.html", user);
  if (rc != 0) return rc;
  rc = OutputPiece(&page, "<!--top:head-->", "<!--/top:head-->");
  if (rc != 0) return rc;
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  // Administrators get the admin piece, full administrators also the dispset piece, then the admin
  // footer; the first failure ends the page before the footer.
  if (settings != nullptr && settings->IsAdministrator()) {
    rc = OutputPiece(&page, "<!--top:admin-->", "<!--/top:admin-->");
    if (rc == 0 && settings->IsFullAdministrator()) {
      rc = OutputPiece(&page, "<!--top:dispset-->", "<!--/top:dispset-->");
    }
    if (rc == 0) rc = OutputPiece(&page, "<!--top:adminfoot-->", "<!--/top:adminfoot-->");
    if (rc != 0) return rc;
  }
  return OutputPiece(&page, "<!--top:foot-->", "<!--/top:foot-->");
}

int QVOAppCgiLogin::ShowSystemMenu(const NUNVList& user) {
  DovNUTemplateToOutput page;
  int rc = OpenUserPage(&page, "qvosysrmenu.html", user);
  if (rc != 0) return rc;
  // A failed head skips the dispset piece and returns before the footer.
  rc = OutputPiece(&page, "<!--menu:head-->", "<!--/menu:head-->");
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  if (rc == 0 && settings != nullptr && settings->IsFullAdministrator()) {
    rc = OutputPiece(&page, "<!--menu:dispset-->", "<!--/menu:dispset-->");
  }
  if (rc != 0) return rc;
  return OutputPiece(&page, "<!--menu:foot-->", "<!--/menu:foot-->");
}
