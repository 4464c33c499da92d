#include "cddb/CdSysDBImportRows.h"

#include <utility>

#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBRowBatch.h"

namespace {

constexpr const char* kUserIdColumn = "UPDATE_USER_ID";
constexpr const char* kUserNameColumn = "UPDATE_USER_NM";

// A batch also ends at this many bytes of values, so that a file of long lines cannot hold a
// large batch in memory.
constexpr size_t kMaxWaitingBytes = size_t{16} * 1024 * 1024;

bool IsNewRow(const std::string& id) { return id.empty() || id == "0"; }

// The user stamps are the import's, whatever a line holds.
bool IsUserStamp(const std::string& column) {
  return column == kUserIdColumn || column == kUserNameColumn;
}

}  // namespace

CdSysDBImportRows::CdSysDBImportRows(CdDBConnection* connection, const char* prefix,
                                     const char* table_id, std::string user_id,
                                     std::string user_name, int batch_lines)
    : connection_(connection),
      prefix_(prefix == nullptr ? "" : prefix),
      table_id_(table_id == nullptr ? "" : table_id),
      user_id_(std::move(user_id)),
      user_name_(std::move(user_name)),
      batch_lines_(batch_lines < 1 ? 1 : batch_lines),
      rows_(prefix, connection->Dialect(), nullptr, table_id) {}

int CdSysDBImportRows::SaveLine(const CdSysDBImportLine& line, long line_number,
                                long* failed_line) {
  *failed_line = 0;
  if (rows_.GetTableName().empty()) {
    *failed_line = line_number;
    return kCdDBErrNothing;
  }
  if (IsNewRow(line.id)) {
    std::vector<std::string> columns = ColumnsOf(line.values);
    // One statement writes a batch: a line of other columns starts a new one.
    if (!waiting_.empty() && columns != waiting_columns_) {
      const int rc = WriteWaiting(failed_line);
      if (rc != 0) return rc;
    }
    waiting_columns_ = std::move(columns);
    waiting_.push_back(Waiting{line_number, line.values});
    for (const CdSysDBImportValue& value : line.values) waiting_bytes_ += value.text.size();
    if (static_cast<long>(waiting_.size()) < batch_lines_ && waiting_bytes_ < kMaxWaitingBytes) {
      return 0;
    }
    return WriteWaiting(failed_line);
  }
  // The rows of the lines before are written first, so that a failure keeps their order.
  int rc = WriteWaiting(failed_line);
  if (rc != 0) return rc;
  rc = WriteRow(line);
  if (rc != 0) {
    *failed_line = line_number;
    return rc;
  }
  return Written(1);
}

int CdSysDBImportRows::Flush(long* failed_line) {
  *failed_line = 0;
  return WriteWaiting(failed_line);
}

int CdSysDBImportRows::Finish(long* failed_line) {
  *failed_line = 0;
  const int rc = WriteWaiting(failed_line);
  // The lines before a failing one stay saved.
  const int committed = connection_->Commit();
  uncommitted_ = 0;
  return rc != 0 ? rc : committed;
}

int CdSysDBImportRows::WriteRow(const CdSysDBImportLine& line) {
  std::string now;
  int rc = CdSysDB::NowText(&now);
  if (rc != 0) return rc;
  rows_.ClearValues();
  for (const CdSysDBImportValue& value : line.values) {
    if (IsUserStamp(value.column)) continue;
    rc = rows_.SetStrValue(value.column.c_str(), value.null ? nullptr : value.text.c_str());
    if (rc != 0) return rc;
  }
  rc = rows_.SetStrValue(kUserIdColumn, user_id_.c_str());
  if (rc == 0) rc = rows_.SetStrValue(kUserNameColumn, user_name_.c_str());
  if (rc == 0) rc = rows_.SetStrValue("UPDATE_DATE", now.c_str());
  if (rc != 0) return rc;
  if (!IsNewRow(line.id)) return rows_.ModifyRecord(connection_, nullptr, line.id.c_str());
  rc = rows_.SetStrValue("REGIST_DATE", now.c_str());
  if (rc != 0) return rc;
  // The id allocation before the insert may stay when the insert fails: it only skips an id.
  return rows_.AddRecord(connection_, table_id_.c_str(), true, nullptr, nullptr);
}

int CdSysDBImportRows::WriteWaiting(long* failed_line) {
  if (waiting_.empty()) return 0;
  std::vector<Waiting> waiting;
  waiting.swap(waiting_);
  waiting_bytes_ = 0;
  // A failed batch may leave the transaction unusable (PostgreSQL), so the batch starts a
  // transaction of its own that can be rolled back without losing a saved line.
  int rc = 0;
  if (uncommitted_ > 0) {
    rc = connection_->Commit();
    uncommitted_ = 0;
  }
  size_t row = 0;
  if (rc == 0) {
    rc = CdSysDBAddRows(connection_, prefix_.c_str(), table_id_.c_str(), waiting_columns_,
                        static_cast<long>(waiting.size()),
                        [&](const std::string& /*id*/, const char** values) {
                          size_t at = 0;
                          for (const CdSysDBImportValue& value : waiting[row].values) {
                            if (!IsUserStamp(value.column))
                              values[at++] = value.null ? nullptr : value.text.c_str();
                          }
                          values[at++] = user_id_.c_str();
                          values[at] = user_name_.c_str();
                          ++row;
                        });
    if (rc == 0) return Written(static_cast<long>(waiting.size()));
    rc = connection_->Rollback();
  }
  if (rc != 0) {
    *failed_line = waiting.front().line_number;
    return rc;
  }
  // Row by row, the lines before the failing one stay.
  for (const Waiting& line : waiting) {
    rc = WriteRow(CdSysDBImportLine{"", line.values});
    if (rc == 0) rc = Written(1);
    if (rc != 0) {
      *failed_line = line.line_number;
      return rc;
    }
  }
  return 0;
}

int CdSysDBImportRows::Written(long lines) {
  saved_lines_ += lines;
  uncommitted_ += lines;
  if (uncommitted_ < batch_lines_) return 0;
  uncommitted_ = 0;
  return connection_->Commit();
}

std::vector<std::string> CdSysDBImportRows::ColumnsOf(
    const std::vector<CdSysDBImportValue>& values) const {
  std::vector<std::string> columns;
  for (const CdSysDBImportValue& value : values) {
    if (!IsUserStamp(value.column)) columns.push_back(value.column);
  }
  columns.push_back(kUserIdColumn);
  columns.push_back(kUserNameColumn);
  return columns;
}
