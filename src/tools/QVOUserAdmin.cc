/*
 * Carries out the administrator's changes on an installation: opening it, adding users and groups,
 * and creating a login session. QVOOpenInstallation loads the "app" configuration into the shared
 * QVOioObjApp instance and opens the database connection. The other operations use that
 * connection's dialect with kCdDBTablePrefix to query and insert rows. FindGroup serves both
 * QVOAddUser and QVOAddGroup. Every failure goes through Fail, which adds the status to the
 * message and returns that status unchanged.
 */
#include "tools/QVOUserAdmin.h"

#include <filesystem>

#include "cddb/CdSysDBGroupUser.h"
#include "cddb/CdSysTables.h"
#include "nu/NUString.h"
#include "qvobase/QVOioObjApp.h"
#include "qvobase/QVOioObjSession.h"
#include "qvodb/QVOdbGroup.h"
#include "qvodb/QVOdbUser.h"
#include "tools/QVOCtlStatus.h"

namespace fs = std::filesystem;

namespace {

// For example, rc -10014 with "name not allowed" gives "name not allowed (-10014)", and -10014 is
// returned.
int Fail(int rc, std::string* error, const std::string& message) {
  *error = message + " (" + std::to_string(rc) + ")";
  return rc;
}

// The id of the group named `name`; kCtlErrNoGroup when there is none.
int FindGroup(CdDBConnection* connection, const std::string& name, std::string* group_id) {
  // Cleared first, so no stale id survives a failure.
  group_id->clear();
  QVOdbGroup groups(kCdDBTablePrefix, connection->Dialect());
  int rc = groups.SelectByKey(connection, name.c_str(), kCdSysGroupNameColumn, true);
  if (rc != 0) return rc;
  // A missing group gets its own status, separate from database errors; QVOAddGroup relies on this
  // to tell "free" from "unreadable".
  if (groups.GetRowCount() < 1) return kCtlErrNoGroup;
  const char* id = nullptr;
  // Row numbers start at 1, as the row-count test above implies. Column 0 of the first matching
  // row is taken as the group's id.
  rc = groups.GetValue(1, 0, &id);
  if (rc != 0) return rc;
  *group_id = id;
  return 0;
}

}  // namespace

int QVOOpenInstallation(const std::string& home, CdDBAccess access,
                        std::unique_ptr<CdDBConnection>* connection, std::string* error) {
  // Reset first, so the caller holds no connection after any failure.
  connection->reset();
  std::error_code ec;
  fs::path absolute = fs::absolute(home, ec);
  // The existence of "qvodata/app" is the only test for an installation.
  if (ec || !fs::exists(absolute / "qvodata" / "app")) {
    return Fail(kCtlErrNoInstallation, error, "no installation in " + home);
  }
  QVOioObjApp* app = QVOioObjApp::Instance();
  if (app == nullptr) return Fail(-10002, error, "cannot create the settings");
  // The configuration is loaded into the shared settings object; QVOCreateUserSession later
  // depends on this state.
  int rc = app->LoadConfiguration(absolute.c_str());
  if (rc != 0) return Fail(rc, error, "cannot read the configuration of " + home);
  CdDBConnectionSettings settings;
  settings.retry_count = 1;
  settings.data_dir = app->GetDataDir();
  rc = CdDBCreateConnection(app->GetDbDriver(), settings, connection);
  // Any nonzero status from CdDBCreateConnection is reported as an unknown driver.
  if (rc != 0) return Fail(rc, error, std::string("unknown database driver ") + app->GetDbDriver());
  rc = (*connection)
           ->Open(app->GetDbUser(), app->GetDbPassword(), app->GetDbServer(), app->GetDbName(),
                  app->GetDbTimeout(), access);
  if (rc != 0) {
    // The error message is read before the reset, because it comes from the connection that is
    // then discarded.
    std::string message = "cannot open the database: ";
    message += (*connection)->GetErrorMessage();
    connection->reset();
    return Fail(rc, error, message);
  }
  return 0;
}

int QVOAddUser(CdDBConnection* connection, const QVOUserSpec& spec, std::string* id,
               std::string* error) {
  id->clear();
  // All argument checks run before the database is touched.
  if (spec.login.empty() || spec.password.empty() || spec.name.empty()) {
    return Fail(kCtlErrArgument, error, "login id, password and name must not be empty");
  }
  if (spec.level != "0" && spec.level != "1" && spec.level != "2") {
    return Fail(kCtlErrArgument, error, "the level must be 0, 1 or 2");
  }
  // Without a named group, the user is made a member of the default group only.
  std::string group_id = QVOdbGroup::kDefaultGroupId;
  int rc = 0;
  if (!spec.group.empty()) {
    rc = FindGroup(connection, spec.group, &group_id);
    if (rc != 0) return Fail(rc, error, "no group " + spec.group);
  }
  QVOdbUser user(kCdDBTablePrefix, connection->Dialect());
  // Setting the login id first makes the column reject an unacceptable id before any query is run.
  rc = user.SetStrValue(QVOdbUser::kLoginIdColumn, spec.login.c_str());
  if (rc != 0) return Fail(rc, error, "login id not allowed: " + spec.login);
  rc = user.SelectUser(connection, QVOdbUser::kLoginIdColumn, spec.login.c_str());
  if (rc != 0) return Fail(rc, error, "cannot read the users");
  // Any existing row with this login id counts as taken.
  if (user.GetRowCount() > 0)
    return Fail(kCtlErrLoginExists, error, "login id in use: " + spec.login);
  rc = user.SetPassword(spec.password.c_str());
  if (rc != 0) return Fail(rc, error, "cannot hash the password");
  rc = user.SetStrValue(kCdSysUserNameColumn, spec.name.c_str());
  if (rc != 0) return Fail(rc, error, "name not allowed");
  rc = user.SetStrValue(kCdSysUserLevelColumn, spec.level.c_str());
  if (rc != 0) return Fail(rc, error, "level not allowed");
  // The main-group column is written only for a named group; otherwise the new row keeps the
  // column's default value.
  if (!spec.group.empty()) {
    rc = user.SetStrValue(QVOdbUser::kMainGroupColumn, group_id.c_str());
    if (rc != 0) return Fail(rc, error, "main group not allowed");
  }
  rc = user.AddRecord(connection, nullptr, true, id, nullptr);
  if (rc != 0) {
    return Fail(rc, error, std::string("cannot add the user: ") + connection->GetErrorMessage());
  }
  CdSysDBGroupUser members(kCdDBTablePrefix, connection->Dialect());
  // The membership is added after the user row, because it needs the new id. On failure the id is
  // cleared so no user is reported. The inserted row stays in the transaction, which
  // InInstallation commits only when the status is 0.
  rc = members.AddMember(connection, id->c_str(), group_id.c_str());
  if (rc != 0) {
    id->clear();
    return Fail(rc, error,
                std::string("cannot add the membership: ") + connection->GetErrorMessage());
  }
  return 0;
}

int QVOAddGroup(CdDBConnection* connection, const std::string& name, std::string* id,
                std::string* error) {
  id->clear();
  if (name.empty()) return Fail(kCtlErrArgument, error, "the group name must not be empty");
  std::string existing;
  int rc = FindGroup(connection, name, &existing);
  // Status 0 means a group with this name was found, so the name is already taken.
  if (rc == 0) return Fail(kCtlErrGroupExists, error, "group name in use: " + name);
  // Only kCtlErrNoGroup means the name is free; any other status is a read failure.
  if (rc != kCtlErrNoGroup) return Fail(rc, error, "cannot read the groups");
  QVOdbGroup groups(kCdDBTablePrefix, connection->Dialect());
  rc = groups.SetStrValue(kCdSysGroupNameColumn, name.c_str());
  if (rc != 0) return Fail(rc, error, "group name not allowed");
  rc = groups.AddRecord(connection, QVOdbGroup::kTableId, true, id, nullptr);
  if (rc != 0) {
    return Fail(rc, error, std::string("cannot add the group: ") + connection->GetErrorMessage());
  }
  return 0;
}

int QVOCreateUserSession(CdDBConnection* connection, const std::string& login, std::string* cookie,
                         std::string* error) {
  cookie->clear();
  QVOdbUser user(kCdDBTablePrefix, connection->Dialect());
  int rc = user.SelectUser(connection, QVOdbUser::kLoginIdColumn, login.c_str());
  if (rc != 0) return Fail(rc, error, "cannot read the users");
  // The user id is read from column 0 of the first row, in the same way FindGroup reads a group
  // id.
  if (user.GetRowCount() < 1) return Fail(kCtlErrNoUser, error, "no user " + login);
  const char* user_id = nullptr;
  rc = user.GetValue(1, 0, &user_id);
  if (rc != 0) return Fail(rc, error, "cannot read the user");
  QVOioObjSession session;
  // The session records only the user id under the "userid" line. Create then stores the session,
  // and GetCookieValue gives the value the browser would send.
  rc = session.SetLine("userid", user_id);
  if (rc != 0) return Fail(rc, error, "out of memory");
  rc = session.Create();
  if (rc != 0) return Fail(rc, error, "cannot create the session");
  NUString value;
  rc = session.GetCookieValue(&value);
  if (rc != 0) return Fail(rc, error, "cannot build the cookie");
  *cookie = value.CStr();
  return 0;
}
