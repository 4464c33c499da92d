#ifndef QVO_TOOLS_QVOFILL_H_
#define QVO_TOOLS_QVOFILL_H_

#include <cstdint>
#include <string>

#include "cddb/CdDBConnection.h"

// What `qvoctl fill` adds.
struct QVOFillSettings {
  std::string table;  // a user table's id, or its name (UTF-8)
  long rows = 0;      // 1 or more
  uint64_t seed = 1;  // the same seed gives the same values
};

// Adds generated rows to a user table inside the connection's transaction, leaving the commit
// to the caller (QVOFillValues.h tells the values; every row is registered by one of the
// users, and the data table's id row gives the ids). *table_id gets the table's id. 0, or a
// negative status with a message for the administrator in *error: kCtlErrNoTable when no user
// table has that id or name (or several have the name), kCtlErrArgument for rows below 1 or a
// unique column that cannot take generated values, kCtlErrNoUser for an installation without
// users, and the statuses of the database layer.
[[nodiscard]] int QVOFillTable(CdDBConnection* connection, const QVOFillSettings& settings,
                               std::string* table_id, std::string* error);

#endif  // QVO_TOOLS_QVOFILL_H_
