#ifndef QVO_QVO_QVOAPPCGILOGIN_H_
#define QVO_QVO_QVOAPPCGILOGIN_H_

#include "nu/NUNVList.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"

class QVOioObjSession;

// The suite's login program (qvo.exe): the login page, the login form ("loginid",
// "password", "remember", button "s_login"), "cmd=logout", the top page that leads to
// qvocdb.exe and the system menu "pg=sysrmenu" of administrators. Pages come from the
// templates "qvologin.html", "qvotop.html" and "qvosysrmenu.html" of the page directory.
//
// Cookies it sets carry HttpOnly, SameSite=Strict and Path=/. Statuses as QVOAppCgi; a
// failed login is not a failure of the run but the login page with a message.
class QVOAppCgiLogin : public QVOAppCgi {
 public:
  QVOAppCgiLogin() = default;
  ~QVOAppCgiLogin() override = default;

  // Finds the user of the session (or of the remembered login) when there is one; having
  // none is not an error here, since the login page needs no user.
  [[nodiscard]] int OpenSession(const NUString& session_user_id) override;
  // Logout, login, or the page of the request: the login page without a user, the top
  // page for an empty page name, the system menu for "sysrmenu" (-20025 for a user who is
  // no administrator); -10110 for any other page.
  [[nodiscard]] int Main() override;

 private:
  // Checks the posted login id and password. Success: a new session, the cookies (and the
  // remembered login when "remember" is set) and a redirect to the top page. An empty
  // field, an unknown login id and a wrong password give the login page with a message;
  // the last two give the same one.
  [[nodiscard]] int Login();
  // Deletes the session file and the remembered-login file of the request's cookies,
  // clears both cookies and redirects to the login page.
  [[nodiscard]] int Logout();
  // Writes the remembered-login file (under the name of the new session, "UserID" = the
  // user id) and the user's info file ("UserID" = the login id). No password is kept.
  [[nodiscard]] int Remember(const QVOioObjSession& session, const char* user_id,
                             const char* login_id);
  // The login page with the catalogue message of `status` (0: none) and the login id.
  [[nodiscard]] int ShowLoginPage(int status, const char* login_id);
  [[nodiscard]] int ShowTopPage(const NUNVList& user);
  [[nodiscard]] int ShowSystemMenu();
};

#endif  // QVO_QVO_QVOAPPCGILOGIN_H_
