#include "cddb/CdSysDBImportRows.h"

#include "cddb/CdDBStatus.h"

namespace {

bool IsNewRow(const std::string& id) { return id.empty() || id == "0"; }

}  // namespace

CdSysDBImportRows::CdSysDBImportRows(CdDBConnection* connection, const char* prefix,
                                     const char* table_id, std::string user_id,
                                     std::string user_name, int batch_lines)
    : connection_(connection),
      table_id_(table_id == nullptr ? "" : table_id),
      user_id_(std::move(user_id)),
      user_name_(std::move(user_name)),
      batch_lines_(batch_lines < 1 ? 1 : batch_lines),
      rows_(prefix, connection->Dialect(), nullptr, table_id) {}

int CdSysDBImportRows::SaveLine(const CdSysDBImportLine& line, std::string* saved_id) {
  if (saved_id != nullptr) saved_id->clear();
  if (rows_.GetTableName().empty()) return kCdDBErrNothing;
  const int rc = WriteRow(line, saved_id);
  if (rc != 0) {
    if (saved_id != nullptr) saved_id->clear();
    return rc;
  }
  ++saved_lines_;
  if (++uncommitted_ >= batch_lines_) return Finish();
  return 0;
}

int CdSysDBImportRows::WriteRow(const CdSysDBImportLine& line, std::string* saved_id) {
  std::string now;
  int rc = CdSysDB::NowText(&now);
  if (rc != 0) return rc;
  rows_.ClearValues();
  for (const auto& [column, value] : line.values) {
    rc = rows_.SetStrValue(column.c_str(), value.c_str());
    if (rc != 0) return rc;
  }
  rc = rows_.SetStrValue("UPDATE_USER_ID", user_id_.c_str());
  if (rc == 0) rc = rows_.SetStrValue("UPDATE_USER_NM", user_name_.c_str());
  if (rc == 0) rc = rows_.SetStrValue("UPDATE_DATE", now.c_str());
  if (rc != 0) return rc;
  if (!IsNewRow(line.id)) {
    rc = rows_.ModifyRecord(connection_, nullptr, line.id.c_str());
    if (rc == 0 && saved_id != nullptr) *saved_id = line.id;
    return rc;
  }
  rc = rows_.SetStrValue("REGIST_DATE", now.c_str());
  if (rc != 0) return rc;
  // The id allocation before the insert may stay when the insert fails: it only skips an id.
  return rows_.AddRecord(connection_, table_id_.c_str(), true, saved_id, nullptr);
}

int CdSysDBImportRows::Finish() {
  uncommitted_ = 0;
  return connection_->Commit();
}
