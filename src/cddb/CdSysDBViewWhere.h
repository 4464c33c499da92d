#ifndef QVO_CDDB_CDSYSDBVIEWWHERE_H_
#define QVO_CDDB_CDSYSDBVIEWWHERE_H_

#include <string>

#include "cddb/CdSysDB.h"

// The conditions of saved views, one row each in prefix + "TM_VIEWWHERE": ID (1, 2, ...
// within the view), VIEW_ID, TABLE_ID, COLUMN_ID, COMPFLG (the editor's comparison setting)
// and COMPVAL (the value or values compared), stored as given. The rows of a select are kept
// as in CdDB.
//
// Ids are checked before they reach SQL text (-1108 longer than 12 characters, -1109 not
// safe); ID and COLUMN_ID must be integers (-1109). -1099 for a null connection or a missing
// argument. The statuses of CdDB pass through.
class CdSysDBViewWhere : public CdSysDB {
 public:
  CdSysDBViewWhere(const char* prefix, const CdDBDialect& dialect);
  ~CdSysDBViewWhere() override;

  // Selects the conditions that extra picks out (null or empty: all), each joined with its
  // column's definition (COLUMN_TYPE, COLUMN_LEN, NOCHG, MUSTCHK, PKEY, UNIQ, NAME_A, NAME,
  // PREVAL, SELVAL, COLUMN_ATTR, NOTE), ordered by VIEW_ID and ID, with rows first_row to
  // last_row (see CdDB::Select). A condition whose column is gone is not selected.
  [[nodiscard]] virtual int LoadConditions(CdDBConnection* connection, const char* extra,
                                           int first_row, int last_row);
  // Selects every condition of a view, or only the one of that ID when id is not null.
  [[nodiscard]] virtual int LoadViewConditions(CdDBConnection* connection, const char* view_id,
                                               const char* id);
  // Inserts a condition under the view's highest ID plus 1 (1 for its first) and writes that
  // ID to *id (empty on failure). compflg and compval may be null for "not set". Replaces the
  // selected rows.
  [[nodiscard]] virtual int AddCondition(CdDBConnection* connection, const char* table_id,
                                         const char* view_id, const char* column_id,
                                         const char* compflg, const char* compval, std::string* id);
  // Deletes the condition of that ID of a view, or every condition of the view when id is
  // null.
  [[nodiscard]] virtual int RemoveConditions(CdDBConnection* connection, const char* view_id,
                                             const char* id);
  // The number of conditions of a view, those whose column is gone included (LoadConditions
  // leaves them out), or a negative status.
  [[nodiscard]] virtual int CountViewConditions(CdDBConnection* connection, const char* view_id);
};

#endif  // QVO_CDDB_CDSYSDBVIEWWHERE_H_
