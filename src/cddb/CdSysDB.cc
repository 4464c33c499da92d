/*
 * Adds the allocation of dictionary object ids, one sequence per table kind, to CdDB table access.
 * NextSysId reads the kind's LAST_ID row under the dialect's update lock and derives the next id
 * through NextIdFromRow. StoreLastSysId writes an id back, updating the row when it existed and
 * inserting it otherwise. AllocateSysId and AllocateSysIds run that read and then that write, so
 * the lock taken by the read covers the write in the same transaction. The other helpers build
 * WHERE text from id lists, give the current time as text and set optional text columns.
 */
#include "cddb/CdSysDB.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysTables.h"
#include "nu/NUDate.h"

CdSysDB::CdSysDB(const char* prefix, const CdDBDialect& dialect) : CdDB(prefix, dialect) {}

CdSysDB::~CdSysDB() = default;

// Both are checked as ids before table_kind is pasted into the UPDATE condition.
int CdSysDB::StoreLastSysId(CdDBConnection* connection, const char* table_kind, const char* id,
                            bool row_exists) {
  if (connection == nullptr) return kCdDBErrArgument;
  int rc = CdDBCheckId(table_kind);
  if (rc != 0) return rc;
  rc = CdDBCheckId(id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    // A separate CdDB on the last-id table does the write, so this object's table name and values
    // are not touched.
    CdDB ids(GetPrefix().c_str(), Dialect());
    ids.SetTableName((GetPrefix() + kCdSysTableLastIdSys).c_str());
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

int CdSysDB::NextSysId(CdDBConnection* connection, const char* table_kind, std::string* id,
                       bool* exists) const {
  const CdDBDialect& dialect = Dialect();
  // The row is read for update, as for row ids: two runs creating tables at once must not
  // both take the same id.
  std::string sql = "SELECT LAST_ID FROM " + GetPrefix() + kCdSysTableLastIdSys +
                    dialect.UpdateLockHint() + " WHERE TABLE_KIND='" + table_kind + "'" +
                    dialect.UpdateLockClause();
  // table_kind is pasted into the SQL here; callers check it with CdDBCheckId first.
  return NextIdFromRow(connection, sql, GetPrefix() + "TM_LASTID_SYS:" + table_kind, id, exists);
}

int CdSysDB::AllocateSysId(CdDBConnection* connection, const char* table_kind, std::string* id,
                           bool store) {
  if (connection == nullptr || id == nullptr) return kCdDBErrArgument;
  // Cleared first and filled only after the optional store succeeds, so *id stays empty on any
  // failure.
  id->clear();
  int rc = CdDBCheckId(table_kind);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string candidate;
    bool exists = false;
    int rc = NextSysId(connection, table_kind, &candidate, &exists);
    if (rc != 0) return rc;
    // Without store nothing is written; exists tells StoreLastSysId whether to UPDATE the kind's
    // row or INSERT it.
    if (store) {
      rc = StoreLastSysId(connection, table_kind, candidate.c_str(), exists);
      if (rc != 0) return rc;
    }
    *id = candidate;
    return kCdDBOk;
  });
}

int CdSysDB::AllocateSysIds(CdDBConnection* connection, const char* table_kind, int count,
                            std::vector<std::string>* ids) {
  if (connection == nullptr || ids == nullptr || count < 1) return kCdDBErrArgument;
  ids->clear();
  int rc = CdDBCheckId(table_kind);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::vector<std::string> block(1);
    bool exists = false;
    int rc = NextSysId(connection, table_kind, &block[0], &exists);
    if (rc != 0) return rc;
    while (static_cast<int>(block.size()) < count) {
      std::string next;
      // Each further id is derived from the one before instead of being read again, so the whole
      // block needs only the one locked read.
      NextId(block.back().c_str(), &next);
      // The first id has the full width: one that grows a digit is past the limit.
      if (next.size() > block[0].size()) return kCdDBErrIdTooLong;
      block.push_back(next);
    }
    // Only the block's last id is stored; when an earlier step fails nothing is written and *ids
    // stays empty.
    rc = StoreLastSysId(connection, table_kind, block.back().c_str(), exists);
    if (rc != 0) return rc;
    *ids = std::move(block);
    return kCdDBOk;
  });
}

int CdSysDB::BuildIdListWhere(const char* column, const char* ids, std::string* where) {
  if (where == nullptr || column == nullptr) return kCdDBErrArgument;
  where->clear();
  int rc = CdDBCheckIdList(ids);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    // Example: column "ID" with "'a','b'" gives "ID IN('a','b')", and with "a" gives "ID='a'"; a
    // list is used as given, so its entries must carry their own quotes.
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
  // Any failure of Now is reported as kCdDBErrArgument, with *out left empty.
  if (rc != 0) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    *out = now.CStr();
    return kCdDBOk;
  });
}

int CdSysDBSetGivenTexts(CdDB* db,
                         std::initializer_list<std::pair<const char*, const char*>> columns) {
  for (const auto& [column, text] : columns) {
    // Null texts are skipped, so those columns keep any value set before; the first failing column
    // stops the loop with the earlier ones already set.
    if (text == nullptr) continue;
    int rc = db->SetStrValue(column, text);
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}
