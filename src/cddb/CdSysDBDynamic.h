#ifndef QVO_CDDB_CDSYSDBDYNAMIC_H_
#define QVO_CDDB_CDSYSDBDYNAMIC_H_

#include <memory>
#include <string>
#include <vector>

#include "cddb/CdSysDB.h"
#include "cddb/CdSysDBView.h"

// The rows of a user-defined table: its data table prefix + "_TBL" + table id, one row per
// record under a 12-character ID. Column values for AddRecord, ModifyRecord and UpdateByView
// are set beforehand with SetValue / SetStrValue; selected rows are kept as in CdDB.
//
// Names: a key column (null for "ID") and an order column must be physical column names of a
// data table (CdColumnCheckName: the fixed names or "COL" and nine digits), or -1109. A value
// of the key ID must be an id (-1108 longer than 12 characters, -1109 not safe in SQL text);
// any other key value is escaped. -1099 for a null connection or a missing key value, -1101
// for an empty table name or a view operation without a view id; statuses of CdDB pass
// through.
class CdSysDBDynamic : public CdSysDB {
 public:
  // view_id (may be null) names the saved view of the view operations; table_id (may be null)
  // sets the table name as SetTable does (left empty when the id is refused).
  CdSysDBDynamic(const char* prefix, const CdDBDialect& dialect, const char* view_id,
                 const char* table_id);
  ~CdSysDBDynamic() override;

  // Table name := prefix + "_TBL" + table id. The table id must be letters and digits
  // (CdColumnCheckTableId); on failure the table name is empty.
  [[nodiscard]] virtual int SetTable(const char* prefix, const char* table_id) {
    return SetDataTable(prefix, table_id);
  }
  // Deletes the rows whose key column equals the key value.
  [[nodiscard]] virtual int RemoveRecord(CdDBConnection* connection, const char* key_column,
                                         const char* key_value);
  // Inserts a row of the column values under given_id (an id: -1108, -1109), or
  // without one under a newly allocated id of the table (column id -1); with with_seqno the
  // id is also its SEQNO. *id (may be null) gets the id; it is empty on failure.
  [[nodiscard]] virtual int AddRecord(CdDBConnection* connection, const char* table_id,
                                      bool with_seqno, std::string* id, const char* given_id);
  // Sets the column values on the rows whose key column equals the key value; -1110 when
  // no row matched.
  [[nodiscard]] virtual int ModifyRecord(CdDBConnection* connection, const char* key_column,
                                         const char* key_value);
  // A new view object of the prefix, owned by the caller; null when memory runs out.
  virtual std::unique_ptr<CdSysDBView> NewView(const char* prefix) const;

  // Selects every row, ordered by the order column (a name as above, each optionally
  // followed by " ASC" or " DESC", several joined by ","; null or empty: unordered).
  [[nodiscard]] int SelectAll(CdDBConnection* connection, const char* order_column);
  // The number of rows of the table, or a negative status.
  int CountAll(CdDBConnection* connection);
  // *taken: a row other than except_id (an id; empty: none) holds `value` (bound) in the
  // column (a physical column name).
  [[nodiscard]] int IsValueTaken(CdDBConnection* connection, const char* column, const char* value,
                                 const char* except_id, bool* taken);
  // Selects the rows whose key column equals the value: bound as a parameter with bind, else
  // written escaped into the statement.
  [[nodiscard]] int SelectByKey(CdDBConnection* connection, const char* value,
                                const char* key_column, bool bind);
  // Sets the statement (a template built by the program) and its bound text (may be null)
  // and selects with paging as CdDB::Select. Placeholder values set before are kept.
  [[nodiscard]] int SelectBySQL(CdDBConnection* connection, const char* statement,
                                const char* bound_text, int first_row, int last_row);
  // SelectBySQL with the ready statement of the view; the placeholder values (where part and
  // sort column) are set before.
  [[nodiscard]] int SelectByView(CdDBConnection* connection, const char* bound_text, int first_row,
                                 int last_row);
  // Deletes / updates (with the column values) every row that the view selects, with the
  // placeholder values set before: the condition is the view statement's WHERE part, up to
  // its ORDER BY; a statement without WHERE takes every row.
  [[nodiscard]] int DeleteByView(CdDBConnection* connection);
  [[nodiscard]] int UpdateByView(CdDBConnection* connection);
  // Moves the rows of the selected key values within the rows of the last Select (which the
  // caller selected in their current order), giving SEQNO values as CdDB::MoveRows.
  [[nodiscard]] int MoveRecords(CdDBConnection* connection, const char* key_column,
                                const std::vector<std::string>& selected_values, int shift);
  // The first row (0-based) to show for a requested first row, with the total rows of the
  // last Select: the request when it is not past the start of the last page, else that start.
  // 0 when there are no rows, page_size is 0 or first_row is negative.
  int LastPageStart(int page_size, int first_row) const;

  const std::string& GetViewId() const { return view_id_; }

 private:
  int SetDataTable(const char* prefix, const char* table_id);
  // The condition of the key column and value.
  int KeyWhere(const char* key_column, const char* key_value, std::string* where) const;
  // The WHERE part of the view's statement (empty for every row).
  int ViewWhere(CdDBConnection* connection, std::string* where);

  std::string view_id_;
};

#endif  // QVO_CDDB_CDSYSDBDYNAMIC_H_
