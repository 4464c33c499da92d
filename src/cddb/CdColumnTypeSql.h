#ifndef QVO_CDDB_CDCOLUMNTYPESQL_H_
#define QVO_CDDB_CDCOLUMNTYPESQL_H_

#include <string>

#include "cddb/CdDBDialect.h"

// Pieces of search conditions shared by the column types. The column name has been checked
// against the dictionary's names; every value is escaped here.

// "[" is a pattern character of SQL Server; the others escape it harmlessly.
constexpr const char* kCdLikeChars = "%_[";

// column like 'value%' (begins) or '%value%' (contains), pattern characters literal.
void CdAppendLike(const CdDBDialect& dialect, const char* column, const char* value, bool contains,
                  std::string* sql);
// column='value'
void CdAppendEquals(const CdDBDialect& dialect, const char* column, const char* value,
                    std::string* sql);

#endif  // QVO_CDDB_CDCOLUMNTYPESQL_H_
