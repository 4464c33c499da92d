/*
 * Keeps user memberships in groups as rows of GROUP_ID, ASSIGN_ID and SEQNO in one table whose
 * name the constructor fixes from the prefix. Add and remove methods check the ids, then put them
 * into SQL text. The select methods instead bind a single text parameter and leave the rows in the
 * object's result for GetValue. GroupIdList and MoveMembers run a select first, then read its
 * fetched rows, so their work depends on the object's current result set.
 */
#include "cddb/CdSysDBGroupUser.h"

#include <cstdlib>
#include <new>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysTables.h"

CdSysDBGroupUser::CdSysDBGroupUser(const char* prefix, const CdDBDialect& dialect)
    : CdSysDB(prefix, dialect) {
  SetTableName((GetPrefix() + kCdSysTableGroupUser).c_str());
}

CdSysDBGroupUser::~CdSysDBGroupUser() = default;

int CdSysDBGroupUser::AddMember(CdDBConnection* connection, const char* user_id,
                                const char* group_id) {
  if (connection == nullptr) return kCdDBErrArgument;
  int rc = CdDBCheckId(user_id);
  if (rc == 0) rc = CdDBCheckId(group_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    ClearParams();
    SetBoundText(nullptr);
    std::string where = std::string("GROUP_ID='") + group_id + "'";
    // The new member's SEQNO follows the largest SEQNO of this group, and ASSIGN_ID plays no part
    // in it.
    int rc = SelectMax(connection, "SEQNO", where.c_str());
    if (rc != 0) return rc;
    const char* max = nullptr;
    rc = GetValue(1, 0, &max);
    if (rc != 0) return rc;
    // A group with no members gives a NULL maximum, and so SEQNO 1; a maximum of "3" gives 4.
    std::string seqno = std::to_string((max == nullptr ? 0 : atoi(max)) + 1);
    ClearValues();
    rc = SetStrValue("GROUP_ID", group_id);
    if (rc == 0) rc = SetStrValue("ASSIGN_ID", user_id);
    if (rc == 0) rc = SetValue("SEQNO", seqno.c_str());
    if (rc == 0) rc = Insert(connection, nullptr, nullptr);
    // Clearing again leaves the value list empty whatever the insert returned.
    ClearValues();
    return rc;
  });
}

int CdSysDBGroupUser::RemoveMember(CdDBConnection* connection, const char* user_id,
                                   const char* group_id) {
  if (connection == nullptr) return kCdDBErrArgument;
  int rc = CdDBCheckId(user_id);
  // A null group id is allowed here and widens the delete to all of the user's groups.
  if (rc == 0 && group_id != nullptr) rc = CdDBCheckId(group_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string where = std::string("ASSIGN_ID='") + user_id + "'";
    if (group_id != nullptr) where += std::string(" AND GROUP_ID='") + group_id + "'";
    return Delete(connection, where.c_str());
  });
}

int CdSysDBGroupUser::SelectGroupsOf(CdDBConnection* connection, const char* user_id) {
  if (connection == nullptr || user_id == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    ClearParams();
    SetSQL(
        ("select GROUP_ID from " + GetTableName() + " where ASSIGN_ID=? order by SEQNO").c_str());
    // The user id is bound to the "?" instead of being put into the text, which is why it is not
    // checked as an id here.
    SetBoundText(user_id);
    return Select(connection, 0, 0);
  });
}

int CdSysDBGroupUser::GroupIdList(CdDBConnection* connection, const char* user_id,
                                  std::string* list) {
  if (list == nullptr) return kCdDBErrArgument;
  list->clear();
  int rc = SelectGroupsOf(connection, user_id);
  if (rc != 0) return rc;
  rc = CdDBGuarded([&] {
    for (int row = 1; row <= GetFetchedRows(); ++row) {
      const char* group_id = nullptr;
      int rc = GetValue(row, 0, &group_id);
      if (rc != 0) return rc;
      // Ids come from the table but go into SQL text: they are checked all the same.
      rc = CdDBCheckId(group_id);
      if (rc != 0) return rc;
      *list += list->empty() ? "'" : ",'";
      *list += group_id;
      *list += '\'';
    }
    // One group stands bare: a list without a comma is read as a single id.
    if (GetFetchedRows() == 1) *list = list->substr(1, list->size() - 2);
    return kCdDBOk;
  });
  if (rc != 0) list->clear();
  return rc;
}

int CdSysDBGroupUser::SelectMembersOf(CdDBConnection* connection, const char* group_id) {
  if (connection == nullptr || group_id == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    ClearParams();
    SetSQL(("select ASSIGN_ID from " + GetTableName() + " where GROUP_ID=?").c_str());
    SetBoundText(group_id);
    return Select(connection, 0, 0);
  });
}

int CdSysDBGroupUser::MoveMembers(CdDBConnection* connection, const char* user_id,
                                  const std::vector<std::string>& group_ids, int shift) {
  if (connection == nullptr || group_ids.empty() || shift == 0) return kCdDBErrArgument;
  int rc = CdDBCheckId(user_id);
  if (rc != 0) return rc;
  for (const std::string& group_id : group_ids) {
    rc = CdDBCheckId(group_id.c_str());
    if (rc != 0) return rc;
  }
  return CdDBGuarded([&] {
    ClearParams();
    SetSQL(("select GROUP_ID,SEQNO from " + GetTableName() + " where ASSIGN_ID=? order by SEQNO")
               .c_str());
    SetBoundText(user_id);
    int rc = Select(connection, 0, 0);
    if (rc != 0) return rc;
    NUNVList rows;
    NUNVList selected;
    // rows collects every membership of the user in SEQNO order, with its where condition and
    // SEQNO; selected collects only those whose group is in group_ids, for MoveRows to shift.
    for (int row = 1; row <= GetFetchedRows(); ++row) {
      const char* group_id = nullptr;
      const char* seqno = nullptr;
      rc = GetValue(row, 0, &group_id);
      if (rc == 0) rc = GetValue(row, 1, &seqno);
      if (rc == 0) rc = CdDBCheckId(group_id);
      if (rc != 0) return rc;
      std::string where =
          std::string("ASSIGN_ID='") + user_id + "' AND GROUP_ID='" + group_id + "'";
      if (rows.AddString(where.c_str(), seqno) != 0) return kCdDBErrNoMemory;
      for (const std::string& wanted : group_ids) {
        if (wanted == group_id && selected.AddString(where.c_str(), "") != 0) {
          return kCdDBErrNoMemory;
        }
      }
    }
    ClearValues();
    return MoveRows(connection, "SEQNO", rows, selected, shift, true);
  });
}
