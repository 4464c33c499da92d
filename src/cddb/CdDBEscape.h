#ifndef QVO_CDDB_CDDBESCAPE_H_
#define QVO_CDDB_CDDBESCAPE_H_

#include <string>

#include "cddb/CdDBDialect.h"

// Texts are Shift_JIS (code page 932): a lead byte followed by a trail byte (nu/NUSjis.h) is
// one character, whose second byte is copied unchanged.

// Appends text as the inside of an SQL string literal (without the enclosing quotes): every
// "'" is doubled, and where the dialect continues lines at a backslash, a "\" before a
// carriage return or line feed is written "\", "\", line feed. With like_chars, each of those
// characters is made literal for a LIKE pattern and the dialect's LIKE escape character is
// doubled; the pattern must then be followed by the dialect's LikeEscapeClause. A null text
// appends nothing.
void CdDBEscape(const CdDBDialect& dialect, const char* text, std::string* out,
                const char* like_chars = nullptr);

// True when text holds a "'" or a "\" before a line break: it cannot stand in SQL as it is.
bool CdDBNeedsEscape(const char* text);

// 0 when an id may be written into SQL text as it is; -1099 when it is null, -1108 when it is
// longer than 12 bytes, -1109 when it needs escaping.
[[nodiscard]] int CdDBCheckId(const char* id);

// 0 when an id list may be written into SQL text as it is: one bare id (CdDBCheckId), or
// several joined by "," with each entry exactly one quoted id ("'a','b'"); -1109 for an entry
// that is not, -1108 for an id longer than 12 bytes, -1099 for null.
[[nodiscard]] int CdDBCheckIdList(const char* ids);

#endif  // QVO_CDDB_CDDBESCAPE_H_
