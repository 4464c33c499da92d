#ifndef QVO_CDDB_CDDBCONNECTION_SQLITE_H_
#define QVO_CDDB_CDDBCONNECTION_SQLITE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "cddb/CdDBConnection.h"

struct sqlite3;
struct sqlite3_stmt;
class CdDBFileSource;

// The dialect of SQLite.
const CdDBDialect& CdDBSQLiteDialect();

// Name suffix of the CHECK constraints that hold a text column to its length in bytes; a
// failing one is "data too long".
constexpr const char* kCdDBSQLiteLengthCheckSuffix = "_maxlen";

// The embedded database: one file, opened in WAL mode with foreign keys on. Concurrent
// runs wait for a busy database up to the command time-out (default 30 s); a run that may
// write takes the write lock when its transaction begins.
class CdDBConnection_SQLite : public CdDBConnection {
 public:
  explicit CdDBConnection_SQLite(const CdDBConnectionSettings& settings);
  ~CdDBConnection_SQLite() override;

  [[nodiscard]] int Open(const char* user, const char* password, const char* server,
                         const char* database, int command_timeout, CdDBAccess access) override;
  [[nodiscard]] int Close() override;
  bool IsOpen() const override { return db_ != nullptr; }
  [[nodiscard]] int Execute(const char* sql, const char* text_param, const char* binary_path,
                            const char* const* long_texts, int long_text_count) override;
  [[nodiscard]] int ExecuteBatch(const char* sql, int parameter_count,
                                 const CdDBBatchRows& next_row) override;
  [[nodiscard]] int WriteBinaryFromFile(const char* table, const char* column, const char* where,
                                        const char* path) override;
  [[nodiscard]] int ReadBinary(const char* table, const char* column, const char* where,
                               const CdDBBinarySink& sink) override;
  [[nodiscard]] int ExecuteScript(const char* sql) override;
  int GetFieldCount() override;
  [[nodiscard]] int GetFieldName(const char** name, int column) override;
  [[nodiscard]] int GetFieldValue(const char** value, size_t* length, int column) override;
  [[nodiscard]] int GetFieldToFile(int column, const char* path) override;
  [[nodiscard]] int MoveNext() override;
  bool IsEOF() override { return stmt_ == nullptr || !has_row_; }
  [[nodiscard]] int CloseRecordset() override;
  [[nodiscard]] int Commit() override;
  [[nodiscard]] int Rollback() override;
  const CdDBDialect& Dialect() const override { return CdDBSQLiteDialect(); }

 private:
  // The one place that turns an SQLite result code into a status.
  int MapError(int code) const;
  // Records the connection's current error and returns its status.
  int Fail(int code);
  int OpenOnce(const std::string& path, CdDBAccess access);
  int Begin();
  // The common start of every write: the trace line, no open result set, an open connection
  // and a transaction (begun here when Commit or Rollback could not begin the next one).
  // 0 or the recorded status.
  int StartStatement(const char* sql, const char* text_param);
  // Runs a statement without parameters or result; the SQLite result code.
  int Run(const char* sql);
  int BindParameters(const char* text_param, const char* binary_path, const char* const* long_texts,
                     int long_text_count);
  // Prepares the statement of ExecuteBatch and runs it for each row, counting them in *rows.
  int RunBatch(const char* sql, int parameter_count, const CdDBBatchRows& next_row, int64_t* rows);
  // Runs work under a savepoint, so that a failure undoes all it wrote and only that; the
  // status of work, or of the savepoint.
  int InSavepoint(const char* sql, const std::function<int()>& work);
  // Runs the UPDATE of update_sql, which sizes the value (zeroblob) and returns the rowid,
  // and writes the file's pieces into the value.
  int WriteBinaryPieces(const std::string& update_sql, const char* table, const char* column,
                        CdDBFileSource* file);
  // Runs the SELECT of the rowid of the one row and the type of its binary column ("null",
  // "blob", ...) and hands a value that is not NULL to sink; -1106 when no row matches.
  int ReadBinaryPieces(const std::string& select_sql, const char* table, const char* column,
                       const CdDBBinarySink& sink);
  void FinishRecordset();
  static int BusyHandler(void* self, int count);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;  // the current result set
  bool has_row_ = false;
  bool in_transaction_ = false;
  // Set when a failure ended the transaction: the work before it is gone, so Commit fails.
  bool transaction_lost_ = false;
  bool write_run_ = false;
  int busy_timeout_ms_ = 0;
  int64_t busy_start_ms_ = 0;
  bool busy_timed_out_ = false;
};

#endif  // QVO_CDDB_CDDBCONNECTION_SQLITE_H_
