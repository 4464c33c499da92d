#ifndef QVO_QVOAPPCGI_QVOAPPCGI_H_
#define QVO_QVOAPPCGI_QVOAPPCGI_H_

#include <string>

#include "nu/NUString.h"
#include "qvoapp/QVOApp.h"
#include "qvoappcgi/QVORequest.h"
#include "qvoappcgi/RequestLimits.h"

// The application of a CGI run: the decoded request, the page name, the session and login
// branch, the administrator test of system pages, and the error response.
//
// Open runs in this order: the body's size against the request limits (CheckRequestLength,
// with "uploadmaxsize" for multipart), the session user of the "qvosessin" cookie, the
// request decoded (uploads in that user's temporary directory), the run mode (a request
// with a parameter beginning with "s_" may write), QVOApp::Open, then OpenSession. A program
// that needs no session (the login program) overrides OpenSession.
class QVOAppCgi : public QVOApp {
 public:
  QVOAppCgi() = default;
  // Frees the request arrays and the uploads they name.
  ~QVOAppCgi() override;

  // The directory of SCRIPT_FILENAME (cut to buffer_size - 1 bytes) and its file name (cut
  // to 62 bytes) as the program name; without SCRIPT_FILENAME "." and "" with no arguments,
  // else the directory and file name of argv[0]. An empty directory part is ".". -2 when
  // memory runs out.
  [[nodiscard]] int GetHomeDir(int argc, char** argv, NUString* home_dir, int buffer_size) override;
  // See the class comment. A decoding failure is logged and mapped (ReportDecodeFailure);
  // QVOApp::Open's failures and OpenSession's result are returned (1: redirected).
  [[nodiscard]] int Open(int argc, char** argv) override;
  // e = QVOApp::End(status); ShowError(status, or e when status is 0); returns e.
  [[nodiscard]] int End(int status) override;

  // The error response of a non-zero status (0: nothing, 0). The code shown is the error
  // code field, else the process-wide detail error (GetLastDBError), else the status. The
  // code and page go to the error log file (LogErrorResponse); the program's message screen
  // answers (ShowMessageScreen); when it fails, the plain fallback: "text/plain", "error
  // [code]" and the run's error detail for administrators, the time for everyone else
  // (OutputVisibleErrorFallback). Returns 0 when the message screen answered, else the
  // fallback's output result.
  [[nodiscard]] virtual int ShowError(int status);
  // Runs the program's message screen for a code; 0 when it answered. A program without
  // one (this class) answers 1, so that the plain fallback is written.
  [[nodiscard]] virtual int ShowMessageScreen(int code);
  // The user id of the session cookie: 1 found, 0 none (user_id empty), negative failures.
  [[nodiscard]] virtual int GetSessionUser(NUString* user_id);
  // Makes the user row of `user_id` (column "ID") the current user. -10011 for an empty id
  // or no such user; read failures are returned.
  [[nodiscard]] virtual int LoadUser(const NUString& user_id);
  // Login from the remembered-login cookie "User": the user row whose ID the remembered
  // login names becomes the current user (0). -10011 when there is none (no cookie, a
  // forged, unknown or expired token, no such user).
  [[nodiscard]] virtual int AutoLogin();
  // Empty page name: a redirect to the login program "qvo.exe?" (script URL rule), 0 (1 is
  // never given by this class; a derived class may answer 1 to go on). Otherwise -10011.
  [[nodiscard]] virtual int RedirectToLogin();
  // The administrator test of system pages (CheckPageAccessFor with the current user's
  // level, column 3 of the user row).
  [[nodiscard]] virtual int CheckPageAccess();
  // Steps after the database is open: LoadUser with the session's user id; without a user,
  // AutoLogin unless a parameter begins with "s_login"; still none, RedirectToLogin (0 makes
  // this return 1); then CheckPageAccess. Override to run without a session.
  [[nodiscard]] virtual int OpenSession(const NUString& session_user_id);

  // The decoded request, the page name and the program name.
  const QVORequest& Request() const { return request_; }
  // The number of parameters, or the negative decoder status after a decoding failure.
  int GetParamCount() const { return param_count_; }
  const char* GetParamName(int index) const { return request_.Name(index); }
  const char* GetParamValue(int index) const { return request_.Value(index); }
  const char* GetParamFileName(int index) const { return request_.FileName(index); }
  const char* GetParamType(int index) const { return request_.ContentType(index); }
  // The value of the first parameter named `name`, or null when there is none.
  const char* GetParam(const char* name) const;
  // True when some parameter name begins with `prefix`.
  bool HasParamPrefix(const char* prefix) const;
  const NUString& GetPageName() const { return page_name_; }
  const NUString& GetProgramName() const { return program_name_; }

 protected:
  // Sets the page name (tests and derived programs).
  void SetPageName(const char* page_name);

 private:
  // A request refused by its size or by the decoder: keeps the decoder status as the count,
  // logs it (ReportDecodeFailure) and returns its application status; an upload over the
  // limit names the limit as the message argument.
  [[nodiscard]] int RefuseRequest(int decoder_result, int error_number,
                                  const RequestLimits& limits);

  int param_count_ = 0;
  QVORequest request_;
  NUString page_name_;
  NUString program_name_;
};

// The administrator test of a page name for a user level ("2" full administrator, "1"
// table administrator, anything else ordinary): pages beginning with "emlsys", "telsys",
// "cdbsys", "csmsys" or "dmlsys" need level "1" or "2" (-20025); those of "csmsys" except
// ones containing "csmsysgroup", and "telsyscolset" and "dmlsysselacc" exactly, need "2"
// (-20025); those containing "sysdel" or "dispset" or beginning with "dmlsysexport" need "2"
// (-10118). Else 0.
[[nodiscard]] int CheckPageAccessFor(const char* page_name, const char* level);

// The URL of a sibling program by the script URL rule: a prefix (SCRIPT_NAME up to its
// last "/", at most 511 bytes, for servers whose SERVER_SOFTWARE holds "Netscape" and
// "Enterprise", "Oracle" and "Web", or "iPlanet"; else empty) followed by base and query
// ("?" when base is empty, nothing when base ends with "?", else "&"; base alone when query
// is null).
std::string ScriptUrl(const char* base, const char* query);

#endif  // QVO_QVOAPPCGI_QVOAPPCGI_H_
