/*
 * Builds the detail form of one data row: Run sends a request with a button or a non-empty "h_chg"
 * to the command path and shows the page otherwise, and WriteInputBlock writes the field rows of
 * the dictionary columns through WriteFieldRows. For each row, FieldState, FieldValue,
 * WriteFieldCell and AfterField are called in that order; each is virtual, so a subclass can
 * change one step. RowValue reads the first row of the data record, so a page without a record
 * shows defaults. User columns are tied in twice: their button opens the user selection page, and
 * AfterField writes the user's name, looked up through QVOdbUser, after the value.
 */
#include "qvown/QVOWnDetail.h"

#include <cstring>

#include "cddb/CdDBStatus.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvodb/QVOdbUser.h"
#include "qvown/QVOWnColumnRender.h"
#include "qvown/QVOWnHtml.h"
#include "qvown/QVOWnStatus.h"

namespace {

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

bool IsSearch(const char* mode) { return mode != nullptr && strcmp(mode, kWnModeSearch) == 0; }

}  // namespace

QVOWnDetail::QVOWnDetail(QVOAppCgi* app, const char* view_id, const char* template_name,
                         const char* table_id, const char* store_page, const char* key_column)
    : QVOWnDynamic(app, view_id, template_name, table_id, store_page, key_column) {}

QVOWnDetail::~QVOWnDetail() = default;

int QVOWnDetail::Run() {
  if (App() == nullptr) return kWnErrNoApplication;
  const char* change = App()->GetParam("h_chg");
  if (App()->HasParamPrefix("s_") || (change != nullptr && change[0] != '\0')) {
    return DoCommand();
  }
  return ShowPage();
}

int QVOWnDetail::Command(std::string* query) {
  const char* button = PressedButton();
  if (button == nullptr) return 1;
  // The field is the button's name without its "s_" prefix: "s_title" names the field "title".
  const std::string field = button + 2;
  // A command run has not read the dictionary yet.
  if (Dictionary().empty()) {
    const int rc = OpenTable();
    if (rc != 0) return rc;
  }
  const int row = FindFieldRow(field.c_str());
  // A button naming no dictionary field shows the page again.
  if (row < 0) return 1;
  const QVOWnDictColumn& dict = Dictionary()[row];
  if (dict.type != nullptr && dict.type->HoldsUserId()) {
    *query = std::string("pg=") + PageName() + "usersel&ds_usertid=" + TableId() +
             "&ds_usercolnm=" + dict.NameA() + "&delay=1";
    return 0;
  }
  return SelectColumnButton(dict, field, query);
}

int QVOWnDetail::SelectColumnButton(const QVOWnDictColumn& /*dict*/, const std::string& /*field*/,
                                    std::string* /*query*/) {
  return 1;
}

int QVOWnDetail::SetGuidance(DovNUTemplateToOutput* renderer, int from_column_id) {
  bool must = false;
  bool unique = false;
  const std::vector<QVOWnDictColumn>& dictionary = Dictionary();
  for (size_t row = 0; row < dictionary.size(); ++row) {
    const CdColumn& column = dictionary[row].column;
    // Only shown columns from from_column_id on count, as in the field rows.
    if (!IsShown(static_cast<int>(row)) || column.ColumnId() < from_column_id) continue;
    // A unique column counts only as unique even when it is also a must, matching the one mark
    // that WriteFieldRows gives it.
    if (column.IsUnique()) {
      unique = true;
    } else if (column.Get(CdColumnField::kMustChk) == "1") {
      must = true;
    }
  }
  return SetGuidanceSwitches(renderer, must, unique);
}

int QVOWnDetail::WriteInputBlock(DovNUTemplateToOutput* renderer, const char* mode,
                                 int from_column_id) {
  bool any = false;
  for (const QVOWnDictColumn& dict : Dictionary()) {
    // This test covers every dictionary column, shown or not.
    any = any || dict.column.ColumnId() >= from_column_id;
  }
  if (!any) return 0;
  int rc = OutputUpTo(renderer, "<!--input_s-->", "<!--input_e-->");
  if (rc != 0) return rc;
  std::string rows;
  rc = WriteFieldRows(mode, from_column_id, 0, &rows);
  if (rc != 0) return rc;
  // Emit's success becomes 1, which tells the caller that the block was written.
  return Emit(rows) == 0 ? 1 : kWnErrTemplate;
}

int QVOWnDetail::WriteFieldRows(const char* mode, int from, int to, std::string* out) {
  const bool search = IsSearch(mode);
  const char* must_mark = search ? "" : GetText("commsgmust");
  const char* unique_mark = search ? "" : GetText("commsguniqe");
  const std::vector<QVOWnDictColumn>& dictionary = Dictionary();
  for (size_t index = 0; index < dictionary.size(); ++index) {
    const int row = static_cast<int>(index);
    const CdColumn& column = dictionary[index].column;
    const int column_id = column.ColumnId();
    // A `to` below 1 sets no upper bound: a `from` of 3 with a `to` of 0 takes every column with a
    // COLUMN_ID of 3 or more.
    if (!IsShown(row) || column_id < from || (to >= 1 && column_id > to)) continue;
    // A row without a column type gets no field.
    if (!FieldState(row)) continue;
    // Unique wins over must; in search mode both marks are empty, so no mark is written.
    const char* mark = column.IsUnique()                            ? unique_mark
                       : column.Get(CdColumnField::kMustChk) == "1" ? must_mark
                                                                    : "";
    out->append("<TR>\n<TD class=\"l\" width=\"20%\">");
    int rc = WriteCaption(row, "<FONT class=\"l\">", "</FONT>", false, out);
    if (rc != 0) return rc;
    if (OrEmpty(mark)[0] != '\0') {
      QVOWnHtml(out).Raw("<FONT COLOR=\"#ff0000\">").Text(mark).Raw("</FONT>");
    }
    out->append("</TD>\n<TD bgcolor=\"#ffffff\" width=\"80%\">\n");
    std::string value;
    bool has_value = false;
    rc = FieldValue(row, &value, &has_value);
    // Without a data row the field gets a null value, its new-row default, and AfterField gets an
    // empty one.
    if (rc == 0) rc = WriteFieldCell(row, has_value ? value.c_str() : nullptr, mode, out);
    if (rc == 0) rc = AfterField(row, has_value ? value.c_str() : "", out);
    if (rc != 0) {
      // The failing step's status is logged with the column's physical name and returned, leaving
      // the row unfinished in out.
      QVO_LOG_LINE("[%s:%d] ret=[%d] fld=[%s]", rc, dictionary[index].NameA().c_str());
      return rc;
    }
    out->append("</TD>\n</TR>\n");
  }
  return 0;
}

bool QVOWnDetail::FieldState(int row) const { return Dictionary()[row].type != nullptr; }

bool QVOWnDetail::HasRow() const {
  return DataRecord() != nullptr && DataRecord()->GetRowCount() >= 1;
}

// Rows of the data record are counted from 1.
const char* QVOWnDetail::RowValue(int row) const { return HasRow() ? GetValue(1, row) : ""; }

int QVOWnDetail::FieldValue(int row, std::string* value, bool* has_value) {
  *has_value = HasRow();
  *value = RowValue(row);
  return 0;
}

int QVOWnDetail::WriteFieldCell(int row, const char* value, const char* mode, std::string* out) {
  QVOWnFieldForm form;
  form.mode = mode;
  // A value the system fills in is only shown.
  form.presentation = Dictionary()[row].type->IsFilledBySystem() ? "1" : kWnPresentInput;
  return WriteField(row, value, form, out);
}

int QVOWnDetail::AfterField(int row, const char* value, std::string* out) {
  const QVOWnDictColumn& dict = Dictionary()[row];
  // Only a non-empty value of a user column gets a name.
  if (dict.type == nullptr || !dict.type->HoldsUserId() || OrEmpty(value)[0] == '\0') return 0;
  std::string name;
  const int rc = UserName(value, &name);
  QVOWnHtml html(out);
  // A user who no longer exists shows the id followed by the deleted text instead of failing the
  // page.
  if (rc == kWnErrNameMissing) {
    html.Raw(" ").Text(value).Text(GetText("commsgdelete"));
    return 0;
  }
  if (rc != 0) return rc;
  html.Raw(" ").Text(name);
  // A failed write into out becomes kWnErrNoMemory.
  return html.status() == 0 ? 0 : kWnErrNoMemory;
}

int QVOWnDetail::UserName(const char* user_id, std::string* name) {
  name->clear();
  CdDBConnection* connection = App()->GetConnection();
  QVOdbUser users(kCdDBTablePrefix, connection->Dialect());
  // The user is looked up by the column ID; a failed query is logged with the connection's error
  // and gives kWnErrDbSelect, and no row gives kWnErrNameMissing.
  const int rc = users.SelectUser(connection, "ID", user_id);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] id=[%s] db=[%d:%s]", rc, user_id, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  if (users.GetRowCount() < 1) return kWnErrNameMissing;
  *name = QVOWnRowText(&users, 1, "COL000000004");
  return 0;
}
