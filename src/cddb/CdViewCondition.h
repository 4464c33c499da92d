#ifndef QVO_CDDB_CDVIEWCONDITION_H_
#define QVO_CDDB_CDVIEWCONDITION_H_

#include <string>
#include <vector>

#include "cddb/CdDBDialect.h"

// How a text column's value is matched with LIKE.
constexpr int kCdViewMatchBegins = 1;    // 'value%'
constexpr int kCdViewMatchContains = 2;  // '%value%'

// Appends to *out the SQL condition that one column's search values make, ready to be joined
// with " and " to the conditions of other columns. Nothing is appended for an empty value (for
// the ranges of types 5, 6 and 12: when both values are empty).
//
// column: the physical column name from the dictionary ("ID", ..., "SEQNO", "COL" and nine
// digits); any other name is -1109, so that nothing else can become an identifier.
// value, value2: the search value and, for the ranges, the upper bound (null counts as empty).
// column_type: COLUMN_TYPE as text. like and mode: text columns (type 3) are compared with
// LIKE when like is set, in the mode kCdViewMatchBegins or kCdViewMatchContains.
//
// Every value is escaped; a LIKE pattern matches "%", "_" and the escape character of the
// value literally. Numbers (type 5) are checked as numbers, dates (types 6 and 12) as dates.
//
// Statuses: -1099 null column or out, or an unknown mode; -1109 a bad column name, a number
// that is not one, a lower number above the upper, a date with a character other than a digit
// or a blank; -1701 an unknown column type; -1703 an invalid date range. A failure appends
// nothing and is also recorded with SetLastDBError.
[[nodiscard]] int CdViewAppendCondition(const CdDBDialect& dialect, const char* column,
                                        const char* value, const char* value2,
                                        const char* column_type, bool like, int mode,
                                        std::string* out);

// Narrows *condition (a WHERE text without the keyword; empty for every row) to the rows
// whose ID is one of the ids. Each id must pass CdDBCheckId (-1108, -1109); -1099 for a null
// condition or no ids. A failure leaves *condition as it was.
[[nodiscard]] int CdViewRestrictToIds(const std::vector<std::string>& ids, std::string* condition);

#endif  // QVO_CDDB_CDVIEWCONDITION_H_
