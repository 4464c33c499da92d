/*
 * Stores assignments of one id to another in a single table named by the prefix plus the table
 * name, with an optional private owner id that is written on insert and narrows deletes. Each
 * public method checks the connection, the table name and every id before any SQL, because the ids
 * are put into the statement text as quoted literals. The statement then runs inside CdDBGuarded.
 * The select methods leave their rows in the inherited result state for the caller to read.
 * Params, bound text and values are cleared before each use because one object serves many calls.
 */
#include "cddb/CdSysDBObjAssign.h"

#include <strings.h>

#include <cstdlib>
#include <new>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"

namespace {

// The order column of SelectAssignsOf stands bare in SQL: only the table's own columns.
int CheckOrderColumn(const char* column) {
  // The comparison ignores case, so "seqno" passes. Any other text, such as a qualified name or an
  // expression, returns kCdDBErrIdUnsafe.
  for (const char* known : {"ID", "ASSIGN_ID", "SEQNO", "PRIVATE_ID"}) {
    if (strcasecmp(column, known) == 0) return kCdDBOk;
  }
  return kCdDBErrIdUnsafe;
}

}  // namespace

CdSysDBObjAssign::CdSysDBObjAssign(const char* prefix, const char* table_name,
                                   const CdDBDialect& dialect, const char* private_id)
    : CdSysDB(prefix, dialect), private_id_(private_id == nullptr ? "" : private_id) {
  // When the combined name is empty, every operation returns kCdDBErrNothing without touching the
  // database.
  SetTableName((GetPrefix() + (table_name == nullptr ? "" : table_name)).c_str());
}

CdSysDBObjAssign::~CdSysDBObjAssign() = default;

int CdSysDBObjAssign::PrivateWhere(std::string* where) const {
  where->clear();
  // Without a private id the clause is empty, so RemoveAssign deletes matching rows of every
  // owner.
  if (private_id_.empty()) return kCdDBOk;
  // The private id goes into the SQL text, so it is checked here too, even though AddAssign checks
  // it itself.
  int rc = CdDBCheckId(private_id_.c_str());
  if (rc != 0) return rc;
  *where = " and PRIVATE_ID='" + private_id_ + "'";
  return kCdDBOk;
}

int CdSysDBObjAssign::AddAssign(CdDBConnection* connection, const char* assign_id, const char* id,
                                bool with_seqno) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  int rc = CdDBCheckId(assign_id);
  if (rc == 0) rc = CdDBCheckId(id);
  // A private id that fails its check stops the call here, before any statement runs.
  if (rc == 0 && !private_id_.empty()) rc = CdDBCheckId(private_id_.c_str());
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string seqno;
    if (with_seqno) {
      ClearParams();
      SetBoundText(nullptr);
      // The maximum is taken over every row of the id, whatever its PRIVATE_ID.
      std::string where = std::string("ID='") + id + "'";
      int rc = SelectMax(connection, "SEQNO", where.c_str());
      if (rc != 0) return rc;
      const char* max = nullptr;
      rc = GetValue(1, 0, &max);
      if (rc != 0) return rc;
      // Row 1, column 0 holds the maximum. With no rows, or a NULL maximum, the next SEQNO is 1; a
      // maximum of "4" gives "5". Text that atoi cannot read counts as 0.
      seqno = std::to_string((max == nullptr ? 0 : atoi(max)) + 1);
    }
    // Clearing the values first keeps values left by an earlier call out of this insert; they are
    // cleared again after the insert, whatever its status.
    ClearValues();
    int rc = with_seqno ? SetValue("SEQNO", seqno.c_str()) : kCdDBOk;
    if (rc == 0 && !private_id_.empty()) rc = SetStrValue("PRIVATE_ID", private_id_.c_str());
    if (rc == 0) rc = SetStrValue("ID", id);
    if (rc == 0) rc = SetStrValue("ASSIGN_ID", assign_id);
    if (rc == 0) rc = Insert(connection, nullptr, nullptr);
    ClearValues();
    return rc;
  });
}

int CdSysDBObjAssign::RemoveAssign(CdDBConnection* connection, const char* assign_id,
                                   const char* id) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  int rc = CdDBCheckId(assign_id);
  // A null id is allowed and means every id of assign_id.
  if (rc == 0 && id != nullptr) rc = CdDBCheckId(id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string owner;
    int rc = PrivateWhere(&owner);
    if (rc != 0) return rc;
    std::string where = std::string("ASSIGN_ID='") + assign_id + "'";
    // For example, assign_id G1, id C7 and private id U2 give ASSIGN_ID='G1' AND ID='C7' and
    // PRIVATE_ID='U2'.
    if (id != nullptr) where += std::string(" AND ID='") + id + "'";
    where += owner;
    return Delete(connection, where.c_str());
  });
}

int CdSysDBObjAssign::SelectAssignsOf(CdDBConnection* connection, const char* id,
                                      const char* order_column) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  int rc = CdDBCheckId(id);
  if (rc == 0 && !CdDBIsEmptyText(order_column)) rc = CheckOrderColumn(order_column);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    // The select has no PRIVATE_ID filter, so it returns the assignments of every owner.
    std::string sql = "select ASSIGN_ID from " + GetTableName() + " where ID='" + id + "'";
    if (!CdDBIsEmptyText(order_column)) sql += std::string(" order by ") + order_column;
    ClearParams();
    // Params and bound text are cleared so that the plain SQL text runs without values left over
    // from an earlier statement.
    SetBoundText(nullptr);
    SetSQL(sql.c_str());
    return Select(connection, 0, 0);
  });
}

int CdSysDBObjAssign::SelectIdsOf(CdDBConnection* connection, const char* assign_id) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  int rc = CdDBCheckId(assign_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    ClearParams();
    SetBoundText(nullptr);
    SetSQL(("select ID from " + GetTableName() + " where ASSIGN_ID='" + assign_id + "'").c_str());
    return Select(connection, 0, 0);
  });
}
