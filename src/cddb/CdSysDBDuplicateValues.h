#ifndef QVO_CDDB_CDSYSDBDUPLICATEVALUES_H_
#define QVO_CDDB_CDSYSDBDUPLICATEVALUES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "cddb/CdDBConnection.h"

// One value that occurs more than once in a data column, and how often.
struct CdSysDBDuplicate {
  std::string value;
  int64_t count = 0;
};

// The values of a user table's data column that occur more than once (NULL left out), the
// most frequent first and equal counts by value, at most `limit` of them: what keeps a unique
// constraint from being added. table_id must pass CdColumnCheckTableId and column be a
// physical column name (CdColumnCheckName); -1109 otherwise, -1099 for a null argument or a
// limit below 1. *duplicates is emptied first and on failure.
[[nodiscard]] int CdSysDBListDuplicates(CdDBConnection* connection, const char* prefix,
                                        const char* table_id, const char* column, int limit,
                                        std::vector<CdSysDBDuplicate>* duplicates);

#endif  // QVO_CDDB_CDSYSDBDUPLICATEVALUES_H_
