#ifndef QVO_QVOCDB_QVOCDBSTATUS_H_
#define QVO_QVOCDB_QVOCDBSTATUS_H_

// Status codes of the custom database screens (the shared screen codes are those of
// qvown/QVOWnStatus.h).

constexpr int kCdbErrNoCursor = -24001;      // no database connection, or no table cursor
constexpr int kCdbErrTableStopped = -24004;  // the table is stopped (STATUS "0")

#endif  // QVO_QVOCDB_QVOCDBSTATUS_H_
