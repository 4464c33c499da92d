#ifndef QVO_CDDB_CDDB_H_
#define QVO_CDDB_CDDB_H_

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cddb/CdDBConnection.h"
#include "cddb/CdDBDialect.h"
#include "nu/NUNVList.h"
#include "nu/NUQueryResult.h"

// One key of a sort of fetched rows: the column index and the kind of comparison.
struct CdDBSortKey {
  int column;
  int kind;  // 1 texts ascending, -1 texts descending, 2 numbers ascending, -2 descending
};

// The prefix of every table name of the suite's database ("QUVO_TBL000000000011" ...).
inline constexpr char kCdDBTablePrefix[] = "QUVO";

// Table access: one object stands for one table or one query. It builds the SQL of SELECT,
// SELECT COUNT(*), SELECT MAX, INSERT, UPDATE and DELETE, sends it through a connection, and
// keeps the rows of the last SELECT as name-value lists: row 0 the column names, rows 1 to n
// the values, every value text. Row numbers are 1-based, column numbers 0-based.
//
// Column values for INSERT and UPDATE are SQL literals as they will stand in the statement:
// strings quoted and escaped (SetStrValue), numbers bare (SetValue); null or empty is NULL.
// Placeholder values and column values persist until ClearParams / ClearValues.
//
// Failures are the statuses of cddb/CdDBStatus.h; the connection's pass through unchanged.
class CdDB : public NUQueryResult {
 public:
  // prefix: the table name prefix ("QUVO"), at most 63 bytes kept. dialect: that of the
  // connections this object will be used with (dialects live as long as the program).
  CdDB(const char* prefix, const CdDBDialect& dialect);
  ~CdDB() override;

  // Sets the table name (at most 255 bytes kept); null clears it.
  virtual void SetTableName(const char* name);
  // Sets the SELECT template with "%s" placeholders (at most 4095 bytes kept).
  virtual void SetSQL(const char* sql);
  // Sets whether the placeholder value at index (0-based, below 64) is escaped when it is
  // added; an index below 0 sets all 64 flags.
  virtual void SetQuoteFlag(int index, bool quote);
  // Appends placeholder values, each escaped when its quote flag is set; null counts as "".
  [[nodiscard]] virtual int SetParams(std::initializer_list<const char*> values);
  // The text bound to the one "?" of the SELECT template; null or empty for none.
  void SetBoundText(const char* text);
  // Sets (replaces or appends) a column value as given: a literal, or null for NULL.
  [[nodiscard]] virtual int SetValue(const char* column, const char* literal);
  // Sets a column value to the escaped and quoted text; a null text gives NULL.
  [[nodiscard]] virtual int SetStrValue(const char* column, const char* text);
  void ClearParams();
  void ClearValues();

  // The number of rows of the template's query, or a negative status.
  virtual int Count(CdDBConnection* connection);
  // Runs the template and fetches its rows. Paging is on when 1 <= first_row <= last_row:
  // only rows first_row to last_row are read, the entries before them stay empty, and
  // GetRowCount gives the size of the whole result. Otherwise every row is fetched.
  [[nodiscard]] virtual int Select(CdDBConnection* connection, int first_row, int last_row);
  // INSERT of the column values; binary_path (may be null) and long_text (may be null) are
  // bound to the "?" literals of the values, in that order.
  [[nodiscard]] virtual int Insert(CdDBConnection* connection, const char* binary_path,
                                   const char* long_text);
  // UPDATE of the column values / DELETE, with a where condition (without WHERE; null or
  // empty for every row). Update gives -1110 when no row matched.
  [[nodiscard]] virtual int Update(CdDBConnection* connection, const char* where);
  [[nodiscard]] virtual int Delete(CdDBConnection* connection, const char* where);
  // Moves rows in an order column. rows holds, in the current order, one entry per row: the
  // where condition that selects it and its order value. selected names the rows to move.
  // A positive shift moves them towards the front, a negative one towards the end, as far as
  // the ends allow; every row that changes place gets the order value of its new place (a
  // number when numeric, else a string; empty is NULL). -1099 for a shift of 0, an empty list
  // or no selected row in the list.
  [[nodiscard]] virtual int MoveRows(CdDBConnection* connection, const char* order_column,
                                     const NUNVList& rows, const NUNVList& selected, int shift,
                                     bool numeric);
  // Writes the last identifier of a table and column to the id table (prefix + "TM_LASTID"):
  // an UPDATE when its row exists, else an INSERT. This object's own state is untouched.
  [[nodiscard]] virtual int StoreLastId(CdDBConnection* connection, const char* table_id,
                                        const char* column_id, const char* id, bool row_exists);
  // Allocates a row identifier for a table and column: the time-based identifier of now, or
  // the last one plus one when that is not older. The id row stays locked until the
  // transaction ends, which serialises concurrent runs. With store, the new identifier is
  // written back. table_id: an id (-1108, -1109); column_id: an integer (-1109). -1103 when
  // the identifier would exceed 12 characters. *id is empty on failure.
  [[nodiscard]] virtual int AllocateId(CdDBConnection* connection, const char* table_id,
                                       const char* column_id, std::string* id, bool store);
  // SELECT MAX(column) over the table (with an optional where), set as the template and
  // fetched without paging: the result is row 1, column 0.
  [[nodiscard]] virtual int SelectMax(CdDBConnection* connection, const char* column,
                                      const char* where);

  // The number of rows of the last Select (with paging, of the whole result).
  virtual int GetRowCount() const { return total_rows_; }
  // The number of row entries after the last Select (with paging: up to the page's end).
  int GetFetchedRows() const { return fetched_rows_; }
  // The index of a column in row 0, compared without regard to case; -1100 when absent,
  // -1101 when nothing was fetched.
  virtual int GetColumnIndex(const char* name) const;
  // The value at row and column, borrowed from the rows. -1101 nothing fetched, -1107 row
  // out of range, -7 column out of range or an entry before the page; *value null then.
  [[nodiscard]] int GetValue(int row, int column, const char** value) const override;
  // 1 and the value when the column exists, 0 and null when it does not, or a status.
  [[nodiscard]] virtual int GetValueByName(int row, const char* column, const char** value) const;
  // Replaces a fetched value.
  [[nodiscard]] virtual int SetValueAt(int row, int column, const char* text);
  virtual void FreeRows();
  // The first row (from 1) whose value in the column equals text exactly; -1106 when none.
  virtual int FindRow(int column, const char* text) const;
  virtual int FindRowByName(const char* column, const char* text) const;
  // Sorts the fetched rows by the keys, each key ordering the runs the previous ones left
  // equal. -1099 for an unknown kind or a negative column.
  [[nodiscard]] virtual int Sort(const std::vector<CdDBSortKey>& keys);

  // Statement texts. -1101 when there is nothing to build, -1099 for a null output.
  [[nodiscard]] virtual int BuildSelect(std::string* sql) const;
  [[nodiscard]] virtual int BuildInsert(std::string* sql) const;
  [[nodiscard]] virtual int BuildUpdate(std::string* sql, const char* where) const;
  [[nodiscard]] virtual int BuildDelete(std::string* sql, const char* where) const;

  // Converts the leading decimal digits of decimal (shorter than 128) to base 36 with the
  // digits 0-9a-z. -1099 (with the converted prefix in *out) when a non-digit is met.
  [[nodiscard]] static int ToBase36(const char* decimal, std::string* out);
  // The identifier after id in base 36: "00000000000z" -> "000000000010".
  static void NextId(const char* id, std::string* out);
  // The 12-character identifier of the current local time.
  [[nodiscard]] static int MakeTimeId(std::string* id);

  // NUQueryResult: the fetched row entries, and GetColumnIndex.
  int RowCount() const override { return fetched_rows_; }
  int FindColumn(const char* name) const override { return GetColumnIndex(name); }

  const std::string& GetTableName() const { return table_name_; }
  const std::string& GetPrefix() const { return prefix_; }
  const CdDBDialect& Dialect() const { return dialect_; }

 protected:
  // The next identifier of an id-table row that select_sql reads (its one column LAST_ID,
  // locked for update): the time-based identifier of now, or the last one plus one when that
  // is not older. When the row does not exist yet, the dialect's key lock on lock_key
  // serialises the first allocations. *exists tells whether the row was there. -1103 when
  // the identifier would exceed 12 characters.
  [[nodiscard]] int NextIdFromRow(CdDBConnection* connection, const std::string& select_sql,
                                  const std::string& lock_key, std::string* id, bool* exists) const;
  // Runs a statement whose first column of its first row is a number (SELECT COUNT(*) ...),
  // with the bound text (may be null), and gives that number. -1101 when there is no row.
  [[nodiscard]] static int ReadCount(CdDBConnection* connection, const std::string& sql,
                                     const char* bound_text, int64_t* count);
  // Runs a statement that the derived class built whole (no template, no length limit), its
  // "?" bound in order to params, and holds its rows as Select with paging holds a page: they
  // become rows first_row + 1 onwards (first_row 0-based) of a result of `total` rows, the
  // rows before them have no entries, GetRowCount gives the larger of total and the last held
  // row. reversed: the statement gives the page last row first. With nulls (may be null),
  // (*nulls)[i] tells whether column null_column of the i-th held row was SQL NULL, which
  // reads as an empty text.
  [[nodiscard]] int HoldPage(CdDBConnection* connection, const std::string& sql,
                             const std::vector<const char*>& params, int first_row, int total,
                             bool reversed, int null_column, std::vector<bool>* nulls);

 private:
  // The held list of a row; null for an entry before the page.
  const NUNVList* RowList(int row) const;
  // Reads the names and the rows of the current result: passes `skip` rows unread, then
  // reads at most page_size rows (all when 0). *passed counts the rows passed and read;
  // *page_end tells that a row followed the page. With nulls, one entry per row read: whether
  // its column null_column was NULL.
  int ReadRows(CdDBConnection* connection, int skip, int page_size, int* passed, bool* page_end,
               int null_column = -1, std::vector<bool>* nulls = nullptr);
  int SortRange(const std::vector<CdDBSortKey>& keys, size_t key, size_t begin, size_t end);
  size_t FindRun(const CdDBSortKey& key, size_t begin, size_t end) const;
  int ExecuteWrite(CdDBConnection* connection, const std::string& sql, const char* binary_path,
                   const char* long_text);

  static constexpr int kQuoteFlags = 64;

  const CdDBDialect& dialect_;
  std::unique_ptr<NUNVList> params_;
  std::string bound_text_;
  std::unique_ptr<NUNVList> values_;
  // Row 0, then the held rows: numbers first_held_ to first_held_ + size - 1. Entries before
  // a page are not kept, so a deep page costs no list per skipped row.
  std::unique_ptr<NUNVList> header_;
  std::vector<std::unique_ptr<NUNVList>> rows_;
  int first_held_ = 1;
  int total_rows_ = 0;
  std::string prefix_;
  std::string table_name_;
  std::string sql_;
  bool quote_flags_[kQuoteFlags] = {};
  int fetched_rows_ = 0;
};

// The status of the last failure that a user should hear about (duplicate key, time-out,
// row changed meanwhile, ...): process-wide, set by the table access and read by screens.
void SetLastDBError(int status);
int GetLastDBError();

#endif  // QVO_CDDB_CDDB_H_
