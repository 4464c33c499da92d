#ifndef QVO_QVO_QVOLOGINSTATUS_H_
#define QVO_QVO_QVOLOGINSTATUS_H_

// Messages of the login page of qvo.exe, shown on the page itself (not as a failed run).

constexpr int kLoginErrNoLoginId = -10145;      // the login id was left empty
constexpr int kLoginErrRefused = -10146;        // unknown login id or wrong password, alike
constexpr int kLoginErrForeignOrigin = -10147;  // the login post did not come from this server

#endif  // QVO_QVO_QVOLOGINSTATUS_H_
