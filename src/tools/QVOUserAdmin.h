#ifndef QVO_TOOLS_QVOUSERADMIN_H_
#define QVO_TOOLS_QVOUSERADMIN_H_

#include <memory>
#include <string>

#include "cddb/CdDBConnection.h"

// The administrator's work on an installation's users, groups and sessions. Each operation
// works inside the connection's transaction and leaves the commit to the caller; 0 or a
// negative status (QVOCtlStatus.h or passed through from the database layers), with a
// message for the administrator in *error on failure.

// A new user.
struct QVOUserSpec {
  std::string login;        // login id, stored normalised (lower case)
  std::string password;     // stored as a yescrypt hash; must not be empty
  std::string name;         // display name; must not be empty
  std::string level = "0";  // "0" ordinary, "1" administrator, "2" system administrator
  std::string group;        // name of the main group; empty: only the default group
};

// Makes the settings object of the installation `home` current (its "app" configuration)
// and opens its database in the given mode, which begins the transaction.
// kCtlErrNoInstallation when home has no "qvodata/app".
[[nodiscard]] int QVOOpenInstallation(const std::string& home, CdDBAccess access,
                                      std::unique_ptr<CdDBConnection>* connection,
                                      std::string* error);

// Adds a user and its membership of its main group (or of the default group). *id gets the
// new user's row id. kCtlErrLoginExists when the login id is taken, kCtlErrNoGroup for an
// unknown group, kCtlErrArgument for an empty password or name or a level other than
// "0", "1", "2"; -10014 for a login id with characters outside its set.
[[nodiscard]] int QVOAddUser(CdDBConnection* connection, const QVOUserSpec& spec, std::string* id,
                             std::string* error);

// Adds a group. *id gets its row id. kCtlErrGroupExists when the name is taken,
// kCtlErrArgument for an empty name.
[[nodiscard]] int QVOAddGroup(CdDBConnection* connection, const std::string& name, std::string* id,
                              std::string* error);

// Creates a session of the user of `login`, as the login program does, and sets *cookie to
// the value of the "qvosessin" cookie. Needs the installation's settings
// (QVOOpenInstallation). kCtlErrNoUser when no user has that login id.
[[nodiscard]] int QVOCreateUserSession(CdDBConnection* connection, const std::string& login,
                                       std::string* cookie, std::string* error);

#endif  // QVO_TOOLS_QVOUSERADMIN_H_
