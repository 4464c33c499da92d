#ifndef QVO_CDDB_CDDBCONNECTION_H_
#define QVO_CDDB_CDDBCONNECTION_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cddb/CdDBDialect.h"

// What the connection needs beyond the arguments of Open, from the configuration.
struct CdDBConnectionSettings {
  int retry_count = 5;     // "retrycnt": connection attempts
  int retry_wait = 0;      // "retrytim": seconds; time-out of one attempt and pause between two
  std::string trace_file;  // "logfname": SQL trace file; empty means no trace
  std::string data_dir;    // base of a relative SQLite database file name (ends with "/")
};

// What the run may do, told to Open. A run that may write takes the write lock when its
// transaction begins (SQLite: BEGIN IMMEDIATE), so that concurrent runs wait for each other
// instead of failing when they change what they have read. A read run must not write.
enum class CdDBAccess {
  kRead,    // page run: reads only
  kWrite,   // command run: may write
  kCreate,  // as kWrite, and an SQLite database file that does not exist is created (0600)
};

// Supplies the rows of CdDBConnection::ExecuteBatch: sets the statement's parameters (null for
// SQL NULL) to the next row's texts, which stay valid until the next call, and returns true;
// false when there are no more rows.
using CdDBBatchRows = std::function<bool(const char** values)>;

// The most parameters of a statement of ExecuteBatch: the PostgreSQL protocol's limit.
constexpr int kCdDBMaxBatchParameters = 65535;

// Binary values move between files and the database in pieces of at most this many bytes, so
// that a run's memory does not grow with the size of a file.
constexpr size_t kCdDBBinaryPieceSize = size_t{1} << 20;

// Receives the bytes of a binary value in order, in pieces of at most kCdDBBinaryPieceSize
// bytes; a non-zero result stops the reading and is returned.
using CdDBBinarySink = std::function<int(const char* bytes, size_t length)>;

// The run's one database connection. Every run works inside one transaction: Open begins it,
// and Commit and Rollback each begin the next one. Only one result set exists at a time;
// every Execute discards the previous one. Every operation returns 0 or a negative status of
// cddb/CdDBStatus.h; after a failure GetErrorCode and GetErrorMessage give the backend's own
// error. Not shared between threads.
class CdDBConnection {
 public:
  explicit CdDBConnection(const CdDBConnectionSettings& settings);
  CdDBConnection(const CdDBConnection&) = delete;
  CdDBConnection& operator=(const CdDBConnection&) = delete;
  virtual ~CdDBConnection() = default;

  // Connects and begins the transaction. user, password, server and database must not be
  // null (-1099). server is "host" or "host:port" (PostgreSQL; a host beginning with "/" is a
  // socket directory; unused by SQLite); database is the database name (SQLite: the file,
  // relative to the data directory unless absolute). command_timeout in seconds, 0 or less
  // for the default: SQLite's wait for a busy database, PostgreSQL's statement time-out.
  // -1002 when every attempt failed with a transient error (network; SQLite: database
  // busy), else -1001.
  [[nodiscard]] virtual int Open(const char* user, const char* password, const char* server,
                                 const char* database, int command_timeout, CdDBAccess access) = 0;
  // Rolls back what is not committed and disconnects; -1003 on failure.
  [[nodiscard]] virtual int Close() = 0;
  virtual bool IsOpen() const = 0;
  // Runs one statement. The "?" placeholders of sql are bound in this order: text_param
  // when not null; the content of the file binary_path when the path is not null and not
  // empty (-1020 cannot be examined, -1021 cannot be opened, -1022 cannot be read; an empty
  // file binds an empty value); every non-null entry of long_texts. Statuses of the error
  // table, and -1110 when sql begins with "update " or "UPDATE " and changed no row.
  [[nodiscard]] virtual int Execute(const char* sql, const char* text_param,
                                    const char* binary_path, const char* const* long_texts,
                                    int long_text_count) = 0;
  // Runs one statement without a result, prepared once, for every row that next_row gives:
  // parameter_count "?" placeholders (1 to kCdDBMaxBatchParameters, else -1099) bound to the
  // row's texts. On the first failure no row stays written and the transaction goes on; its
  // status is returned. GetRecordsAffected gives the rows written (saturated at INT_MAX).
  [[nodiscard]] virtual int ExecuteBatch(const char* sql, int parameter_count,
                                         const CdDBBatchRows& next_row) = 0;
  // Replaces the value of the binary column `column` of the one row of `table` that `where`
  // selects by the bytes of the file at path, sent in pieces. The three are SQL text built
  // from checked names and values. When anything fails the row keeps its value. -1020,
  // -1021 and -1022 as the file of Execute; -1106 when no row matches; statuses of the error
  // table.
  [[nodiscard]] virtual int WriteBinaryFromFile(const char* table, const char* column,
                                                const char* where, const char* path) = 0;
  // Hands the value of the binary column `column` of the one row of `table` that `where`
  // selects to sink, in pieces; NULL and an empty value hand nothing. -1106 when no row
  // matches; a non-zero status of sink stops the reading and is returned. Closes the
  // current result set.
  [[nodiscard]] virtual int ReadBinary(const char* table, const char* column, const char* where,
                                       const CdDBBinarySink& sink) = 0;
  // Runs a text of several statements separated by ";" without parameters or result, inside
  // the transaction (schema scripts).
  [[nodiscard]] virtual int ExecuteScript(const char* sql) = 0;
  // Reads the file and runs it with ExecuteScript; -1021 when it cannot be read.
  [[nodiscard]] int ExecuteScriptFile(const char* path);

  // The number of columns of the current result set; 0 when there is none.
  virtual int GetFieldCount() = 0;
  // The name of a column (0-based); borrowed, valid until the result set closes. -1007 and
  // null when there is no result set or the index is out of range.
  [[nodiscard]] virtual int GetFieldName(const char** name, int column) = 0;
  // The value of a column of the current row as text (numbers in their text form), and its
  // length in bytes; null for SQL NULL. Borrowed: valid until MoveNext, Execute or
  // CloseRecordset. -1007 (null, 0) when there is no current row or the index is out of range.
  [[nodiscard]] virtual int GetFieldValue(const char** value, size_t* length, int column) = 0;
  // Writes the bytes of a binary column of the current row to a file (created or truncated,
  // permissions 0644); NULL leaves the file empty. -1021 cannot create, -1023 cannot write,
  // -1013 cannot read the column.
  [[nodiscard]] virtual int GetFieldToFile(int column, const char* path) = 0;
  [[nodiscard]] virtual int MoveNext() = 0;
  // True when there is no result set or it stands after its last row.
  virtual bool IsEOF() = 0;
  [[nodiscard]] virtual int CloseRecordset() = 0;
  // Commit (-1004) or roll back (-1005) the transaction and begin the next one.
  [[nodiscard]] virtual int Commit() = 0;
  [[nodiscard]] virtual int Rollback() = 0;

  // The dialect of this backend.
  virtual const CdDBDialect& Dialect() const = 0;

  // The backend's last error: its code and message (at most 255 bytes).
  int GetErrorCode() const { return error_code_; }
  const char* GetErrorMessage() const { return error_message_.c_str(); }
  // True when the last recorded error is of that kind.
  bool LastErrorIs(CdDBErrorKind kind) const;
  int GetCommandTimeout() const { return command_timeout_; }
  int GetRecordsAffected() const { return records_affected_; }

 protected:
  // Keeps the backend's error and writes the error record lines through the process log
  // writer: the trace file after a traced statement, otherwise the error log.
  void RecordError(int code, const char* message, const char* source, const char* sql_state);
  void ClearError();

  // SQL trace: Begin writes the statement and its text parameter and starts the clock;
  // End writes the time and the records affected. Nothing without a trace file.
  void TraceBegin(const char* sql, const char* text_param);
  void TraceEnd();
  // The "DB access" line of an unclassified failure.
  void TraceUnclassified(const char* sql, int code);

  // The -1110 rule applied after a successful statement.
  static int UpdateResult(const char* sql, int64_t records_affected);

  int retry_count() const { return retry_count_; }
  int retry_wait() const { return retry_wait_; }
  const std::string& data_dir() const { return data_dir_; }
  void set_command_timeout(int seconds) { command_timeout_ = seconds; }
  void set_records_affected(int64_t count);

 private:
  int error_code_ = 0;
  std::string error_message_;
  int retry_count_;
  int retry_wait_;
  std::string trace_file_;
  std::string data_dir_;
  int command_timeout_ = 0;
  int records_affected_ = 0;
  int64_t trace_start_ms_ = 0;
};

// Creates the connection of a "dbdriver" value ("sqlite", also for null or empty, or
// "postgresql"), not yet open. -1099 and a null *connection for any other value.
[[nodiscard]] int CdDBCreateConnection(const char* driver, const CdDBConnectionSettings& settings,
                                       std::unique_ptr<CdDBConnection>* connection);

#endif  // QVO_CDDB_CDDBCONNECTION_H_
