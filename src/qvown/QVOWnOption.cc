/*
 * Writes the HTML of select lists. QVOWnWriteSelectOpen writes the opening tag, QVOWnWriteOptions
 * writes one option per result row, and QVOWnWriteSelectClose writes the closing tag; callers use
 * them in that order. The column positions are looked up once per list and then read row by row.
 * Values and texts taken from rows are HTML-escaped; the tag arguments are written as given.
 */
#include "qvown/QVOWnOption.h"

#include <string>

#include "nu/NUOutput.h"
#include "qvoappcgi/HtmlEscape.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnStatus.h"

namespace {

// Column positions of an option list in its rows; -1 for no second column.
struct OptionColumns {
  // Stays -1 when no second column is named, which ReadValue treats as a failure if it is ever
  // read.
  int key = -1;
  int display = -1;
  int second = -1;
};

int ReadValue(const NUQueryResult& rows, int row, int column, const char* name,
              const char** value) {
  // A negative position, a failed read and a null value are all treated alike as the column error,
  // logged with the row and the column's name.
  if (column >= 0 && rows.GetValue(row, column, value) == 0 && *value != nullptr) return 0;
  QVO_LOG_LINE("[%s:%d] ret=[%d] row=[%d] col=[%s]", kWnErrColumn, row, name);
  return kWnErrColumn;
}

int WriteOption(const QVOWnOptionList& list, const OptionColumns& columns, int row, bool selected) {
  const char* key = nullptr;
  const char* display = nullptr;
  const char* second = nullptr;
  int rc = ReadValue(*list.rows, row, columns.key, list.key_column, &key);
  if (rc == 0) rc = ReadValue(*list.rows, row, columns.display, list.display_column, &display);
  if (rc == 0 && list.second_column != nullptr) {
    rc = ReadValue(*list.rows, row, columns.second, list.second_column, &second);
  }
  if (rc != 0) return rc;
  // The second column is shown in angle brackets; the whole text is escaped so that the
  // brackets stay text.
  std::string text = display;
  // Example: display "Tokyo" and second "13" give the text "Tokyo<13>", which the escape below
  // turns into visible brackets.
  if (second != nullptr) text.append("<").append(second).append(">");
  std::string escaped_key;
  std::string escaped_text;
  rc = HtmlEscape(key, {}, &escaped_key);
  if (rc == 0) rc = HtmlEscape(text.c_str(), {}, &escaped_text);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return kWnErrNoMemory;
  }
  return Output(selected ? "<OPTION value=\"%s\" selected>%s\n" : "<OPTION value=\"%s\">%s\n",
                escaped_key.c_str(), escaped_text.c_str());
}

}  // namespace

int QVOWnWriteOptions(const QVOWnOptionList& list) {
  if (list.rows == nullptr || list.key_column == nullptr || list.display_column == nullptr) {
    return kWnErrArgument;
  }
  const int count = list.rows->RowCount();
  // An empty result writes nothing and succeeds before any column is looked up, so bad column
  // names are not reported for it.
  if (count == 0) return 0;
  OptionColumns columns;
  columns.key = list.rows->FindColumn(list.key_column);
  columns.display = list.rows->FindColumn(list.display_column);
  if (list.second_column != nullptr) columns.second = list.rows->FindColumn(list.second_column);
  // Row 1 is already first, hence the lower bound of 2. A selected row above the row count
  // disables the leading copy. Example: five rows, selected_row 3 and selected_first give row 3
  // selected, then rows 1 to 5 unmarked, so row 3 appears twice.
  const bool first = list.selected_first && list.selected_row >= 2 && list.selected_row <= count;
  if (first) {
    const int rc = WriteOption(list, columns, list.selected_row, true);
    if (rc != 0) return rc;
  }
  for (int row = 1; row <= count; ++row) {
    // Without the leading copy, only the row equal to selected_row is marked; 0 or a row past the
    // end marks none.
    const int rc = WriteOption(list, columns, row, !first && row == list.selected_row);
    if (rc != 0) return rc;
  }
  return 0;
}

int QVOWnWriteSelectOpen(const char* name, int size, const char* attributes, const char* on_change,
                         const char* change_field) {
  // name, attributes and the script are inserted into the tag as given, without escaping;
  // attributes must bring their own leading blank.
  const char* extra = attributes != nullptr ? attributes : "";
  if (on_change == nullptr) {
    return Output("<SELECT NAME=\"%s\" SIZE=\"%d\"%s>", name, size, extra);
  }
  // The hidden field precedes the select so the onChange script can find it in the same form by
  // name.
  const char* field = change_field != nullptr ? change_field : "h_chg";
  const int rc = Output("<INPUT type=\"hidden\" name=\"%s\">", field);
  if (rc != 0) return rc;
  return Output("<SELECT NAME=\"%s\" onChange=\"this.form.%s.value='change';%s\" SIZE=\"%d\"%s>",
                name, field, on_change, size, extra);
}

int QVOWnWriteSelectClose() { return Output("</SELECT>\n"); }
