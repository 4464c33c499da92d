#ifndef QVO_QVOWN_QVOWNCOLUMNRENDER_H_
#define QVO_QVOWN_QVOWNCOLUMNRENDER_H_

#include <string>

#include "cddb/CdColumn.h"

// The presentation kind of an editable input; every other kind is a display.
constexpr const char* kWnPresentInput = "2";

// The screen modes a column is rendered for (compared exactly).
constexpr const char* kWnModeEntry = "entry";
constexpr const char* kWnModeSearch = "search";
constexpr const char* kWnModeDesign = "design";
constexpr const char* kWnModeList = "list";
constexpr const char* kWnModeExport = "export";

// One column value to render, with what its type needs. Texts are borrowed; null is empty.
struct QVOWnColumnField {
  const CdColumn* column = nullptr;  // COLUMN_TYPE, COLUMN_LEN, SELVAL, COLUMN_ATTR
  const char* value = nullptr;       // the stored value
  std::string name;                  // the field name, usually a prefix and NAME_A
  const char* suffix = nullptr;      // appended to every field name as "_suffix"
  const char* note = nullptr;        // shown after the field in "entry" and "design"
  const char* presentation = nullptr;
  const char* mode = nullptr;
  // The customer's or company's name shown beside a customer reference or company code,
  // and the side text of a text with a side area.
  const char* lookup_name = nullptr;
  int attachment_count = 0;     // attachments of the row (attachment columns)
  bool customer_select = true;  // the customer search may be opened
  bool customer_create = true;  // a customer may be registered from the field
};

// Appends the HTML of one column to *out: the input form for the presentation kind "2", the
// display otherwise, and in "entry" and "design" the note after it. A display in "export" is
// one CSV field instead. kCdDBErrColumnType (nothing appended) for an unknown COLUMN_TYPE,
// kWnErrArgument without a column, kCdDBErrNoMemory when a value cannot be escaped; *out
// keeps only what it held before on failure.
[[nodiscard]] int QVOWnRenderColumn(const QVOWnColumnField& field, std::string* out);

#endif  // QVO_QVOWN_QVOWNCOLUMNRENDER_H_
