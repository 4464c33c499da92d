#ifndef QVO_CDDB_CDSYSDBIMPORTROWS_H_
#define QVO_CDDB_CDSYSDBIMPORTROWS_H_

#include <string>
#include <utility>
#include <vector>

#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDBDynamic.h"

// One line of an import: the row's ID (empty or "0" for a new row) and its values, pairs of a
// physical column name of the data table and a text (stored as given, escaped).
struct CdSysDBImportLine {
  std::string id;
  std::vector<std::pair<std::string, std::string>> values;
};

// Saves the lines of an import into the rows of one user table and commits the saved lines
// every batch_lines lines, so that an import does not cost a disk sync per line. Each line
// is written by one row statement, which either backend undoes alone when it fails (SQLite
// backs out the statement, the PostgreSQL connection goes back to the savepoint it takes
// before each statement): a line that fails leaves no row change while the lines before it
// stay in the transaction. A new row
// gets a new id of the table (also its SEQNO) and the current time as REGIST_DATE and
// UPDATE_DATE; an updated row gets UPDATE_DATE. Both get the importing user as
// UPDATE_USER_ID and UPDATE_USER_NM. Borrows the connection (not null), which must outlive
// the object.
class CdSysDBImportRows {
 public:
  CdSysDBImportRows(CdDBConnection* connection, const char* prefix, const char* table_id,
                    std::string user_id, std::string user_name, int batch_lines);
  CdSysDBImportRows(const CdSysDBImportRows&) = delete;
  CdSysDBImportRows& operator=(const CdSysDBImportRows&) = delete;

  // Inserts or updates the row of one line; *saved_id (may be null) gets its id. On failure
  // nothing of the line stays written and the lines saved before stay (they are committed by
  // Finish, or by the caller's commit of the run). -1101 for a refused table id, -1108 / -1109 for
  // an ID that cannot be one, -1110 when no row of this table has the ID (a row of another table
  // included); statuses of the connection, of CdSysDBDynamic and of a commit (-1004).
  [[nodiscard]] int SaveLine(const CdSysDBImportLine& line, std::string* saved_id);
  // Commits the lines saved since the last commit.
  [[nodiscard]] int Finish();
  // Lines saved so far.
  long SavedLines() const { return saved_lines_; }

 private:
  int WriteRow(const CdSysDBImportLine& line, std::string* saved_id);

  CdDBConnection* connection_;
  std::string table_id_;
  std::string user_id_;
  std::string user_name_;
  int batch_lines_;
  CdSysDBDynamic rows_;
  int uncommitted_ = 0;
  long saved_lines_ = 0;
};

#endif  // QVO_CDDB_CDSYSDBIMPORTROWS_H_
