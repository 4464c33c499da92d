/*
 * Appends LIKE and equality conditions to SQL text, escaping each value for the dialect; LIKE also
 * makes the pattern characters literal.
 */
#include "cddb/CdColumnTypeSql.h"

#include "cddb/CdDBEscape.h"

void CdAppendLike(const CdDBDialect& dialect, const char* column, const char* value, bool contains,
                  std::string* sql) {
  *sql += column;
  *sql += " like '";
  // Only contains gets a leading percent sign.
  if (contains) *sql += '%';
  CdDBEscape(dialect, value, sql, kCdLikeChars);
  *sql += "%'";
  *sql += dialect.LikeEscapeClause();
}

void CdAppendEquals(const CdDBDialect& dialect, const char* column, const char* value,
                    std::string* sql) {
  *sql += column;
  *sql += "='";
  CdDBEscape(dialect, value, sql);
  *sql += '\'';
}
