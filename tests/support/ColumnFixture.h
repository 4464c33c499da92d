#ifndef QVO_TESTS_SUPPORT_COLUMNFIXTURE_H_
#define QVO_TESTS_SUPPORT_COLUMNFIXTURE_H_

#include <string>

#include "cddb/CdColumn.h"

namespace qvotest {

// A dictionary row of a column of `type` with its COLUMN_LEN, SELVAL and COLUMN_ATTR: what
// the column types and their renderers read.
inline CdColumn MakeColumn(int type, const char* length = "20", const char* selval = "",
                           const char* attrs = "") {
  CdColumn column;
  column.Set(CdColumnField::kColumnType, std::to_string(type).c_str());
  column.Set(CdColumnField::kColumnLen, length);
  column.Set(CdColumnField::kSelVal, selval);
  column.Set(CdColumnField::kColumnAttr, attrs);
  return column;
}

}  // namespace qvotest

#endif  // QVO_TESTS_SUPPORT_COLUMNFIXTURE_H_
