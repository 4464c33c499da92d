#ifndef QVO_QVOCDB_QVOCDBCOMPAREFLAG_H_
#define QVO_QVOCDB_QVOCDBCOMPAREFLAG_H_

#include <string>

// The COMPFLG of a saved view's condition row by the column's COLUMN_TYPE: ranges (numbers,
// dates, date-and-times) "6" for the lower and "4" for the upper value; attachments "4" for
// the value "0" (no files), else "6"; choices "7"; users "1"; texts "2". Null for a type
// whose condition a view does not keep. `upper` marks the end value of a range.
const char* QVOCdbCompareFlag(const std::string& column_type, bool upper, const std::string& value);

#endif  // QVO_QVOCDB_QVOCDBCOMPAREFLAG_H_
