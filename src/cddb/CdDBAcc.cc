/*
 * Reads and writes access tables on top of CdDB. Their rows tie an object (ID) to a user or group
 * (ASSIGN_ID) with a bit set of rights (ACCKIND). Each call sets the table name, builds its SQL
 * from CdDBCheckId-checked ids pasted unescaped into the text, and leaves its rows in this object,
 * so CombinedKind and AddNewIds read whatever select ran just before them. Rights resolve by
 * precedence user table, then group table, then the table for all: the first table that lists an
 * object decides. GetAccessKind and CollectAccess do this with one select per table, and
 * BuildTableRightCondition expresses the same precedence as one SQL subquery condition.
 */
#include "cddb/CdDBAcc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBGroupUser.h"
#include "cddb/CdSysTables.h"

namespace {

// Kinds are five bits (1, 2, 4, 8, 16, as RightTest reads them), so 31 is every right set.
constexpr int kMaxKind = 31;

// A comma is what tells a list of quoted ids from a single bare id.
bool IsIdList(const char* assign_ids) { return strchr(assign_ids, ',') != nullptr; }

// Empty means no filter and passes unchecked; otherwise the text must pass as an id list.
int CheckAssignIds(const char* assign_ids) {
  return CdDBIsEmptyText(assign_ids) ? kCdDBOk : CdDBCheckIdList(assign_ids);
}

int CheckObjectId(const char* object_id) {
  return CdDBIsEmptyText(object_id) ? kCdDBOk : CdDBCheckId(object_id);
}

// The rows whose kind, as 0 to 15, does not yet have the bit in the state the change asks
// for; null for a change that is not one bit set or cleared.
const char* BitFilter(int change) {
  // Only rows lacking the bit are changed, so adding the change cannot carry into the next bit:
  // for 2 the kinds 0,1,4,5,... take ACCKIND+2, while 2 or 3 would have become 4 or 5.
  switch (change) {
    case 1:
      return "ACCKIND IN(0,2,4,6,8,10,12,14)";
    case -1:
      return "ACCKIND IN(1,3,5,7,9,11,13,15)";
    case 2:
      return "ACCKIND IN(0,1,4,5,8,9,12,13)";
    case -2:
      return "ACCKIND IN(2,3,6,7,10,11,14,15)";
    case 4:
      return "ACCKIND IN(0,1,2,3,8,9,10,11)";
    case -4:
      return "ACCKIND IN(4,5,6,7,12,13,14,15)";
    case 8:
      return "ACCKIND<8";
    case -8:
      return "ACCKIND>7";
    default:
      return nullptr;
  }
}

// ClearParams drops placeholder values left from earlier use of this object; first_row 0 turns
// paging off, so every row is fetched and GetRowCount counts them all.
int SelectWith(CdDB* db, CdDBConnection* connection, const std::string& sql) {
  db->ClearParams();
  db->SetSQL(sql.c_str());
  return db->Select(connection, 0, 0);
}

// The kind of row 1 of an aggregated select: *found is false when there is no row or its
// kind is NULL.
// The kinds of the fetched rows joined bit by bit: a member of two groups holds what either
// group grants. Rows without a kind do not count.
int CombinedKind(const CdDB& db, bool* found, int* kind) {
  *found = false;
  *kind = 0;
  // Without paging GetRowCount equals the fetched rows, so every row read here has an entry.
  for (int row = 1; row <= db.GetRowCount(); ++row) {
    const char* value = nullptr;
    int rc = db.GetValueByName(row, "ACCKIND", &value);
    if (rc < 0) return rc;
    // A result without an ACCKIND column is an error, not a missing kind.
    if (rc == 0) return kCdDBErrNoColumn;
    // Rows with a NULL or empty kind are passed over; kinds 1 and 4 on two other rows give 5.
    if (CdDBIsEmptyText(value)) continue;
    *found = true;
    *kind |= atoi(value);
  }
  return kCdDBOk;
}

// Adds each fetched ID that no earlier table listed, with its kind, when that kind is at
// least min_kind. An ID below the minimum still counts as listed, so that a lower-priority
// table cannot grant what a higher one withholds.
int AddNewIds(const CdDB& db, int min_kind, std::unordered_set<std::string>* seen, NUNVList* out) {
  // Column indexes are looked up once; a negative status (absent column, nothing fetched) is
  // returned as is.
  int id_column = db.GetColumnIndex("ID");
  if (id_column < 0) return id_column;
  int kind_column = db.GetColumnIndex("ACCKIND");
  if (kind_column < 0) return kind_column;
  for (int row = 1; row <= db.GetRowCount(); ++row) {
    const char* id = nullptr;
    const char* kind = nullptr;
    int rc = db.GetValue(row, id_column, &id);
    if (rc != 0) return rc;
    rc = db.GetValue(row, kind_column, &kind);
    if (rc != 0) return rc;
    // The id goes into seen before the min_kind test, so a table that lists an object below the
    // minimum still hides it from later tables.
    if (!seen->insert(id).second || atoi(kind) < min_kind) continue;
    if (out->AddString(id, kind) != 0) return kCdDBErrNoMemory;
  }
  return kCdDBOk;
}

// The HAVING test of CdDBHasRight on the kinds of an object's entries in one table joined
// bit by bit (as CombinedKind), in arithmetic that every backend has (kinds are never
// negative; integer division).
const char* RightTest(CdDBRight right) {
  switch (right) {
    case CdDBRight::kRead:
      // Each bit is tested as MAX of that bit over the rows, which is 1 when any row has it, the
      // same as OR-ing the kinds; read is any of the low four bits. COALESCE turns an object with
      // no non-NULL kinds into 0, a refusal.
      return "COALESCE(MAX(ACCKIND%16),0)<>0";
    case CdDBRight::kAdd:
      return "COALESCE(MAX(ACCKIND/2%2),0)=1";
    case CdDBRight::kModify:
      return "COALESCE(MAX(ACCKIND/4%2),0)=1";
    case CdDBRight::kDelete:
      return "COALESCE(MAX(ACCKIND/8%2),0)=1";
    case CdDBRight::kExport:
      return "COALESCE(MAX(ACCKIND/16%2),0)=1";
  }
  // A value outside the enum gives null, which BuildTableRightCondition refuses as an argument
  // error.
  return nullptr;
}

}  // namespace

CdDBAcc::CdDBAcc(const char* prefix, const CdDBDialect& dialect) : CdDB(prefix, dialect) {}

CdDBAcc::~CdDBAcc() = default;

int CdDBAcc::BuildAccessWhere(int min_kind, const char* object_id, const char* assign_ids,
                              bool with_keyword, std::string* where) const {
  // where is emptied first so every failure below leaves it empty.
  if (where == nullptr) return kCdDBErrArgument;
  where->clear();
  int rc = CheckObjectId(object_id);
  if (rc != 0) return rc;
  rc = CheckAssignIds(assign_ids);
  if (rc != 0) return rc;
  bool has_object = !CdDBIsEmptyText(object_id);
  bool has_assign = !CdDBIsEmptyText(assign_ids);
  // With nothing to filter the text stays empty, even with_keyword, and a caller using it selects,
  // updates or deletes every row.
  if (min_kind <= 0 && !has_object && !has_assign) return kCdDBOk;
  // Example: min_kind 2, object A1 and assign id u1 with the keyword give " WHERE ACCKIND>=2 AND
  // ID='A1' AND ASSIGN_ID='u1'".
  rc = CdDBGuarded([&] {
    if (with_keyword) *where += " WHERE ";
    const char* joint = "";
    if (min_kind > 0) {
      *where += "ACCKIND>=" + std::to_string(min_kind);
      joint = " AND ";
    }
    if (has_object) {
      *where += joint;
      *where += "ID='";
      *where += object_id;
      *where += '\'';
      joint = " AND ";
    }
    if (has_assign) {
      *where += joint;
      // A list goes in as given, its items carrying their own quotes; a single id is quoted here.
      if (IsIdList(assign_ids)) {
        *where += "ASSIGN_ID IN(";
        *where += assign_ids;
        *where += ')';
      } else {
        *where += "ASSIGN_ID='";
        *where += assign_ids;
        *where += '\'';
      }
    }
    return kCdDBOk;
  });
  // A failed build inside the guard leaves no partial condition behind.
  if (rc != 0) where->clear();
  return rc;
}

int CdDBAcc::SelectAccess(CdDBConnection* connection, const char* table, int min_kind,
                          const char* assign_ids, const char* object_id, bool aggregate) {
  // The table name is set and earlier rows freed before the argument check, so even a refused call
  // leaves no stale rows for CombinedKind or AddNewIds.
  SetTableName(table);
  FreeRows();
  if (connection == nullptr || CdDBIsEmptyText(table)) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = BuildAccessWhere(min_kind, object_id, assign_ids, true, &where);
    if (rc != 0) return rc;
    bool has_object = !CdDBIsEmptyText(object_id);
    std::string sql;
    // With an object id and aggregate, one row per ID with its highest kind; aggregate alone, one
    // row with the highest kind of all matching rows; otherwise the matching rows whole.
    if (aggregate && has_object) {
      sql = "SELECT ID,MAX(ACCKIND) AS ACCKIND FROM ";
    } else if (aggregate) {
      sql = "SELECT MAX(ACCKIND) AS ACCKIND FROM ";
    } else {
      sql = "SELECT * FROM ";
    }
    sql += GetTableName() + where;
    if (aggregate && has_object) sql += " GROUP BY ID";
    // Rows are ordered by ID only when an object id was given.
    if (has_object) sql += " ORDER BY ID";
    return SelectWith(this, connection, sql);
  });
}

int CdDBAcc::SelectAccessById(CdDBConnection* connection, const char* table, int min_kind,
                              const char* assign_ids, bool aggregate) {
  SetTableName(table);
  FreeRows();
  if (connection == nullptr || CdDBIsEmptyText(table)) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = BuildAccessWhere(min_kind, nullptr, assign_ids, true, &where);
    if (rc != 0) return rc;
    // Here the result is always ordered by ID; aggregate gives one row per ID holding the highest
    // kind that ID has among the matching rows.
    std::string sql = aggregate ? "SELECT ID,MAX(ACCKIND) AS ACCKIND FROM " : "SELECT * FROM ";
    sql += GetTableName() + where;
    if (aggregate) sql += " GROUP BY ID";
    sql += " ORDER BY ID";
    return SelectWith(this, connection, sql);
  });
}

int CdDBAcc::AddAccess(CdDBConnection* connection, const char* table, int kind,
                       const char* assign_id, const char* object_id) {
  SetTableName(table);
  // Kinds outside the five bits, 0 to 31, are refused before anything is built.
  if (connection == nullptr || CdDBIsEmptyText(table) || kind < 0 || kind > kMaxKind) {
    return kCdDBErrArgument;
  }
  int rc = CheckObjectId(object_id);
  if (rc != 0) return rc;
  // A single id: a list is refused here by its quotes.
  rc = CdDBIsEmptyText(assign_id) ? kCdDBOk : CdDBCheckId(assign_id);
  if (rc != 0) return rc;
  // Column values persist across calls, so earlier ones are cleared before this INSERT; an empty
  // object or assign id is left out of the statement.
  ClearValues();
  rc = SetValue("ACCKIND", std::to_string(kind).c_str());
  if (rc != 0) return rc;
  if (!CdDBIsEmptyText(object_id)) {
    rc = SetStrValue("ID", object_id);
    if (rc != 0) return rc;
  }
  if (!CdDBIsEmptyText(assign_id)) {
    rc = SetStrValue("ASSIGN_ID", assign_id);
    if (rc != 0) return rc;
  }
  return Insert(connection, nullptr, nullptr);
}

int CdDBAcc::SetAccessKind(CdDBConnection* connection, const char* table, int kind,
                           const char* assign_ids, const char* object_id) {
  SetTableName(table);
  if (connection == nullptr || CdDBIsEmptyText(table) || kind < 0 || kind > kMaxKind) {
    return kCdDBErrArgument;
  }
  return CdDBGuarded([&] {
    std::string where;
    // Without the keyword the condition is what Update expects; empty object and assign ids update
    // every row of the table.
    int rc = BuildAccessWhere(0, object_id, assign_ids, false, &where);
    if (rc != 0) return rc;
    ClearValues();
    rc = SetValue("ACCKIND", std::to_string(kind).c_str());
    if (rc != 0) return rc;
    return Update(connection, where.c_str());
  });
}

int CdDBAcc::ChangeAccessBit(CdDBConnection* connection, const char* table, int change,
                             const char* assign_ids, const char* object_id) {
  SetTableName(table);
  const char* filter = BitFilter(change);
  if (connection == nullptr || CdDBIsEmptyText(table) || filter == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = BuildAccessWhere(0, object_id, assign_ids, false, &where);
    if (rc != 0) return rc;
    // Without object and assign ids the filter stands alone: a leading "and" is no SQL.
    if (!where.empty()) where += "and ";
    where += filter;
    char assignment[32];
    // The sign is always written, so change 4 gives "ACCKIND+4" and -1 gives "ACCKIND-1"; SetValue
    // keeps it as a literal, making the update arithmetic on the stored kind.
    snprintf(assignment, sizeof(assignment), "ACCKIND%+d", change);
    ClearValues();
    rc = SetValue("ACCKIND", assignment);
    if (rc != 0) return rc;
    return Update(connection, where.c_str());
  });
}

int CdDBAcc::RemoveAccess(CdDBConnection* connection, const char* table, const char* assign_ids,
                          const char* object_id) {
  SetTableName(table);
  // With neither object nor assign ids the condition is empty and Delete removes every row of the
  // table.
  if (connection == nullptr || CdDBIsEmptyText(table)) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = BuildAccessWhere(0, object_id, assign_ids, false, &where);
    if (rc != 0) return rc;
    return Delete(connection, where.c_str());
  });
}

int CdDBAcc::GetUserTableKind(CdDBConnection* connection, const char* table_id,
                              const char* user_id) {
  if (connection == nullptr || CdDBIsEmptyText(table_id) || CdDBIsEmptyText(user_id)) {
    return kCdDBErrArgument;
  }
  std::string groups;
  CdSysDBGroupUser memberships(GetPrefix().c_str(), Dialect());
  // The user's group ids come as text from the membership table; that table's failure status is
  // returned unchanged.
  const int rc = memberships.GroupIdList(connection, user_id, &groups);
  if (rc != 0) return rc;
  const std::string user_table = GetPrefix() + kCdSysTableAccUserDb;
  const std::string group_table = GetPrefix() + kCdSysTableAccGroupDb;
  const std::string all_table = GetPrefix() + kCdSysTableAccAllDb;
  return GetAccessKind(connection, user_table.c_str(), group_table.c_str(), all_table.c_str(),
                       table_id, user_id, groups.c_str());
}

int CdDBAcc::GetAccessKind(CdDBConnection* connection, const char* user_table,
                           const char* group_table, const char* all_table, const char* object_id,
                           const char* user_id, const char* group_ids) {
  if (connection == nullptr || CdDBIsEmptyText(user_table) || CdDBIsEmptyText(group_table) ||
      CdDBIsEmptyText(all_table) || CdDBIsEmptyText(user_id)) {
    return kCdDBErrArgument;
  }
  int rc = CheckObjectId(object_id);
  if (rc != 0) return rc;
  rc = CheckAssignIds(user_id);
  if (rc != 0) return rc;
  rc = CheckAssignIds(group_ids);
  if (rc != 0) return rc;
  bool found = false;
  int kind = 0;
  // Precedence: if any user-table row for this user and object has a kind, the OR of those kinds
  // is the answer and the other tables are not read.
  rc = SelectAccess(connection, user_table, 0, user_id, object_id, false);
  if (rc != 0) return rc;
  rc = CombinedKind(*this, &found, &kind);
  if (rc != 0) return rc;
  if (found) return kind;
  // Without group ids the select would take the rows of every group.
  if (!CdDBIsEmptyText(group_ids)) {
    rc = SelectAccess(connection, group_table, 0, group_ids, object_id, false);
    if (rc != 0) return rc;
    rc = CombinedKind(*this, &found, &kind);
    if (rc != 0) return rc;
    if (found) return kind;
  }
  // The table for all is read without an assign filter; it decides only when neither earlier table
  // had a kind.
  rc = SelectAccess(connection, all_table, 0, nullptr, object_id, false);
  if (rc != 0) return rc;
  rc = CombinedKind(*this, &found, &kind);
  if (rc != 0) return rc;
  // The result is a non-negative kind, 0 when no table grants anything, or a negative status.
  return found ? kind : 0;
}

int CdDBAcc::CollectAccess(CdDBConnection* connection, const char* user_table,
                           const char* group_table, const char* all_table, const char* user_id,
                           const char* group_ids, NUNVList* out, int min_kind) {
  if (out == nullptr) return kCdDBErrArgument;
  // out is emptied before the argument checks, so a refused call also leaves it empty.
  if (out->Reset() != 0) return kCdDBErrNoMemory;
  if (connection == nullptr || CdDBIsEmptyText(user_table) || CdDBIsEmptyText(group_table) ||
      CdDBIsEmptyText(all_table) || CdDBIsEmptyText(user_id)) {
    return kCdDBErrArgument;
  }
  int rc = CheckAssignIds(user_id);
  if (rc != 0) return rc;
  rc = CheckAssignIds(group_ids);
  if (rc != 0) return rc;
  rc = CdDBGuarded([&] {
    std::unordered_set<std::string> seen;
    // Each table gives one row per ID with its highest kind there; AddNewIds then lets the first
    // table listing an ID decide it.
    int rc = SelectAccessById(connection, user_table, 0, user_id, true);
    if (rc != 0) return rc;
    rc = AddNewIds(*this, min_kind, &seen, out);
    if (rc != 0) return rc;
    // Without group ids the select would take the rows of every group.
    if (!CdDBIsEmptyText(group_ids)) {
      rc = SelectAccessById(connection, group_table, 0, group_ids, true);
      if (rc != 0) return rc;
      rc = AddNewIds(*this, min_kind, &seen, out);
      if (rc != 0) return rc;
    }
    rc = SelectAccessById(connection, all_table, 0, nullptr, true);
    if (rc != 0) return rc;
    return AddNewIds(*this, min_kind, &seen, out);
  });
  // On failure the partly filled list is discarded.
  if (rc != 0) static_cast<void>(out->Reset());
  return rc;
}

int CdDBAcc::AccessibleIds(CdDBConnection* connection, const char* user_table,
                           const char* group_table, const char* all_table, const char* user_id,
                           const char* group_ids, std::string* ids, int min_kind) {
  if (ids == nullptr) return kCdDBErrArgument;
  ids->clear();
  int rc = CdDBGuarded([&] {
    NUNVList kinds;
    int rc = CollectAccess(connection, user_table, group_table, all_table, user_id, group_ids,
                           &kinds, min_kind);
    if (rc != 0) return rc;
    // Ids come in the order CollectAccess added them: user table first, then group, then all, each
    // by ID.
    for (int i = 0; i < kinds.Count(); ++i) {
      const char* id = nullptr;
      static_cast<void>(kinds.GetName(i, &id));
      // The list goes into SQL text as it is: the ids read from the tables pass the same
      // checks as those given by a caller.
      rc = CdDBCheckId(id);
      if (rc != 0) return rc;
      // Two ids a and b give "'a','b'", the list form that BuildAccessWhere puts into IN(...).
      if (i > 0) *ids += ',';
      *ids += '\'';
      *ids += id;
      *ids += '\'';
    }
    return kCdDBOk;
  });
  if (rc != 0) ids->clear();
  return rc;
}

int CdDBAcc::BuildTableRightCondition(const char* id_column, const char* user_id,
                                      const char* group_ids, CdDBRight right,
                                      std::string* condition) const {
  if (condition == nullptr) return kCdDBErrArgument;
  condition->clear();
  const char* test = RightTest(right);
  if (CdDBIsEmptyText(id_column) || CdDBIsEmptyText(user_id) || test == nullptr) {
    return kCdDBErrArgument;
  }
  // The user id must be a single id here; group_ids may be a list.
  int rc = CdDBCheckId(user_id);
  if (rc != 0) return rc;
  std::string user_where;
  rc = BuildAccessWhere(0, nullptr, user_id, false, &user_where);
  if (rc != 0) return rc;
  std::string group_where;
  // Empty group_ids give an empty group condition, which leaves out the group branch below.
  rc = BuildAccessWhere(0, nullptr, group_ids, false, &group_where);
  if (rc != 0) return rc;
  rc = CdDBGuarded([&] {
    const std::string user_table = GetPrefix() + kCdSysTableAccUserDb;
    const std::string group_table = GetPrefix() + kCdSysTableAccGroupDb;
    const std::string all_table = GetPrefix() + kCdSysTableAccAllDb;
    // The ids that a table of higher precedence lists; NULL ids are left out, since one
    // NULL in a NOT IN list would exclude every row.
    const std::string user_ids =
        "SELECT ID FROM " + user_table + " WHERE " + user_where + " AND ID IS NOT NULL";
    const std::string group_listed =
        "SELECT ID FROM " + group_table + " WHERE " + group_where + " AND ID IS NOT NULL";
    const std::string having = std::string(" GROUP BY ID HAVING ") + test;
    std::string& sql = *condition;
    // The condition is id_column IN(...) over up to three UNION ALL branches, each grouped by ID
    // and kept by the right test. An object the user table lists is decided there alone: if that
    // table gives only read but a group grants modify, the modify test still fails.
    sql = std::string(id_column) + " IN(SELECT ID FROM " + user_table + " WHERE " + user_where +
          having;
    // The table for all counts only for objects that neither the user table nor, with groups, the
    // group table lists.
    std::string all_where = "ID NOT IN(" + user_ids + ")";
    if (!group_where.empty()) {
      sql += " UNION ALL SELECT ID FROM " + group_table + " WHERE " + group_where +
             " AND ID NOT IN(" + user_ids + ")" + having;
      all_where += " AND ID NOT IN(" + group_listed + ")";
    }
    // The final ")" closes the IN opened with id_column.
    sql += " UNION ALL SELECT ID FROM " + all_table + " WHERE " + all_where + having + ")";
    return kCdDBOk;
  });
  if (rc != 0) condition->clear();
  return rc;
}
