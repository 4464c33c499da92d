#ifndef QVO_QVOCDB_QVOCDBVIEWCONDITION_H_
#define QVO_QVOCDB_QVOCDBVIEWCONDITION_H_

#include <string>

#include "cddb/CdDBConnection.h"

// A saved search view of a user table, as a list applies it.
struct QVOCdbSavedView {
  std::string name;       // the view's NOTE
  std::string condition;  // its conditions joined with " and " (no WHERE); empty for none
  bool dropped = false;   // a condition was refused and left out
};

// Reads the saved view `view_id` of table `table_id` and builds the condition of its rows:
// for numbers and dates a COMPFLG of "4" makes COMPVAL the upper bound, otherwise the lower
// one; text columns match anywhere in the value. A condition that the builder refuses (a
// stored value that no longer fits its column) ends the loop: the conditions before it stand
// and `dropped` is set. Statuses: -1108 / -1109 for a view id that is too long / not safe,
// -20031 when the table has no such view, -20022 (logged) when a row cannot be read.
[[nodiscard]] int QVOCdbLoadSavedView(CdDBConnection* connection, const char* table_id,
                                      const char* view_id, QVOCdbSavedView* view);

#endif  // QVO_QVOCDB_QVOCDBVIEWCONDITION_H_
