#ifndef QVO_CDDB_CDSYSDBCOLUMN_H_
#define QVO_CDDB_CDSYSDBCOLUMN_H_

#include <string>
#include <vector>

#include "cddb/CdSysDB.h"

// The column fields given to CdSysDBColumn::Add and Modify: a null field is left as it is
// (Add: NULL). COLUMN_TYPE, COLUMN_LEN and SEQNO are integers (-1109 otherwise); name_a is
// used by Modify only (Add derives it from the COLUMN_ID).
struct CdSysDBColumnValues {
  const char* column_type = nullptr;
  const char* column_len = nullptr;
  const char* nochg = nullptr;
  const char* mustchk = nullptr;
  const char* pkey = nullptr;
  const char* uniq = nullptr;
  const char* name_a = nullptr;
  const char* name = nullptr;
  const char* preval = nullptr;
  const char* selval = nullptr;
  const char* column_attr = nullptr;
  const char* note = nullptr;
  const char* seqno = nullptr;
};

// The column dictionary (prefix + "TM_COLUMN"): one row per column of a user-defined table.
// Selected rows are kept as in CdDB, with the columns TABLE_ID, COLUMN_ID, COLUMN_TYPE,
// COLUMN_LEN, NOCHG, MUSTCHK, PKEY, UNIQ, REGIST_DATE, UPDATE_DATE, NAME_A, NAME, PREVAL,
// SELVAL, COLUMN_ATTR, NOTE and SEQNO, ordered by SEQNO.
//
// TABLE_ID is a bare id (-1099 null, -1108, -1109). A column id list is one integer or
// several joined by "," (-1109 for an entry that is not an integer). -1099 for a null
// connection; statuses of CdDB pass through.
class CdSysDBColumn : public CdSysDB {
 public:
  CdSysDBColumn(const char* prefix, const CdDBDialect& dialect);
  ~CdSysDBColumn() override;

  // Selects the rows that where picks out (null or empty: every row); paging as in
  // CdDB::Select. where is SQL text built by the program, never taken from a request.
  [[nodiscard]] virtual int Load(CdDBConnection* connection, const char* where, int first_row,
                                 int last_row);
  // Selects every column row of the table, or only those of the column ids (may be null).
  [[nodiscard]] virtual int LoadByIds(CdDBConnection* connection, const char* table_id,
                                      const char* column_ids);
  // Inserts a column row. Without a column id (null or empty) the column gets the larger of
  // the table's highest COLUMN_ID and highest SEQNO, plus 1. NAME_A is the physical name of
  // the COLUMN_ID, REGIST_DATE now, SEQNO the given one or else the COLUMN_ID. *new_column_id
  // (may be null) gets the COLUMN_ID.
  [[nodiscard]] virtual int Add(CdDBConnection* connection, const char* table_id,
                                const CdSysDBColumnValues& values, const char* column_id,
                                std::string* new_column_id);
  // Sets UPDATE_DATE to now and each given field of one column row.
  [[nodiscard]] virtual int Modify(CdDBConnection* connection, const char* table_id,
                                   const char* column_id, const CdSysDBColumnValues& values);
  // Deletes the table's column rows, or only those of the column ids (may be null).
  [[nodiscard]] virtual int Remove(CdDBConnection* connection, const char* table_id,
                                   const char* column_ids);
  // Moves the selected columns in the SEQNO order of the table's columns, as CdDB::MoveRows.
  [[nodiscard]] virtual int Move(CdDBConnection* connection, const char* table_id,
                                 const std::vector<std::string>& selected_column_ids, int shift);

  // The condition "TABLE_ID='t'" followed by " AND COLUMN_ID IN(ids)" or " AND COLUMN_ID=id"
  // (nothing for null column ids). *where is empty on failure.
  [[nodiscard]] static int BuildColumnWhere(const char* table_id, const char* column_ids,
                                            std::string* where);
};

#endif  // QVO_CDDB_CDSYSDBCOLUMN_H_
