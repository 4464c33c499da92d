/*
 * Reads and writes the rows of the view-condition table, each operation working on a condition
 * that ViewWhere builds from a checked view id and an optional row ID. The loads join each row to
 * its column definition in prefix + "TM_COLUMN", while the count reads the condition table alone.
 * Each statement first resets the parameters and bound text left on this object. AddCondition's
 * maximum select replaces any rows selected before.
 */
#include "cddb/CdSysDBViewWhere.h"

#include <new>
#include <string>

#include "cddb/CdColumn.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysTables.h"

namespace {

// The condition of a view and, when id is not null, of one of its rows.
int ViewWhere(const char* view_id, const char* id, std::string* where) {
  int rc = CdDBCheckId(view_id);
  if (rc != 0) return rc;
  int number = 0;
  if (id != nullptr) {
    rc = CdDBCheckId(id);
    // The ID is parsed and written back as a number, so "7" gives "VIEW_ID='...' AND ID=7", and
    // text that is not an integer never reaches the SQL.
    if (rc == 0) rc = CdColumnParseInt(id, &number);
    if (rc != 0) return rc;
  }
  *where = std::string("VIEW_ID='") + view_id + "'";
  if (id != nullptr) *where += " AND ID=" + std::to_string(number);
  return kCdDBOk;
}

}  // namespace

CdSysDBViewWhere::CdSysDBViewWhere(const char* prefix, const CdDBDialect& dialect)
    : CdSysDB(prefix, dialect) {
  SetTableName((GetPrefix() + kCdSysTableViewWhere).c_str());
}

CdSysDBViewWhere::~CdSysDBViewWhere() = default;

int CdSysDBViewWhere::LoadConditions(CdDBConnection* connection, const char* extra, int first_row,
                                     int last_row) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string sql =
        "SELECT a.ID,a.VIEW_ID,a.TABLE_ID,a.COLUMN_ID,a.COMPFLG,a.COMPVAL,b.COLUMN_TYPE,"
        "b.COLUMN_LEN,b.NOCHG,b.MUSTCHK,b.PKEY,b.UNIQ,b.NAME_A,b.NAME,b.PREVAL,b.SELVAL,"
        "b.COLUMN_ATTR,b.NOTE from " +
        GetTableName() + " a," + GetPrefix() +
        "TM_COLUMN b where a.TABLE_ID=b.TABLE_ID and a.COLUMN_ID=b.COLUMN_ID";
    // The condition goes in as a value, so that no "%s" in it is taken for a placeholder.
    if (!CdDBIsEmptyText(extra)) sql += " and %s";
    sql += " ORDER BY VIEW_ID,ID";
    // The parameters and bound text of an earlier statement on this object are cleared so they
    // cannot fill the new placeholder.
    ClearParams();
    SetBoundText(nullptr);
    SetSQL(sql.c_str());
    if (!CdDBIsEmptyText(extra)) {
      int rc = SetParams({extra});
      if (rc != 0) return rc;
    }
    return Select(connection, first_row, last_row);
  });
}

int CdSysDBViewWhere::LoadViewConditions(CdDBConnection* connection, const char* view_id,
                                         const char* id) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = ViewWhere(view_id, id, &where);
    if (rc != 0) return rc;
    // Going through LoadConditions keeps the join, so a condition whose column is gone is not
    // loaded here either.
    return LoadConditions(connection, where.c_str(), 0, 0);
  });
}

int CdSysDBViewWhere::CountViewConditions(CdDBConnection* connection, const char* view_id) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = ViewWhere(view_id, nullptr, &where);
    if (rc != 0) return rc;
    ClearParams();
    SetBoundText(nullptr);
    // There is no join with TM_COLUMN here, so conditions whose column is gone are counted too.
    SetSQL(("SELECT ID FROM " + GetTableName() + " WHERE " + where).c_str());
    return Count(connection);
  });
}

int CdSysDBViewWhere::AddCondition(CdDBConnection* connection, const char* table_id,
                                   const char* view_id, const char* column_id, const char* compflg,
                                   const char* compval, std::string* id) {
  // Cleared first so that *id is empty on every failure return below.
  if (id != nullptr) id->clear();
  if (connection == nullptr || id == nullptr || table_id == nullptr || column_id == nullptr) {
    return kCdDBErrArgument;
  }
  int number = 0;
  // COLUMN_ID is checked as an integer before any statement, because it is written below as given.
  int rc = CdColumnParseInt(column_id, &number);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string where;
    int rc = ViewWhere(view_id, nullptr, &where);
    if (rc != 0) return rc;
    rc = SelectMax(connection, "ID", where.c_str());
    if (rc != 0) return rc;
    const char* max = nullptr;
    rc = GetValue(1, 0, &max);
    if (rc != 0) return rc;
    int next = 0;
    // An empty maximum means the view has no conditions yet: next stays 0 and the new ID is 1. A
    // maximum of "4" gives "5".
    if (!CdDBIsEmptyText(max)) {
      rc = CdColumnParseInt(max, &next);
      if (rc != 0) return rc;
    }
    std::string next_id = std::to_string(next + 1);
    // Clears the values left on this object by an earlier write before the new row's fields are
    // set.
    ClearValues();
    rc = SetValue("ID", next_id.c_str());
    if (rc == 0) rc = SetStrValue("VIEW_ID", view_id);
    if (rc == 0) rc = SetStrValue("TABLE_ID", table_id);
    if (rc == 0) rc = SetValue("COLUMN_ID", column_id);
    if (rc == 0 && compflg != nullptr) rc = SetStrValue("COMPFLG", compflg);
    if (rc == 0 && compval != nullptr) rc = SetStrValue("COMPVAL", compval);
    if (rc != 0) return rc;
    rc = Insert(connection, nullptr, nullptr);
    if (rc != 0) return rc;
    *id = next_id;
    return kCdDBOk;
  });
}

int CdSysDBViewWhere::RemoveConditions(CdDBConnection* connection, const char* view_id,
                                       const char* id) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = ViewWhere(view_id, id, &where);
    if (rc != 0) return rc;
    // With a null id the condition covers the whole view, so every condition of the view is
    // deleted.
    return Delete(connection, where.c_str());
  });
}
