/*
 * Runs the table setting screen over one table definition that is kept in a work file between
 * requests. Prepare takes the definition from the work file, or on init or for another table from
 * the dictionary, which it then writes back. WriteBody draws one row per column, and Command
 * applies the pressed button. Deleting and moving change only def_ and save it again, so nothing
 * reaches the database until "s_ok" saves the whole definition and drops the work file.
 */
#include "qvown/QVOWnTableSet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBSaveTableDef.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnColumnRender.h"
#include "qvown/QVOWnHtml.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnTableDefFile.h"

namespace {

constexpr int kFileMissing = -16;

// Buttons that move the checked columns, and by how many places.
constexpr struct {
  const char* button;
  int shift;
} kMoves[] = {{"s_up_d", -5}, {"s_up", -1}, {"s_down_d", 5}, {"s_down", 1}};

// A column the administrator may choose: a user column that is not being dropped.
bool IsChoosable(const CdColumn& column) {
  // A column marked for dropping is hidden, and a column with an id below 1 is fixed unless it is
  // still to be added; only the rest take check boxes, links and moves.
  return column.change_mark() != kCdColumnToDrop &&
         (column.ColumnId() >= 1 || column.change_mark() == kCdColumnToAdd);
}

// Moves the chosen entries one place towards the start (or the end), each stopping at the end
// or behind another chosen one, as a list's rows move.
void StepChosen(std::vector<char>* chosen, std::vector<size_t>* order, bool up) {
  // Example, moving up: chosen {1,0,1} becomes {1,1,0}, and {1,1,0} stays as it is. The loop runs
  // from the start when moving up and from the end when moving down, so a run of chosen entries
  // moves together: {0,1,1} up gives {1,1,0}.
  const size_t n = order->size();
  for (size_t k = 1; k < n; ++k) {
    const size_t at = up ? k : n - 1 - k;
    const size_t to = up ? at - 1 : at + 1;
    if ((*chosen)[at] && !(*chosen)[to]) {
      std::swap((*chosen)[at], (*chosen)[to]);
      std::swap((*order)[at], (*order)[to]);
    }
  }
}

}  // namespace

QVOWnTableSet::QVOWnTableSet(QVOAppCgi* app, const char* template_name, const char* list_page,
                             const char* column_page, const char* definition_name)
    : QVOWn(app, template_name),
      list_page_(list_page),
      column_page_(column_page),
      definition_name_(definition_name) {}

QVOWnTableSet::~QVOWnTableSet() = default;

int QVOWnTableSet::Prepare() {
  // Both come from the subclass through SetStore and SetTableId; without them there is nothing to
  // load.
  if (store_ == nullptr || table_id_.empty()) return kWnErrArgument;
  // Without "init" the work file is tried first; on init, or when the file is missing or holds
  // another table, the dictionary is read again.
  if (!store_->IsInit()) {
    int rc = QVOWnReadTableDef(definition_name_.c_str(), kCdDBTablePrefix, &def_);
    // A definition of another table is one left behind by an earlier visit.
    if (rc == 0 && def_.table_id == table_id_) return 0;
    // A work file that exists but cannot be read gives -20034, and the dictionary is not read in
    // its place.
    if (rc != 0 && rc != kFileMissing) return kWnErrColumnFile;
  }
  return LoadDefinition();
}

int QVOWnTableSet::LoadDefinition() {
  CdDBConnection* connection = App()->GetConnection();
  std::unique_ptr<CdSysDBTableDef> loaded;
  int rc = CdSysDBTableDef::Load(connection, kCdDBTablePrefix, table_id_.c_str(), &loaded);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] db=[%d:%s]", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  // The loaded definition's fields are copied into def_ one by one and its columns are moved. Save
  // then writes the work file, so later requests find it.
  def_.Free();
  def_.table_id = loaded->table_id;
  def_.status = loaded->status;
  def_.regist_date = loaded->regist_date;
  def_.update_date = loaded->update_date;
  def_.seqno = loaded->seqno;
  def_.name_a = loaded->name_a;
  def_.name = loaded->name;
  def_.note = loaded->note;
  def_.prefix = loaded->prefix;
  def_.table_name = loaded->table_name;
  def_.columns = std::move(loaded->columns);
  return Save();
}

int QVOWnTableSet::Save() {
  // Every write failure becomes -20034, whatever code the file layer gave.
  return QVOWnWriteTableDef(definition_name_.c_str(), def_) == 0 ? 0 : kWnErrColumnFile;
}

bool QVOWnTableSet::IsChecked(const std::string& column_id) const {
  // The checked ids come from the request's "ds_cid" values, one per checked box, and are read
  // again on each call.
  std::vector<std::string> checked = CheckedColumns();
  return std::find(checked.begin(), checked.end(), column_id) != checked.end();
}

std::vector<std::string> QVOWnTableSet::CheckedColumns() const {
  std::vector<const char*> values;
  if (store_ != nullptr) store_->GetAll("ds_cid", &values);
  return std::vector<std::string>(values.begin(), values.end());
}

// Each row carries a hidden "h_ds_cid" with the column id. A choosable column also gets a check
// box that keeps its checked state from the request, and a caption linking to the column page with
// init=1. A fixed column shows its caption as plain text.
int QVOWnTableSet::AppendRow(const CdColumn& column, bool chosen, std::string* out) const {
  const std::string& column_id = column.Get(CdColumnField::kColumnId);
  QVOWnHtml html(out);
  html.Raw("<TR>\n<TD class=\"l\"><INPUT type=\"hidden\" name=\"h_ds_cid\" value=\"")
      .Text(column_id);
  if (chosen) {
    html.Raw("\"><INPUT type=\"checkbox\" name=\"ds_cid\" value=\"")
        .Text(column_id)
        .Raw(IsChecked(column_id) ? "\" checked></TD>\n" : "\" ></TD>\n");
  } else {
    html.Raw("\"><BR></TD>\n");
  }
  html.Raw("<TD class=\"l\" width=\"20%\">");
  if (chosen) {
    html.Raw("<a href=\"")
        .Text(ProgramName())
        .Raw("?pg=")
        .Text(column_page_)
        .Raw("&amp;sv_tid=")
        .Text(table_id_)
        .Raw("&amp;sv_cid=")
        .Text(column_id)
        .Raw("&amp;init=1\">")
        .Text(column.Get(CdColumnField::kName))
        .Raw("</a>");
  } else {
    html.Text(column.Get(CdColumnField::kName));
  }
  // A unique column shows only the unique mark, even when it is also required.
  const char* mark = column.IsUnique() ? GetText("commsguniqe")
                     : column.IsMust() ? GetText("commsgmust")
                                       : nullptr;
  if (mark != nullptr) html.Raw("<FONT COLOR=\"#ff0000\">").Text(mark).Raw("</FONT>");
  html.Raw("</TD>\n<TD bgcolor=\"#ffffff\" width=\"80%\">");
  // The HTML writer's status is checked only here, once for all the text written before the field.
  if (html.status() != 0) return kWnErrNoMemory;
  // The field is drawn as an input in design mode, with the column's preset value and the name
  // "ds_" plus the column's name_a.
  QVOWnColumnField field;
  field.column = &column;
  field.value = column.Get(CdColumnField::kPreVal).c_str();
  field.name = "ds_" + column.Get(CdColumnField::kNameA);
  field.note = column.Get(CdColumnField::kNote).c_str();
  field.presentation = kWnPresentInput;
  field.mode = kWnModeDesign;
  field.customer_select = false;
  field.customer_create = false;
  int rc = QVOWnRenderColumn(field, out);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] cid=[%s]", rc, column_id.c_str());
    return kWnErrFieldRender;
  }
  *out += "</TD>\n</TR>\n";
  return 0;
}

int QVOWnTableSet::WriteBody(DovNUTemplateToOutput* renderer) {
  std::string user_rows;
  std::string fixed_rows;
  bool must = false;
  bool unique = false;
  // Dropped columns are left out; each of the others goes to the user rows or the fixed rows, as
  // IsChoosable decides.
  for (const auto& column : def_.columns) {
    if (column->change_mark() == kCdColumnToDrop) continue;
    const bool chosen = IsChoosable(*column);
    if (chosen) {
      unique = unique || column->IsUnique();
      // The "must" guidance counts only a required column that is not also unique, matching the
      // single mark AppendRow shows.
      must = must || (column->IsMust() && !column->IsUnique());
    }
    int rc = AppendRow(*column, chosen, chosen ? &user_rows : &fixed_rows);
    if (rc != 0) return rc;
  }
  int rc = SetGuidanceSwitches(renderer, must, unique);
  if (rc == 0) rc = StoreValue(renderer, "sv_tid", table_id_.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "tablename", def_.name.c_str(), 1);
  // The template is written up to each pair of marks and the rows go in between, so the user rows
  // come before the fixed rows; QVOWn::WriteBody writes the rest.
  if (rc == 0) rc = OutputUpTo(renderer, "<!--input_s-->", "<!--input_e-->");
  if (rc == 0) rc = Emit(user_rows);
  if (rc == 0) rc = OutputUpTo(renderer, "<!--inputd_s-->", "<!--inputd_e-->");
  if (rc == 0) rc = Emit(fixed_rows);
  if (rc != 0) return rc;
  return QVOWn::WriteBody(renderer);
}

int QVOWnTableSet::Command(std::string* query) {
  const char* button = PressedButton();
  // With no pressed button the result is 1, as after a move or a delete.
  if (button == nullptr) return 1;
  if (NUStartsWith(button, "s_back")) {
    // Going back discards the edits: the work file is deleted before the list page is set as the
    // next query.
    if (QVOWnDeleteTableDef(definition_name_.c_str()) != 0) return kWnErrColumnFile;
    *query = "pg=" + list_page_;
    return 0;
  }
  if (NUStartsWith(button, "s_new")) {
    *query = "pg=" + column_page_ + "&sv_tid=" + table_id_ + "&init=1";
    return 1;
  }
  // Buttons here match by prefix and the moves by exact name. "s_ok" is tested last, so a button
  // of any other name returns 1 without saving.
  if (NUStartsWith(button, "s_del")) return DeleteChecked();
  for (const auto& move : kMoves) {
    if (strcmp(button, move.button) == 0) return MoveChecked(move.shift);
  }
  if (!NUStartsWith(button, "s_ok")) return 1;
  CdDBConnection* connection = App()->GetConnection();
  std::vector<CdSysDBDuplicate> duplicates;
  // duplicates collects the repeated values that block a unique setting; that case gets its own
  // message instead of the general save failure.
  int rc = CdSysDBSaveTableDef(connection, &def_, {}, &duplicates);
  if (rc == kCdDBErrUniqueOverDuplicates) return ExplainDuplicates(duplicates);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] db=[%d:%s]", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    // Only these three database errors are recorded with SetLastDBError; every failure still
    // returns -20020.
    if (rc == kCdDBErrNoRowUpdated || rc == kCdDBErrDuplicateKey || rc == kCdDBErrConstraint) {
      SetLastDBError(rc);
    }
    return kWnErrRowSave;
  }
  // The work file is dropped only after a successful save, so a failed save leaves the edits in
  // place for another try.
  if (QVOWnDeleteTableDef(definition_name_.c_str()) != 0) return kWnErrColumnFile;
  *query = "pg=" + list_page_;
  return 0;
}

int QVOWnTableSet::ExplainDuplicates(const std::vector<CdSysDBDuplicate>& duplicates) {
  NUString argument;
  std::string values;
  // The argument names the table. Each duplicate then adds one line: its value, its formatted
  // count and a line feed.
  int rc = FormatText("comaddconstraint_uniq", def_.name.c_str(), &argument);
  for (size_t i = 0; rc == 0 && i < duplicates.size(); ++i) {
    NUString count;
    rc = FormatNumber("comduplicatecount", static_cast<int>(duplicates[i].count), &count);
    values += duplicates[i].value + count.CStr() + "\n";
  }
  // The message screen escapes both texts: the values are the table's data as stored.
  if (rc == 0) rc = App()->MessageArgument().Assign(argument.CStr());
  if (rc == 0) rc = App()->AdditionalMessage().Assign(values.c_str());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return kWnErrNoMemory;
  }
  // Once both messages are stored, the save's own code is returned.
  return kCdDBErrUniqueOverDuplicates;
}

int QVOWnTableSet::DeleteChecked() {
  for (const std::string& column_id : CheckedColumns()) {
    // For each checked id, only the first choosable column with that id changes; an id of a fixed,
    // dropped or unknown column changes nothing.
    for (auto it = def_.columns.begin(); it != def_.columns.end(); ++it) {
      CdColumn& column = **it;
      if (column.Get(CdColumnField::kColumnId) != column_id || !IsChoosable(column)) continue;
      // A column that never reached the database just leaves the definition.
      if (column.change_mark() == kCdColumnToAdd) {
        // Erasing invalidates `it`, so the loop must break right after.
        def_.columns.erase(it);
      } else {
        column.set_change_mark(kCdColumnToDrop);
      }
      break;
    }
  }
  // 1 after saving, as the moves return.
  return Save() == 0 ? 1 : kWnErrColumnFile;
}

int QVOWnTableSet::MoveChecked(int shift) {
  const std::vector<std::string> checked = CheckedColumns();
  std::vector<size_t> order;  // indexes of the choosable columns in display order
  std::vector<char> chosen;
  // Only choosable columns are collected: order holds their indexes into def_.columns, and chosen
  // marks the checked ones.
  for (size_t i = 0; i < def_.columns.size(); ++i) {
    if (!IsChoosable(*def_.columns[i])) continue;
    order.push_back(i);
    const std::string& id = def_.columns[i]->Get(CdColumnField::kColumnId);
    chosen.push_back(std::find(checked.begin(), checked.end(), id) != checked.end() ? 1 : 0);
  }
  // A shift of 5 runs five single steps, so a checked column stops early when it reaches the start
  // or the end, or sits behind another checked one.
  for (int step = 0; step < std::abs(shift); ++step) StepChosen(&chosen, &order, shift < 0);
  // The choosable columns take the places they held before, in their new order.
  std::vector<std::unique_ptr<CdColumn>> moved;
  moved.reserve(order.size());
  // Moving each column out leaves a null in its old slot, while the fixed and dropped columns keep
  // their slots.
  for (size_t index : order) moved.push_back(std::move(def_.columns[index]));
  size_t next = 0;
  for (auto& column : def_.columns) {
    // Example: with columns F, A, B, C, where F is fixed and B is checked, moving up one makes
    // order 2,1,3 and moved B, A, C. The nulls at 1 to 3 fill in that order, giving F, B, A, C.
    if (column == nullptr) column = std::move(moved[next++]);
  }
  return Save() == 0 ? 1 : kWnErrColumnFile;
}
