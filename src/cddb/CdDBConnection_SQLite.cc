/*
 * Implements the connection on a local SQLite database file. Open makes a few attempts while the
 * file is busy, turns on WAL and foreign keys, registers the Shift_JIS LIKE and begins a
 * transaction; Commit and Rollback each end the transaction and begin the next, and StartStatement
 * begins one if that failed. Execute keeps its prepared statement as the current result set, which
 * MoveNext and the GetField methods read until a new statement, CloseRecordset, Commit, Rollback
 * or Close finalizes it. Batches, scripts and binary writes run under named savepoints, so a
 * failure undoes only that work. Fail records each SQLite error, maps it to a status and notices
 * when SQLite has rolled the transaction back on its own.
 */
#include "cddb/CdDBConnection_SQLite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "cddb/CdDBFile.h"
#include "cddb/CdDBFileSource.h"
#include "cddb/CdDBSQLiteLike.h"
#include "cddb/CdDBStatus.h"
#include "nu/NUPrivateFile.h"

namespace {

// Busy wait used when Open is given a command time-out of zero or less.
constexpr int kDefaultBusyTimeoutMs = 30000;
constexpr const char* kSource = "SQLite";

// A monotonic clock, so that a change of the wall clock neither shortens nor stretches a busy
// wait.
int64_t NowMs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Extended result codes keep the primary code in the low byte, so an extended busy or locked code
// also counts here.
bool IsBusy(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Checks the tail left by sqlite3_prepare_v2: a tail of "; \n" or a null tail passes, while
// "select 2" fails because a second statement follows.
bool OnlyBlanksAndSemicolons(const char* text) {
  for (; text != nullptr && *text != '\0'; ++text) {
    if (strchr(" \t\r\n;", *text) == nullptr) return false;
  }
  return true;
}

// Deleters, so that every early return finalizes the statement or closes the blob handle.
struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct BlobDeleter {
  void operator()(sqlite3_blob* blob) const { sqlite3_blob_close(blob); }
};
using BlobPtr = std::unique_ptr<sqlite3_blob, BlobDeleter>;

}  // namespace

CdDBConnection_SQLite::CdDBConnection_SQLite(const CdDBConnectionSettings& settings)
    : CdDBConnection(settings) {}

CdDBConnection_SQLite::~CdDBConnection_SQLite() {
  static_cast<void>(CdDBConnection_SQLite::Close());
}

// Exact extended codes are tested first; anything left falls through to its primary code in the
// second switch.
int CdDBConnection_SQLite::MapError(int code) const {
  switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
      return kCdDBErrDuplicateKey;
    case SQLITE_CONSTRAINT_CHECK: {
      // The length checks of the dialect's column definitions carry a known name suffix.
      const char* message = GetErrorMessage();
      size_t length = strlen(message);
      size_t suffix = strlen(kCdDBSQLiteLengthCheckSuffix);
      // The suffix must end the message: a message ending in kCdDBSQLiteLengthCheckSuffix maps to
      // kCdDBErrTooLong, any other check failure to kCdDBErrConstraint.
      bool too_long =
          length >= suffix && strcmp(message + length - suffix, kCdDBSQLiteLengthCheckSuffix) == 0;
      return too_long ? kCdDBErrTooLong : kCdDBErrConstraint;
    }
    case SQLITE_TOOBIG:
      return kCdDBErrTooLong;
    default:
      break;
  }
  switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
      return kCdDBErrConstraint;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      // Busy after the whole wait is a time-out; busy at once means SQLite chose this run
      // as the victim of a lock conflict that waiting cannot resolve.
      return busy_timed_out_ ? kCdDBErrTimeout : kCdDBErrDeadlock;
    // SQLITE_ERROR covers many faults; only the message text tells a syntax error from other
    // statement errors.
    case SQLITE_ERROR: {
      const char* message = GetErrorMessage();
      if (strstr(message, "syntax error") != nullptr ||
          strstr(message, "incomplete input") != nullptr ||
          strstr(message, "unrecognized token") != nullptr) {
        return kCdDBErrSyntax;
      }
      return kCdDBErrStatement;
    }
    default:
      return kCdDBErrStatement;
  }
}

// Takes the message from the handle when one exists, else the generic text for the code, records
// it, and returns the mapped status.
int CdDBConnection_SQLite::Fail(int code) {
  const char* message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  RecordError(code, message, kSource, "");
  // Autocommit back on means SQLite holds no transaction even though this connection believed it
  // had one.
  if (db_ != nullptr && in_transaction_ && sqlite3_get_autocommit(db_) != 0) {
    // Some failures (I/O, full disk, busy in a commit) roll the whole transaction back.
    in_transaction_ = false;
    transaction_lost_ = true;
  }
  return MapError(code);
}

// SQLite calls this with the number of earlier calls for the same lock; 1 retries and 0 gives up,
// so the statement fails busy. The wait is timed from the call with count 0. Pauses double from
// 100 us: count 0 gives 100, 5 gives 3200, and count 6 and later would give 6400, capped at 5000
// us. The pause is also held to the time left, so with 2 ms left it is 2000 us.
int CdDBConnection_SQLite::BusyHandler(void* self, int count) {
  auto* connection = static_cast<CdDBConnection_SQLite*>(self);
  int64_t now = NowMs();
  if (count == 0) connection->busy_start_ms_ = now;
  int64_t waited = now - connection->busy_start_ms_;
  if (waited >= connection->busy_timeout_ms_) {
    connection->busy_timed_out_ = true;
    return 0;
  }
  // Short first pauses: a waiting run takes the lock soon after the holder commits.
  int64_t pause_us = std::min<int64_t>(int64_t{100} << std::min(count, 6), 5000);
  pause_us = std::min<int64_t>(pause_us, (connection->busy_timeout_ms_ - waited) * 1000);
  usleep(static_cast<useconds_t>(pause_us));
  return 1;
}

// Clears busy_timed_out_ before each run, so MapError judges time-out against deadlock for this
// run alone; sqlite3_exec runs every statement in sql.
int CdDBConnection_SQLite::Run(const char* sql) {
  busy_timed_out_ = false;
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

int CdDBConnection_SQLite::Begin() {
  // A write run takes the write lock at BEGIN, so its later writes need not wait for it halfway
  // through the transaction.
  int code = Run(write_run_ ? "BEGIN IMMEDIATE" : "BEGIN");
  if (code != SQLITE_OK) return code;
  in_transaction_ = true;
  return SQLITE_OK;
}

// Returns the raw SQLite code; on any failure the handle is closed and db_ left null.
int CdDBConnection_SQLite::OpenOnce(const std::string& path, CdDBAccess access) {
  // SQLITE_OPEN_EXRESCODE makes errors come back as extended codes, which MapError and IsBusy rely
  // on.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (access == CdDBAccess::kCreate) {
    flags |= SQLITE_OPEN_CREATE;
    // SQLite would make the file 0644; made 0600 here, its -wal and -shm files copy that
    // mode. An empty file is an empty database; sqlite3_open_v2 reports any failure.
    static_cast<void>(NUOpenPrivateFile(path, O_RDWR | O_CREAT));
  }
  // sqlite3_open_v2 can hand back a handle even when it fails, so the failure path below still
  // closes db_.
  int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code == SQLITE_OK && sqlite3_db_readonly(db_, "main") == 1) {
    // SQLite opens a file it may not write for reading only; the program needs to write.
    code = SQLITE_READONLY;
    RecordError(code, "database file is read-only", kSource, "");
  } else if (code != SQLITE_OK) {
    RecordError(code, db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code), kSource, "");
  } else {
    sqlite3_busy_handler(db_, BusyHandler, this);
    // Every run is a new process: keeping the WAL file and leaving checkpoints to the
    // writers' automatic ones spares each run deleting, recreating and syncing it at close.
    int keep = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    code = CdDBRegisterSjisLike(db_);
    if (code == SQLITE_OK) code = Run("PRAGMA journal_mode=WAL");
    if (code == SQLITE_OK) code = Run("PRAGMA foreign_keys=ON");
    // Opening ends inside a transaction, as StartStatement, Commit and Rollback expect.
    if (code == SQLITE_OK) code = Begin();
    if (code != SQLITE_OK) RecordError(code, sqlite3_errmsg(db_), kSource, "");
  }
  if (code != SQLITE_OK) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  return code;
}

// Closes an open connection first. Only busy failures are retried: with retry_count 3 and
// retry_wait 5 there are up to three attempts and 5 s sleeps between them, none after the last.
// With a retry count of zero no attempt runs and the result is kCdDBErrOpen.
int CdDBConnection_SQLite::Open(const char* user, const char* password, const char* server,
                                const char* database, int command_timeout, CdDBAccess access) {
  if (user == nullptr || password == nullptr || server == nullptr || database == nullptr) {
    return kCdDBErrArgument;
  }
  if (IsOpen()) {
    int rc = Close();
    if (rc != 0) return rc;
  }
  ClearError();
  set_command_timeout(command_timeout);
  // Seconds to milliseconds: a command time-out of 10 gives a busy wait of 10000 ms.
  busy_timeout_ms_ = command_timeout > 0 ? command_timeout * 1000 : kDefaultBusyTimeoutMs;
  write_run_ = access != CdDBAccess::kRead;
  transaction_lost_ = false;
  // An absolute path is used as given; "a.db" becomes data_dir() + "a.db".
  std::string path = database[0] == '/' ? database : data_dir() + database;
  int code = SQLITE_OK;
  for (int attempt = 0; attempt < retry_count(); ++attempt) {
    code = OpenOnce(path, access);
    if (code == SQLITE_OK) return kCdDBOk;
    // A database held busy by other runs beyond the wait is worth another attempt.
    if (!IsBusy(code)) break;
    if (attempt + 1 < retry_count() && retry_wait() > 0) sleep(static_cast<unsigned>(retry_wait()));
  }
  // Still busy after every attempt is reported as kCdDBErrOpenNetwork; every other failure as
  // kCdDBErrOpen.
  return IsBusy(code) ? kCdDBErrOpenNetwork : kCdDBErrOpen;
}

// Finalizing a null statement does nothing, so this may be called when no result set is open.
void CdDBConnection_SQLite::FinishRecordset() {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  has_row_ = false;
}

// Uncommitted work is rolled back before closing; kCdDBErrClose reports a failed rollback or a
// failed close, with each error recorded.
int CdDBConnection_SQLite::Close() {
  FinishRecordset();
  if (db_ == nullptr) return kCdDBOk;
  int code = SQLITE_OK;
  if (in_transaction_ && sqlite3_get_autocommit(db_) == 0) code = Run("ROLLBACK");
  in_transaction_ = false;
  if (code != SQLITE_OK) RecordError(code, sqlite3_errmsg(db_), kSource, "");
  int close_code = sqlite3_close_v2(db_);
  db_ = nullptr;
  if (close_code != SQLITE_OK) RecordError(close_code, sqlite3_errstr(close_code), kSource, "");
  return code == SQLITE_OK && close_code == SQLITE_OK ? kCdDBOk : kCdDBErrClose;
}

// Placeholders are numbered in order: the text, then the binary value, then each non-null long
// text. Null entries take no number: a text with long texts {"a", null, "b"} binds ?1 text, ?2
// "a", ?3 "b".
int CdDBConnection_SQLite::BindParameters(const char* text_param, const char* binary_path,
                                          const char* const* long_texts, int long_text_count) {
  int index = 1;
  int code = SQLITE_OK;
  // Copied (SQLITE_TRANSIENT): a result set steps on after Execute has returned.
  if (text_param != nullptr) {
    code = sqlite3_bind_text(stmt_, index++, text_param, -1, SQLITE_TRANSIENT);
  }
  // The whole file is read into memory and bound as a blob.
  if (code == SQLITE_OK && binary_path != nullptr && binary_path[0] != '\0') {
    std::string binary;
    int rc = CdDBReadFile(binary_path, &binary);
    if (rc != 0) return rc;
    code = sqlite3_bind_blob64(stmt_, index++, binary.data(), binary.size(), SQLITE_TRANSIENT);
  }
  for (int i = 0; code == SQLITE_OK && long_texts != nullptr && i < long_text_count; ++i) {
    if (long_texts[i] == nullptr) continue;
    code = sqlite3_bind_text(stmt_, index++, long_texts[i], -1, SQLITE_TRANSIENT);
  }
  return code == SQLITE_OK ? kCdDBOk : Fail(code);
}

// Every write starts here, so an open result set is always finalized before a new statement runs.
int CdDBConnection_SQLite::StartStatement(const char* sql, const char* text_param) {
  TraceBegin(sql, text_param);
  FinishRecordset();
  if (db_ == nullptr) {
    RecordError(SQLITE_MISUSE, "the connection is not open", kSource, "");
    return kCdDBErrStatement;
  }
  // Begins a transaction when Commit or Rollback could not begin the next one or a failure ended
  // it.
  const int code = in_transaction_ ? SQLITE_OK : Begin();
  return code == SQLITE_OK ? kCdDBOk : Fail(code);
}

int CdDBConnection_SQLite::Execute(const char* sql, const char* text_param, const char* binary_path,
                                   const char* const* long_texts, int long_text_count) {
  set_records_affected(0);
  if (sql == nullptr) return kCdDBErrArgument;
  int rc = StartStatement(sql, text_param);
  if (rc != 0) return rc;
  busy_timed_out_ = false;
  const char* tail = nullptr;
  // stmt_ stays null for SQL that is empty or only a comment, which counts as a syntax error
  // below.
  int code = sqlite3_prepare_v2(db_, sql, -1, &stmt_, &tail);
  if (code == SQLITE_OK && (stmt_ == nullptr || !OnlyBlanksAndSemicolons(tail))) {
    FinishRecordset();
    RecordError(SQLITE_ERROR, "syntax error: not exactly one statement", kSource, "");
    return kCdDBErrSyntax;
  }
  rc = code == SQLITE_OK ? kCdDBOk : Fail(code);
  if (rc == 0) rc = BindParameters(text_param, binary_path, long_texts, long_text_count);
  // Taken before the step, so that a statement which changes no rows can be told apart below.
  int64_t changes_before = sqlite3_total_changes64(db_);
  if (rc == 0) {
    code = sqlite3_step(stmt_);
    // The statement stays open with its first row ready; MoveNext steps it on.
    if (code == SQLITE_ROW) {
      has_row_ = true;
    } else if (code != SQLITE_DONE) {
      rc = Fail(code);
    } else if (sqlite3_column_count(stmt_) == 0) {
      FinishRecordset();
    }
  }
  if (rc != 0) {
    FinishRecordset();
    if (rc == kCdDBErrStatement) TraceUnclassified(sql, GetErrorCode());
    return rc;
  }
  // A DDL statement leaves sqlite3_changes at the count of the last INSERT/UPDATE/DELETE.
  int64_t changes =
      sqlite3_total_changes64(db_) != changes_before ? sqlite3_changes64(db_) : int64_t{0};
  set_records_affected(changes);
  TraceEnd();
  return UpdateResult(sql, changes);
}

namespace {

// A negative cache_size counts KiB: 262144 KiB.
constexpr char kBatchCacheSize[] = "PRAGMA cache_size=-262144";  // 256 MB
constexpr char kDefaultCacheSize[] = "PRAGMA cache_size=-2000";  // SQLite's default, 2 MB

}  // namespace

// Runs the batch inside the qvo_batch savepoint with the larger cache, restores the default cache
// whether or not the batch succeeded, and then releases the savepoint or rolls back to it.
int CdDBConnection_SQLite::ExecuteBatch(const char* sql, int parameter_count,
                                        const CdDBBatchRows& next_row) {
  set_records_affected(0);
  if (sql == nullptr || parameter_count < 1 || parameter_count > kCdDBMaxBatchParameters) {
    return kCdDBErrArgument;
  }
  int rc = StartStatement(sql, nullptr);
  if (rc != 0) return rc;
  // A failing row undoes the rows before it, not the transaction.
  int code = Run("SAVEPOINT qvo_batch");
  if (code != SQLITE_OK) return Fail(code);
  // Rows of a batch land all over the table's indexes: with the default cache every insert
  // rereads index pages from disk. The larger cache is for the batch only.
  code = Run(kBatchCacheSize);
  if (code != SQLITE_OK) return Fail(code);
  int64_t rows = 0;
  rc = RunBatch(sql, parameter_count, next_row, &rows);
  const int restored = Run(kDefaultCacheSize);
  if (rc == 0 && restored != SQLITE_OK) rc = Fail(restored);
  if (rc != 0) {
    if (rc == kCdDBErrStatement) TraceUnclassified(sql, GetErrorCode());
    // Only while the transaction lives: a failure that ended it also removed the savepoint.
    if (in_transaction_) static_cast<void>(Run("ROLLBACK TO qvo_batch; RELEASE qvo_batch"));
    return rc;
  }
  code = Run("RELEASE qvo_batch");
  if (code != SQLITE_OK) return Fail(code);
  set_records_affected(rows);
  TraceEnd();
  return kCdDBOk;
}

// The SQL must be exactly one statement whose placeholder count equals parameter_count. next_row
// fills the values of one row and returns false once no rows are left.
int CdDBConnection_SQLite::RunBatch(const char* sql, int parameter_count,
                                    const CdDBBatchRows& next_row, int64_t* rows) {
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  int code = sqlite3_prepare_v2(db_, sql, -1, &raw, &tail);
  StatementPtr statement(raw);
  if (code != SQLITE_OK) return Fail(code);
  if (raw == nullptr || !OnlyBlanksAndSemicolons(tail) ||
      sqlite3_bind_parameter_count(raw) != parameter_count) {
    RecordError(SQLITE_ERROR, "syntax error: not one statement with the given parameters", kSource,
                "");
    return kCdDBErrSyntax;
  }
  std::vector<const char*> values(static_cast<size_t>(parameter_count));
  while (next_row(values.data())) {
    // A null value binds SQL NULL; every parameter is bound again for each row.
    for (int i = 0; code == SQLITE_OK && i < parameter_count; ++i) {
      const char* value = values[static_cast<size_t>(i)];
      // Not copied: the texts stay valid until the row is written.
      code = value == nullptr ? sqlite3_bind_null(raw, i + 1)
                              : sqlite3_bind_text(raw, i + 1, value, -1, SQLITE_STATIC);
    }
    if (code == SQLITE_OK) code = sqlite3_step(raw);
    // A row that yields a result, such as a select, is treated as misuse.
    if (code != SQLITE_DONE) return Fail(code == SQLITE_ROW ? SQLITE_MISUSE : code);
    ++*rows;
    // Reset readies the statement for the next row; its bindings are rebound on the next pass.
    code = sqlite3_reset(raw);
    if (code != SQLITE_OK) return Fail(code);
  }
  return kCdDBOk;
}

// The savepoint lies inside the open transaction; its name differs from the batch savepoint's.
int CdDBConnection_SQLite::InSavepoint(const char* sql, const std::function<int()>& work) {
  int code = Run("SAVEPOINT qvo_work");
  if (code != SQLITE_OK) return Fail(code);
  int rc = work();
  if (rc != 0) {
    if (rc == kCdDBErrStatement) TraceUnclassified(sql, GetErrorCode());
    // A failure that ended the transaction took the savepoint with it.
    if (in_transaction_) static_cast<void>(Run("ROLLBACK TO qvo_work; RELEASE qvo_work"));
    return rc;
  }
  code = Run("RELEASE qvo_work");
  return code == SQLITE_OK ? kCdDBOk : Fail(code);
}

// Records one affected row on success; a where clause that matches no row gives kCdDBErrNoSuchRow.
int CdDBConnection_SQLite::WriteBinaryFromFile(const char* table, const char* column,
                                               const char* where, const char* path) {
  set_records_affected(0);
  if (table == nullptr || column == nullptr || where == nullptr || path == nullptr) {
    return kCdDBErrArgument;
  }
  CdDBFileSource file;
  int rc = file.Open(path);
  if (rc != 0) return rc;
  // The value is sized first and then filled in place: no piece is ever held but the one
  // being written.
  std::string sql = std::string("update ") + table + " set " + column + "=zeroblob(?) where " +
                    where + " returning rowid";
  rc = StartStatement(sql.c_str(), nullptr);
  if (rc == 0) {
    rc = InSavepoint(sql.c_str(), [&] { return WriteBinaryPieces(sql, table, column, &file); });
  }
  if (rc != 0) return rc;
  set_records_affected(1);
  TraceEnd();
  return kCdDBOk;
}

// zeroblob(size) sizes the value first, because a blob handle can write into a value but never
// lengthen it; the pieces then fill it in order.
int CdDBConnection_SQLite::WriteBinaryPieces(const std::string& update_sql, const char* table,
                                             const char* column, CdDBFileSource* file) {
  sqlite3_stmt* raw = nullptr;
  busy_timed_out_ = false;
  int code = sqlite3_prepare_v2(db_, update_sql.c_str(), -1, &raw, nullptr);
  StatementPtr statement(raw);
  if (code != SQLITE_OK) return Fail(code);
  code = sqlite3_bind_int64(raw, 1, file->size());
  if (code == SQLITE_OK) code = sqlite3_step(raw);
  if (code == SQLITE_DONE) return kCdDBErrNoSuchRow;
  if (code != SQLITE_ROW) return Fail(code);
  sqlite3_int64 rowid = sqlite3_column_int64(raw, 0);
  // The update is done at the first step; the statement only has to finish.
  statement.reset();
  sqlite3_blob* raw_blob = nullptr;
  code = sqlite3_blob_open(db_, "main", table, column, rowid, 1, &raw_blob);
  BlobPtr blob(raw_blob);
  if (code != SQLITE_OK) return Fail(code);
  std::string piece;
  // zeroblob refuses a size above SQLite's length limit, which an int offset holds.
  int offset = 0;
  for (;;) {
    int rc = file->ReadPiece(&piece);
    if (rc != 0) return rc;
    if (piece.empty()) break;
    code = sqlite3_blob_write(raw_blob, piece.data(), static_cast<int>(piece.size()), offset);
    if (code != SQLITE_OK) return Fail(code);
    // The offset moves on by the length of each piece written.
    offset += static_cast<int>(piece.size());
  }
  // Released from the deleter so that the close result is checked here rather than discarded.
  code = sqlite3_blob_close(blob.release());
  return code == SQLITE_OK ? kCdDBOk : Fail(code);
}

// Hands the value to sink piece by piece; an SQL NULL value gives success without calling sink.
int CdDBConnection_SQLite::ReadBinary(const char* table, const char* column, const char* where,
                                      const CdDBBinarySink& sink) {
  if (table == nullptr || column == nullptr || where == nullptr || !sink) return kCdDBErrArgument;
  // typeof() and the rowid are read without loading the value itself.
  std::string sql =
      std::string("select rowid,typeof(") + column + ") from " + table + " where " + where;
  int rc = StartStatement(sql.c_str(), nullptr);
  if (rc == 0) rc = ReadBinaryPieces(sql, table, column, sink);
  if (rc != 0) {
    if (rc == kCdDBErrStatement) TraceUnclassified(sql.c_str(), GetErrorCode());
    return rc;
  }
  TraceEnd();
  return kCdDBOk;
}

// An empty value gives a size of 0, so sink is never called. A 600 KiB value is handed over as
// 256, 256 and 88 KiB.
int CdDBConnection_SQLite::ReadBinaryPieces(const std::string& select_sql, const char* table,
                                            const char* column, const CdDBBinarySink& sink) {
  sqlite3_stmt* raw = nullptr;
  busy_timed_out_ = false;
  int code = sqlite3_prepare_v2(db_, select_sql.c_str(), -1, &raw, nullptr);
  StatementPtr statement(raw);
  if (code != SQLITE_OK) return Fail(code);
  code = sqlite3_step(raw);
  if (code == SQLITE_DONE) return kCdDBErrNoSuchRow;
  if (code != SQLITE_ROW) return Fail(code);
  sqlite3_int64 rowid = sqlite3_column_int64(raw, 0);
  const char* type = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
  // typeof() always yields a text, so a null here means SQLite ran out of memory.
  if (type == nullptr) return kCdDBErrNoMemory;
  if (strcmp(type, "null") == 0) return kCdDBOk;
  statement.reset();
  sqlite3_blob* raw_blob = nullptr;
  code = sqlite3_blob_open(db_, "main", table, column, rowid, 0, &raw_blob);
  BlobPtr blob(raw_blob);
  if (code != SQLITE_OK) return Fail(code);
  int size = sqlite3_blob_bytes(raw_blob);
  // The blob handle costs nothing per piece, so the pieces are kept small: the pages read
  // pass through SQLite's own cache as well.
  constexpr int64_t kReadPiece = int64_t{256} << 10;
  std::vector<char> piece(static_cast<size_t>(std::min<int64_t>(size, kReadPiece)));
  for (int offset = 0; offset < size;) {
    int length = std::min(size - offset, static_cast<int>(piece.size()));
    code = sqlite3_blob_read(raw_blob, piece.data(), length, offset);
    if (code != SQLITE_OK) return Fail(code);
    int rc = sink(piece.data(), static_cast<size_t>(length));
    if (rc != 0) return rc;
    offset += length;
  }
  return kCdDBOk;
}

// The whole script is handed to sqlite3_exec and leaves no result set; on success no affected rows
// are recorded.
int CdDBConnection_SQLite::ExecuteScript(const char* sql) {
  if (sql == nullptr) return kCdDBErrArgument;
  int rc = StartStatement(sql, nullptr);
  if (rc != 0) return rc;
  // A failing statement undoes the whole script, not only itself.
  rc = InSavepoint(sql, [&] {
    int code = Run(sql);
    return code == SQLITE_OK ? kCdDBOk : Fail(code);
  });
  if (rc != 0) return rc;
  set_records_affected(0);
  TraceEnd();
  return kCdDBOk;
}

// Zero when no result set is open.
int CdDBConnection_SQLite::GetFieldCount() {
  return stmt_ == nullptr ? 0 : sqlite3_column_count(stmt_);
}

// The name belongs to SQLite and stays valid only while the current statement lives.
int CdDBConnection_SQLite::GetFieldName(const char** name, int column) {
  if (name == nullptr) return kCdDBErrArgument;
  *name = nullptr;
  if (stmt_ == nullptr || column < 0 || column >= sqlite3_column_count(stmt_)) {
    return kCdDBErrResult;
  }
  *name = sqlite3_column_name(stmt_, column);
  return *name == nullptr ? kCdDBErrNoMemory : kCdDBOk;
}

// An SQL NULL succeeds with a null pointer and length 0. The text is fetched before its byte
// count, the order SQLite documents; both stay valid until the next step or finalize.
int CdDBConnection_SQLite::GetFieldValue(const char** value, size_t* length, int column) {
  if (value == nullptr || length == nullptr) return kCdDBErrArgument;
  *value = nullptr;
  *length = 0;
  if (stmt_ == nullptr || !has_row_ || column < 0 || column >= sqlite3_column_count(stmt_)) {
    return kCdDBErrResult;
  }
  if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return kCdDBOk;
  *value = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (*value == nullptr) return kCdDBErrNoMemory;
  *length = static_cast<size_t>(sqlite3_column_bytes(stmt_, column));
  return kCdDBOk;
}

// A NULL or empty value writes an empty file.
int CdDBConnection_SQLite::GetFieldToFile(int column, const char* path) {
  if (path == nullptr) return kCdDBErrArgument;
  if (stmt_ == nullptr || !has_row_ || column < 0 || column >= sqlite3_column_count(stmt_)) {
    return kCdDBErrReadBinary;
  }
  const void* bytes = sqlite3_column_blob(stmt_, column);
  size_t size = static_cast<size_t>(sqlite3_column_bytes(stmt_, column));
  return CdDBWriteFile(path, static_cast<const char*>(bytes), bytes == nullptr ? 0 : size);
}

// Stepping past the last row succeeds and clears has_row_; a call with no current row, or after
// the end, returns kCdDBErrMoveNext.
int CdDBConnection_SQLite::MoveNext() {
  if (stmt_ == nullptr || !has_row_) return kCdDBErrMoveNext;
  int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return kCdDBOk;
  has_row_ = false;
  if (code == SQLITE_DONE) return kCdDBOk;
  static_cast<void>(Fail(code));
  return kCdDBErrMoveNext;
}

int CdDBConnection_SQLite::CloseRecordset() {
  FinishRecordset();
  return kCdDBOk;
}

// The next transaction is begun even when the last one was lost, but that case still returns
// kCdDBErrCommit, so the caller can roll back.
int CdDBConnection_SQLite::Commit() {
  FinishRecordset();
  if (db_ == nullptr) {
    RecordError(SQLITE_MISUSE, "the connection is not open", kSource, "");
    return kCdDBErrCommit;
  }
  bool lost = transaction_lost_;
  // With no transaction open, there is nothing to commit and only the next one is begun.
  int code = in_transaction_ ? Run("COMMIT") : SQLITE_OK;
  if (code != SQLITE_OK) {
    static_cast<void>(Fail(code));
    return kCdDBErrCommit;
  }
  in_transaction_ = false;
  transaction_lost_ = false;
  code = Begin();
  if (code != SQLITE_OK) {
    static_cast<void>(Fail(code));
    return kCdDBErrCommit;
  }
  if (lost) {
    // What a failure rolled back cannot be committed; saying so lets the run roll back.
    RecordError(SQLITE_ABORT, "the transaction was rolled back by an earlier failure", kSource, "");
    return kCdDBErrCommit;
  }
  return kCdDBOk;
}

// The rollback runs only while SQLite still holds the transaction; either way the lost flag is
// cleared and the next transaction begun.
int CdDBConnection_SQLite::Rollback() {
  FinishRecordset();
  if (db_ == nullptr) {
    RecordError(SQLITE_MISUSE, "the connection is not open", kSource, "");
    return kCdDBErrRollback;
  }
  int code = in_transaction_ && sqlite3_get_autocommit(db_) == 0 ? Run("ROLLBACK") : SQLITE_OK;
  in_transaction_ = false;
  transaction_lost_ = false;
  if (code == SQLITE_OK) code = Begin();
  if (code != SQLITE_OK) {
    static_cast<void>(Fail(code));
    return kCdDBErrRollback;
  }
  return kCdDBOk;
}
