#ifndef QVO_CDDB_CDSYSDBVIEWCOL_H_
#define QVO_CDDB_CDSYSDBVIEWCOL_H_

#include <string>
#include <vector>

#include "cddb/CdSysDB.h"

// One list column to save: the column of a table, its display setting (COLVIEW, stored as
// given) and its display order (empty: the ID the row receives).
struct CdViewListColumn {
  std::string table_id;
  std::string column_id;
  std::string colview;
  std::string colseqno;
};

// The extra conditions of LoadListColumns that pick out the listed view columns: COLVIEW "1",
// or "1" and "2" (listed and an input in the list).
inline constexpr char kCdViewColListed[] = "a.COLVIEW='1'";
inline constexpr char kCdViewColListedOrInput[] = "a.COLVIEW IN ('1','2')";

// The list columns of a view: which columns a list shows and in which order. Shared rows live
// in prefix + "TM_VIEWCOLMN" (VIEW_ID, ID, TABLE_ID, COLUMN_ID, COLSEQNO, COLVIEW); a user's
// own rows in prefix + "TMPR_VIEWCOLMN", which adds PRIVATE_ID. ID counts 1, 2, ... within
// the view (and, for personal rows, the user). The rows of a select are kept as in CdDB.
//
// Ids are checked before they reach SQL text (-1108 longer than 12 characters, -1109 not
// safe); ID, COLUMN_ID and COLSEQNO must be integers (-1109). -1099 for a null connection or a
// missing argument. The statuses of CdDB pass through.
class CdSysDBViewCol : public CdSysDB {
 public:
  // view_id: the view the operations without a VIEW_ID argument work on. user_id: null or
  // empty for the shared rows, else the user whose personal rows these are.
  CdSysDBViewCol(const char* prefix, const CdDBDialect& dialect, const char* view_id,
                 const char* user_id);
  ~CdSysDBViewCol() override;

  // Inserts one row (personal rows carry the kept user id). colseqno and colview may be null
  // for "not set".
  [[nodiscard]] virtual int AddListColumn(CdDBConnection* connection, const char* view_id,
                                          const char* table_id, const char* id,
                                          const char* column_id, const char* colseqno,
                                          const char* colview);
  // Appends the columns, in order, to the kept view's rows: the first gets the highest ID
  // there plus 1 (1 for none), each further one the next. Every entry is checked before
  // anything is written. Replaces the selected rows.
  [[nodiscard]] virtual int SaveListColumns(CdDBConnection* connection,
                                            const std::vector<CdViewListColumn>& columns);
  // Sets the given (non-null) fields of the row of that ID of a view (and of the kept user).
  // -1110 when no row matched.
  [[nodiscard]] virtual int ModifyListColumn(CdDBConnection* connection, const char* view_id,
                                             const char* id, const char* table_id,
                                             const char* column_id, const char* colseqno,
                                             const char* colview);
  // Makes the columns, in order, the listed columns of the kept view (and of the kept user):
  // every row listed before (COLVIEW "1" or "2") gets "0", then the row of each entry's
  // column gets the entry's COLVIEW and its place (1, 2, ...) as COLSEQNO; a column without a
  // row gets a new one (as SaveListColumns). Every entry is checked before anything is
  // written (-1109 for a COLUMN_ID that is not an integer, -1099 for an empty COLVIEW).
  // Replaces the selected rows.
  [[nodiscard]] virtual int WriteListedColumns(CdDBConnection* connection,
                                               const std::vector<CdViewListColumn>& columns);
  // Deletes every row of the kept view (and of the kept user).
  [[nodiscard]] virtual int RemoveListColumns(CdDBConnection* connection);
  // Selects the kept view's rows (of the kept user) that extra picks out (null or empty: all;
  // kCdViewColListed or kCdViewColListedOrInput for the listed ones),
  // each joined with its column's definition, ordered by COLSEQNO: TABLE_ID, COLUMN_ID,
  // COLVIEW, COLUMN_TYPE, COLUMN_LEN, NOCHG, MUSTCHK, PKEY, UNIQ, NAME_A, NAME, PREVAL, SELVAL,
  // COLUMN_ATTR, NOTE, ID, COLSEQNO. A row whose column is gone is not selected.
  [[nodiscard]] virtual int LoadListColumns(CdDBConnection* connection, const char* extra);

  bool IsPersonal() const { return !user_id_.empty(); }
  const std::string& GetViewId() const { return view_id_; }
  const std::string& GetUserId() const { return user_id_; }

 private:
  // The condition of the view's rows, and of the kept user's for personal rows.
  int OwnerWhere(const char* view_id, std::string* where) const;

  std::string view_id_;
  std::string user_id_;
};

#endif  // QVO_CDDB_CDSYSDBVIEWCOL_H_
