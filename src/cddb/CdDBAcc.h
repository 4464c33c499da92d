#ifndef QVO_CDDB_CDDBACC_H_
#define QVO_CDDB_CDDBACC_H_

#include <string>

#include "cddb/CdDB.h"
#include "cddb/CdDBRight.h"
#include "nu/NUNVList.h"

// Access rights tables: rows of ID (the object, for instance a table id), ASSIGN_ID (the
// user or group; not read in the table for everyone) and ACCKIND (right bits 1, 2, 4, 8, 16).
// The same class serves the user, group and everyone tables; every operation names its table
// and makes it this object's table name. The rows of a select are kept as in CdDB.
//
// Ids: an object id and a single assign id are bare ids. Several assign ids are joined by ","
// with each id already quoted ("'a','b'"). Every id is checked before it reaches SQL text:
// -1108 when longer than 12 characters, -1109 when it holds a quote (or a backslash before a
// line break), and in a list -1109 as well for an entry that is not exactly one quoted id.
//
// -1099 for a null connection, a missing table name, a kind outside 0 to 31 or a bit change
// outside the eight allowed; -1102 when memory runs out. The statuses of CdDB and the
// connection pass through.
class CdDBAcc : public CdDB {
 public:
  CdDBAcc(const char* prefix, const CdDBDialect& dialect);
  ~CdDBAcc() override;

  // Selects every row of the table that BuildAccessWhere picks out. With aggregate: one row
  // of MAX(ACCKIND) AS ACCKIND, or with an object id one row of ID and that maximum (none
  // when nothing matches). Without: every column of the rows, ordered by ID when an object
  // id is given.
  [[nodiscard]] virtual int SelectAccess(CdDBConnection* connection, const char* table,
                                         int min_kind, const char* assign_ids,
                                         const char* object_id, bool aggregate);
  // Selects the rows of the assign ids (all rows without) with at least min_kind, ordered by
  // ID; with aggregate one row per ID of ID and MAX(ACCKIND) AS ACCKIND.
  [[nodiscard]] virtual int SelectAccessById(CdDBConnection* connection, const char* table,
                                             int min_kind, const char* assign_ids, bool aggregate);
  // Inserts one row; the ids are stored as NULL when null or empty.
  [[nodiscard]] virtual int AddAccess(CdDBConnection* connection, const char* table, int kind,
                                      const char* assign_id, const char* object_id);
  // Sets ACCKIND of the rows of the object id and assign ids (every row when both are
  // empty). -1110 when no row matched.
  [[nodiscard]] virtual int SetAccessKind(CdDBConnection* connection, const char* table, int kind,
                                          const char* assign_ids, const char* object_id);
  // Sets (change +1, +2, +4, +8) or clears (-1, -2, -4, -8) one of the four low bits on the
  // rows of the object id and assign ids (every row when both are empty) whose kind, taken
  // as 0 to 15, does not have the bit in that state yet. Meant for kinds 0 to 15: the filters
  // pass over kinds of 16 and more, except that -8 also takes 8 from kinds 16 to 23, which
  // lack that bit. -1110 when no row changed.
  [[nodiscard]] virtual int ChangeAccessBit(CdDBConnection* connection, const char* table,
                                            int change, const char* assign_ids,
                                            const char* object_id);
  // Deletes the rows of the object id and assign ids (every row when both are empty).
  [[nodiscard]] virtual int RemoveAccess(CdDBConnection* connection, const char* table,
                                         const char* assign_ids, const char* object_id);
  // The user's effective kind on the object (0 or more), or a negative status: the kinds of
  // the user's own rows joined bit by bit when there is one, else those of the rows of the
  // group ids (a member of two groups holds what either grants), else those of the everyone
  // table, else 0. An empty object id takes every
  // object. The user id is required (-1099); empty group ids skip the group table.
  [[nodiscard]] virtual int GetAccessKind(CdDBConnection* connection, const char* user_table,
                                          const char* group_table, const char* all_table,
                                          const char* object_id, const char* user_id,
                                          const char* group_ids);
  // The user's effective kind on one user table through the access tables of user tables
  // (prefix + "TM_ACCU_DB", "TM_ACCG_DB", "TM_ACCA_DB") and the user's groups, as
  // GetAccessKind. Administrators are not special here: the caller gives them
  // kCdDBAdministratorKind.
  [[nodiscard]] virtual int GetUserTableKind(CdDBConnection* connection, const char* table_id,
                                             const char* user_id);
  // Fills *out (reset first, empty on failure) with one pair per object id, in the order of
  // the user table, then the group table, then the everyone table (each ordered by ID): the
  // id as name and its kind as value text, taken from the first table that lists the id
  // (the highest kind there), kept only when that kind is at least min_kind. The user id is
  // required (-1099); empty group ids skip the group table.
  [[nodiscard]] virtual int CollectAccess(CdDBConnection* connection, const char* user_table,
                                          const char* group_table, const char* all_table,
                                          const char* user_id, const char* group_ids, NUNVList* out,
                                          int min_kind);
  // The ids that CollectAccess keeps, each quoted and joined by "," ("'a','b'"), ready for an
  // IN list; empty when there are none and on failure. An id read from a table that is not
  // safe in SQL text fails with -1108 or -1109.
  [[nodiscard]] virtual int AccessibleIds(CdDBConnection* connection, const char* user_table,
                                          const char* group_table, const char* all_table,
                                          const char* user_id, const char* group_ids,
                                          std::string* ids, int min_kind);
  // The SQL condition that the user table whose id is in id_column (a column of the
  // enclosing select, named by the program) grants `right` to the user, by the access tables
  // of user tables (prefix + "TM_ACCU_DB", "TM_ACCG_DB", "TM_ACCA_DB"): the user's own entries
  // decide when there are any, else those of the user's groups, else those for all users;
  // within one table the kinds are joined bit by bit. The same rule as GetAccessKind followed
  // by CdDBHasRight, in one condition whose length does not depend on the number of tables.
  // user_id is one id (required, -1099 when empty), group_ids as for CollectAccess (empty:
  // no group entries); both are checked (-1108, -1109). *condition is empty on failure.
  [[nodiscard]] virtual int BuildTableRightCondition(const char* id_column, const char* user_id,
                                                     const char* group_ids, CdDBRight right,
                                                     std::string* condition) const;
  // The condition of a minimum kind (when above 0), an object id and assign ids (each when
  // not empty), joined by " AND ", preceded by " WHERE " with with_keyword; empty when there
  // is no condition. *where is empty on failure.
  [[nodiscard]] virtual int BuildAccessWhere(int min_kind, const char* object_id,
                                             const char* assign_ids, bool with_keyword,
                                             std::string* where) const;
};

#endif  // QVO_CDDB_CDDBACC_H_
