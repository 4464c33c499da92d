#ifndef QVO_QVOCDB_QVOCDBSTATUS_H_
#define QVO_QVOCDB_QVOCDBSTATUS_H_

// Status codes of the custom database screens (the shared screen codes are those of
// qvown/QVOWnStatus.h).

constexpr int kCdbErrNoCursor = -24001;       // no database connection, or no table cursor
constexpr int kCdbErrTableStopped = -24004;   // the table is stopped (STATUS "0")
constexpr int kCdbErrNoBaseView = -24002;     // the table has no base view (kind "0")
constexpr int kCdbErrNoUserColumns = -24009;  // the table has no user columns
constexpr int kCdbErrListOpen = -24011;       // the list could not be opened
constexpr int kCdbErrLoadedTwice = -10001;    // the list columns were loaded twice
constexpr int kCdbErrViewColumns = -10021;    // the list columns could not be read

#endif  // QVO_QVOCDB_QVOCDBSTATUS_H_
