#include "cddb/CdSysDB.h"

#include <cstring>
#include <new>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "nu/NUDate.h"

namespace {

constexpr size_t kIdLength = 12;

}  // namespace

CdSysDB::CdSysDB(const char* prefix, const CdDBDialect& dialect) : CdDB(prefix, dialect) {}

CdSysDB::~CdSysDB() = default;

int CdSysDB::StoreLastSysId(CdDBConnection* connection, const char* table_kind, const char* id,
                            bool row_exists) {
  if (connection == nullptr) return kCdDBErrArgument;
  int rc = CdDBCheckId(table_kind);
  if (rc != 0) return rc;
  rc = CdDBCheckId(id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    CdDB ids(GetPrefix().c_str(), Dialect());
    ids.SetTableName((GetPrefix() + "TM_LASTID_SYS").c_str());
    int rc = ids.SetStrValue("LAST_ID", id);
    if (rc != 0) return rc;
    if (row_exists) {
      std::string where = std::string("TABLE_KIND='") + table_kind + "'";
      return ids.Update(connection, where.c_str());
    }
    rc = ids.SetStrValue("TABLE_KIND", table_kind);
    if (rc != 0) return rc;
    return ids.Insert(connection, nullptr, nullptr);
  });
}

int CdSysDB::AllocateSysId(CdDBConnection* connection, const char* table_kind, std::string* id,
                           bool store) {
  if (connection == nullptr || id == nullptr) return kCdDBErrArgument;
  id->clear();
  int rc = CdDBCheckId(table_kind);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string candidate;
    int rc = MakeTimeId(&candidate);
    if (rc != 0) return rc;
    const CdDBDialect& dialect = Dialect();
    // The row is read for update, as for row ids: two runs creating tables at once must not
    // both take the same id.
    std::string sql = "SELECT LAST_ID FROM " + GetPrefix() + "TM_LASTID_SYS" +
                      dialect.UpdateLockHint() + " WHERE TABLE_KIND='" + table_kind + "'" +
                      dialect.UpdateLockClause();
    CdDB last(GetPrefix().c_str(), dialect);
    last.SetSQL(sql.c_str());
    rc = last.Select(connection, 0, 0);
    if (rc != 0) return rc;
    std::string key_lock;
    dialect.KeyLockStatement((GetPrefix() + "TM_LASTID_SYS:" + table_kind).c_str(), &key_lock);
    if (last.GetRowCount() == 0 && !key_lock.empty()) {
      // Nothing was locked: the first allocations of a kind wait for each other here.
      rc = connection->Execute(key_lock.c_str(), nullptr, nullptr, nullptr, 0);
      if (rc == 0) rc = last.Select(connection, 0, 0);
      if (rc != 0) return rc;
    }
    bool exists = last.GetRowCount() > 0;
    const char* last_id = nullptr;
    if (exists) {
      rc = last.GetValue(1, 0, &last_id);
      if (rc != 0) return rc;
    }
    if (last_id != nullptr && strlen(last_id) >= kIdLength &&
        strcmp(last_id, candidate.c_str()) >= 0) {
      NextId(last_id, &candidate);
    }
    if (candidate.size() > kIdLength) return kCdDBErrIdTooLong;
    if (store) {
      rc = StoreLastSysId(connection, table_kind, candidate.c_str(), exists);
      if (rc != 0) return rc;
    }
    *id = candidate;
    return kCdDBOk;
  });
}

int CdSysDB::BuildIdListWhere(const char* column, const char* ids, std::string* where) {
  if (where == nullptr || column == nullptr) return kCdDBErrArgument;
  where->clear();
  int rc = CdDBCheckIdList(ids);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    if (strchr(ids, ',') != nullptr) {
      *where = std::string(column) + " IN(" + ids + ")";
    } else {
      *where = std::string(column) + "='" + ids + "'";
    }
    return kCdDBOk;
  });
}

int CdSysDB::NowText(std::string* out) {
  if (out == nullptr) return kCdDBErrArgument;
  out->clear();
  NUString now;
  int rc = Now(&now, true);
  if (rc != 0) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    *out = now.CStr();
    return kCdDBOk;
  });
}
