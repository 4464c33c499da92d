#ifndef QVO_QVODB_QVODBSTATUS_H_
#define QVO_QVODB_QVODBSTATUS_H_

// Status codes of the user, group and customer lists. 0 is success; every failure is
// negative. The numbers are those of the message catalogue; -10010 and -10016 carry a second
// meaning in qvobase/QVOStatus.h (session id, page-id directory), since each layer has its own
// catalogue entries of the same number.

constexpr int kQVOdbErrArgument = -10000;      // a required argument is missing
constexpr int kQVOdbErrNoPassword = -10010;    // no user row with a password to check
constexpr int kQVOdbErrDefaultGroup = -10016;  // the default group cannot be the main group
constexpr int kQVOdbErrRemoveSelf = -10050;    // the logged-in user cannot be removed
constexpr int kQVOdbErrOwnLoginId = -10051;    // users may not change their own login id
constexpr int kQVOdbErrPassword = -10052;      // the password does not match
// Shares -10002 with qvobase's "could not be built" codes, which a failed getrandom also gives.
constexpr int kQVOdbErrPasswordHash = -10002;  // no password hash could be made

#endif  // QVO_QVODB_QVODBSTATUS_H_
