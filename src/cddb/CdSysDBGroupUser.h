#ifndef QVO_CDDB_CDSYSDBGROUPUSER_H_
#define QVO_CDDB_CDSYSDBGROUPUSER_H_

#include <string>
#include <vector>

#include "cddb/CdSysDB.h"

// Users in groups: the table prefix + "TM_GROUP_USER" (GROUP_ID, ASSIGN_ID the user row's ID,
// SEQNO the order within the group, 1, 2, ...). User and group ids must be ids: -1099 null,
// -1108 longer than 12 characters, -1109 not safe in SQL text. Statuses of CdDB pass through.
class CdSysDBGroupUser : public CdSysDB {
 public:
  CdSysDBGroupUser(const char* prefix, const CdDBDialect& dialect);
  ~CdSysDBGroupUser() override;

  // Adds the user to the group with the next SEQNO of that group (1 for the first member).
  // -1012 when the user is already a member.
  [[nodiscard]] virtual int AddMember(CdDBConnection* connection, const char* user_id,
                                      const char* group_id);
  // Removes the user from the group, or from all groups when group_id is null.
  [[nodiscard]] virtual int RemoveMember(CdDBConnection* connection, const char* user_id,
                                         const char* group_id);

  // Selects GROUP_ID of the user's memberships, ordered by SEQNO.
  [[nodiscard]] int SelectGroupsOf(CdDBConnection* connection, const char* user_id);
  // The user's group ids as the access checks take them: one group bare ("a"), several
  // quoted and joined by "," ("'a','b'"), none empty; empty on failure.
  [[nodiscard]] int GroupIdList(CdDBConnection* connection, const char* user_id, std::string* list);
  // Selects ASSIGN_ID of the group's members.
  [[nodiscard]] int SelectMembersOf(CdDBConnection* connection, const char* group_id);
  // Moves the user's memberships of the given groups (in the order of the user's groups)
  // by shift places, renumbering SEQNO as CdDB::MoveRows. -1099 for an empty group list or a
  // shift of 0.
  [[nodiscard]] int MoveMembers(CdDBConnection* connection, const char* user_id,
                                const std::vector<std::string>& group_ids, int shift);
};

#endif  // QVO_CDDB_CDSYSDBGROUPUSER_H_
