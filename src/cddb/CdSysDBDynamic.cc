/*
 * Implements record operations on the rows of a user table's data table on top of CdSysDB. The
 * table name is set from the prefix and table id; the record operations check it first and return
 * -1101 while it is empty. Key conditions come from KeyWhere, which checks the column name,
 * requires ID values to pass CdDBCheckId and escapes other values. SelectAll, SelectByKey and
 * SelectByView hand their statements to SelectBySQL. The view operations read the saved view's
 * statement through a new CdSysDBView, and DeleteByView and UpdateByView cut its WHERE part out of
 * the built text.
 */
#include "cddb/CdSysDBDynamic.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "cddb/CdColumn.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"

namespace {

// A null key column means ID, for KeyWhere, SelectByKey and MoveRecords alike.
const char* KeyColumn(const char* key_column) { return key_column == nullptr ? "ID" : key_column; }

// An order list: physical column names, each optionally followed by " ASC" or " DESC",
// joined by ",".
int CheckOrder(const char* order) {
  std::string list = order;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    // For the last term comma is npos, so substr takes the rest; e.g. "ID,COL000000001 DESC" gives
    // "ID" and then, from start 3, "COL000000001 DESC".
    std::string term = list.substr(start, comma == std::string::npos ? comma : comma - start);
    // Only the first blank splits a term, so "ID  ASC" with two blanks leaves the direction " ASC"
    // and is refused.
    size_t blank = term.find(' ');
    if (blank != std::string::npos) {
      std::string direction = term.substr(blank + 1);
      if (strcasecmp(direction.c_str(), "ASC") != 0 && strcasecmp(direction.c_str(), "DESC") != 0) {
        return kCdDBErrIdUnsafe;
      }
      term.resize(blank);
    }
    // An empty term, as from a trailing comma, is judged by CdColumnCheckName like any other name.
    int rc = CdColumnCheckName(term.c_str());
    if (rc != 0) return rc;
    if (comma == std::string::npos) return kCdDBOk;
    start = comma + 1;
  }
}

// Position of the first word (ASCII, without regard to case) outside string literals; npos
// when there is none. A quote is never the second byte of a Shift_JIS character, so the
// literals are found byte by byte.
size_t FindOutsideLiterals(const std::string& text, const char* word) {
  size_t length = strlen(word);
  bool in_literal = false;
  // Each quote toggles the state, so a doubled quote inside a literal closes and at once reopens
  // it, and the text after it still counts as inside.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') {
      in_literal = !in_literal;
    } else if (!in_literal && strncasecmp(text.c_str() + i, word, length) == 0) {
      return i;
    }
  }
  return std::string::npos;
}

}  // namespace

CdSysDBDynamic::CdSysDBDynamic(const char* prefix, const CdDBDialect& dialect, const char* view_id,
                               const char* table_id)
    : CdSysDB(prefix, dialect), view_id_(view_id == nullptr ? "" : view_id) {
  // A refused table id leaves the table name empty: every operation then fails with -1101.
  if (table_id != nullptr) static_cast<void>(SetDataTable(prefix, table_id));
}

CdSysDBDynamic::~CdSysDBDynamic() = default;

int CdSysDBDynamic::SetDataTable(const char* prefix, const char* table_id) {
  // The name is cleared first, so a refused id leaves it empty instead of keeping the previous
  // table's name.
  SetTableName(nullptr);
  int rc = CdColumnCheckTableId(table_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    SetTableName(CdColumnDataTable(prefix, table_id).c_str());
    return kCdDBOk;
  });
}

int CdSysDBDynamic::KeyWhere(const char* key_column, const char* key_value,
                             std::string* where) const {
  where->clear();
  // A key value that CdDBIsEmptyText rejects gives -1099 before the column name is examined.
  if (CdDBIsEmptyText(key_value)) return kCdDBErrArgument;
  const char* column = KeyColumn(key_column);
  int rc = CdColumnCheckName(column);
  if (rc != 0) return rc;
  *where = std::string(column) + "='";
  // ID values are written into the quotes unescaped, so they must pass CdDBCheckId; e.g. value ABC
  // gives ID='ABC'. Any other column's value goes through CdDBEscape for the dialect.
  if (strcmp(column, "ID") == 0) {
    rc = CdDBCheckId(key_value);
    if (rc != 0) return rc;
    *where += key_value;
  } else {
    CdDBEscape(Dialect(), key_value, where);
  }
  *where += '\'';
  return kCdDBOk;
}

int CdSysDBDynamic::RemoveRecord(CdDBConnection* connection, const char* key_column,
                                 const char* key_value) {
  if (connection == nullptr) return kCdDBErrArgument;
  // The table check comes before the key, so an unset table reports -1101 even when the key is
  // also bad.
  if (GetTableName().empty()) return kCdDBErrNothing;
  return CdDBGuarded([&] {
    std::string where;
    int rc = KeyWhere(key_column, key_value, &where);
    if (rc != 0) return rc;
    return Delete(connection, where.c_str());
  });
}

int CdSysDBDynamic::AddRecord(CdDBConnection* connection, const char* table_id, bool with_seqno,
                              std::string* id, const char* given_id) {
  // Cleared first, and set only after the insert succeeds, so *id is empty on every failure.
  if (id != nullptr) id->clear();
  if (connection == nullptr) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  return CdDBGuarded([&] {
    std::string new_id;
    int rc = 0;
    if (given_id != nullptr) {
      // An id that could not be written as a key later is refused now.
      rc = CdDBCheckId(given_id);
      if (rc != 0) return rc;
      new_id = given_id;
    } else {
      // The id is allocated for the table_id argument passed here, with column id "-1".
      rc = AllocateId(connection, table_id, "-1", &new_id, true);
      if (rc != 0) return rc;
    }
    rc = SetStrValue("ID", new_id.c_str());
    if (rc == 0 && with_seqno) rc = SetStrValue("SEQNO", new_id.c_str());
    // Insert writes the column values set beforehand together with the ID and, if asked for, the
    // SEQNO just set.
    if (rc == 0) rc = Insert(connection, nullptr, nullptr);
    if (rc != 0) return rc;
    if (id != nullptr) *id = new_id;
    return kCdDBOk;
  });
}

int CdSysDBDynamic::ModifyRecord(CdDBConnection* connection, const char* key_column,
                                 const char* key_value) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  return CdDBGuarded([&] {
    std::string where;
    int rc = KeyWhere(key_column, key_value, &where);
    if (rc != 0) return rc;
    return Update(connection, where.c_str());
  });
}

std::unique_ptr<CdSysDBView> CdSysDBDynamic::NewView(const char* prefix) const {
  try {
    // An allocation failure becomes null, which SelectByView and ViewWhere report as
    // kCdDBErrNoMemory instead of letting the exception escape.
    return std::make_unique<CdSysDBView>(prefix, Dialect());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int CdSysDBDynamic::SelectAll(CdDBConnection* connection, const char* order_column) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  // The order text goes into the statement as it stands, so CheckOrder must accept it before any
  // SQL is built.
  if (!CdDBIsEmptyText(order_column)) {
    int rc = CheckOrder(order_column);
    if (rc != 0) return rc;
  }
  return CdDBGuarded([&] {
    std::string sql = "select * from " + GetTableName();
    if (!CdDBIsEmptyText(order_column)) sql += std::string(" order by ") + order_column;
    return SelectBySQL(connection, sql.c_str(), nullptr, 0, 0);
  });
}

int CdSysDBDynamic::CountAll(CdDBConnection* connection) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  return CdDBGuarded([&] {
    // This statement has no placeholders, so parameters and bound text left from an earlier
    // statement are cleared before counting.
    ClearParams();
    SetBoundText(nullptr);
    SetSQL(("select * from " + GetTableName()).c_str());
    return Count(connection);
  });
}

int CdSysDBDynamic::IsValueTaken(CdDBConnection* connection, const char* column, const char* value,
                                 const char* except_id, bool* taken) {
  // *taken is set false before any other check and becomes true only when the count succeeds and
  // is positive.
  if (taken == nullptr) return kCdDBErrArgument;
  *taken = false;
  if (connection == nullptr || value == nullptr || except_id == nullptr) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  int rc = CdColumnCheckName(column);
  // except_id is written into the text unescaped and so must pass CdDBCheckId; the value itself is
  // bound and needs no check.
  if (rc == 0 && except_id[0] != '\0') rc = CdDBCheckId(except_id);
  if (rc != 0) return rc;
  std::string sql = "select count(*) from " + GetTableName() + " where " + column + "=?";
  if (except_id[0] != '\0') sql += std::string(" and ID<>'") + except_id + "'";
  int64_t count = 0;
  rc = CdDBGuarded([&] { return ReadCount(connection, sql, value, &count); });
  *taken = rc == 0 && count > 0;
  return rc;
}

int CdSysDBDynamic::SelectByKey(CdDBConnection* connection, const char* value,
                                const char* key_column, bool bind) {
  if (connection == nullptr || value == nullptr) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  const char* column = KeyColumn(key_column);
  int rc = CdColumnCheckName(column);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string sql = "select * from " + GetTableName() + " where " + column;
    // E.g. value X with a null key column gives "where ID=?" with X bound; without bind it gives
    // "where ID='X'" with X escaped.
    if (bind) {
      sql += "=?";
      return SelectBySQL(connection, sql.c_str(), value, 0, 0);
    }
    sql += "='";
    CdDBEscape(Dialect(), value, &sql);
    sql += '\'';
    return SelectBySQL(connection, sql.c_str(), nullptr, 0, 0);
  });
}

int CdSysDBDynamic::SelectBySQL(CdDBConnection* connection, const char* statement,
                                const char* bound_text, int first_row, int last_row) {
  if (connection == nullptr || CdDBIsEmptyText(statement)) return kCdDBErrArgument;
  // Placeholder values set earlier are not cleared here, unlike in CountAll, so a view's where
  // part and sort column survive until Select.
  SetBoundText(bound_text);
  SetSQL(statement);
  return Select(connection, first_row, last_row);
}

int CdSysDBDynamic::SelectByView(CdDBConnection* connection, const char* bound_text, int first_row,
                                 int last_row) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (view_id_.empty()) return kCdDBErrNothing;
  return CdDBGuarded([&] {
    // A new view object is made for each call and reads the saved statement of view_id_ under this
    // object's own prefix.
    std::unique_ptr<CdSysDBView> view = NewView(GetPrefix().c_str());
    if (view == nullptr) return kCdDBErrNoMemory;
    std::string sql;
    int rc = view->GetViewSQL(connection, view_id_.c_str(), &sql);
    if (rc != 0) return rc;
    return SelectBySQL(connection, sql.c_str(), bound_text, first_row, last_row);
  });
}

int CdSysDBDynamic::ViewWhere(CdDBConnection* connection, std::string* where) {
  where->clear();
  if (view_id_.empty()) return kCdDBErrNothing;
  std::unique_ptr<CdSysDBView> view = NewView(GetPrefix().c_str());
  if (view == nullptr) return kCdDBErrNoMemory;
  std::string sql;
  int rc = view->GetViewSQL(connection, view_id_.c_str(), &sql);
  if (rc != 0) return rc;
  // The view statement becomes this object's SQL so that BuildSelect returns it as it would run,
  // with the placeholder values set before.
  SetSQL(sql.c_str());
  std::string text;
  rc = BuildSelect(&text);
  if (rc != 0) return rc;
  // Words inside a literal of the condition are values, not clauses.
  size_t order = FindOutsideLiterals(text, " order ");
  // ORDER BY is cut off first so that it does not end up in the condition; e.g. "select * from T
  // where COL000000001='a' order by ID" leaves the condition COL000000001='a'.
  if (order != std::string::npos) text.resize(order);
  size_t where_at = FindOutsideLiterals(text, " where ");
  // The offset 7 skips " where " itself; a statement without WHERE leaves the condition empty,
  // which the header says takes every row.
  if (where_at != std::string::npos) *where = text.substr(where_at + 7);
  return kCdDBOk;
}

int CdSysDBDynamic::DeleteByView(CdDBConnection* connection) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    // Any failure in reading or building the view statement stops the call before anything is
    // deleted.
    int rc = ViewWhere(connection, &where);
    if (rc != 0) return rc;
    return Delete(connection, where.c_str());
  });
}

int CdSysDBDynamic::UpdateByView(CdDBConnection* connection) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = ViewWhere(connection, &where);
    if (rc != 0) return rc;
    return Update(connection, where.c_str());
  });
}

int CdSysDBDynamic::MoveRecords(CdDBConnection* connection, const char* key_column,
                                const std::vector<std::string>& selected_values, int shift) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    // Each selected key value becomes its KeyWhere condition, the same form used for the names in
    // rows below.
    NUNVList selected;
    for (const std::string& value : selected_values) {
      std::string where;
      int rc = KeyWhere(key_column, value.c_str(), &where);
      if (rc != 0) return rc;
      if (selected.AddString(where.c_str(), "") != 0) return kCdDBErrNoMemory;
    }
    // A negative column index is returned as the status.
    int key = GetColumnIndex(KeyColumn(key_column));
    if (key < 0) return key;
    int seqno = GetColumnIndex("SEQNO");
    if (seqno < 0) return seqno;
    NUNVList rows;
    // Each fetched row of the last Select becomes its key condition paired with its current SEQNO,
    // in the order the rows were fetched.
    for (int row = 1; row <= GetFetchedRows(); ++row) {
      const char* value = nullptr;
      const char* order = nullptr;
      int rc = GetValue(row, key, &value);
      if (rc == 0) rc = GetValue(row, seqno, &order);
      if (rc != 0) return rc;
      std::string where;
      rc = KeyWhere(key_column, value, &where);
      if (rc != 0) return rc;
      if (rows.AddString(where.c_str(), order) != 0) return kCdDBErrNoMemory;
    }
    // With no fetched rows there is nothing to move within, which gives -1099.
    if (rows.Count() == 0) return kCdDBErrArgument;
    // Only SEQNO may be written to the moved rows.
    ClearValues();
    return MoveRows(connection, "SEQNO", rows, selected, shift, false);
  });
}

int CdSysDBDynamic::LastPageStart(int page_size, int first_row) const {
  int total = GetRowCount();
  if (total <= 0 || page_size <= 0 || first_row < 0) return 0;
  int remainder = total % page_size;
  // E.g. 25 rows and page size 10 give remainder 5 and last start 20, so a request for row 30
  // returns 20 and a request for 15 returns 15; with 20 rows the last page starts at 10.
  int last_start = remainder == 0 ? total - page_size : total - remainder;
  if (first_row <= last_start) return first_row;
  return last_start < 0 ? 0 : last_start;
}
