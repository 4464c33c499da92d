#ifndef QVO_CDDB_CDSYSDBOBJASSIGN_H_
#define QVO_CDDB_CDSYSDBOBJASSIGN_H_

#include <string>

#include "cddb/CdSysDB.h"

// Assignments of objects to ids (customers to customer groups): the table prefix + table
// name (the program passes "" and "QUVOTM_GROUP_CUSTOMER"), with ID, ASSIGN_ID, SEQNO (order
// within an ID) and PRIVATE_ID (owner of private assignments). With a private id, AddAssign
// writes it and RemoveAssign removes only that owner's rows. Ids must be ids: -1099 null, -1108
// longer than 12 characters, -1109 not safe in SQL text. Statuses of CdDB pass through.
class CdSysDBObjAssign : public CdSysDB {
 public:
  // private_id may be null (shared assignments); a private id that is not an id makes every
  // operation fail with its check status.
  CdSysDBObjAssign(const char* prefix, const char* table_name, const CdDBDialect& dialect,
                   const char* private_id);
  ~CdSysDBObjAssign() override;

  // Assigns assign_id to id; with with_seqno, SEQNO is the next one within the id.
  // -1012 when the pair exists.
  [[nodiscard]] virtual int AddAssign(CdDBConnection* connection, const char* assign_id,
                                      const char* id, bool with_seqno);
  // Removes the assignment of assign_id to id, or to every id when id is null.
  [[nodiscard]] virtual int RemoveAssign(CdDBConnection* connection, const char* assign_id,
                                         const char* id);

  // Selects ASSIGN_ID of an id, ordered by order_column (null or empty: unordered; else a
  // column of the table: ID, ASSIGN_ID, SEQNO or PRIVATE_ID, or -1109).
  [[nodiscard]] int SelectAssignsOf(CdDBConnection* connection, const char* id,
                                    const char* order_column);
  // Selects ID of every assignment of assign_id.
  [[nodiscard]] int SelectIdsOf(CdDBConnection* connection, const char* assign_id);

  const std::string& GetPrivateId() const { return private_id_; }

 private:
  // " and PRIVATE_ID='...'" with a private id, else "".
  int PrivateWhere(std::string* where) const;

  std::string private_id_;
};

#endif  // QVO_CDDB_CDSYSDBOBJASSIGN_H_
