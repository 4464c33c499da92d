#ifndef QVO_QVODB_QVODBCUSTOMER_H_
#define QVO_QVODB_QVODBCUSTOMER_H_

#include <string>

#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysTables.h"

// The suite's customers: the data table prefix + "_TBL000000000041" (ID, COL000000001 name,
// COL000000004 reading, COL000000015 the customer's groups: group ids joined by ",").
// Assignments to customer groups live in prefix + "TM_GROUP_CUSTOMER" and are kept in line
// with COL000000015 by AddRecord and ModifyRecord.
class QVOdbCustomer : public CdSysDBDynamic {
 public:
  static constexpr const char* kTableId = kCdSysCustomerTableId;
  static constexpr const char* kGroupsColumn = kCdSysCustomerGroupsColumn;

  QVOdbCustomer(const char* prefix, const CdDBDialect& dialect);
  ~QVOdbCustomer() override;

  // As CdSysDBDynamic::AddRecord (table_id may be null: the customer table's id), then the
  // new customer's assignments are made from its COL000000015. -1108 / -1109 for a group id
  // that is not an id.
  [[nodiscard]] int AddRecord(CdDBConnection* connection, const char* table_id, bool with_seqno,
                              std::string* id, const char* given_id) override;
  // As CdSysDBDynamic::ModifyRecord, then the assignments of every changed customer are
  // brought in line with its COL000000015 (removed groups dropped, new ones appended).
  [[nodiscard]] int ModifyRecord(CdDBConnection* connection, const char* key_column,
                                 const char* key_value) override;

  // The customers of a customer group (bound): ID, COL000000001, COL000000015, COL000000004,
  // in assignment order. extra_where (may be null) is program text appended as it is.
  [[nodiscard]] int SelectCustomersOfGroup(CdDBConnection* connection, const char* group_id,
                                           const char* extra_where);

 private:
  // Makes the assignments of one customer match the group list.
  int SyncGroups(CdDBConnection* connection, const char* customer_id, const char* groups);
  // Syncs every customer whose key column equals the key value.
  int SyncByKey(CdDBConnection* connection, const char* key_column, const char* key_value);
};

#endif  // QVO_QVODB_QVODBCUSTOMER_H_
