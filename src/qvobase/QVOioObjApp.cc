/*
 * Implements the process settings object. Instance creates it lazily and registers it as the
 * current settings, Existing only looks, and Release deletes it. LoadConfiguration sets the home,
 * data and page directories, then reads the "app" record. The overridden SetLine stores each pair
 * and maps known keys to typed fields, keeping or restoring defaults for unusable values. The
 * current user row supplies the user id and the administrator level. LogToFile borrows the error
 * log writer for a single line.
 */
#include "qvobase/QVOioObjApp.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "nu/NUDate.h"
#include "nu/NUErrorLog.h"
#include "nu/NUFileIO.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjLocalize.h"

namespace {

QVOioObjApp* the_settings = nullptr;

// The integer value of a configuration text; out-of-range values are clamped.
int ConfigInt(const char* value) {
  long number = strtol(value, nullptr, 10);
  // Clamps to the int range. Non-numeric text such as "abc" gives 0.
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

// The byte count of a configuration text when it is a whole number above 0.
bool ConfigSize(const char* value, long long* size) {
  char* end = nullptr;
  errno = 0;
  const long long number = strtoll(value, &end, 10);
  // Rejects "", "10MB", "0", "-5" and overflow; "1048576" is accepted.
  if (end == value || *end != '\0' || errno == ERANGE || number <= 0) return false;
  *size = number;
  return true;
}

// True when `value` contains today's local date as YYYYMMDD: dated log names switch
// themselves off on any other day.
bool ContainsToday(const char* value) {
  NUString today;
  // When today's date cannot be formed, the dated file counts as not matching and logging stays
  // off.
  if (Today(&today, true) != kNUOk) return false;
  return strstr(value, today.CStr()) != nullptr;
}

}  // namespace

QVOioObjApp* QVOioObjApp::Instance() {
  if (the_settings == nullptr) {
    // On allocation failure the_settings stays null, so a later call tries again.
    the_settings = new (std::nothrow) QVOioObjApp();
    if (the_settings != nullptr) QVOSettings::SetCurrent(the_settings);
  }
  return the_settings;
}

QVOioObjApp* QVOioObjApp::Existing() { return the_settings; }

void QVOioObjApp::Release() {
  // The destructor has already cleared the_settings, and the base destructor clears the current
  // settings when they point here.
  delete the_settings;
  the_settings = nullptr;
}

QVOioObjApp::QVOioObjApp() {
  // The database password has no built-in value: installations keep theirs in "app".
  static_cast<void>(db_driver_.Assign("sqlite"));
  static_cast<void>(db_server_.Assign("ggaeugn"));
  static_cast<void>(db_name_.Assign("vspiwi"));
  static_cast<void>(db_user_.Assign("quvo"));
  static_cast<void>(image_url_path_.Assign("/qvoimg/"));
}

QVOioObjApp::~QVOioObjApp() {
  if (the_settings == this) the_settings = nullptr;
}

int QVOioObjApp::GetKind(NUString* kind) const { return kind->Assign("app"); }

int QVOioObjApp::LoadConfiguration(const char* home_directory) {
  if (home_directory == nullptr) return kQVOErrArgument;
  int rc = home_dir_.Format("%s/", home_directory);
  if (rc != kNUOk) return rc;
  // The directories are set before the read, because the record's path comes from GetDataDir of
  // the current settings, which is this object when Instance registered it. Example: "/srv/q"
  // gives "/srv/q/qvodata/".
  rc = data_dir_.Format("%sqvodata/", home_dir_.CStr());
  if (rc != kNUOk) return rc;
  rc = page_dir_.Format("%sqvopage/", home_dir_.CStr());
  if (rc != kNUOk) return rc;

  NUFileIO file;
  file.SetNoLock(true);
  rc = file.Read(*this, false, false, false);
  // A missing "app" keeps every default.
  if (rc == kNUErrMissing) return kNUOk;
  return rc;
}

int QVOioObjApp::SetLine(const char* name, const char* value) {
  // The pair goes into the base list first; if that fails, no field changes.
  int rc = QVOioObj::SetLine(name, value);
  if (rc != kNUOk) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kQVOErrConfigKey;
  }
  // A null value is parsed as "" for the fields below.
  if (value == nullptr) value = "";

  if (strcmp(name, "errlogfname") == 0) {
    // A name without today's date switches the error log off by setting an empty name.
    bool dated = *value != '\0' && ContainsToday(value);
    rc = error_log_file_.Assign(dated ? value : "");
    NUSetErrorLogFile(error_log_file_.CStr());
  } else if (strcmp(name, "logfname") == 0) {
    // The process id makes concurrent processes write separate SQL trace files.
    rc = ContainsToday(value) ? sql_trace_file_.Format("%s.%d.txt", value, getpid())
                              : sql_trace_file_.Assign("");
  } else if (strcmp(name, "dbdriver") == 0) {
    rc = db_driver_.Assign(value);
  } else if (strcmp(name, "dbs") == 0) {
    rc = db_server_.Assign(value);
  } else if (strcmp(name, "dbuser") == 0) {
    rc = db_user_.Assign(value);
  } else if (strcmp(name, "dbpwd") == 0) {
    rc = db_password_.Assign(value);
  } else if (strcmp(name, "dbname") == 0) {
    rc = db_name_.Assign(value);
  } else if (strcmp(name, "sqltrace") == 0) {
    // Only exactly 1 switches the flag on; a later "0" does not switch it off.
    if (ConfigInt(value) == 1) sql_trace_ = true;
  } else if (strcmp(name, "sqlreadonly") == 0) {
    if (ConfigInt(value) == 1) sql_read_only_ = true;
  } else if (strcmp(name, "tempdelday") == 0) {
    temp_delete_days_ = ConfigInt(value);
  } else if (strcmp(name, "retrycnt") == 0) {
    retry_count_ = ConfigInt(value);
  } else if (strcmp(name, "retrytim") == 0) {
    retry_wait_ = ConfigInt(value);
  } else if (strcmp(name, "dbtimeout") == 0) {
    db_timeout_ = ConfigInt(value);
  } else if (strcmp(name, "sessionidlemin") == 0) {
    // Values below 1 are ignored and the previous value stays.
    if (ConfigInt(value) >= 1) session_idle_minutes_ = ConfigInt(value);
  } else if (strcmp(name, "sessionlifemin") == 0) {
    if (ConfigInt(value) >= 1) session_life_minutes_ = ConfigInt(value);
  } else if (strcmp(name, "uploadmaxsize") == 0) {
    // An unusable value restores the default even after an earlier valid one.
    if (!ConfigSize(value, &upload_max_size_)) upload_max_size_ = kDefaultUploadMaxSize;
  }
  // The integer keys leave rc at kNUOk, so only the string assignments can fail here.
  if (rc != kNUOk) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kQVOErrConfigKey;
  }
  return kNUOk;
}

int QVOioObjApp::GetCurrentUser(const NUNVList** row) const {
  if (row == nullptr) return kQVOErrArgument;
  *row = current_user_.get();
  return *row == nullptr ? kQVOErrNoUser : kNUOk;
}

void QVOioObjApp::SetCurrentUser(std::unique_ptr<NUNVList> row) { current_user_ = std::move(row); }

int QVOioObjApp::SetLoginId(const char* login_id) { return login_id_.Assign(login_id); }

int QVOioObjApp::GetUserId(NUString* user_id) const {
  user_id->Clear();
  if (current_user_ != nullptr) {
    const char* id = nullptr;
    // A row whose column 0 cannot be read means no user, even when a login id is set.
    if (current_user_->GetValue(0, &id) != kNUOk || id == nullptr) return kQVOErrNoUser;
    return user_id->Assign(id);
  }
  // The login id is used only when no row is loaded.
  if (!login_id_.IsEmpty()) return user_id->Assign(login_id_.CStr());
  return kQVOErrNoUser;
}

int QVOioObjApp::GetUserDir(NUString* directory, bool trailing_slash) const {
  directory->Clear();
  NUString user_id;
  int rc = GetUserId(&user_id);
  if (rc != kNUOk) return rc;
  // The same plain-name check as GetTempDir keeps the directory under "user/".
  if (user_id.IsEmpty() || !QVOIsPlainName(user_id.CStr())) return kQVOErrArgument;
  return directory->Format("%suser/%s%s", data_dir_.CStr(), user_id.CStr(),
                           trailing_slash ? "/" : "");
}

const char* QVOioObjApp::UserLevel() const {
  const char* level = nullptr;
  if (current_user_ == nullptr || current_user_->GetValue(3, &level) != kNUOk) return "";
  return level == nullptr ? "" : level;
}

bool QVOioObjApp::IsAdministrator() const {
  return strcmp(UserLevel(), "1") == 0 || strcmp(UserLevel(), "2") == 0;
}

bool QVOioObjApp::IsFullAdministrator() const { return strcmp(UserLevel(), "2") == 0; }

bool QVOioObjApp::IsTableAdministrator() const { return strcmp(UserLevel(), "1") == 0; }

QVOioObjLocalize* QVOioObjApp::GetOrCreateCatalogue() {
  // On allocation failure this returns null, and the next call tries again.
  if (catalogue_ == nullptr) catalogue_.reset(new (std::nothrow) QVOioObjLocalize());
  return catalogue_.get();
}

int LogToFile(const char* file_name, const char* format, ...) {
  if (file_name == nullptr || format == nullptr) return kQVOErrArgument;
  char line[8192];
  va_list args;
  va_start(args, format);
  // Longer lines are cut to 8191 bytes.
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  // The previous file name is copied so it can be restored after the line is written.
  std::string previous = NUErrorLogFile();
  NUSetErrorLogFile(file_name);
  NUWriteErrorLog("%s\n", line);
  NUSetErrorLogFile(previous.c_str());
  return kNUOk;
}
