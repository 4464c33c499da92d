/*
 * Manages the list columns of one view: which table columns the view lists, their order (COLSEQNO)
 * and their display setting (COLVIEW). An object is bound at construction to a view id and a user
 * id, and OwnerWhere turns these into the condition that scopes every update, delete and lookup.
 * WriteListedColumns rewrites the whole list: it marks listed rows unlisted, renumbers the given
 * columns that already have rows through ModifyListColumn, and hands the rest to SaveListColumns.
 * SaveListColumns allocates IDs after the current maximum and inserts through AddListColumn.
 * LoadListColumns joins the rows with the column dictionary.
 */
#include "cddb/CdSysDBViewCol.h"

#include <map>
#include <new>
#include <string>
#include <vector>

#include "cddb/CdColumn.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysTables.h"

namespace {

// The display setting of a column the list does not show.
constexpr char kUnlisted[] = "0";

std::string Text(const char* text) { return text == nullptr ? std::string() : text; }

// A required integer: -1099 when null, -1109 when not an integer.
int CheckInt(const char* text) {
  if (text == nullptr) return kCdDBErrArgument;
  int value = 0;
  return CdColumnParseInt(text, &value);
}

int CheckOptionalInt(const char* text) { return text == nullptr ? kCdDBOk : CheckInt(text); }

// Checks list entries before anything is written: -1109 for a COLUMN_ID or a given COLSEQNO
// that is not an integer, -1099 for an empty COLVIEW where one is needed.
int CheckListColumns(const std::vector<CdViewListColumn>& columns, bool need_colview) {
  // An empty COLSEQNO is allowed, because SaveListColumns then uses the row's new ID in its place.
  for (const CdViewListColumn& column : columns) {
    int rc = CheckInt(column.column_id.c_str());
    if (rc == 0 && !column.colseqno.empty()) rc = CheckInt(column.colseqno.c_str());
    if (rc == 0 && need_colview && column.colview.empty()) rc = kCdDBErrArgument;
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

}  // namespace

CdSysDBViewCol::CdSysDBViewCol(const char* prefix, const CdDBDialect& dialect, const char* view_id,
                               const char* user_id)
    : CdSysDB(prefix, dialect), view_id_(Text(view_id)), user_id_(Text(user_id)) {
  // The table is chosen once, here: the private view-column table when IsPersonal() holds, and the
  // shared table otherwise.
  SetTableName(
      (GetPrefix() + (IsPersonal() ? kCdSysTablePrivateViewCol : kCdSysTableViewCol)).c_str());
}

CdSysDBViewCol::~CdSysDBViewCol() = default;

int CdSysDBViewCol::OwnerWhere(const char* view_id, std::string* where) const {
  // Both ids are checked before they are quoted. For view 'V7' and user 'U1', a personal object
  // gets VIEW_ID='V7' AND PRIVATE_ID='U1'. A shared object stops after the VIEW_ID part and never
  // checks user_id_.
  int rc = CdDBCheckId(view_id);
  if (rc != 0) return rc;
  *where = std::string("VIEW_ID='") + view_id + "'";
  if (!IsPersonal()) return kCdDBOk;
  rc = CdDBCheckId(user_id_.c_str());
  if (rc != 0) return rc;
  *where += " AND PRIVATE_ID='" + user_id_ + "'";
  return kCdDBOk;
}

int CdSysDBViewCol::AddListColumn(CdDBConnection* connection, const char* view_id,
                                  const char* table_id, const char* id, const char* column_id,
                                  const char* colseqno, const char* colview) {
  if (connection == nullptr) return kCdDBErrArgument;
  // All checks run before the guard. id and COLUMN_ID must be integers because they are written
  // with SetValue. A null COLSEQNO or COLVIEW leaves that column unset.
  int rc = CdDBCheckId(view_id);
  if (rc == 0) rc = CheckInt(id);
  if (rc == 0) rc = CheckInt(column_id);
  if (rc == 0) rc = CheckOptionalInt(colseqno);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    ClearValues();
    int rc = SetStrValue("VIEW_ID", view_id);
    if (rc == 0) rc = SetValue("ID", id);
    if (rc == 0) rc = SetStrValue("TABLE_ID", table_id);
    if (rc == 0) rc = SetValue("COLUMN_ID", column_id);
    if (rc == 0 && colseqno != nullptr) rc = SetValue("COLSEQNO", colseqno);
    if (rc == 0 && colview != nullptr) rc = SetStrValue("COLVIEW", colview);
    // Personal rows carry the owner's id, so OwnerWhere can find them again.
    if (rc == 0 && IsPersonal()) rc = SetStrValue("PRIVATE_ID", user_id_.c_str());
    if (rc != 0) return rc;
    return Insert(connection, nullptr, nullptr);
  });
}

int CdSysDBViewCol::SaveListColumns(CdDBConnection* connection,
                                    const std::vector<CdViewListColumn>& columns) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = OwnerWhere(view_id_.c_str(), &where);
    if (rc != 0) return rc;
    rc = CheckListColumns(columns, false);
    // An empty list returns 0 without reading the maximum ID.
    if (rc != 0 || columns.empty()) return rc;
    // New IDs continue after the largest ID among this owner's rows of the view. An empty maximum,
    // meaning no rows yet, starts them at 1.
    rc = SelectMax(connection, "ID", where.c_str());
    if (rc != 0) return rc;
    const char* max = nullptr;
    rc = GetValue(1, 0, &max);
    if (rc != 0) return rc;
    int next = 0;
    if (!CdDBIsEmptyText(max)) {
      rc = CdColumnParseInt(max, &next);
      if (rc != 0) return rc;
    }
    for (const CdViewListColumn& column : columns) {
      // For a maximum ID of 7 and two columns without a COLSEQNO, the rows get ID 8 and 9 with
      // COLSEQNO 8 and 9. A given COLSEQNO is kept as it is.
      std::string id = std::to_string(++next);
      const std::string& colseqno = column.colseqno.empty() ? id : column.colseqno;
      rc = AddListColumn(connection, view_id_.c_str(), column.table_id.c_str(), id.c_str(),
                         column.column_id.c_str(), colseqno.c_str(), column.colview.c_str());
      if (rc != 0) return rc;
    }
    return kCdDBOk;
  });
}

int CdSysDBViewCol::ModifyListColumn(CdDBConnection* connection, const char* view_id,
                                     const char* id, const char* table_id, const char* column_id,
                                     const char* colseqno, const char* colview) {
  if (connection == nullptr) return kCdDBErrArgument;
  int rc = CheckInt(id);
  if (rc == 0) rc = CheckOptionalInt(column_id);
  if (rc == 0) rc = CheckOptionalInt(colseqno);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string where;
    int rc = OwnerWhere(view_id, &where);
    if (rc != 0) return rc;
    where += std::string(" AND ID=") + id;
    ClearValues();
    // Each null argument leaves its column as it is. rc is still 0 from OwnerWhere when table_id
    // is null.
    if (table_id != nullptr) rc = SetStrValue("TABLE_ID", table_id);
    if (rc == 0 && column_id != nullptr) rc = SetValue("COLUMN_ID", column_id);
    if (rc == 0 && colseqno != nullptr) rc = SetValue("COLSEQNO", colseqno);
    if (rc == 0 && colview != nullptr) rc = SetStrValue("COLVIEW", colview);
    if (rc != 0) return rc;
    return Update(connection, where.c_str());
  });
}

int CdSysDBViewCol::WriteListedColumns(CdDBConnection* connection,
                                       const std::vector<CdViewListColumn>& columns) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = OwnerWhere(view_id_.c_str(), &where);
    if (rc != 0) return rc;
    rc = CheckListColumns(columns, true);
    if (rc != 0) return rc;
    ClearValues();
    rc = SetStrValue("COLVIEW", kUnlisted);
    // Every listed row of this owner (COLVIEW '1' or '2') is first set to '0', so columns left out
    // of the new list end up unlisted. Finding no such row is not an error.
    if (rc == 0) rc = Update(connection, (where + " AND COLVIEW IN ('1','2')").c_str());
    if (rc != 0 && rc != kCdDBErrNoRowUpdated) return rc;
    ClearParams();
    // The owner condition goes in as a value, the same way the other selects pass their
    // conditions, and the select replaces the rows held by this object.
    SetSQL(("select ID,COLUMN_ID from " + GetTableName() + " where %s").c_str());
    rc = SetParams({where.c_str()});
    if (rc == 0) rc = Select(connection, 0, 0);
    if (rc != 0) return rc;
    std::map<std::string, std::string> row_ids;
    for (int row = 1; row <= GetRowCount(); ++row) {
      const char* id = nullptr;
      const char* column_id = nullptr;
      if (GetValueByName(row, "ID", &id) < 0 || GetValueByName(row, "COLUMN_ID", &column_id) < 0 ||
          CdDBIsEmptyText(id) || CdDBIsEmptyText(column_id)) {
        return kCdDBErrNoColumn;
      }
      // Each column_id is mapped to its row ID. emplace keeps the first row when a column appears
      // twice.
      row_ids.emplace(column_id, id);
    }
    std::vector<CdViewListColumn> missing;
    for (size_t place = 0; place < columns.size(); ++place) {
      // Positions in the given list become the new COLSEQNO, counting from 1. For columns 5 and 9,
      // where only 5 has a row (ID 3) and the largest ID is 4: row 3 gets COLSEQNO 1 and column
      // 5's COLVIEW, and column 9 is inserted as ID 5 with COLSEQNO 2.
      CdViewListColumn column = columns[place];
      column.colseqno = std::to_string(place + 1);
      const auto found = row_ids.find(column.column_id);
      if (found == row_ids.end()) {
        missing.push_back(column);
        continue;
      }
      rc = ModifyListColumn(connection, view_id_.c_str(), found->second.c_str(), nullptr, nullptr,
                            column.colseqno.c_str(), column.colview.c_str());
      if (rc != 0) return rc;
    }
    // The columns that have no row are inserted last, keeping the COLSEQNO set above.
    return SaveListColumns(connection, missing);
  });
}

int CdSysDBViewCol::RemoveListColumns(CdDBConnection* connection) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = OwnerWhere(view_id_.c_str(), &where);
    if (rc != 0) return rc;
    // A personal object deletes only its own user's rows of the view. A shared object deletes all
    // rows of the view in the shared table.
    return Delete(connection, where.c_str());
  });
}

int CdSysDBViewCol::LoadListColumns(CdDBConnection* connection, const char* extra) {
  // The view id comes from the constructor and is bound below rather than quoted, so only its
  // emptiness is checked here. The user id is quoted, so it is checked before use.
  if (connection == nullptr || view_id_.empty()) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string owner;
    if (IsPersonal()) {
      int rc = CdDBCheckId(user_id_.c_str());
      if (rc != 0) return rc;
      owner = " and a.PRIVATE_ID='" + user_id_ + "'";
    }
    // Each list row is joined to its TM_COLUMN row on table id and column id. A list row whose
    // column has no dictionary row is therefore not returned.
    std::string sql =
        "select a.TABLE_ID,a.COLUMN_ID,a.COLVIEW,b.COLUMN_TYPE,b.COLUMN_LEN,b.NOCHG,b.MUSTCHK,"
        "b.PKEY,b.UNIQ,b.NAME_A,b.NAME,b.PREVAL,b.SELVAL,b.COLUMN_ATTR,b.NOTE,a.ID,a.COLSEQNO "
        "from " +
        GetTableName() + " a," + GetPrefix() + "TM_COLUMN b where VIEW_ID=?" + owner +
        " and a.TABLE_ID=b.TABLE_ID and a.COLUMN_ID=b.COLUMN_ID";
    // The condition goes in as a value, so that no "%s" in it is taken for a placeholder.
    if (!CdDBIsEmptyText(extra)) sql += " and %s";
    sql += " order by COLSEQNO";
    ClearParams();
    SetBoundText(view_id_.c_str());
    SetSQL(sql.c_str());
    int rc = CdDBIsEmptyText(extra) ? kCdDBOk : SetParams({extra});
    if (rc == 0) rc = Select(connection, 0, 0);
    // The bound id is cleared whatever Select returned, so it cannot attach to the next statement
    // on this object.
    SetBoundText(nullptr);
    return rc;
  });
}
