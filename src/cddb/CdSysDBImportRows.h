#ifndef QVO_CDDB_CDSYSDBIMPORTROWS_H_
#define QVO_CDDB_CDSYSDBIMPORTROWS_H_

#include <string>
#include <vector>

#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDBDynamic.h"

// A value of an imported line: a physical column name of the data table and its text (stored
// as given, escaped), or SQL NULL.
struct CdSysDBImportValue {
  std::string column;
  std::string text;
  bool null = false;
};

// One line of an import: the row's ID (empty or "0" for a new row) and its values.
struct CdSysDBImportLine {
  std::string id;
  std::vector<CdSysDBImportValue> values;
};

// Saves the lines of an import into the rows of one user table. New rows wait in a batch of
// up to batch_lines lines (and 16 MB of values) that one prepared statement writes (CdSysDBAddRows:
// new ids of the table, also their SEQNO, and the current time as REGIST_DATE and UPDATE_DATE); an
// updated row gets UPDATE_DATE and is written at once, after the waiting rows. Every row gets the
// importing user as UPDATE_USER_ID and UPDATE_USER_NM. The saved lines are committed every
// batch_lines lines, so that an import costs neither a statement round of its own nor a disk
// sync per line.
//
// A line that fails leaves no row change while the lines before it stay: a batch that fails
// is written again row by row up to its failing line. Each row statement is undone alone
// when it fails (SQLite backs out the statement, the PostgreSQL connection goes back to the
// savepoint it takes before each statement). Borrows the connection (not null), which must
// outlive the object.
class CdSysDBImportRows {
 public:
  CdSysDBImportRows(CdDBConnection* connection, const char* prefix, const char* table_id,
                    std::string user_id, std::string user_name, int batch_lines);
  CdSysDBImportRows(const CdSysDBImportRows&) = delete;
  CdSysDBImportRows& operator=(const CdSysDBImportRows&) = delete;

  // Saves the line numbered line_number (numbers increase from line to line). On failure
  // *failed_line is the number of the line that failed, this one or one that waited in the
  // batch; nothing of it or of the lines after it stays written, the lines before it stay
  // (committed by Finish, or by the caller's commit of the run). -1101 for a refused table
  // id, -1108 / -1109 for an ID that cannot be one, -1110 when no row of this table has the
  // ID (a row of another table included); statuses of the connection, of CdSysDBAddRows, of
  // CdSysDBDynamic and of a commit (-1004).
  [[nodiscard]] int SaveLine(const CdSysDBImportLine& line, long line_number, long* failed_line);
  // Writes the waiting rows, so that a check of the table sees them. Failures as SaveLine.
  [[nodiscard]] int Flush(long* failed_line);
  // Writes the waiting rows and commits every saved line. Failures as SaveLine; the lines
  // before a failing one are committed all the same.
  [[nodiscard]] int Finish(long* failed_line);
  // Lines written so far.
  long SavedLines() const { return saved_lines_; }

 private:
  struct Waiting {
    long line_number;
    std::vector<CdSysDBImportValue> values;
  };

  // Inserts or updates one row with its own statements.
  int WriteRow(const CdSysDBImportLine& line);
  // Writes the waiting rows as one batch; failing that, row by row up to the failing one.
  int WriteWaiting(long* failed_line);
  // Counts written lines and commits every batch_lines of them.
  int Written(long lines);
  // The column names of the values, the user stamps added.
  std::vector<std::string> ColumnsOf(const std::vector<CdSysDBImportValue>& values) const;

  CdDBConnection* connection_;
  std::string prefix_;
  std::string table_id_;
  std::string user_id_;
  std::string user_name_;
  long batch_lines_;
  CdSysDBDynamic rows_;
  std::vector<Waiting> waiting_;
  size_t waiting_bytes_ = 0;  // of the waiting values' texts
  std::vector<std::string> waiting_columns_;
  long uncommitted_ = 0;
  long saved_lines_ = 0;
};

#endif  // QVO_CDDB_CDSYSDBIMPORTROWS_H_
