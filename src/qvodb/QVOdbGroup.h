#ifndef QVO_QVODB_QVODBGROUP_H_
#define QVO_QVODB_QVODBGROUP_H_

#include <string>

#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysTables.h"

// The suite's user groups: the data table prefix + "_TBL000000000012" (ID, COL000000001 the
// group name). The row "000000000000" is the default group, which holds every user who has
// no other group. Rule failures are also recorded as the last database error.
class QVOdbGroup : public CdSysDBDynamic {
 public:
  static constexpr const char* kTableId = kCdSysGroupTableId;
  static constexpr const char* kDefaultGroupId = kCdSysDefaultGroupId;

  // prefix: the table prefix ("QUVO"); memberships live in prefix + "TM_GROUP_USER".
  QVOdbGroup(const char* prefix, const CdDBDialect& dialect);
  ~QVOdbGroup() override;

  // Removes the groups whose key column equals the key value (null: "ID"): first every member
  // whose only group it is becomes a member of the default group (one already there is left
  // as it is), then the groups' memberships, then the rows.
  [[nodiscard]] int RemoveRecord(CdDBConnection* connection, const char* key_column,
                                 const char* key_value) override;

  // The groups of a user (bound): ID, COL000000001, in the user's membership order.
  [[nodiscard]] int SelectGroupsOfUser(CdDBConnection* connection, const char* user_id);
};

#endif  // QVO_QVODB_QVODBGROUP_H_
