/*
 * Removes user groups so that a member whose only group goes ends up in the default group, and
 * lists the groups of a user. RemoveRecord collects the ids of the groups to go and moves each
 * affected member into the default group. It then deletes those groups' membership rows and only
 * after that removes the group rows through CdSysDBDynamic. Each lookup runs on a separate
 * CdSysDBDynamic or CdSysDBGroupUser object. FirstColumn copies the fetched ids out before the
 * same object is reused.
 */
#include "qvodb/QVOdbGroup.h"

#include <strings.h>

#include <new>
#include <vector>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBGroupUser.h"
#include "cddb/CdSysTables.h"
#include "qvodb/QVOdbStatus.h"

namespace {

// The values of the first column of the fetched rows.
int FirstColumn(const CdDB& rows, std::vector<std::string>* values) {
  values->clear();
  // Rows are numbered from 1. A null value is kept as "", so each entry still matches its row.
  for (int row = 1; row <= rows.GetFetchedRows(); ++row) {
    const char* value = nullptr;
    int rc = rows.GetValue(row, 0, &value);
    if (rc != 0) return rc;
    values->emplace_back(value == nullptr ? "" : value);
  }
  return kCdDBOk;
}

}  // namespace

QVOdbGroup::QVOdbGroup(const char* prefix, const CdDBDialect& dialect)
    : CdSysDBDynamic(prefix, dialect, nullptr, kTableId) {}

QVOdbGroup::~QVOdbGroup() = default;

int QVOdbGroup::RemoveRecord(CdDBConnection* connection, const char* key_column,
                             const char* key_value) {
  if (connection == nullptr || key_value == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::vector<std::string> group_ids;
    int rc = 0;
    // An ID key needs no query: it is checked as an id and used as the one group to remove.
    if (key_column == nullptr || strcasecmp(key_column, "ID") == 0) {
      rc = CdDBCheckId(key_value);
      if (rc != 0) return rc;
      group_ids.emplace_back(key_value);
    } else {
      CdSysDBDynamic groups(GetPrefix().c_str(), Dialect(), nullptr, kTableId);
      // Any other key column is resolved by selecting the matching groups, and their first column
      // is taken as the group ids.
      rc = groups.SelectByKey(connection, key_value, key_column, true);
      if (rc == 0) rc = FirstColumn(groups, &group_ids);
      if (rc != 0) return rc;
    }
    CdSysDBGroupUser memberships(GetPrefix().c_str(), Dialect());
    for (const std::string& group_id : group_ids) {
      rc = memberships.SelectMembersOf(connection, group_id.c_str());
      std::vector<std::string> members;
      // The members are copied out because the member lookups below reuse the same object and
      // replace its rows.
      if (rc == 0) rc = FirstColumn(memberships, &members);
      if (rc != 0) return rc;
      // Members of the default group are already there; adding them again would fail, and
      // on PostgreSQL a failed statement ends the whole transaction.
      if (group_id == kDefaultGroupId) members.clear();
      for (const std::string& member : members) {
        rc = memberships.SelectGroupsOf(connection, member.c_str());
        if (rc != 0) return rc;
        // Exactly one row means this group is the member's only group. Example: a member of only
        // this group is added to the default group, while a member of this and one other group is
        // left as it is.
        if (memberships.GetFetchedRows() != 1) continue;
        rc = memberships.AddMember(connection, member.c_str(), kDefaultGroupId);
        if (rc != 0) return rc;
      }
      // Checked again because the id goes into the WHERE text as a quoted literal rather than
      // being bound.
      rc = CdDBCheckId(group_id.c_str());
      if (rc != 0) return rc;
      rc = memberships.Delete(connection, ("GROUP_ID='" + group_id + "'").c_str());
      if (rc != 0) return rc;
    }
    // The group rows go last, removed with the caller's original key.
    return CdSysDBDynamic::RemoveRecord(connection, key_column, key_value);
  });
}

int QVOdbGroup::SelectGroupsOfUser(CdDBConnection* connection, const char* user_id) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (user_id == nullptr) return kQVOdbErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  return CdDBGuarded([&] {
    // Joins the membership table to the group table. user_id is bound to the ?, and rows come in
    // the memberships' SEQNO order.
    std::string sql = std::string("select b.ID,b.") + kCdSysGroupNameColumn + " from " +
                      GetTableName() + " as b," + GetPrefix() + kCdSysTableGroupUser +
                      " as a where ASSIGN_ID=? and a.GROUP_ID=b.ID order by a.SEQNO";
    return SelectBySQL(connection, sql.c_str(), user_id, 0, 0);
  });
}
