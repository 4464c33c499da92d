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
// Attachment store.
constexpr int kQVOErrImageSize = -4;        // an image's size cannot be read
constexpr int kQVOErrAttachKey = -10121;    // the set key or the list path is not usable
constexpr int kQVOErrAttachLoad = -10122;   // the attachment list cannot be loaded
constexpr int kQVOErrAttachEntry = -10124;  // an attachment's entry is missing
constexpr int kQVOErrAttachFile = -10126;   // a file cannot be copied or moved, or an entry set
constexpr int kQVOErrAttachEntryWrite = -10127;   // the entries of an added file cannot be set
constexpr int kQVOErrAttachAdd = -10128;          // adding an attachment failed
constexpr int kQVOErrAttachSearch = -10129;       // the search of a shown name failed
constexpr int kQVOErrAttachPath = -10130;         // an attachment path cannot be formed
constexpr int kQVOErrAttachRename = -10131;       // a file or area cannot be renamed
constexpr int kQVOErrAttachRemoved = -10132;      // a removed number's entry or set is missing
constexpr int kQVOErrAttachRemovedPath = -10133;  // a removed number's file path fails
constexpr int kQVOErrAttachArea = -10135;         // the work area or key cannot be set
constexpr int kQVOErrAttachListPath = -10136;     // the list path cannot be set
constexpr int kQVOErrAttachNoArea = -10137;       // a store made for a set cannot take the area
constexpr int kQVOErrAttachCopy = -10138;         // a work area cannot be copied
constexpr int kQVOErrAttachNameLong = -10139;     // the shown name has more than 255 bytes
constexpr int kQVOErrAttachEmpty = -10150;        // the uploaded file is empty or missing
// File delivery (qvorefer.exe).
constexpr int kQVOErrReferPath = -10151;  // a file path that is none of the delivered forms
// Shares -10010 with kQVOErrEmptySession: callers of both test the number.
constexpr int kQVOErrNoMoreAttach = -10010;  // no further attachment, or no area to rename
// Shares -10002 with kQVOErrNoSettings: both say that something could not be built.
constexpr int kQVOErrAttachStore = -10002;  // a second attachment store cannot be made
// Shares -10002 with kQVOErrNoSettings: both say that something could not be built.
constexpr int kQVOErrSessionId = -10002;  // the session id cannot be built

#endif  // QVO_QVOBASE_QVOSTATUS_H_
