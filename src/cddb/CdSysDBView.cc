/*
 * Reads and writes the rows of the view table, one row per saved view of a user table. Each method
 * checks the ids it is given before quoting or binding them, then does its work inside
 * CdDBGuarded. The selects share the object's statement, parameters, bound text and row buffer, so
 * a later select replaces the rows an earlier one left. LoadTableViews and LoadTableView both go
 * through LoadOfTable, which builds a condition and hands it to LoadViews.
 */
#include "cddb/CdSysDBView.h"

#include <algorithm>
#include <new>
#include <string>

#include "cddb/CdColumn.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysTables.h"
#include "nu/NUNVList.h"

namespace {

// A null text means the field is not given and passes. Otherwise the status of CdColumnParseInt is
// returned, and the parsed value is thrown away.
int CheckNumber(const char* text) {
  int value = 0;
  return text == nullptr ? kCdDBOk : CdColumnParseInt(text, &value);
}

// A null text leaves the column unset, so the following insert or update does not write that
// column at all.
int SetStrIfGiven(CdDB* db, const char* column, const char* text) {
  return text == nullptr ? kCdDBOk : db->SetStrValue(column, text);
}

}  // namespace

CdSysDBView::CdSysDBView(const char* prefix, const CdDBDialect& dialect)
    : CdSysDB(prefix, dialect) {
  SetTableName((GetPrefix() + kCdSysTableView).c_str());
}

CdSysDBView::~CdSysDBView() = default;

int CdSysDBView::LoadViews(CdDBConnection* connection, const char* where, int first_row,
                           int last_row, bool with_statements) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string sql = "SELECT VIEW_ID,REGIST_DATE,UPDATE_DATE,SEQNO,TABLE_ID,VIEW_KIND,";
    // The two statement columns are fetched only on request, so ordinary listings do not carry
    // them.
    if (with_statements) sql += "SQL_FORM,SQL_REAL,";
    sql += "NOTE FROM " + GetTableName() + Dialect().NoLockHint();
    // The condition goes in as a value, so that no "%s" in it is taken for a placeholder.
    if (!CdDBIsEmptyText(where)) sql += " WHERE %s";
    sql += " ORDER BY SEQNO";
    // Parameters and bound text left by an earlier statement on this object are cleared first, so
    // they cannot attach to this select.
    ClearParams();
    SetBoundText(nullptr);
    SetSQL(sql.c_str());
    if (!CdDBIsEmptyText(where)) {
      int rc = SetParams({where});
      if (rc != 0) return rc;
    }
    return Select(connection, first_row, last_row);
  });
}

int CdSysDBView::LoadTableViews(CdDBConnection* connection, const char* table_id,
                                const char* view_kind) {
  return LoadOfTable(connection, table_id, view_kind, nullptr);
}

int CdSysDBView::LoadTableView(CdDBConnection* connection, const char* table_id,
                               const char* view_kind, const char* view_id) {
  // LoadOfTable treats a null view id as "no id filter", so requiring one here keeps LoadTableView
  // from widening to every view of the kind.
  if (CdDBIsEmptyText(view_id)) return kCdDBErrArgument;
  return LoadOfTable(connection, table_id, view_kind, view_id);
}

int CdSysDBView::LoadOfTable(CdDBConnection* connection, const char* table_id,
                             const char* view_kind, const char* view_id) {
  if (connection == nullptr || CdDBIsEmptyText(table_id) || CdDBIsEmptyText(view_kind)) {
    return kCdDBErrArgument;
  }
  // Each id is checked before it is quoted into the condition, and view_id only when it is given.
  // For table 'T1' and kind '3' the condition is TABLE_ID='T1' AND VIEW_KIND='3'.
  int rc = CdDBCheckId(table_id);
  if (rc == 0) rc = CdDBCheckId(view_kind);
  if (rc == 0 && view_id != nullptr) rc = CdDBCheckId(view_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string where =
        std::string("TABLE_ID='") + table_id + "' AND VIEW_KIND='" + view_kind + "'";
    if (view_id != nullptr) where += std::string(" AND VIEW_ID='") + view_id + "'";
    return LoadViews(connection, where.c_str(), 0, 0, false);
  });
}

int CdSysDBView::GetViewSQL(CdDBConnection* connection, const char* view_id, std::string* sql) {
  // *sql is cleared first, so every early return leaves it empty.
  if (sql != nullptr) sql->clear();
  if (connection == nullptr || sql == nullptr || CdDBIsEmptyText(view_id)) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    ClearParams();
    SetBoundText(view_id);
    SetSQL(("select VIEW_ID,SQL_REAL from " + GetTableName() + " where VIEW_ID=?").c_str());
    int rc = Select(connection, 0, 0);
    // The bound id is dropped right after the select, whether or not the select succeeded, so it
    // is not bound to the next statement on this object.
    SetBoundText(nullptr);
    if (rc != 0) return rc;
    if (GetRowCount() < 1) return kCdDBErrNoView;
    const char* statement = nullptr;
    rc = GetValueByName(1, "SQL_REAL", &statement);
    if (rc < 0) return rc;
    if (CdDBIsEmptyText(statement)) return kCdDBErrViewNoStatement;
    // A leading double quote and a trailing double quote are stripped independently of each other.
    // A quoted SELECT text loses both quotes. A text of just two quotes becomes empty and gives
    // -1501. A lone leading quote is still removed.
    std::string text = statement[0] == '"' ? statement + 1 : statement;
    if (!text.empty() && text.back() == '"') text.pop_back();
    if (text.empty()) return kCdDBErrViewNoStatement;
    *sql = text;
    return kCdDBOk;
  });
}

int CdSysDBView::RemoveViews(CdDBConnection* connection, const char* ids) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    // BuildIdListWhere turns the id list into the VIEW_ID condition, so a bad list fails here
    // before Delete runs.
    int rc = BuildIdListWhere("VIEW_ID", ids, &where);
    if (rc != 0) return rc;
    return Delete(connection, where.c_str());
  });
}

int CdSysDBView::AddView(CdDBConnection* connection, const char* table_id, const char* folder_id,
                         const char* view_kind, const char* sql_form, const char* sql_real,
                         const char* note, std::string* view_id) {
  if (view_id != nullptr) view_id->clear();
  if (connection == nullptr || view_id == nullptr) return kCdDBErrArgument;
  // view_kind is written with SetValue rather than SetStrValue. It must therefore parse as an
  // integer before any id is allocated.
  int rc = CheckNumber(view_kind);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    // Values are cleared first so that no field staged by an earlier write on this object is
    // inserted. The allocated id then becomes both VIEW_ID and SEQNO.
    ClearValues();
    std::string id;
    int rc = AllocateSysId(connection, "2", &id, true);
    if (rc != 0) return rc;
    std::string now;
    rc = NowText(&now);
    if (rc == 0) rc = SetStrValue("VIEW_ID", id.c_str());
    if (rc == 0) rc = SetStrValue("SEQNO", id.c_str());
    if (rc == 0) rc = SetStrValue("REGIST_DATE", now.c_str());
    if (rc == 0 && view_kind != nullptr) rc = SetValue("VIEW_KIND", view_kind);
    if (rc == 0) rc = SetStrIfGiven(this, "TABLE_ID", table_id);
    if (rc == 0) rc = SetStrIfGiven(this, "NOTE", note);
    if (rc == 0) rc = SetStrIfGiven(this, "SQL_FORM", sql_form);
    if (rc == 0) rc = SetStrIfGiven(this, "SQL_REAL", sql_real);
    if (rc == 0) rc = SetStrIfGiven(this, "FOLDER_ID", folder_id);
    if (rc != 0) return rc;
    rc = Insert(connection, nullptr, nullptr);
    if (rc != 0) return rc;
    *view_id = id;
    return kCdDBOk;
  });
}

int CdSysDBView::ModifyViews(CdDBConnection* connection, const char* ids, const char* view_kind,
                             const char* sql_form, const char* sql_real, const char* note,
                             const char* seqno, const char* table_id) {
  if (connection == nullptr) return kCdDBErrArgument;
  int rc = CheckNumber(view_kind);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string where;
    // The id list becomes a condition before any value is staged, so a bad id fails with nothing
    // set.
    int rc = BuildIdListWhere("VIEW_ID", ids, &where);
    if (rc != 0) return rc;
    ClearValues();
    std::string now;
    rc = NowText(&now);
    // UPDATE_DATE is always written, so matched rows are updated even when every other field is
    // null.
    if (rc == 0) rc = SetStrValue("UPDATE_DATE", now.c_str());
    if (rc == 0 && view_kind != nullptr) rc = SetValue("VIEW_KIND", view_kind);
    if (rc == 0) rc = SetStrIfGiven(this, "SQL_FORM", sql_form);
    if (rc == 0) rc = SetStrIfGiven(this, "SQL_REAL", sql_real);
    if (rc == 0) rc = SetStrIfGiven(this, "NOTE", note);
    if (rc == 0) rc = SetStrIfGiven(this, "SEQNO", seqno);
    if (rc == 0) rc = SetStrIfGiven(this, "TABLE_ID", table_id);
    if (rc != 0) return rc;
    return Update(connection, where.c_str());
  });
}

int CdSysDBView::MoveTableViews(CdDBConnection* connection, const char* table_id,
                                const char* view_kind, const std::vector<std::string>& selected_ids,
                                int shift) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    // The loaded rows come in SEQNO order, and MoveRows receives them in that same order in rows.
    int rc = LoadTableViews(connection, table_id, view_kind);
    if (rc != 0) return rc;
    const int id_column = GetColumnIndex("VIEW_ID");
    const int seqno_column = GetColumnIndex("SEQNO");
    // Column indexes are needed only when there are rows. With no rows the loop is skipped and
    // nothing is selected.
    if (GetRowCount() > 0 && (id_column < 0 || seqno_column < 0)) return kCdDBErrNoColumn;
    NUNVList rows;
    NUNVList selected;
    for (int row = 1; row <= GetRowCount(); ++row) {
      const char* id = nullptr;
      const char* seqno = nullptr;
      rc = GetValue(row, id_column, &id);
      if (rc == 0) rc = GetValue(row, seqno_column, &seqno);
      if (rc != 0) return rc;
      // A stored id that is not safe in SQL text cannot be named in a condition.
      rc = CdDBCheckId(id);
      if (rc != 0) return rc;
      // Only ids of the loaded views are named, so a selected id never reaches a statement.
      const std::string where = std::string("VIEW_ID='") + id + "'";
      // rows pairs each loaded view's condition with its current SEQNO (empty when null). selected
      // gets the same condition only when the view's id is in selected_ids, so selected ids that
      // match no loaded view add nothing.
      if (rows.AddString(where.c_str(), seqno != nullptr ? seqno : "") != 0)
        return kCdDBErrNoMemory;
      const bool chosen =
          std::find(selected_ids.begin(), selected_ids.end(), id) != selected_ids.end();
      if (chosen && selected.AddString(where.c_str(), "") != 0) return kCdDBErrNoMemory;
    }
    // With nothing selected, no statement is written and 0 is returned.
    if (selected.Count() == 0) return kCdDBOk;
    // Only SEQNO may be written to the moved rows.
    ClearValues();
    return MoveRows(connection, "SEQNO", rows, selected, shift, false);
  });
}
