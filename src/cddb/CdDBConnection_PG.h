#ifndef QVO_CDDB_CDDBCONNECTION_PG_H_
#define QVO_CDDB_CDDBCONNECTION_PG_H_

#include <functional>
#include <string>
#include <vector>

#include "cddb/CdDBConnection.h"

struct pg_conn;
struct pg_result;
class CdDBFileSource;

// The dialect of PostgreSQL.
const CdDBDialect& CdDBPGDialect();

// The error code this connection records for a PostgreSQL error: the server's own integer
// form of the five-character SQLSTATE (six bits per character). The message recorded beside
// it begins with the SQLSTATE itself.
constexpr int CdDBPGErrorCode(const char* sql_state) {
  int code = 0;
  for (int i = 0; i < 5 && sql_state[i] != '\0'; ++i)
    code += ((sql_state[i] - '0') & 0x3F) << (6 * i);
  return code;
}

// A PostgreSQL server through libpq. Texts travel in Shift_JIS (client encoding SJIS); the
// command time-out is the server's statement time-out, the retry wait the connect time-out.
// Each statement runs under a savepoint, so that a failed statement undoes only itself and
// the transaction goes on, as the layers above expect.
class CdDBConnection_PG : public CdDBConnection {
 public:
  explicit CdDBConnection_PG(const CdDBConnectionSettings& settings);
  ~CdDBConnection_PG() override;

  [[nodiscard]] int Open(const char* user, const char* password, const char* server,
                         const char* database, int command_timeout, CdDBAccess access) override;
  [[nodiscard]] int Close() override;
  bool IsOpen() const override;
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
  bool IsEOF() override;
  [[nodiscard]] int CloseRecordset() override;
  [[nodiscard]] int Commit() override;
  [[nodiscard]] int Rollback() override;
  const CdDBDialect& Dialect() const override { return CdDBPGDialect(); }

 private:
  // The one place that turns a SQLSTATE into a status.
  static int MapError(const char* sql_state);
  // Records the error of a failed result (or of the connection when result is null) and
  // returns its status.
  int FailResult(const pg_result* result);
  // Runs a statement without parameters or result; 0 or the recorded status.
  int Command(const char* sql);
  int Begin();
  // The common start of every write: the trace line, no open result set, an open connection
  // and a transaction (begun here when Commit or Rollback could not begin the next one).
  // 0 or the recorded status.
  int StartStatement(const char* sql, const char* text_param);
  // Runs one statement with its parameters, or a script of several, under the statement
  // savepoint; a result set becomes the current one.
  int RunStatement(const char* sql, bool script, int n_params, const char* const* values,
                   const int* lengths, const int* formats);
  // Sends the commands and then the statement in one round trip (pipeline mode). 0 and the
  // statement's result (owned by the caller; it may be a failure), or the status of a failed
  // command or of the connection (and no result).
  int Pipeline(const std::vector<const char*>& commands, const char* sql, int n_params,
               const char* const* values, const int* lengths, const int* formats, int result_format,
               pg_result** result);
  // Runs work under the statement savepoint, so that a failure undoes every statement of the
  // work and only them; the status of work, or of the savepoint.
  int InStatementSavepoint(const char* sql, const std::function<int()>& work);
  // Runs one statement of a work, inside the savepoint the work runs under; results in text
  // (0) or binary (1) form. 0 and the result (owned by the caller), or the recorded status.
  int RunPiece(const std::string& sql, int n_params, const char* const* values, const int* lengths,
               const int* formats, int result_format, pg_result** result);
  // Sets a value of one piece with set_sql (bound as $1); a longer one is gathered in the
  // temporary pieces table and set from it by join_sql.
  int WriteBinaryPieces(const std::string& set_sql, const std::string& join_sql,
                        CdDBFileSource* file);
  // Runs size_sql, which locks the one row and gives the size of its value, and hands the
  // value to sink by substrings of the column from the table where the row is.
  int ReadBinaryPieces(const std::string& size_sql, const std::string& from_where,
                       const char* column, const CdDBBinarySink& sink);
  // Prepares the numbered statement of ExecuteBatch and sends it for each row in pipeline
  // mode, with a sync point every few thousand rows; counts the rows written in *rows.
  int SendBatch(const char* sql, int parameter_count, const CdDBBatchRows& next_row, int64_t* rows);
  // Ends the queries sent since the last sync point with one and reads their results: the
  // first failure's status, or 0.
  int SyncBatch(int queries, int64_t* rows);
  bool CurrentRow(int column) const;
  void FinishRecordset();

  pg_conn* conn_ = nullptr;
  pg_result* result_ = nullptr;  // the current result set
  int row_ = 0;
  bool in_transaction_ = false;
  bool savepoint_set_ = false;
};

#endif  // QVO_CDDB_CDDBCONNECTION_PG_H_
