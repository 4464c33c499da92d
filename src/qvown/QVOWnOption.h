#ifndef QVO_QVOWN_QVOWNOPTION_H_
#define QVO_QVOWN_QVOWNOPTION_H_

#include "nu/NUQueryResult.h"

// The select lists of the list and selection screens, written to the response.

// The rows of one option list: each data row of `rows` gives one option whose value is the
// key column and whose text is the display column, or "display<second>" when a second
// column is named. Row `selected_row` (1-based; 0 for none) is marked selected; with
// selected_first and a selected row of 2 or more, that row is written first (selected)
// and then every row unmarked.
struct QVOWnOptionList {
  const NUQueryResult* rows = nullptr;
  const char* key_column = nullptr;
  const char* display_column = nullptr;
  const char* second_column = nullptr;
  int selected_row = 0;
  bool selected_first = false;
};

// Writes one `<OPTION value="..." [selected]>text` line per row, value and text
// HTML-escaped. -20001 without rows or column names; -20022 (logged with the row and
// column) when a value cannot be read; -20002 out of memory; -1 when writing fails.
[[nodiscard]] int QVOWnWriteOptions(const QVOWnOptionList& list);

// The opening of a select list: `<SELECT NAME="name" SIZE="size"attributes>`; with an
// onChange script, first the hidden change field (named change_field, "h_chg" when null)
// and a select whose onChange writes "change" into it before running the script.
// attributes and on_change may be null. 0, or -1 when writing fails.
[[nodiscard]] int QVOWnWriteSelectOpen(const char* name, int size, const char* attributes,
                                       const char* on_change, const char* change_field);

// "</SELECT>\n". 0, or -1 when writing fails.
[[nodiscard]] int QVOWnWriteSelectClose();

#endif  // QVO_QVOWN_QVOWNOPTION_H_
