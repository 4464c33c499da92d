/*
 * Runs the CGI side of the application: request limits, session and remembered-login lookup,
 * request decoding, read or write mode, login redirect and the page access test. Open drives the
 * sequence and OpenSession finishes it once the database is open; both return the first failing
 * status. Decoded parameters live in request_ and are read by ChoosePageName, HasParamPrefix and
 * GetParam, so decoding must come before the mode is chosen. End passes the final status to
 * ShowError, which logs it and writes the message screen or the plain fallback.
 */
#include "qvoappcgi/QVOAppCgi.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "cddb/CdDB.h"
#include "nu/NUNVList.h"
#include "nu/NUString.h"
#include "qvoapp/QVOAppStatus.h"
#include "qvoappcgi/DecodeRequest.h"
#include "qvoappcgi/DecodeStatus.h"
#include "qvoappcgi/ErrorResponse.h"
#include "qvoappcgi/GetCookie.h"
#include "qvoappcgi/OutputHeader.h"
#include "qvoappcgi/PageName.h"
#include "qvoappcgi/QVOAppCgiStatus.h"
#include "qvoappcgi/RequestLimits.h"
#include "qvobase/QVORememberedLogin.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"
#include "qvobase/QVOioObjSession.h"
#include "qvodb/QVOdbUser.h"

namespace {

constexpr const char* kSessionCookie = "qvosessin";
constexpr const char* kRememberedCookie = "User";
constexpr const char* kLoginProgram = "qvo.exe?";
constexpr size_t kProgramNameLimit = 62;
constexpr size_t kScriptPrefixLimit = 511;

bool Contains(const char* text, const char* part) {
  return text != nullptr && strstr(text, part) != nullptr;
}

// Splits a program path at its last "/" into the home directory ("." when the directory
// part is empty, so that the configuration is never looked for at the root) and the
// program name.
int SplitProgramPath(const char* path, int buffer_size, NUString* home_dir,
                     NUString* program_name) {
  const char* slash = strrchr(path, '/');
  const char* file = slash != nullptr ? slash + 1 : path;
  size_t dir_length = slash != nullptr ? static_cast<size_t>(slash - path) : 0;
  // Example: "/var/www/cgi/qvo.exe" gives "/var/www/cgi" and "qvo.exe"; "/qvo.exe" and "qvo.exe"
  // both give "." because the directory part is empty; a buffer_size of 0 or less also forces ".".
  const size_t dir_limit = buffer_size > 0 ? static_cast<size_t>(buffer_size - 1) : 0;
  if (dir_length > dir_limit) dir_length = dir_limit;
  int rc = dir_length == 0 ? home_dir->Assign(".") : home_dir->AssignN(path, dir_length);
  if (rc != 0) return rc;
  return program_name->AssignN(file, std::min(strlen(file), kProgramNameLimit));
}

// Copies the fetched row 1 of a user select, names from row 0, into a list of the settings'
// current-user form.
int MakeCurrentUser(const CdDB& user) {
  QVOioObjApp* settings = QVOioObjApp::Existing();
  if (settings == nullptr) return kQVOErrNoSettings;
  auto row = std::make_unique<NUNVList>();
  const char* name = nullptr;
  // Row 0 supplies the column names; the walk ends at the first column whose name cannot be read
  // or is null, and a null value in row 1 is stored as "".
  for (int column = 0; user.GetValue(0, column, &name) == 0 && name != nullptr; ++column) {
    const char* value = nullptr;
    int rc = user.GetValue(1, column, &value);
    if (rc != 0) return rc;
    rc = row->AddString(name, value != nullptr ? value : "");
    if (rc != 0) return rc;
  }
  settings->SetCurrentUser(std::move(row));
  return 0;
}

}  // namespace

QVOAppCgi::~QVOAppCgi() { request_.ReleaseRequest(); }

int QVOAppCgi::GetHomeDir(int argc, char** argv, NUString* home_dir, int buffer_size) {
  const char* script = getenv("SCRIPT_FILENAME");
  if (script != nullptr) return SplitProgramPath(script, buffer_size, home_dir, &program_name_);
  if (argc < 1 || argv == nullptr || argv[0] == nullptr) {
    program_name_.Clear();
    return home_dir->Assign(".");
  }
  return SplitProgramPath(argv[0], buffer_size, home_dir, &program_name_);
}

int QVOAppCgi::Open(int argc, char** argv) {
  // The body is judged by CONTENT_LENGTH before the session is looked at, so that an
  // anonymous request cannot make the run read or hold a large body.
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  RequestLimits limits;
  if (settings != nullptr) limits.multipart_max = settings->GetUploadMaxSize();
  const int length_rc = CheckRequestLength(limits);
  if (length_rc != 0) return RefuseRequest(length_rc, 0, limits);
  NUString user_id;
  const int session_rc = GetSessionUser(&user_id);
  // 1 means found and 0 means none; any other value is a lookup failure, which is logged and
  // treated as no user, and ChoosePageName turns it into kAppErrSessionLookup once the request is
  // decoded.
  const bool lookup_failed = session_rc != 0 && session_rc != 1;
  if (lookup_failed) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", session_rc, errno);
    user_id.Clear();
  }
  // Uploads of a known user go to that user's temporary directory; without one the request
  // keeps them in a private temporary directory of its own.
  std::string upload_dir;
  if (!user_id.IsEmpty() && settings != nullptr) {
    upload_dir = std::string(settings->GetDataDir()) + "user/" + user_id.CStr() + "/tmp/";
  }
  // Cleared so that the errno handed to RefuseRequest comes from decoding alone.
  errno = 0;
  const int count = DecodeRequest(&request_, upload_dir.c_str(), {}, limits);
  if (count < 0) return RefuseRequest(count, errno, limits);
  param_count_ = count;
  int rc = ChoosePageName(request_, lookup_failed, &page_name_);
  if (rc != 0) return rc;
  // Only a command run (a button "s_...") may write; page runs read without the write lock.
  SetDbAccess(HasParamPrefix("s_") ? CdDBAccess::kWrite : CdDBAccess::kRead);
  rc = QVOApp::Open(argc, argv);
  if (rc != 0) return rc;
  return OpenSession(user_id);
}

int QVOAppCgi::RefuseRequest(int decoder_result, int error_number, const RequestLimits& limits) {
  // Keeps the negative status so that GetParamCount reports why there are no parameters.
  param_count_ = decoder_result;
  if (decoder_result == kCgiErrTooLarge) {
    static_cast<void>(MessageArgument().Assign(ByteSizeText(limits.multipart_max).c_str()));
  }
  return ReportDecodeFailure(decoder_result, error_number);
}

int QVOAppCgi::OpenSession(const NUString& session_user_id) {
  int rc = LoadUser(session_user_id);
  if (rc == kQVOErrNoUser) {
    // A login command skips the remembered-login cookie; without one, AutoLogin may still find the
    // user.
    rc = HasParamPrefix("s_login") ? kQVOErrNoUser : AutoLogin();
    if (rc == kQVOErrNoUser) {
      // 0 means the redirect was written and is reported as kAppResponseWritten;
      // kAppResponseWritten itself goes on to the access test; any other result, such as
      // kQVOErrNoUser for a named page, is returned.
      rc = RedirectToLogin();
      if (rc == 0) return kAppResponseWritten;
      if (rc != kAppResponseWritten) return rc;
    } else if (rc != 0) {
      return rc;
    }
  } else if (rc != 0) {
    return rc;
  }
  return CheckPageAccess();
}

int QVOAppCgi::End(int status) {
  const int ended = QVOApp::End(status);
  // A non-zero status from the caller is shown in place of End's result, but End's result is still
  // what is returned.
  static_cast<void>(ShowError(status != 0 ? status : ended));
  return ended;
}

int QVOAppCgi::ShowError(int status) {
  if (status == 0) return 0;
  int code = GetErrorCode();
  if (code == 0) code = GetLastDBError();
  if (code == 0) code = status;
  LogErrorResponse(code, page_name_.CStr());
  if (ShowMessageScreen(code) == 0) return 0;
  return OutputVisibleErrorFallback(code);
}

int QVOAppCgi::ShowMessageScreen(int /*code*/) { return 1; }

int QVOAppCgi::GetSessionUser(NUString* user_id) {
  std::vector<std::string> values;
  const int rc = GetCookieValues(kSessionCookie, &values);
  // Negative results of the cookie read are returned as they are; every value of the cookie goes
  // to the session check with the current time.
  if (rc < 0) return rc;
  return QVOGetSessionUser(values, QVOCurrentSessionLimits(), time(nullptr), user_id);
}

int QVOAppCgi::LoadUser(const NUString& user_id) {
  // Tested before the connection is fetched, so an anonymous request does no database work here.
  if (user_id.IsEmpty()) return kQVOErrNoUser;
  CdDBConnection* connection = GetConnection();
  if (connection == nullptr) return kQVOErrNoSettings;
  QVOdbUser user(kCdDBTablePrefix, connection->Dialect());
  const int rc = user.SelectUser(connection, "ID", user_id.CStr());
  if (rc != 0) return rc;
  // An id that matches no row counts the same as an empty one.
  if (user.GetRowCount() == 0) return kQVOErrNoUser;
  return MakeCurrentUser(user);
}

int QVOAppCgi::AutoLogin() {
  std::vector<std::string> values;
  int rc = GetCookieValues(kRememberedCookie, &values);
  if (rc < 0) return rc;
  NUString user_id;
  rc = QVOGetRememberedUserId(values, time(nullptr), &user_id);
  // Any non-zero result of the token check is returned unchanged, without a database read.
  if (rc != 0) return rc;
  return LoadUser(user_id);
}

int QVOAppCgi::RedirectToLogin() {
  // Only a request for no page is redirected; a named page without a user returns kQVOErrNoUser.
  if (!page_name_.IsEmpty()) return kQVOErrNoUser;
  return OutputRedirect("%s", ScriptUrl(kLoginProgram, nullptr).c_str());
}

int QVOAppCgi::CheckPageAccess() {
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  const char* level = "";
  if (settings != nullptr && settings->IsFullAdministrator()) level = "2";
  // Tested after the full-administrator test, so a user for whom both tests hold gets level "1".
  if (settings != nullptr && settings->IsTableAdministrator()) level = "1";
  return CheckPageAccessFor(page_name_.CStr(), level);
}

const char* QVOAppCgi::GetParam(const char* name) const {
  for (int i = 0; i < request_.Count(); ++i) {
    if (strcmp(request_.Name(i), name) == 0) return request_.Value(i);
  }
  return nullptr;
}

bool QVOAppCgi::HasParamPrefix(const char* prefix) const {
  for (int i = 0; i < request_.Count(); ++i) {
    if (NUStartsWith(request_.Name(i), prefix)) return true;
  }
  return false;
}

void QVOAppCgi::SetPageName(const char* page_name) {
  static_cast<void>(page_name_.Assign(page_name));
}

int CheckPageAccessFor(const char* page_name, const char* level) {
  const char* page = page_name != nullptr ? page_name : "";
  const char* user_level = level != nullptr ? level : "";
  static const char* const kSystemPrefixes[] = {"emlsys", "telsys", "cdbsys", "csmsys", "dmlsys"};
  bool system_page = false;
  for (const char* prefix : kSystemPrefixes)
    system_page = system_page || NUStartsWith(page, prefix);
  if (!system_page) return 0;
  const bool full = strcmp(user_level, "2") == 0;
  if (!full && strcmp(user_level, "1") != 0) return kAppErrAdministrator;
  // Example: "csmsysuser" at level "1" fails here with kAppErrAdministrator, while
  // "csmsysgroupdel" at level "1" passes here but contains "sysdel" and fails below with
  // kAppErrFullAdmin.
  const bool needs_full = (NUStartsWith(page, "csmsys") && !Contains(page, "csmsysgroup")) ||
                          strcmp(page, "telsyscolset") == 0 || strcmp(page, "dmlsysselacc") == 0;
  if (needs_full && !full) return kAppErrAdministrator;
  const bool needs_full_admin =
      Contains(page, "sysdel") || Contains(page, "dispset") || NUStartsWith(page, "dmlsysexport");
  if (needs_full_admin && !full) return kAppErrFullAdmin;
  return 0;
}

std::string ScriptUrl(const char* base, const char* query) {
  std::string prefix;
  const char* server = getenv("SERVER_SOFTWARE");
  const bool keeps_script_dir = (Contains(server, "Netscape") && Contains(server, "Enterprise")) ||
                                (Contains(server, "Oracle") && Contains(server, "Web")) ||
                                Contains(server, "iPlanet");
  const char* script = getenv("SCRIPT_NAME");
  if (keeps_script_dir && script != nullptr) {
    const char* slash = strrchr(script, '/');
    if (slash != nullptr) {
      // The prefix keeps the slash: SCRIPT_NAME "/cgi-bin/qvo/list.exe" gives "/cgi-bin/qvo/", so
      // ScriptUrl("qvo.exe?", "a=1") yields "/cgi-bin/qvo/qvo.exe?a=1".
      prefix.assign(script, std::min(static_cast<size_t>(slash - script) + 1, kScriptPrefixLimit));
    }
  }
  const std::string b = base != nullptr ? base : "";
  if (query == nullptr) return prefix + b;
  if (b.empty()) return prefix + "?" + query;
  if (b.back() == '?') return prefix + b + query;
  return prefix + b + "&" + query;
}
