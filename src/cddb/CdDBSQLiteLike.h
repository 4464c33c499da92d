#ifndef QVO_CDDB_CDDBSQLITELIKE_H_
#define QVO_CDDB_CDDBSQLITELIKE_H_

struct sqlite3;

// Replaces SQLite's LIKE on a connection by one that reads Shift_JIS: SQLite's own reads
// UTF-8, so it would take the second byte of a two-byte character for "%", "_" or the escape
// character, and find a character that begins in the middle of another. ASCII letters match
// without regard to case, as before. The SQLite result code.
int CdDBRegisterSjisLike(sqlite3* db);

// The match itself: pattern against text with "%", "_" and an optional escape character
// ('\0' for none).
bool CdDBSjisLike(const char* pattern, const char* text, char escape);

#endif  // QVO_CDDB_CDDBSQLITELIKE_H_
