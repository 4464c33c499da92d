/*
 * Implements the connection over libpq, which Open loads at run time. Open connects with retries
 * and begins a transaction. Each statement passes through StartStatement, which checks the
 * connection and begins a transaction when the server has ended one, and then RunStatement, which
 * sends a savepoint together with the statement in one pipeline so that a failure undoes only that
 * statement. ExecuteBatch streams prepared rows in pipelined groups, and the binary methods move
 * values in pieces inside a savepoint of their own. At most one result set exists (result_, with
 * row_ as its cursor). FailResult records each error and maps its SQLSTATE to a status.
 */
#include "cddb/CdDBConnection_PG.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "cddb/CdDBFile.h"
#include "cddb/CdDBFileSource.h"
#include "cddb/CdDBLibPq.h"
#include "cddb/CdDBStatus.h"

namespace {

// The temporary table in which the pieces of a long binary value are gathered.
constexpr char kPiecesTable[] = "qvo_binary_pieces";

// The source field of every error record of this backend.
constexpr const char* kSource = "PostgreSQL";
// Recorded for connection failures, which carry no SQLSTATE: the server could not be
// reached, or it refused the connection.
constexpr const char* kStateUnreachable = "08001";
constexpr const char* kStateRejected = "08004";
// Recorded when a failure carries no SQLSTATE of its own: no result, or a result without one,
// taken as a lost connection.
constexpr const char* kStateConnectionLost = "08006";
// Recorded when libpq itself cannot be loaded.
constexpr const char* kStateSystemError = "58000";
// Rows of a batch sent before their results are read: enough to hide the round trips, few
// enough that neither side's socket buffer fills while the other waits.
constexpr int kBatchRowsPerSync = 1000;

// The libpq functions; callable once a connection has been opened (Open loads them).
const CdDBLibPq& Pq() { return *CdDBLoadLibPq(nullptr); }

// Lets unique_ptr free results with the loaded library's PQclear.
struct ResultDeleter {
  void operator()(PGresult* result) const { Pq().PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// Frees the buffers of PQunescapeBytea with PQfreemem, as libpq requires.
struct PQMemDeleter {
  void operator()(unsigned char* bytes) const { Pq().PQfreemem(bytes); }
};

// libpq numbers its placeholders: "?" outside literals, quoted names and comments becomes
// "$1", "$2", ... Shift_JIS second bytes never take the values of the characters looked at.
std::string NumberPlaceholders(const char* sql) {
  std::string out;
  int number = 0;
  // "select '?' from t where a=? -- ?" becomes "select '?' from t where a=$1 -- ?".
  for (const char* p = sql; *p != '\0'; ++p) {
    char c = *p;
    if (c == '\'' || c == '"') {
      // A quoted run is copied up to the next same quote. A doubled quote ends one run and starts
      // the next, so 'it''s' is still copied intact.
      const char* end = strchr(p + 1, c);
      // An unterminated quote copies the rest of the text, and the loop ends after it.
      if (end == nullptr) end = p + strlen(p) - 1;
      out.append(p, static_cast<size_t>(end - p + 1));
      p = end;
    } else if (c == '-' && p[1] == '-') {
      const char* end = strchr(p, '\n');
      if (end == nullptr) end = p + strlen(p) - 1;
      out.append(p, static_cast<size_t>(end - p + 1));
      p = end;
    } else if (c == '/' && p[1] == '*') {
      const char* end = strstr(p + 2, "*/");
      end = end == nullptr ? p + strlen(p) - 1 : end + 1;
      out.append(p, static_cast<size_t>(end - p + 1));
      p = end;
    } else if (c == '?') {
      // Numbers follow the order of appearance, which must match the order in which Execute pushes
      // its values.
      out += '$';
      out += std::to_string(++number);
    } else {
      out += c;
    }
  }
  return out;
}

// The connection's error message without its trailing line break.
std::string ConnectionMessage(const PGconn* conn) {
  // A null handle means PQconnectdbParams could not allocate one, so there is no message to ask
  // for.
  std::string message = conn == nullptr ? "out of memory" : Pq().PQerrorMessage(conn);
  // Trailing line breaks and spaces are dropped, so the message fits one log line.
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  return message;
}

// A notice processor that drops every notice.
void IgnoreNotice(void* /*arg*/, const char* /*message*/) {}

void SleepSeconds(int seconds) {
  // A wait of 0 or less does not pause.
  if (seconds > 0) sleep(static_cast<unsigned>(seconds));
}

}  // namespace

CdDBConnection_PG::CdDBConnection_PG(const CdDBConnectionSettings& settings)
    : CdDBConnection(settings) {}

// Rolls back anything uncommitted and disconnects. The status has nowhere to go from a destructor.
CdDBConnection_PG::~CdDBConnection_PG() { static_cast<void>(CdDBConnection_PG::Close()); }

bool CdDBConnection_PG::IsOpen() const {
  // A handle whose connection broke counts as not open.
  return conn_ != nullptr && Pq().PQstatus(conn_) == CONNECTION_OK;
}

// Anything not five characters long, or not listed, is the generic statement failure. "23505"
// gives the duplicate key status, and any other class 23 code gives the constraint status.
int CdDBConnection_PG::MapError(const char* sql_state) {
  if (sql_state == nullptr || strlen(sql_state) != 5) return kCdDBErrStatement;
  if (strcmp(sql_state, "23505") == 0) return kCdDBErrDuplicateKey;
  // Integrity constraints, and RAISE EXCEPTION of a function or trigger.
  if (strncmp(sql_state, "23", 2) == 0 || strcmp(sql_state, "P0001") == 0) {
    return kCdDBErrConstraint;
  }
  // Statement time-out, and a lock that could not be had in time.
  if (strcmp(sql_state, "57014") == 0 || strcmp(sql_state, "55P03") == 0) return kCdDBErrTimeout;
  // Deadlock and serialization failure: both mean the transaction lost to a concurrent one.
  if (strcmp(sql_state, "40P01") == 0 || strcmp(sql_state, "40001") == 0) return kCdDBErrDeadlock;
  if (strcmp(sql_state, "22001") == 0) return kCdDBErrTooLong;
  if (strcmp(sql_state, "42601") == 0) return kCdDBErrSyntax;
  return kCdDBErrStatement;
}

int CdDBConnection_PG::FailResult(const PGresult* result) {
  const char* state =
      result == nullptr ? nullptr : Pq().PQresultErrorField(result, PG_DIAG_SQLSTATE);
  const char* primary =
      result == nullptr ? nullptr : Pq().PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  std::string message;
  // No SQLSTATE means the connection itself failed, so the message is taken from the connection
  // instead. The stored message begins with the state, as in "23505 duplicate key ...".
  if (state == nullptr) {
    state = kStateConnectionLost;
    message = std::string(state) + " " + ConnectionMessage(conn_);
  } else {
    message = std::string(state) + " " + (primary == nullptr ? "" : primary);
  }
  RecordError(CdDBPGErrorCode(state), message.c_str(), kSource, state);
  // When the server has left the transaction (idle, or connection gone), in_transaction_ is
  // cleared so that the next StartStatement begins one again.
  if (conn_ != nullptr && Pq().PQtransactionStatus(conn_) != PQTRANS_INTRANS &&
      Pq().PQtransactionStatus(conn_) != PQTRANS_INERROR) {
    in_transaction_ = false;
  }
  return MapError(state);
}

int CdDBConnection_PG::Command(const char* sql) {
  // A simple-protocol command that returns no rows. Any other result status is a failure.
  ResultPtr result(Pq().PQexec(conn_, sql));
  if (result != nullptr && Pq().PQresultStatus(result.get()) == PGRES_COMMAND_OK) return kCdDBOk;
  return FailResult(result.get());
}

int CdDBConnection_PG::Begin() {
  // A new transaction has no savepoint yet, so the next statement must not try to release one.
  int rc = Command("BEGIN");
  if (rc != 0) return rc;
  in_transaction_ = true;
  savepoint_set_ = false;
  return kCdDBOk;
}

int CdDBConnection_PG::Open(const char* user, const char* password, const char* server,
                            const char* database, int command_timeout, CdDBAccess /*access*/) {
  if (user == nullptr || password == nullptr || server == nullptr || database == nullptr) {
    return kCdDBErrArgument;
  }
  // Opening again first closes the earlier connection, and a failed close stops Open.
  if (conn_ != nullptr) {
    int rc = Close();
    if (rc != 0) return rc;
  }
  ClearError();
  set_command_timeout(command_timeout);
  std::string load_error;
  // The library is loaded here, and Pq() relies on that for every later call.
  if (CdDBLoadLibPq(&load_error) == nullptr) {
    RecordError(CdDBPGErrorCode(kStateSystemError), load_error.c_str(), kSource, kStateSystemError);
    return kCdDBErrOpen;
  }

  // "host:port", or a host (or socket directory) alone.
  std::string host = server;
  std::string port;
  // Only an all-digit part after the last colon is a port. "db:5433" gives host db and port 5433,
  // while "db:" or "/run/pg" stays whole.
  size_t colon = host.rfind(':');
  if (colon != std::string::npos && colon + 1 < host.size() &&
      host.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    port = host.substr(colon + 1);
    host.resize(colon);
  }
  // statement_timeout is in milliseconds: a command_timeout of 30 becomes 30000.
  std::string options = "-c standard_conforming_strings=on";
  if (command_timeout > 0) {
    options += " -c statement_timeout=" + std::to_string(command_timeout * 1000);
  }
  // connect_timeout is passed only when retry_wait is positive.
  std::string connect_timeout = std::to_string(retry_wait());
  // Every value outlives the connection attempts below.
  std::vector<const char*> keys;
  std::vector<const char*> values;
  auto add = [&keys, &values](const char* key, const char* value) {
    keys.push_back(key);
    values.push_back(value);
  };
  add("host", host.c_str());
  if (!port.empty()) add("port", port.c_str());
  add("dbname", database);
  add("user", user);
  // An empty password is left out rather than sent as an empty value.
  if (password[0] != '\0') add("password", password);
  if (retry_wait() > 0) add("connect_timeout", connect_timeout.c_str());
  // The server converts between its encoding and Shift_JIS, so every text crosses the connection
  // as Shift_JIS.
  add("client_encoding", "SJIS");
  add("options", options.c_str());
  // Both lists end with a null entry, as PQconnectdbParams requires.
  keys.push_back(nullptr);
  values.push_back(nullptr);

  bool transient = false;
  // With a retry_count of 0 or less no attempt is made, and Open returns -1001 without recording
  // an error.
  for (int attempt = 0; attempt < retry_count(); ++attempt) {
    conn_ = Pq().PQconnectdbParams(keys.data(), values.data(), 0);
    if (conn_ != nullptr && Pq().PQstatus(conn_) == CONNECTION_OK) {
      // Notices (DROP ... IF EXISTS of a missing table) are no failure: stderr is no place
      // for them in a CGI program.
      Pq().PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
      // A failed BEGIN closes the connection without a retry, since the server was reached.
      int rc = Begin();
      if (rc == 0) return kCdDBOk;
      Pq().PQfinish(conn_);
      conn_ = nullptr;
      return kCdDBErrOpen;
    }
    std::string message = ConnectionMessage(conn_);
    // A refusal by the server itself carries its severity; anything else never reached it.
    transient = message.find("FATAL:") == std::string::npos;
    const char* state = transient ? kStateUnreachable : kStateRejected;
    RecordError(CdDBPGErrorCode(state), (std::string(state) + " " + message).c_str(), kSource,
                state);
    Pq().PQfinish(conn_);
    conn_ = nullptr;
    // A rejection ends the attempts. An unreachable server is retried after retry_wait seconds, so
    // 5 attempts give at most four pauses.
    if (!transient) break;
    if (attempt + 1 < retry_count()) SleepSeconds(retry_wait());
  }
  // The status follows the kind of the last failed attempt.
  return transient ? kCdDBErrOpenNetwork : kCdDBErrOpen;
}

void CdDBConnection_PG::FinishRecordset() {
  // PQclear does nothing for a null result, so this is also safe to call when no result set is
  // open.
  Pq().PQclear(result_);
  result_ = nullptr;
  row_ = 0;
}

int CdDBConnection_PG::Close() {
  FinishRecordset();
  if (conn_ == nullptr) return kCdDBOk;
  int rc = kCdDBOk;
  // ROLLBACK is sent only when a transaction is open on a healthy connection. A broken connection
  // is just finished.
  if (Pq().PQstatus(conn_) == CONNECTION_OK && Pq().PQtransactionStatus(conn_) != PQTRANS_IDLE) {
    rc = Command("ROLLBACK");
  }
  Pq().PQfinish(conn_);
  conn_ = nullptr;
  in_transaction_ = false;
  // The connection is gone either way, and only a failed ROLLBACK gives -1003.
  return rc == 0 ? kCdDBOk : kCdDBErrClose;
}

// Sends the commands and then sql in one pipeline with a single sync, so together they cost one
// round trip, and reads one result per query in order. Only sql's result is handed back, and every
// failure leaves *result null. After the first failing query the later ones come back aborted and
// are only drained.
int CdDBConnection_PG::Pipeline(const std::vector<const char*>& commands, const char* sql,
                                int n_params, const char* const* values, const int* lengths,
                                const int* formats, int result_format, pg_result** result) {
  *result = nullptr;
  if (Pq().PQenterPipelineMode(conn_) != 1) return FailResult(nullptr);
  bool sent = true;
  for (const char* command : commands) {
    sent = sent &&
           Pq().PQsendQueryParams(conn_, command, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
  }
  sent = sent && Pq().PQsendQueryParams(conn_, sql, n_params, nullptr, values, lengths, formats,
                                        result_format) == 1;
  // The sync ends the pipeline's implicit transaction boundary and makes the server answer
  // everything sent.
  sent = sent && Pq().PQpipelineSync(conn_) == 1;
  int rc = sent ? kCdDBOk : FailResult(nullptr);
  // i runs up to commands.size() inclusive: the last index is sql's own result.
  for (size_t i = 0; sent && i <= commands.size(); ++i) {
    ResultPtr query(Pq().PQgetResult(conn_));
    if (query == nullptr) {
      if (rc == 0) rc = FailResult(nullptr);
      break;
    }
    // The results of each query end with a null.
    for (PGresult* rest = Pq().PQgetResult(conn_); rest != nullptr;
         rest = Pq().PQgetResult(conn_)) {
      Pq().PQclear(rest);
    }
    // After a failure the remaining results are still read, so that the pipeline is empty before
    // it is left.
    if (rc != 0) continue;
    if (i < commands.size()) {
      if (Pq().PQresultStatus(query.get()) != PGRES_COMMAND_OK) rc = FailResult(query.get());
    } else {
      *result = query.release();
    }
  }
  // The sync point's result, then back to one query at a time.
  if (sent) Pq().PQclear(Pq().PQgetResult(conn_));
  // Leaving pipeline mode fails while results are unread. Its failure counts only when nothing
  // failed before.
  if (Pq().PQexitPipelineMode(conn_) != 1 && rc == 0) rc = FailResult(nullptr);
  if (rc != 0) {
    Pq().PQclear(*result);
    *result = nullptr;
  }
  return rc;
}

int CdDBConnection_PG::RunStatement(const char* sql, bool script, int n_params,
                                    const char* const* values, const int* lengths,
                                    const int* formats) {
  // A failed statement would abort the whole transaction; rolling back to the savepoint
  // taken just before it undoes only the statement. One savepoint is kept at a time.
  std::vector<const char*> savepoint;
  // Releasing the previous statement's savepoint keeps one at a time instead of a growing stack.
  if (savepoint_set_) savepoint.push_back("RELEASE SAVEPOINT qvo_stmt");
  savepoint.push_back("SAVEPOINT qvo_stmt");
  ResultPtr result;
  int rc = kCdDBOk;
  // The savepoint commands go one by one here, and then the whole script goes with PQexec.
  if (script) {
    // A script may hold several statements: only the simple protocol takes them.
    for (size_t i = 0; rc == 0 && i < savepoint.size(); ++i) rc = Command(savepoint[i]);
    if (rc == 0) result.reset(Pq().PQexec(conn_, sql));
  } else {
    // The savepoint travels with the statement, in one round trip; PQsendQueryParams takes
    // exactly one statement, as SQLite's prepare does.
    PGresult* statement = nullptr;
    rc = Pipeline(savepoint, sql, n_params, values, lengths, formats, 0, &statement);
    result.reset(statement);
  }
  if (rc != 0) return rc;
  // From here the savepoint exists even when the statement fails, because ROLLBACK TO keeps it.
  // The next statement releases it.
  savepoint_set_ = true;
  ExecStatusType status = result == nullptr ? PGRES_FATAL_ERROR : Pq().PQresultStatus(result.get());
  if (status == PGRES_TUPLES_OK) {
    // result_ owns a rows result, with its cursor on the first row.
    result_ = result.release();
    row_ = 0;
    return kCdDBOk;
  }
  if (status == PGRES_COMMAND_OK) {
    // PQcmdTuples is empty for commands without a count, and atoll of "" gives 0.
    set_records_affected(atoll(Pq().PQcmdTuples(result.get())));
    return kCdDBOk;
  }
  // A text holding no statement, such as only a comment.
  if (status == PGRES_EMPTY_QUERY) {
    RecordError(CdDBPGErrorCode("42601"), "42601 syntax error: no statement", kSource, "42601");
    return kCdDBErrSyntax;
  }
  rc = FailResult(result.get());
  // Only the statement's effects are undone. Earlier work of the transaction stays, and the
  // transaction can go on.
  if (in_transaction_ && Pq().PQtransactionStatus(conn_) == PQTRANS_INERROR) {
    // When even this fails the transaction stays aborted, and Commit reports it.
    Pq().PQclear(Pq().PQexec(conn_, "ROLLBACK TO SAVEPOINT qvo_stmt"));
  }
  return rc;
}

int CdDBConnection_PG::StartStatement(const char* sql, const char* text_param) {
  // Traced first, so a failure that follows is logged right after its statement.
  TraceBegin(sql, text_param);
  FinishRecordset();
  if (!IsOpen()) {
    RecordError(CdDBPGErrorCode(kStateConnectionLost), "08006 the connection is not open", kSource,
                kStateConnectionLost);
    return kCdDBErrStatement;
  }
  // Begins a new transaction when FailResult or Commit found the server outside one.
  return in_transaction_ ? kCdDBOk : Begin();
}

int CdDBConnection_PG::Execute(const char* sql, const char* text_param, const char* binary_path,
                               const char* const* long_texts, int long_text_count) {
  // Reset first, so every failure leaves the count at 0.
  set_records_affected(0);
  if (sql == nullptr) return kCdDBErrArgument;
  int rc = StartStatement(sql, text_param);
  if (rc != 0) return rc;

  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  if (text_param != nullptr) {
    values.push_back(text_param);
    // Text parameters are null-terminated, so their length is ignored.
    lengths.push_back(0);
    formats.push_back(0);
  }
  std::string binary;
  if (binary_path != nullptr && binary_path[0] != '\0') {
    // The whole file is read into memory and sent as one parameter.
    rc = CdDBReadFile(binary_path, &binary);
    if (rc != 0) return rc;
    values.push_back(binary.data());
    lengths.push_back(static_cast<int>(binary.size()));
    // Binary format, so bytes such as zero go through unescaped.
    formats.push_back(1);
  }
  for (int i = 0; long_texts != nullptr && i < long_text_count; ++i) {
    // A null entry takes no placeholder, so the later texts move up by one.
    if (long_texts[i] == nullptr) continue;
    values.push_back(long_texts[i]);
    lengths.push_back(0);
    formats.push_back(0);
  }
  // The numbered text goes to the server. The original text is kept for the trace and the update
  // rule.
  std::string numbered = NumberPlaceholders(sql);
  rc = RunStatement(numbered.c_str(), false, static_cast<int>(values.size()), values.data(),
                    lengths.data(), formats.data());
  if (rc != 0) {
    // Only the generic statement status gets the "DB access" line, since the specific statuses
    // already say what failed.
    if (rc == kCdDBErrStatement) TraceUnclassified(sql, GetErrorCode());
    return rc;
  }
  TraceEnd();
  return UpdateResult(sql, GetRecordsAffected());
}

int CdDBConnection_PG::ExecuteBatch(const char* sql, int parameter_count,
                                    const CdDBBatchRows& next_row) {
  set_records_affected(0);
  // 1 to 65535 parameters, the protocol's limit.
  if (sql == nullptr || parameter_count < 1 || parameter_count > kCdDBMaxBatchParameters) {
    return kCdDBErrArgument;
  }
  int rc = StartStatement(sql, nullptr);
  if (rc != 0) return rc;
  int64_t rows = 0;
  std::string numbered = NumberPlaceholders(sql);
  // The statement savepoint undoes every row of a failed batch, and only them.
  rc = InStatementSavepoint(
      sql, [&] { return SendBatch(numbered.c_str(), parameter_count, next_row, &rows); });
  if (rc != 0) return rc;
  // Rows are counted only for a batch that succeeded whole. A failed one reports 0.
  set_records_affected(rows);
  TraceEnd();
  return kCdDBOk;
}

// Releases any earlier savepoint, takes a new one and runs work. On failure it rolls back to that
// savepoint, so the transaction goes on without work's effects. Unlike RunStatement, each command
// is a round trip of its own.
int CdDBConnection_PG::InStatementSavepoint(const char* sql, const std::function<int()>& work) {
  int rc = savepoint_set_ ? Command("RELEASE SAVEPOINT qvo_stmt") : kCdDBOk;
  if (rc == 0) rc = Command("SAVEPOINT qvo_stmt");
  if (rc != 0) return rc;
  savepoint_set_ = true;
  rc = work();
  if (rc != 0) {
    if (rc == kCdDBErrStatement) TraceUnclassified(sql, GetErrorCode());
    // When even this fails the transaction stays aborted, and Commit reports it.
    if (in_transaction_) Pq().PQclear(Pq().PQexec(conn_, "ROLLBACK TO SAVEPOINT qvo_stmt"));
  }
  return rc;
}

// Runs one statement alone in a pipeline and hands back its result. Rows and command results both
// count as success. result_format 1 asks for binary values.
int CdDBConnection_PG::RunPiece(const std::string& sql, int n_params, const char* const* values,
                                const int* lengths, const int* formats, int result_format,
                                pg_result** result) {
  *result = nullptr;
  PGresult* raw = nullptr;
  int rc = Pipeline({}, sql.c_str(), n_params, values, lengths, formats, result_format, &raw);
  ResultPtr statement(raw);
  if (rc != 0) return rc;
  ExecStatusType status =
      statement == nullptr ? PGRES_FATAL_ERROR : Pq().PQresultStatus(statement.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    return FailResult(statement.get());
  }
  *result = statement.release();
  return kCdDBOk;
}

int CdDBConnection_PG::WriteBinaryFromFile(const char* table, const char* column, const char* where,
                                           const char* path) {
  set_records_affected(0);
  if (table == nullptr || column == nullptr || where == nullptr || path == nullptr) {
    return kCdDBErrArgument;
  }
  CdDBFileSource file;
  int rc = file.Open(path);
  // The file's own statuses pass through before any SQL is sent.
  if (rc != 0) return rc;
  // libpq sends a parameter whole. A value of one piece is set at once; longer ones are
  // gathered piece by piece in a temporary table and joined by the server in one statement,
  // so that the value is written once rather than rewritten with every piece.
  std::string set_sql = std::string("update ") + table + " set " + column + "=$1 where " + where;
  std::string join_sql = std::string("update ") + table + " set " + column +
                         "=(select string_agg(piece,''::bytea order by n) from " + kPiecesTable +
                         ") where " + where;
  // The statement is traced as the single-piece update, even when the pieces path runs.
  rc = StartStatement(set_sql.c_str(), nullptr);
  if (rc == 0) {
    rc = InStatementSavepoint(set_sql.c_str(),
                              [&] { return WriteBinaryPieces(set_sql, join_sql, &file); });
  }
  if (rc != 0) return rc;
  // Success means exactly the row of `where` was written.
  set_records_affected(1);
  TraceEnd();
  return kCdDBOk;
}

int CdDBConnection_PG::WriteBinaryPieces(const std::string& set_sql, const std::string& join_sql,
                                         CdDBFileSource* file) {
  std::string piece;
  // A second piece is read only after a non-empty first one. An empty file or a one-piece value
  // takes the single update.
  int rc = file->ReadPiece(&piece);
  std::string next;
  if (rc == 0 && !piece.empty()) rc = file->ReadPiece(&next);
  if (rc != 0) return rc;
  // The piece in binary and the piece number in text. The single update uses only the first entry.
  const int formats[] = {1, 0};
  PGresult* raw = nullptr;
  if (next.empty()) {
    const char* values[] = {piece.data()};
    const int lengths[] = {static_cast<int>(piece.size())};
    rc = RunPiece(set_sql, 1, values, lengths, formats, 0, &raw);
    ResultPtr result(raw);
    if (rc != 0) return rc;
    // No row updated gives -1106, and the row keeps its value.
    return atoll(Pq().PQcmdTuples(result.get())) == 0 ? kCdDBErrNoSuchRow : kCdDBOk;
  }
  // "if not exists" lets a second value in the same transaction reuse the table. "on commit drop"
  // removes it when the transaction ends.
  const std::string create_sql = std::string("create temporary table if not exists ") +
                                 kPiecesTable + " (n integer, piece bytea) on commit drop";
  // A failed create leaves rc non-zero, so the loop below does not run.
  rc = RunPiece(create_sql, 0, nullptr, nullptr, nullptr, 0, &raw);
  ResultPtr created(raw);
  // The number is $2 so that the piece stays $1, matching formats {1, 0}. A file read as three
  // pieces gets the rows n = 1, 2 and 3.
  const std::string insert_sql =
      std::string("insert into ") + kPiecesTable + " values ($2::integer,$1)";
  for (int number = 1; rc == 0 && !piece.empty(); ++number) {
    const std::string text = std::to_string(number);
    const char* values[] = {piece.data(), text.c_str()};
    const int lengths[] = {static_cast<int>(piece.size()), 0};
    rc = RunPiece(insert_sql, 2, values, lengths, formats, 0, &raw);
    ResultPtr inserted(raw);
    // The sent piece's buffer becomes the target of the next read. An empty piece ends the loop.
    piece.swap(next);
    if (rc == 0) rc = file->ReadPiece(&next);
  }
  if (rc != 0) return rc;
  // string_agg joins the pieces in the order of n into one value for a single update.
  rc = RunPiece(join_sql, 0, nullptr, nullptr, nullptr, 0, &raw);
  ResultPtr joined(raw);
  if (rc != 0) return rc;
  // The update's count is kept before the delete below, which reports a count of its own.
  const bool updated = atoll(Pq().PQcmdTuples(joined.get())) != 0;
  // The pieces go at once: another value may be written in the same transaction.
  rc = RunPiece(std::string("delete from ") + kPiecesTable, 0, nullptr, nullptr, nullptr, 0, &raw);
  ResultPtr emptied(raw);
  if (rc != 0) return rc;
  // On any failure the caller rolls back to the savepoint, which also undoes the inserted pieces.
  return updated ? kCdDBOk : kCdDBErrNoSuchRow;
}

int CdDBConnection_PG::ReadBinary(const char* table, const char* column, const char* where,
                                  const CdDBBinarySink& sink) {
  // An empty std::function sink is refused as an argument error.
  if (table == nullptr || column == nullptr || where == nullptr || !sink) return kCdDBErrArgument;
  std::string from_where = std::string(" from ") + table + " where " + where;
  // The row is locked against changes until the transaction ends: each piece is read by a
  // statement of its own, which would otherwise see a value replaced meanwhile.
  std::string size_sql =
      std::string("select octet_length(") + column + ")" + from_where + " for share";
  // The trace shows the size query that opens the read.
  int rc = StartStatement(size_sql.c_str(), nullptr);
  if (rc == 0) {
    rc = InStatementSavepoint(size_sql.c_str(),
                              [&] { return ReadBinaryPieces(size_sql, from_where, column, sink); });
  }
  if (rc != 0) return rc;
  TraceEnd();
  return kCdDBOk;
}

int CdDBConnection_PG::ReadBinaryPieces(const std::string& size_sql, const std::string& from_where,
                                        const char* column, const CdDBBinarySink& sink) {
  PGresult* raw = nullptr;
  int rc = RunPiece(size_sql, 0, nullptr, nullptr, nullptr, 0, &raw);
  ResultPtr result(raw);
  if (rc != 0) return rc;
  // No row gives -1106. The first row's size is used.
  if (Pq().PQntuples(result.get()) < 1) return kCdDBErrNoSuchRow;
  // NULL hands nothing to the sink and still succeeds.
  if (Pq().PQgetisnull(result.get(), 0, 0) != 0) return kCdDBOk;
  // 2621440 bytes are read as three pieces: from 1 for 1048576, from 1048577 for 1048576, and from
  // 2097153 for 524288.
  int64_t size = atoll(Pq().PQgetvalue(result.get(), 0, 0));
  for (int64_t offset = 0; offset < size;) {
    int64_t length = std::min<int64_t>(size - offset, kCdDBBinaryPieceSize);
    // SQL counts from 1. Binary results: the hex text form would double every piece.
    std::string sql = std::string("select substring(") + column + " from " +
                      std::to_string(offset + 1) + " for " + std::to_string(length) + ")" +
                      from_where;
    // Binary results give the raw bytes, so no unescaping is needed.
    rc = RunPiece(sql, 0, nullptr, nullptr, nullptr, 1, &raw);
    result.reset(raw);
    if (rc != 0) return rc;
    // A missing row or a piece of another length than asked fails the read.
    if (Pq().PQntuples(result.get()) < 1 || Pq().PQgetlength(result.get(), 0, 0) != length) {
      return kCdDBErrReadBinary;
    }
    // A non-zero status from the sink ends the reading and is returned as it is.
    rc = sink(Pq().PQgetvalue(result.get(), 0, 0), static_cast<size_t>(length));
    if (rc != 0) return rc;
    offset += length;
  }
  return kCdDBOk;
}

// Prepares the unnamed statement and sends one execution per row, syncing whenever 1000 queries
// wait (the prepare counts as one) and after the last row. 2500 rows sync after the prepare plus
// 999 rows, then after 1000 rows, then after the last 501.
int CdDBConnection_PG::SendBatch(const char* sql, int parameter_count,
                                 const CdDBBatchRows& next_row, int64_t* rows) {
  if (Pq().PQenterPipelineMode(conn_) != 1) return FailResult(nullptr);
  // The unnamed statement: the next statement of the connection replaces it.
  int rc = Pq().PQsendPrepare(conn_, "", sql, parameter_count, nullptr) == 1 ? kCdDBOk
                                                                             : FailResult(nullptr);
  int pending = rc == 0 ? 1 : 0;
  // One array reused for every row. next_row fills it, and its texts stay valid until the next
  // call.
  std::vector<const char*> values(static_cast<size_t>(parameter_count));
  bool more = rc == 0;
  while (more) {
    more = next_row(values.data());
    if (more && Pq().PQsendQueryPrepared(conn_, "", parameter_count, values.data(), nullptr,
                                         nullptr, 0) != 1) {
      rc = FailResult(nullptr);
      more = false;
    } else if (more) {
      ++pending;
    }
    // A group is synced when full, or when sending has stopped with queries still waiting.
    if (pending > 0 && (pending >= kBatchRowsPerSync || !more)) {
      int sync_rc = SyncBatch(pending, rows);
      // The first failure is kept, and no more rows are sent after it.
      if (rc == 0) rc = sync_rc;
      pending = 0;
      more = more && rc == 0;
    }
  }
  if (Pq().PQexitPipelineMode(conn_) != 1 && rc == 0) rc = FailResult(nullptr);
  return rc;
}

// Reads the result of each query sent since the last sync and adds their row counts. After a
// failure the later queries come back as pipeline-aborted, which is not counted as a failure of
// their own. The prepare's result is a command with an empty count, which adds 0.
int CdDBConnection_PG::SyncBatch(int queries, int64_t* rows) {
  if (Pq().PQpipelineSync(conn_) != 1) return FailResult(nullptr);
  int rc = kCdDBOk;
  for (int i = 0; i < queries; ++i) {
    ResultPtr query(Pq().PQgetResult(conn_));
    // A missing result means the connection failed, unless a failure was already recorded.
    if (query == nullptr) return rc == 0 ? FailResult(nullptr) : rc;
    // The results of each query end with a null.
    for (PGresult* rest = Pq().PQgetResult(conn_); rest != nullptr;
         rest = Pq().PQgetResult(conn_)) {
      Pq().PQclear(rest);
    }
    ExecStatusType status = Pq().PQresultStatus(query.get());
    if (status == PGRES_COMMAND_OK) {
      *rows += atoll(Pq().PQcmdTuples(query.get()));
    } else if (rc == 0 && status != PGRES_PIPELINE_ABORTED) {
      rc = FailResult(query.get());
    }
  }
  // The sync point's result.
  Pq().PQclear(Pq().PQgetResult(conn_));
  return rc;
}

int CdDBConnection_PG::ExecuteScript(const char* sql) {
  if (sql == nullptr) return kCdDBErrArgument;
  int rc = StartStatement(sql, nullptr);
  if (rc == 0) rc = RunStatement(sql, true, 0, nullptr, nullptr, nullptr);
  // A script's last rows result is dropped: scripts give no result set.
  FinishRecordset();
  if (rc != 0) {
    if (rc == kCdDBErrStatement) TraceUnclassified(sql, GetErrorCode());
    return rc;
  }
  set_records_affected(0);
  TraceEnd();
  return kCdDBOk;
}

bool CdDBConnection_PG::CurrentRow(int column) const {
  // The cursor stands on a row and the column index is in range.
  return result_ != nullptr && row_ < Pq().PQntuples(result_) && column >= 0 &&
         column < Pq().PQnfields(result_);
}

int CdDBConnection_PG::GetFieldCount() { return result_ == nullptr ? 0 : Pq().PQnfields(result_); }

int CdDBConnection_PG::GetFieldName(const char** name, int column) {
  if (name == nullptr) return kCdDBErrArgument;
  *name = nullptr;
  // A column name is available even when the cursor is past the last row.
  if (result_ == nullptr || column < 0 || column >= Pq().PQnfields(result_)) return kCdDBErrResult;
  *name = Pq().PQfname(result_, column);
  return kCdDBOk;
}

int CdDBConnection_PG::GetFieldValue(const char** value, size_t* length, int column) {
  if (value == nullptr || length == nullptr) return kCdDBErrArgument;
  *value = nullptr;
  *length = 0;
  if (!CurrentRow(column)) return kCdDBErrResult;
  // NULL gives a null value and length 0 with success.
  if (Pq().PQgetisnull(result_, row_, column) != 0) return kCdDBOk;
  *value = Pq().PQgetvalue(result_, row_, column);
  *length = static_cast<size_t>(Pq().PQgetlength(result_, row_, column));
  return kCdDBOk;
}

int CdDBConnection_PG::GetFieldToFile(int column, const char* path) {
  if (path == nullptr) return kCdDBErrArgument;
  if (!CurrentRow(column)) return kCdDBErrReadBinary;
  // NULL writes an empty file.
  if (Pq().PQgetisnull(result_, row_, column) != 0) return CdDBWriteFile(path, nullptr, 0);
  // Results come as text: a bytea column in its hex form.
  size_t size = 0;
  // Text results carry bytea in its escaped text form. PQunescapeBytea turns it back into bytes in
  // a buffer of its own.
  std::unique_ptr<unsigned char, PQMemDeleter> bytes(Pq().PQunescapeBytea(
      reinterpret_cast<const unsigned char*>(Pq().PQgetvalue(result_, row_, column)), &size));
  if (bytes == nullptr) return kCdDBErrReadBinary;
  return CdDBWriteFile(path, reinterpret_cast<const char*>(bytes.get()), size);
}

int CdDBConnection_PG::MoveNext() {
  // Stepping onto the end is allowed, so IsEOF turns true. Stepping past it fails.
  if (result_ == nullptr || row_ >= Pq().PQntuples(result_)) return kCdDBErrMoveNext;
  ++row_;
  return kCdDBOk;
}

bool CdDBConnection_PG::IsEOF() { return result_ == nullptr || row_ >= Pq().PQntuples(result_); }

int CdDBConnection_PG::CloseRecordset() {
  FinishRecordset();
  return kCdDBOk;
}

int CdDBConnection_PG::Commit() {
  FinishRecordset();
  if (!IsOpen()) {
    RecordError(CdDBPGErrorCode(kStateConnectionLost), "08006 the connection is not open", kSource,
                kStateConnectionLost);
    return kCdDBErrCommit;
  }
  // The server has aborted the transaction after a failure that no savepoint undid.
  if (Pq().PQtransactionStatus(conn_) == PQTRANS_INERROR) {
    // COMMIT of an aborted transaction rolls it back and still reports success.
    static_cast<void>(Command("ROLLBACK"));
    in_transaction_ = false;
    RecordError(CdDBPGErrorCode("25P02"),
                "25P02 the transaction was rolled back by an earlier failure", kSource, "25P02");
    // The next transaction is begun whatever happens, and its failure shows on the next statement.
    static_cast<void>(Begin());
    return kCdDBErrCommit;
  }
  // With in_transaction_ cleared the server already ended the transaction, so there is nothing to
  // commit and a new one is begun.
  int rc = in_transaction_ ? Command("COMMIT") : kCdDBOk;
  in_transaction_ = false;
  if (rc == 0) rc = Begin();
  return rc == 0 ? kCdDBOk : kCdDBErrCommit;
}

int CdDBConnection_PG::Rollback() {
  FinishRecordset();
  if (!IsOpen()) {
    RecordError(CdDBPGErrorCode(kStateConnectionLost), "08006 the connection is not open", kSource,
                kStateConnectionLost);
    return kCdDBErrRollback;
  }
  // ROLLBACK is sent only while a transaction is open on the server. In both cases the next
  // transaction is begun.
  int rc = Pq().PQtransactionStatus(conn_) != PQTRANS_IDLE ? Command("ROLLBACK") : kCdDBOk;
  in_transaction_ = false;
  if (rc == 0) rc = Begin();
  return rc == 0 ? kCdDBOk : kCdDBErrRollback;
}
