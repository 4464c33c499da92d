#ifndef QVO_CDDB_CDSYSDBROWCOUNTER_H_
#define QVO_CDDB_CDSYSDBROWCOUNTER_H_

#include <cstdint>

#include "cddb/CdDBConnection.h"

// The row counter of a user data table: its row in prefix + "TM_ROWCOUNT", which triggers on
// the data table keep up to date, so that the number of rows costs one key lookup instead of
// a pass over the table. The table id must have passed CdColumnCheckTableId (-1109 otherwise).

// What the counter row says.
struct CdSysDBRowCount {
  bool found = false;   // the table has a counter row (tables made before it had none)
  int64_t rows = 0;     // rows of the data table
  int64_t changes = 0;  // moves on with every insert, update and delete
};

// Adds the counter row of a new, empty data table and the triggers that keep it.
[[nodiscard]] int CdSysDBCreateRowCounter(CdDBConnection* connection, const char* prefix,
                                          const char* table_id);
// Removes the counter row; the triggers go with the data table.
[[nodiscard]] int CdSysDBDropRowCounter(CdDBConnection* connection, const char* prefix,
                                        const char* table_id);
// A large batch of inserts suspends the counter's triggers and adds its rows at the end:
// kept row by row, the one counter row is rewritten once per row, and on PostgreSQL each
// rewrite within one transaction costs more than the one before. Resume brings the triggers
// back and adds `added` rows (and one change) to the counter.
[[nodiscard]] int CdSysDBSuspendRowCounter(CdDBConnection* connection, const char* prefix,
                                           const char* table_id);
[[nodiscard]] int CdSysDBResumeRowCounter(CdDBConnection* connection, const char* prefix,
                                          const char* table_id, int64_t added);
// Reads the counter row; *count is reset first (found false when there is none).
[[nodiscard]] int CdSysDBReadRowCounter(CdDBConnection* connection, const char* prefix,
                                        const char* table_id, CdSysDBRowCount* count);

#endif  // QVO_CDDB_CDSYSDBROWCOUNTER_H_
