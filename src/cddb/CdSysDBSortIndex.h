#ifndef QVO_CDDB_CDSYSDBSORTINDEX_H_
#define QVO_CDDB_CDSYSDBSORTINDEX_H_

#include <string>

#include "cddb/CdColumn.h"
#include "cddb/CdDBConnection.h"

// Sort indexes of a data table: one on (column, ID) in the order the data list reads it (NULL
// first when ascending), so that any page of a list sorted by the column is a range of the
// index. Made with the column, dropped with it.

// The fixed columns that get a sort index; ID has its primary key.
inline constexpr const char* kCdSysDBSortedFixedColumns[] = {"REGIST_DATE", "UPDATE_DATE",
                                                             "UPDATE_USER_NM"};

// Texts longer than this many bytes get no sort index: a PostgreSQL btree entry must stay
// under about 2.7 KB, and 255 characters are at most 1 KB in UTF-8. Longer texts still sort,
// by reading the whole table.
inline constexpr int kCdSysDBSortIndexMaxTextLength = 255;

// True when a user column gets a sort index: it has an SQL type, and a text type is at most
// kCdSysDBSortIndexMaxTextLength long.
bool CdSysDBHasSortIndex(const CdColumn& column);

// The sort index of a column of a data table: the names must be checked identifiers (the data
// table of a checked table id, a physical column name). Create fails when it exists; Drop
// succeeds when it does not.
[[nodiscard]] int CdSysDBCreateSortIndex(CdDBConnection* connection, const std::string& table,
                                         const std::string& column);
[[nodiscard]] int CdSysDBDropSortIndex(CdDBConnection* connection, const std::string& table,
                                       const std::string& column);

#endif  // QVO_CDDB_CDSYSDBSORTINDEX_H_
