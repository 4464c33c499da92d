#ifndef QVO_CDDB_CDSYSDBTABLE_H_
#define QVO_CDDB_CDSYSDBTABLE_H_

#include <string>
#include <vector>

#include "cddb/CdSysDB.h"

// KIND of the tables that users define (the other kinds are the suite's own tables).
inline constexpr char kCdTableKindUser[] = "01";

// The table dictionary (prefix + "TM_TABLE"): one row per user-defined table. Selected rows
// are kept as in CdDB, with the columns TABLE_ID, STATUS, REGIST_DATE, UPDATE_DATE, SEQNO,
// NAME_A, NAME and NOTE, ordered by SEQNO.
//
// An id list is one bare id or several joined by "," with each id quoted ("'a','b'"); every
// id is checked (-1108 longer than 12 characters, -1109 not safe in SQL text). -1099 for a
// null connection or a missing required argument; statuses of CdDB pass through.
class CdSysDBTable : public CdSysDB {
 public:
  CdSysDBTable(const char* prefix, const CdDBDialect& dialect);
  ~CdSysDBTable() override;

  // Selects the rows that where picks out (null or empty: every row); paging as in
  // CdDB::Select. where is SQL text built by the program, never taken from a request.
  [[nodiscard]] virtual int Load(CdDBConnection* connection, const char* where, int first_row,
                                 int last_row);
  // Selects every user table (KIND "01"), stopped ones too, in display order (SEQNO).
  [[nodiscard]] virtual int LoadUserTables(CdDBConnection* connection);
  // Selects the user tables that the user may read (CdDBAcc::BuildTableRightCondition, with
  // the access tables of this prefix), in display order. user_id is one id, group_ids one
  // bare id or several quoted and joined by "," (empty: none); -1099 without a user id,
  // -1108 / -1109 for an id that is too long / not safe.
  [[nodiscard]] virtual int LoadReadableUserTables(CdDBConnection* connection, const char* user_id,
                                                   const char* group_ids);
  // Selects the user table (KIND "01") of one id: no row for another kind. -1108 / -1109 for
  // an id that is too long / not safe.
  [[nodiscard]] virtual int LoadUserTable(CdDBConnection* connection, const char* table_id);
  // Selects every row of the ids.
  [[nodiscard]] virtual int LoadByIds(CdDBConnection* connection, const char* ids);
  // Inserts a new table row under a newly allocated id (kind "1"), which is also its SEQNO;
  // NAME_A is the data table name and REGIST_DATE now. The texts may be null. *table_id gets
  // the new id (empty on failure).
  [[nodiscard]] virtual int Add(CdDBConnection* connection, const char* status, const char* name,
                                const char* note, const char* kind, std::string* table_id);
  // Sets UPDATE_DATE to now and each given (not null) text on the rows of the ids.
  [[nodiscard]] virtual int Modify(CdDBConnection* connection, const char* ids, const char* status,
                                   const char* name, const char* note, const char* seqno,
                                   const char* name_a);
  // Deletes the rows of the ids.
  [[nodiscard]] virtual int Remove(CdDBConnection* connection, const char* ids);
  // Moves the selected tables (bare ids) in the SEQNO order of all tables, as CdDB::MoveRows.
  [[nodiscard]] virtual int Move(CdDBConnection* connection,
                                 const std::vector<std::string>& selected_ids, int shift);
  // As Move in the SEQNO order of the user tables (KIND "01") alone: the tables of other
  // kinds keep their SEQNO and are not counted in the shift.
  [[nodiscard]] virtual int MoveUserTables(CdDBConnection* connection,
                                           const std::vector<std::string>& selected_ids, int shift);

 private:
  // Move among the tables of a where condition (null: all).
  int MoveAmong(CdDBConnection* connection, const char* where,
                const std::vector<std::string>& selected_ids, int shift);
};

#endif  // QVO_CDDB_CDSYSDBTABLE_H_
