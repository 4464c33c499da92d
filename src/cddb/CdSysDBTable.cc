/*
 * Reads and writes rows of the table dictionary through the selection and value machinery
 * inherited from CdSysDB. Each Load variant builds a WHERE text and ends in Load, which sets the
 * SQL and selects; Add, Modify and Remove set values and then insert, update or delete. Moving
 * first selects the rows it moves among and hands the SEQNO rewrite to MoveRows. Public methods
 * run their work inside CdDBGuarded.
 */
#include "cddb/CdSysDBTable.h"

#include <new>

#include "cddb/CdColumn.h"
#include "cddb/CdDBAcc.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysTables.h"

namespace {

// Id kind handed to AllocateSysId when a new table id is taken.
constexpr const char* kTableKind = "1";

}  // namespace

CdSysDBTable::CdSysDBTable(const char* prefix, const CdDBDialect& dialect)
    : CdSysDB(prefix, dialect) {
  // Set once here: every statement of this object names prefix + kCdSysTableTable.
  SetTableName((GetPrefix() + kCdSysTableTable).c_str());
}

CdSysDBTable::~CdSysDBTable() = default;

int CdSysDBTable::Load(CdDBConnection* connection, const char* where, int first_row, int last_row) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    // The column order is relied on by position: MoveAmong reads index 0 as TABLE_ID and 4 as
    // SEQNO, and CdSysDBTableDef fills its fields by the same indexes.
    std::string sql =
        "SELECT TABLE_ID,STATUS,REGIST_DATE,UPDATE_DATE,SEQNO,NAME_A,NAME,NOTE FROM " +
        GetTableName() + Dialect().NoLockHint();
    // The condition is appended as given; null or empty selects every row.
    if (!CdDBIsEmptyText(where)) sql += std::string(" WHERE ") + where;
    // Rows come in SEQNO order, which is the order MoveAmong hands to MoveRows.
    sql += " ORDER BY SEQNO";
    // The statement is pure text, so parameters left from an earlier statement of this object are
    // cleared before the SQL is set.
    ClearParams();
    SetSQL(sql.c_str());
    return Select(connection, first_row, last_row);
  });
}

int CdSysDBTable::LoadUserTables(CdDBConnection* connection) {
  return CdDBGuarded([&] {
    // Gives the condition KIND='01'.
    const std::string where = std::string("KIND='") + kCdTableKindUser + "'";
    return Load(connection, where.c_str(), 0, 0);
  });
}

int CdSysDBTable::LoadReadableUserTables(CdDBConnection* connection, const char* user_id,
                                         const char* group_ids) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    CdDBAcc access(GetPrefix().c_str(), Dialect());
    std::string readable;
    // The right condition is built on TABLE_ID from the user and group ids; a failure here returns
    // before any select.
    int rc = access.BuildTableRightCondition("TABLE_ID", user_id, group_ids, CdDBRight::kRead,
                                             &readable);
    if (rc != 0) return rc;
    // The right condition is joined with AND, so only user tables it admits are selected.
    const std::string where = std::string("KIND='") + kCdTableKindUser + "' AND " + readable;
    return Load(connection, where.c_str(), 0, 0);
  });
}

int CdSysDBTable::LoadUserTable(CdDBConnection* connection, const char* table_id) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    // The id is checked before it is placed inside quotes in the SQL text.
    int rc = CdDBCheckId(table_id);
    if (rc != 0) return rc;
    const std::string where =
        std::string("KIND='") + kCdTableKindUser + "' AND TABLE_ID='" + table_id + "'";
    return Load(connection, where.c_str(), 0, 0);
  });
}

int CdSysDBTable::LoadByIds(CdDBConnection* connection, const char* ids) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    // Each id of the list is checked while the condition is built; a bad id stops before any
    // select.
    int rc = BuildIdListWhere("TABLE_ID", ids, &where);
    if (rc != 0) return rc;
    return Load(connection, where.c_str(), 0, 0);
  });
}

int CdSysDBTable::Add(CdDBConnection* connection, const char* status, const char* name,
                      const char* note, const char* kind, std::string* table_id) {
  if (connection == nullptr || table_id == nullptr) return kCdDBErrArgument;
  // Cleared first so that every failure leaves it empty.
  table_id->clear();
  return CdDBGuarded([&] {
    // Drops values left from an earlier insert or update so none leak into this row.
    ClearValues();
    std::string id;
    int rc = AllocateSysId(connection, kTableKind, &id, true);
    if (rc != 0) return rc;
    std::string now;
    rc = NowText(&now);
    if (rc != 0) return rc;
    // NAME_A is the data table name derived from the prefix and the new id.
    std::string name_a = CdColumnDataTable(GetPrefix().c_str(), id.c_str());
    // SEQNO starts out equal to the new id.
    rc = CdSysDBSetGivenTexts(this, {{"TABLE_ID", id.c_str()},
                                     {"SEQNO", id.c_str()},
                                     {"NAME_A", name_a.c_str()},
                                     {"REGIST_DATE", now.c_str()},
                                     {"STATUS", status},
                                     {"NAME", name},
                                     {"NOTE", note},
                                     {"KIND", kind}});
    if (rc != 0) return rc;
    rc = Insert(connection, nullptr, nullptr);
    if (rc != 0) return rc;
    *table_id = id;
    return kCdDBOk;
  });
}

int CdSysDBTable::Modify(CdDBConnection* connection, const char* ids, const char* status,
                         const char* name, const char* note, const char* seqno,
                         const char* name_a) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = BuildIdListWhere("TABLE_ID", ids, &where);
    if (rc != 0) return rc;
    std::string now;
    // UPDATE_DATE always changes, even when every other text is null.
    rc = NowText(&now);
    if (rc != 0) return rc;
    ClearValues();
    rc = CdSysDBSetGivenTexts(this, {{"UPDATE_DATE", now.c_str()},
                                     {"STATUS", status},
                                     {"SEQNO", seqno},
                                     {"NAME_A", name_a},
                                     {"NAME", name},
                                     {"NOTE", note}});
    if (rc != 0) return rc;
    // Every row the id list names gets the same values.
    return Update(connection, where.c_str());
  });
}

int CdSysDBTable::Remove(CdDBConnection* connection, const char* ids) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = BuildIdListWhere("TABLE_ID", ids, &where);
    if (rc != 0) return rc;
    // Only dictionary rows are deleted here; data tables are dropped elsewhere
    // (CdSysDBTableDef::DropTables).
    return Delete(connection, where.c_str());
  });
}

int CdSysDBTable::Move(CdDBConnection* connection, const std::vector<std::string>& selected_ids,
                       int shift) {
  // A null condition moves among every table of the dictionary.
  return MoveAmong(connection, nullptr, selected_ids, shift);
}

int CdSysDBTable::MoveUserTables(CdDBConnection* connection,
                                 const std::vector<std::string>& selected_ids, int shift) {
  const std::string where = std::string("KIND='") + kCdTableKindUser + "'";
  return MoveAmong(connection, where.c_str(), selected_ids, shift);
}

int CdSysDBTable::MoveAmong(CdDBConnection* connection, const char* where,
                            const std::vector<std::string>& selected_ids, int shift) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    // Selected ids are keyed by the same "TABLE_ID='id'" text as the rows below, so MoveRows can
    // match them to rows.
    NUNVList selected;
    for (const std::string& id : selected_ids) {
      int rc = CdDBCheckId(id.c_str());
      // One bad id stops the move before any select.
      if (rc != 0) return rc;
      std::string where = "TABLE_ID='" + id + "'";
      if (selected.AddString(where.c_str(), "") != 0) return kCdDBErrNoMemory;
    }
    // Inside the loops above and below, a local where hides the parameter; here the parameter
    // chooses the rows.
    int rc = Load(connection, where, 0, 0);
    if (rc != 0) return rc;
    NUNVList rows;
    // Rows of a selection are numbered from 1.
    for (int row = 1; row <= GetRowCount(); ++row) {
      const char* id = nullptr;
      const char* seqno = nullptr;
      rc = GetValue(row, 0, &id);
      // Index 4 is SEQNO in Load's column list.
      if (rc == 0) rc = GetValue(row, 4, &seqno);
      if (rc != 0) return rc;
      // A stored id that is not safe in SQL text cannot be named in a condition.
      rc = CdDBCheckId(id);
      if (rc != 0) return rc;
      std::string where = std::string("TABLE_ID='") + id + "'";
      if (rows.AddString(where.c_str(), seqno) != 0) return kCdDBErrNoMemory;
    }
    // With no rows to move among there is nothing to reorder.
    if (rows.Count() == 0) return kCdDBErrArgument;
    // Only SEQNO may be written to the moved rows.
    ClearValues();
    return MoveRows(connection, "SEQNO", rows, selected, shift, false);
  });
}
