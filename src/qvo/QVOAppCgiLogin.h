#ifndef QVO_QVO_QVOAPPCGILOGIN_H_
#define QVO_QVO_QVOAPPCGILOGIN_H_

#include "nu/NUNVList.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"

// The suite's login program (qvo.exe): the login page, the login form ("loginid",
// "password", "remember", button "s_login"), "cmd=logout", the top page that leads to
// qvocdb.exe and the system menu "pg=sysrmenu" of administrators. Pages come from the
// templates "qvologin.html", "qvotop.html" and "qvosysrmenu.html" of the page directory;
// a failed run answers with the message screen.
//
// Cookies it sets carry HttpOnly, SameSite=Strict and Path=/, and Secure when the request
// came over HTTPS. Statuses as QVOAppCgi; a refused login is not a failure of the run but
// the login page with a message.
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
  // The message screen (template "qvomsgwarn.html" and its kind's siblings) for `code`.
  [[nodiscard]] int ShowMessageScreen(int code) override;

 private:
  // Checks the posted login. Refused with the login page and a message: a post that did
  // not come from this server's own page (-10147), an empty login id (-10145), a login id
  // locked after too many failures (-10148, the password is not checked), and an unknown
  // login id or a wrong or empty password (-10146, one answer for both). Every attempt that
  // reaches the password counts as a failure of the login id until it succeeds. Success:
  // a new session, the cookies (and the remembered login when "remember" is set) and a
  // redirect to the top page.
  [[nodiscard]] int Login();
  // Deletes the session file and the remembered login of the request's cookies, clears
  // both cookies and redirects to the login page.
  [[nodiscard]] int Logout();
  // The login page with the catalogue message of `status` (0: none) and the login id; the
  // page puts the focus on the password when a login id is filled in.
  [[nodiscard]] int ShowLoginPage(int status, const char* login_id);
  // The top page of `user`: the module, and for administrators the custom database's
  // administration pages inside its frame set (display settings for level "2" only).
  [[nodiscard]] int ShowTopPage(const NUNVList& user);
  // The system menu of an administrator `user`, with the same administration pages.
  [[nodiscard]] int ShowSystemMenu(const NUNVList& user);
};

#endif  // QVO_QVO_QVOAPPCGILOGIN_H_
