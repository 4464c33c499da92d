#ifndef QVO_QVOCDB_QVOCDBSTATUS_H_
#define QVO_QVOCDB_QVOCDBSTATUS_H_

// Status codes of the custom database screens (the shared screen codes are those of
// qvown/QVOWnStatus.h).

constexpr int kCdbErrNoCursor = -24001;       // no database connection, or no table cursor
constexpr int kCdbErrTableStopped = -24004;   // the table is stopped (STATUS "0")
constexpr int kCdbErrNoBaseView = -24002;     // the table has no base view (kind "0")
constexpr int kCdbErrRowsPerPage = -24003;    // rows per page not a whole number from 1 to 1000
constexpr int kCdbErrNoUserColumns = -24009;  // the table has no user columns
constexpr int kCdbErrListEdit = -24010;       // a column of its type cannot be edited in a list
constexpr int kCdbErrListOpen = -24011;       // the list could not be opened
constexpr int kCdbErrLoadedTwice = -10001;    // the list columns were loaded twice
constexpr int kCdbErrViewColumns = -10021;    // the list columns could not be read
constexpr int kCdbErrTableNoName = -24005;    // a new or renamed table without a name
constexpr int kCdbErrTableNameLong = -24006;  // a table name longer than 128 bytes
constexpr int kCdbErrViewNoName = -24007;     // a saved view without a name
constexpr int kCdbErrViewNameLong = -24008;   // a view name longer than NOTE holds (255 bytes)
constexpr int kCdbErrCopyTables = -20032;     // a copy found fewer tables than were checked
constexpr int kCdbErrCopyDataTable = -20062;  // a copy's data table failed for another cause
constexpr int kCdbConfirmCopy = 24000;        // a copy waits for its confirmation page

#endif  // QVO_QVOCDB_QVOCDBSTATUS_H_
