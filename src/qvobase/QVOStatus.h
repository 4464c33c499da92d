#ifndef QVO_QVOBASE_QVOSTATUS_H_
#define QVO_QVOBASE_QVOSTATUS_H_

// Status codes of the settings, record objects, parameter stores and temporary records.
// 0 is success; every failure is negative.

constexpr int kQVOErrArgument = -10001;       // a required argument is missing or not allowed
constexpr int kQVOErrNoSettings = -10002;     // there is no process settings object
constexpr int kQVOErrNoUser = -10011;         // there is no current user
constexpr int kQVOErrUniqueChar = -10014;     // an identifier holds a character outside its set
constexpr int kQVOErrUniqueDefault = -10015;  // the default of an empty identifier is too long
constexpr int kQVOErrPageId = -10016;         // the page-id directory cannot be derived
constexpr int kQVOErrStoreBusy = -10017;      // the parameter store's lock is busy
constexpr int kQVOErrColumn = -10020;         // a query result lacks a named column
constexpr int kQVOErrTempRead = -10030;       // a temporary record file cannot be read
constexpr int kQVOErrTempWrite = -10031;      // a temporary record file cannot be written
constexpr int kQVOErrConfigKey = -10032;      // a configuration key could not be stored
constexpr int kQVOErrMakeDir = -10003;        // a directory cannot be created
constexpr int kQVOErrSessionFile = -10004;    // the session file cannot be created
constexpr int kQVOErrEmptySession = -10010;   // the session id is empty
constexpr int kQVOErrLoginLocked = -10148;    // too many failed logins: the login id waits
constexpr int kQVOErrLoginRecord = -10149;    // the failed-login record cannot be read or written
// Shares -10002 with kQVOErrNoSettings: both say that something could not be built.
constexpr int kQVOErrSessionId = -10002;  // the session id cannot be built

#endif  // QVO_QVOBASE_QVOSTATUS_H_
