#ifndef QVO_CDDB_CDDBDIALECT_H_
#define QVO_CDDB_CDDBDIALECT_H_

#include <string>
#include <vector>

// The errors that statement builders ask about, whatever number the backend gives them.
enum class CdDBErrorKind {
  kDuplicateKey,   // a unique index, primary key or unique constraint refused the values
  kColumnMissing,  // the statement names a column that does not exist
  kTableMissing,   // the statement names a table that does not exist
};

// One column of a CREATE TABLE or of columns added to an existing table.
struct CdDBColumnDef {
  std::string name;         // column name
  std::string type;         // "varchar", "char" or "decimal"
  std::string length;       // what stands between the parentheses: "20", "9, 0"
  std::string unique_name;  // name of the column's unique constraint; empty for none
};

// The name suffixes of a data table's row counter triggers: insert, delete, update.
inline constexpr const char* kCdDBRowCounterTriggers[] = {"_rci", "_rcd", "_rcu"};

// What the database backends say differently. Statement builders keep their statement texts
// and ask the dialect, chosen with the backend, only for these fragments. The comments give
// the SQL Server form that the statement texts were written for. Dialects are constant
// process-wide objects: references to them stay valid for the life of the program.
class CdDBDialect {
 public:
  CdDBDialect() = default;
  CdDBDialect(const CdDBDialect&) = delete;
  CdDBDialect& operator=(const CdDBDialect&) = delete;
  virtual ~CdDBDialect() = default;

  // The "dbdriver" value that selects this dialect.
  virtual const char* Name() const = 0;

  // Written right after a table name of a SELECT that reads without waiting for writers
  // (" with(nolock)"); may be empty.
  virtual const char* NoLockHint() const = 0;
  // A SELECT whose rows the transaction will change keeps them locked until the transaction
  // ends: this hint follows the table name (" with(updlock)") and this clause ends the
  // statement. Either may be empty.
  virtual const char* UpdateLockHint() const = 0;
  virtual const char* UpdateLockClause() const = 0;
  // A locking SELECT that found no row locks nothing. The statement put into *out makes
  // transactions that ask for the same key wait for each other until they end; empty when the
  // transaction itself already serialises writers. The key is any text (quotes are escaped).
  virtual void KeyLockStatement(const char* key, std::string* out) const = 0;

  // Function name giving its second argument when the first is NULL ("ISNULL").
  virtual const char* IsNullFunction() const = 0;
  // Function name giving the length in bytes of a binary value ("DATALENGTH").
  virtual const char* ByteLengthFunction() const = 0;
  // Column type of binary values ("image").
  virtual const char* BinaryType() const = 0;

  // Appends a column definition, "NAME type(length)" and whatever the backend needs so that a
  // text longer than the length in bytes is refused with "data too long".
  virtual void AppendColumn(const CdDBColumnDef& column, std::string* out) const = 0;
  // The statements that add columns to an existing table, with their unique constraints
  // ("alter table T add C1 varchar(9) constraint T_C1_un unique ,C2 char(3) "), in the order
  // they must run. An empty column list gives no statement.
  virtual void AddColumnsStatements(const char* table, const std::vector<CdDBColumnDef>& columns,
                                    std::vector<std::string>* statements) const = 0;
  // The statement that makes an existing column of an existing table unique under a name
  // that DropUniqueStatement drops ("alter table T add constraint NAME unique (C)").
  virtual void AddUniqueStatement(const char* table, const char* column, const char* name,
                                  std::string* out) const;
  // The statement that drops a unique constraint made by AddColumnsStatements or
  // AddUniqueStatement ("alter table T drop constraint NAME ").
  virtual void DropUniqueStatement(const char* table, const char* name, std::string* out) const = 0;

  // LIKE patterns: how a pattern character is made literal ("[%]"), the escape character
  // that must itself be doubled in a pattern ('\0' for none), and the clause written after
  // the pattern literal (empty for none).
  virtual void AppendLikeLiteral(char c, std::string* out) const = 0;
  virtual char LikeEscapeChar() const = 0;
  virtual const char* LikeEscapeClause() const = 0;

  // True when string literals treat a backslash before a line break as a line continuation,
  // so that escaping must double it (SQL Server).
  virtual bool BackslashContinuesLine() const = 0;

  // Appends to a SELECT the clause that skips `offset` rows and returns at most `count`, and
  // answers true. False, with nothing appended, where the database skips rows more slowly than
  // the caller can step past them: the caller then skips the rows itself.
  virtual bool AppendPaging(int offset, int count, std::string* sql) const = 0;

  // Appends to a SELECT the clause that skips `offset` rows and returns at most `count`,
  // always: for statements whose order an index gives, where skipping costs the database less
  // than stepping.
  virtual void AppendRowLimit(int offset, int count, std::string* sql) const = 0;

  // Written before a column in the bounds of a number or date range. A sort index covers much of
  // the table for a typical range, yet a planner without value statistics seeks through it
  // and looks up every row it holds, which costs more than reading the table; this keeps such
  // a planner off the index ("+" on SQLite). Empty by default: PostgreSQL, once analysed,
  // chooses well, and an expression in place of the column would only blind it.
  virtual const char* RangeColumnPrefix() const;

  // Written after a term of ORDER BY or of an index so that NULL comes before every value in
  // ascending order and after every value in descending order (SQLite's own rule); may be
  // empty.
  virtual const char* NullsOrder(bool descending) const = 0;

  // The statements, in order, that make the row of table_id in counter_table (columns
  // TABLE_ID, ROW_COUNT, CHANGE_COUNT) follow data_table: every insert and delete moves
  // ROW_COUNT and CHANGE_COUNT, every update CHANGE_COUNT. function names the shared code the
  // triggers run where the backend needs one. The names must be safe identifiers and
  // table_id a checked id. The triggers go with the data table.
  virtual void RowCounterStatements(const char* data_table, const char* counter_table,
                                    const char* function, const char* table_id,
                                    std::vector<std::string>* statements) const = 0;
  // The statements that drop the triggers of RowCounterStatements (those that exist).
  virtual void RowCounterDropStatements(const char* data_table,
                                        std::vector<std::string>* statements) const = 0;

  // Answers whether the backend's error code and message, as the connection recorded them,
  // are the error of that kind.
  virtual bool IsError(CdDBErrorKind kind, int code, const char* message) const = 0;
};

// The dialect of a "dbdriver" value: "sqlite" (also for null or empty) or "postgresql";
// null for any other value.
const CdDBDialect* CdDBDialectFor(const char* driver);

#endif  // QVO_CDDB_CDDBDIALECT_H_
