#ifndef QVO_TOOLS_QVOCTLSTATUS_H_
#define QVO_TOOLS_QVOCTLSTATUS_H_

// Statuses of the administrator's commands (qvoctl); the layers' statuses pass through.
constexpr int kCtlErrNoInstallation = -30001;  // the directory holds no installation
constexpr int kCtlErrLoginExists = -30002;     // a user with that login id exists already
constexpr int kCtlErrGroupExists = -30003;     // a group with that name exists already
constexpr int kCtlErrNoGroup = -30004;         // no group has that name
constexpr int kCtlErrNoUser = -30005;          // no user has that login id
constexpr int kCtlErrArgument = -30006;        // an argument is empty or not allowed
constexpr int kCtlErrNoText = -30007;          // the catalogue lacks a text the command needs
constexpr int kCtlErrConvert = -30008;         // a text has no form in the database's code page
constexpr int kCtlErrNoSecret = -30009;        // no password given, and no terminal to ask it
constexpr int kCtlErrSecretFile = -30010;      // the password file cannot be read
constexpr int kCtlErrSecretMismatch = -30011;  // the two typings of a new password differ
constexpr int kCtlErrNoTable = -30012;         // no user table has that id or name

#endif  // QVO_TOOLS_QVOCTLSTATUS_H_
