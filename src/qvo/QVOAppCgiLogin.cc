#include "qvo/QVOAppCgiLogin.h"

#include <cstring>
#include <string>
#include <vector>

#include "nu/NUFileIO.h"
#include "nu/NUOutput.h"
#include "nu/NUioObjList.h"
#include "qvoapp/QVOAppStatus.h"
#include "qvoappcgi/GetCookie.h"
#include "qvoappcgi/OutputHeader.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"
#include "qvobase/QVOioObjSession.h"
#include "qvodb/QVOdbStatus.h"
#include "qvodb/QVOdbUser.h"
#include "template/DovNUTemplateToOutput.h"

namespace {

const char kCharset[] = "Shift_JIS";
const char kCookieAttributes[] = "HttpOnly; SameSite=Strict; Path=/";
// A remembered login lasts thirty days in the browser.
const int kRememberSeconds = 30 * 24 * 60 * 60;
// Columns of QVOdbUser::SelectUser.
const int kUserIdColumn = 0;
const int kUserNameColumn = 1;
const int kLoginIdColumn = 7;

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// The first non-empty value of the cookie `name`, or "".
std::string FirstCookie(const char* name) {
  std::vector<std::string> values;
  if (GetCookieValues(name, &values) <= 0) return "";
  for (const std::string& value : values) {
    if (!value.empty()) return value;
  }
  return "";
}

// home + "data/user/" + relative: where the remembered logins and user info files lie.
std::string UserDataPath(const char* relative) {
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  return std::string(settings != nullptr ? settings->GetHomeDir() : "") + "data/user/" + relative;
}

int WriteRecord(const std::string& path, const char* name, const char* value) {
  NUioObjList record;
  int rc = record.SetFilePath(path.c_str());
  if (rc != 0) return kQVOErrSessionFile;
  rc = record.SetLine(name, value);
  if (rc != 0) return kQVOErrSessionFile;
  NUFileIO io;
  rc = io.Write(record, false, false);
  if (rc != 0) return kQVOErrSessionFile;
  return 0;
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
  std::string path = std::string(settings->GetPageDir()) + file;
  int rc = page->SetFile(path.c_str());
  if (rc != 0) return rc;
  return OutputPageHeader(kCharset);
}

}  // namespace

int QVOAppCgiLogin::OpenSession(const NUString& session_user_id) {
  int rc = LoadUser(session_user_id);
  if (rc == kQVOErrNoUser && !HasParamPrefix("s_login")) rc = AutoLogin();
  if (rc == kQVOErrNoUser) return 0;
  return rc;
}

int QVOAppCgiLogin::Main() {
  const char* command = GetParam("cmd");
  if (command != nullptr && strcmp(command, "logout") == 0) return Logout();
  if (HasParamPrefix("s_login")) return Login();
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  const NUNVList* user = nullptr;
  if (settings == nullptr || settings->GetCurrentUser(&user) != 0) {
    return ShowLoginPage(0, nullptr);
  }
  if (GetPageName().IsEmpty()) return ShowTopPage(*user);
  if (strcmp(GetPageName().CStr(), "sysrmenu") == 0) {
    if (!settings->IsAdministrator()) return kAppErrAdministrator;
    return ShowSystemMenu();
  }
  return kAppErrUnknownPage;
}

int QVOAppCgiLogin::Login() {
  const char* login_id = GetParam("loginid");
  const char* password = GetParam("password");
  if (IsEmpty(login_id) || IsEmpty(password)) return ShowLoginPage(kQVOdbErrArgument, login_id);
  QVOdbUser user(kCdDBTablePrefix, GetConnection()->Dialect());
  int rc = user.Authenticate(GetConnection(), login_id, password);
  // Whatever the reason, a refused login reads the same, so that it does not tell which
  // login ids exist.
  if (rc == kQVOdbErrPassword || rc == kQVOdbErrNoPassword || rc == kQVOErrUniqueChar) {
    return ShowLoginPage(kQVOdbErrPassword, login_id);
  }
  if (rc != 0) return rc;
  const char* user_id = nullptr;
  rc = user.GetValue(1, kUserIdColumn, &user_id);
  if (rc != 0) return rc;
  const char* stored_login_id = nullptr;
  rc = user.GetValue(1, kLoginIdColumn, &stored_login_id);
  if (rc != 0) return rc;

  QVOioObjSession session;
  rc = session.SetLine("userid", user_id);
  if (rc != 0) return kQVOErrNoSettings;
  rc = session.Create();
  if (rc != 0) return rc;
  NUString cookie;
  rc = session.GetCookieValue(&cookie);
  if (rc != 0) return rc;
  bool remember = !IsEmpty(GetParam("remember"));
  if (remember) {
    rc = Remember(session, user_id, stored_login_id);
    if (rc != 0) return rc;
  }
  rc = Output("Set-Cookie: qvosessin=%s; %s\n", cookie.CStr(), kCookieAttributes);
  if (rc != 0) return rc;
  if (remember) {
    rc = Output("Set-Cookie: User=%s; Max-Age=%d; %s\n", cookie.CStr(), kRememberSeconds,
                kCookieAttributes);
    if (rc != 0) return rc;
  }
  return OutputRedirect("%s", ScriptUrl("qvo.exe", nullptr).c_str());
}

int QVOAppCgiLogin::Remember(const QVOioObjSession& session, const char* user_id,
                             const char* login_id) {
  // The user id names a directory; the session class reads back only plain ids.
  if (!QVOIsPlainId(user_id)) return kQVOErrArgument;
  NUString kind;
  int rc = session.GetKind(&kind);
  if (rc != 0) return rc;
  rc = WriteRecord(UserDataPath(kind.CStr()), "UserID", user_id);
  if (rc != 0) return rc;
  return WriteRecord(UserDataPath(user_id) + "/info", "UserID", login_id);
}

int QVOAppCgiLogin::Logout() {
  std::string session_id = FirstCookie("qvosessin");
  if (!session_id.empty()) {
    QVOioObjSession session;
    if (session.Load(session_id.c_str()) == 0) DeleteRecord(session);
  }
  std::string remembered_id = FirstCookie("User");
  if (!remembered_id.empty()) {
    QVOioObjSession remembered;
    NUString kind;
    if (remembered.LoadRemembered(remembered_id.c_str()) == 0 && remembered.GetKind(&kind) == 0) {
      NUioObjList file;
      if (file.SetFilePath(UserDataPath(kind.CStr()).c_str()) == 0) DeleteRecord(file);
    }
  }
  int rc = Output("Set-Cookie: qvosessin=; Max-Age=0; %s\n", kCookieAttributes);
  if (rc != 0) return rc;
  rc = Output("Set-Cookie: User=; Max-Age=0; %s\n", kCookieAttributes);
  if (rc != 0) return rc;
  return OutputRedirect("%s", ScriptUrl("qvo.exe", nullptr).c_str());
}

int QVOAppCgiLogin::ShowLoginPage(int status, const char* login_id) {
  NUString text;
  NUString kind;
  if (status != 0) GetMessage(status, &text, &kind);
  DovNUTemplateToOutput page;
  int rc = page.SetValue("message", text.CStr(), 1);
  if (rc != 0) return rc;
  rc = page.SetValue("loginid", login_id, 1);
  if (rc != 0) return rc;
  rc = OpenPage(&page, "qvologin.html");
  if (rc != 0) return rc;
  return OutputPiece(&page, nullptr, nullptr);
}

int QVOAppCgiLogin::ShowTopPage(const NUNVList& user) {
  const char* name = nullptr;
  if (user.GetValue(kUserNameColumn, &name) != 0) name = "";
  DovNUTemplateToOutput page;
  int rc = page.SetValue("username", name, 1);
  if (rc != 0) return rc;
  rc = OpenPage(&page, "qvotop.html");
  if (rc != 0) return rc;
  rc = OutputPiece(&page, "<!--top:head-->", "<!--/top:head-->");
  if (rc != 0) return rc;
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  if (settings != nullptr && settings->IsAdministrator()) {
    rc = OutputPiece(&page, "<!--top:admin-->", "<!--/top:admin-->");
    if (rc != 0) return rc;
  }
  return OutputPiece(&page, "<!--top:foot-->", "<!--/top:foot-->");
}

int QVOAppCgiLogin::ShowSystemMenu() {
  DovNUTemplateToOutput page;
  int rc = OpenPage(&page, "qvosysrmenu.html");
  if (rc != 0) return rc;
  return OutputPiece(&page, nullptr, nullptr);
}
