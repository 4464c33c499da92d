/*
 * Holds the backend-independent part of a connection: the retry, trace and data directory
 * settings, the last backend error, the SQL trace and the -1110 rule applied after a successful
 * statement. Backends call ClearError before work and RecordError on a failure, and wrap a traced
 * statement in TraceBegin and TraceEnd, with TraceUnclassified for failures that map to the
 * generic statement status. CdDBCreateConnection picks the backend by driver name and hands back a
 * connection that still has to be opened.
 */
#include "cddb/CdDBConnection.h"

#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>

#include "cddb/CdDBBackend.h"
#include "cddb/CdDBStatus.h"
#include "nu/NUErrorLog.h"

namespace {

constexpr size_t kMaxErrorMessage = 255;
// Statements this long are left out of the trace; the failure line keeps a prefix.
constexpr size_t kMaxTracedSql = 7000;

// Milliseconds of a clock that does not jump with the wall clock, so a traced duration stays right
// across clock changes; 2 s and 500000000 ns give 2500.
int64_t MonotonicMilliseconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

CdDBConnection::CdDBConnection(const CdDBConnectionSettings& settings)
    : retry_count_(settings.retry_count),
      retry_wait_(settings.retry_wait),
      trace_file_(settings.trace_file),
      data_dir_(settings.data_dir) {}

int CdDBConnection::ExecuteScriptFile(const char* path) {
  if (path == nullptr) return kCdDBErrArgument;
  std::ifstream file(path, std::ios::binary);
  if (!file) return kCdDBErrOpenFile;
  std::string script;
  try {
    script.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::bad_alloc&) {
    return kCdDBErrNoMemory;
  }
  // bad() marks a failed read. Reaching the end of the file is not one.
  if (file.bad()) return kCdDBErrOpenFile;
  return ExecuteScript(script.c_str());
}

bool CdDBConnection::LastErrorIs(CdDBErrorKind kind) const {
  return Dialect().IsError(kind, error_code_, error_message_.c_str());
}

void CdDBConnection::ClearError() {
  error_code_ = 0;
  error_message_.clear();
}

void CdDBConnection::RecordError(int code, const char* message, const char* source,
                                 const char* sql_state) {
  error_code_ = code;
  error_message_.assign(message == nullptr ? "" : message);
  // Only the stored message is cut to 255 bytes, and the log lines below show the cut text.
  if (error_message_.size() > kMaxErrorMessage) error_message_.resize(kMaxErrorMessage);
  // Backends report one error at a time: the record always has the one entry 0.
  NUWriteErrorLog("******************************[%d]\n", 0);
  NUWriteErrorLog("Error      [%d]\n", code);
  NUWriteErrorLog("Description[%s]\n", error_message_.c_str());
  NUWriteErrorLog("Source     [%s]\n", source);
  NUWriteErrorLog("SQL State  [%s]\n", sql_state);
  NUWriteErrorLog("NativeError[%d]\n", code);
  NUWriteErrorLog("******************************\n");
}

void CdDBConnection::TraceBegin(const char* sql, const char* text_param) {
  if (trace_file_.empty()) return;
  trace_start_ms_ = MonotonicMilliseconds();
  // Points the process log writer at the trace file, so the RecordError lines of a failure that
  // follows land there too.
  NUSetErrorLogFile(trace_file_.c_str());
  // A statement of 7000 bytes or more is left out, while its text parameter is still written.
  if (strlen(sql) < kMaxTracedSql) NUWriteErrorLog("%s\n", sql);
  if (text_param != nullptr && text_param[0] != '\0') NUWriteErrorLog("param=[%s]\n", text_param);
}

void CdDBConnection::TraceEnd() {
  if (trace_file_.empty()) return;
  NUWriteErrorLog("%d msec\n", static_cast<int>(MonotonicMilliseconds() - trace_start_ms_));
  NUWriteErrorLog("changes record [%d] (insert or update or delete)\n", records_affected_);
}

void CdDBConnection::TraceUnclassified(const char* sql, int code) {
  if (trace_file_.empty()) return;
  size_t length = strlen(sql);
  // A statement over 7000 bytes shows only its first 6999. One of 9000 bytes gives shown = 6999.
  int shown = static_cast<int>(length > kMaxTracedSql ? kMaxTracedSql - 1 : length);
  NUWriteErrorLog("DB access:sql[%.*s]sts[%d]err[%s]\n", shown, sql, code, error_message_.c_str());
}

int CdDBConnection::UpdateResult(const char* sql, int64_t records_affected) {
  // Only these two spellings: the layers above detect a row changed meanwhile by them.
  bool is_update = strncmp(sql, "update ", 7) == 0 || strncmp(sql, "UPDATE ", 7) == 0;
  // "UPDATE t SET a=1 WHERE id=5" that matches no row gives -1110. "Update ..." or a leading space
  // gives 0, as does any insert or delete.
  if (is_update && records_affected == 0) return kCdDBErrNoRowUpdated;
  return kCdDBOk;
}

void CdDBConnection::set_records_affected(int64_t count) {
  // Counts above INT_MAX are kept as INT_MAX, because GetRecordsAffected returns an int.
  if (count > std::numeric_limits<int>::max()) count = std::numeric_limits<int>::max();
  records_affected_ = static_cast<int>(count);
}

int CdDBCreateConnection(const char* driver, const CdDBConnectionSettings& settings,
                         std::unique_ptr<CdDBConnection>* connection) {
  if (connection == nullptr) return kCdDBErrArgument;
  // Reset first, so *connection is null on every failure path below.
  connection->reset();
  const CdDBBackend* backend = CdDBFindBackend(driver);
  if (backend == nullptr) return kCdDBErrArgument;
  *connection = backend->make_connection(settings);
  // A null connection here can only come from the factory's failed allocation.
  return *connection == nullptr ? kCdDBErrNoMemory : kCdDBOk;
}
