#ifndef QVO_CDDB_CDSYSDBVIEW_H_
#define QVO_CDDB_CDSYSDBVIEW_H_

#include <string>
#include <vector>

#include "cddb/CdSysDB.h"

// View kinds (VIEW_KIND) of a user table.
inline constexpr char kCdViewKindBase[] = "0";     // all columns; the data list reads its rows
inline constexpr char kCdViewKindImport[] = "1";   // the import and export columns
inline constexpr char kCdViewKindSearch[] = "3";   // a saved search view
inline constexpr char kCdViewKindDefault[] = "4";  // the default list view

// The saved views of user-defined tables, one row each in prefix + "TM_VIEW": VIEW_ID,
// REGIST_DATE, UPDATE_DATE, SEQNO, TABLE_ID, VIEW_KIND, SQL_FORM (the view editor's form),
// SQL_REAL (the ready statement) and NOTE. The rows of a select are kept as in CdDB.
//
// A ready statement is a SELECT template with two "%s" left: the where part (with its
// keyword, or empty) and the sort column, for example
// "SELECT * FROM QUVO_TBL000000000123 %s ORDER BY %s".
//
// Id lists are one bare id or several quoted ids joined by "," ("'a','b'"); every id is
// checked before it reaches SQL text (-1108 longer than 12 characters, -1109 not safe).
// -1099 for a null connection or a missing argument. The statuses of CdDB pass through.
class CdSysDBView : public CdSysDB {
 public:
  CdSysDBView(const char* prefix, const CdDBDialect& dialect);
  ~CdSysDBView() override;

  // Selects the views that where picks out (null or empty: all), ordered by SEQNO, with rows
  // first_row to last_row (see CdDB::Select). SQL_FORM and SQL_REAL only with with_statements.
  [[nodiscard]] virtual int LoadViews(CdDBConnection* connection, const char* where, int first_row,
                                      int last_row, bool with_statements);
  // Selects the views of one kind (kCdViewKind...) of a table, ordered by SEQNO, without the
  // statements. -1099 without a table id or kind; -1108 / -1109 for an id or kind that is too
  // long / not safe.
  [[nodiscard]] virtual int LoadTableViews(CdDBConnection* connection, const char* table_id,
                                           const char* view_kind);
  // Selects the one view of that id, kind and table (no row when the view is of another
  // table or kind). -1099 without a view id; ids as LoadTableViews (-1108 / -1109).
  [[nodiscard]] virtual int LoadTableView(CdDBConnection* connection, const char* table_id,
                                          const char* view_kind, const char* view_id);
  // The ready statement of a view, with one enclosing pair of double quotes removed. The
  // view id is bound, not written into SQL. -1500 no such view, -1501 no statement; *sql is
  // empty on failure. Replaces the selected rows.
  [[nodiscard]] virtual int GetViewSQL(CdDBConnection* connection, const char* view_id,
                                       std::string* sql);
  // Deletes the views of an id list (their conditions and list columns stay).
  [[nodiscard]] virtual int RemoveViews(CdDBConnection* connection, const char* ids);
  // Inserts a view with a newly allocated id (kind "2"), which is also its SEQNO, and writes
  // the id to *view_id (empty on failure). Each field may be null for "not set"; view_kind
  // must be an integer (-1109).
  [[nodiscard]] virtual int AddView(CdDBConnection* connection, const char* table_id,
                                    const char* folder_id, const char* view_kind,
                                    const char* sql_form, const char* sql_real, const char* note,
                                    std::string* view_id);
  // Sets UPDATE_DATE and each given (non-null) field of the views of an id list; view_kind
  // must be an integer (-1109). -1110 when no view matched.
  // Moves the selected views (bare ids) among the views of one kind of a table in their SEQNO
  // order, as CdDB::MoveRows; a selected id that is not among them is left alone (0 when none
  // is). Replaces the selected rows.
  [[nodiscard]] virtual int MoveTableViews(CdDBConnection* connection, const char* table_id,
                                           const char* view_kind,
                                           const std::vector<std::string>& selected_ids, int shift);
  [[nodiscard]] virtual int ModifyViews(CdDBConnection* connection, const char* ids,
                                        const char* view_kind, const char* sql_form,
                                        const char* sql_real, const char* note, const char* seqno,
                                        const char* table_id);

 private:
  // The views of a table and kind, and of one id when view_id is not null.
  int LoadOfTable(CdDBConnection* connection, const char* table_id, const char* view_kind,
                  const char* view_id);
};

#endif  // QVO_CDDB_CDSYSDBVIEW_H_
