#ifndef QVO_QVOAPP_QVOAPPSTATUS_H_
#define QVO_QVOAPP_QVOAPPSTATUS_H_

// Status codes of the application run. 0 is success; every failure is negative. The codes
// shared with the settings (-10001, -10002, -10011) are those of qvobase/QVOStatus.h.

// The response is already written (the browser was redirected) and nothing went wrong.
constexpr int kAppResponseWritten = 1;

constexpr int kAppErrDictionary = -10021;     // a dictionary read of a factory failed
constexpr int kAppErrDbOpen = -10022;         // the database could not be opened
constexpr int kAppErrDbBusy = -10023;         // the database open failed on a transient error
constexpr int kAppErrCommit = -10024;         // the transaction could not be committed
constexpr int kAppErrUnknownPage = -10110;    // no screen serves the page name
constexpr int kAppErrFullAdmin = -10118;      // the page needs a full administrator
constexpr int kAppErrAdministrator = -20025;  // the page needs an administrator

#endif  // QVO_QVOAPP_QVOAPPSTATUS_H_
