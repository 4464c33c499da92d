/*
 * Reads and replaces the rights of one user table, kept in three access tables: one for all users,
 * one for groups, one for users. Loading walks the three in that order through
 * CdDBAcc::SelectAccess and merges rows of one assign id into one entry. Saving checks every input
 * first, takes a key lock where the dialect has one, confirms that the id is a user table, removes
 * the table's rows from all three access tables and adds one row per entry.
 */
#include "cddb/CdSysDBTableAccess.h"

#include <algorithm>
#include <cstdlib>

#include "cddb/CdDBAcc.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBTable.h"
#include "cddb/CdSysTables.h"

namespace {

// Highest kind accepted; 31 is the five lowest bits all set.
constexpr int kMaxKind = 31;

// Maps a holder to its access table suffix; the caller puts the prefix in front.
const char* HolderTable(CdSysDBAccessHolder holder) {
  switch (holder) {
    case CdSysDBAccessHolder::kAllUsers:
      return kCdSysTableAccAllDb;
    case CdSysDBAccessHolder::kGroup:
      return kCdSysTableAccGroupDb;
    case CdSysDBAccessHolder::kUser:
      return kCdSysTableAccUserDb;
  }
  // Reached only for a value outside the enum's three members.
  return kCdSysTableAccUserDb;
}

// An all-users entry carries no id, so its id is not checked.
int CheckEntry(const CdSysDBAccessEntry& entry) {
  if (entry.kind < 0 || entry.kind > kMaxKind) return kCdDBErrArgument;
  if (entry.holder == CdSysDBAccessHolder::kAllUsers) return kCdDBOk;
  if (entry.id.empty()) return kCdDBErrArgument;
  return CdDBCheckId(entry.id.c_str());
}

// Appends the entries of one access table, one per assign id with the kinds of its rows
// joined bit by bit, as the rights are read.
int LoadHolders(CdDBConnection* connection, const char* prefix, const char* table_id,
                CdSysDBAccessHolder holder, std::vector<CdSysDBAccessEntry>* entries) {
  // Dialect taken from the connection, so callers pass no dialect of their own.
  CdDBAcc access(prefix, connection->Dialect());
  const std::string table = std::string(prefix) + HolderTable(holder);
  int rc = access.SelectAccess(connection, table.c_str(), 0, nullptr, table_id, false);
  if (rc != 0) return rc;
  std::vector<CdSysDBAccessEntry> found;
  for (int row = 1; row <= access.GetRowCount(); ++row) {
    const char* assign_id = nullptr;
    const char* kind = nullptr;
    // A row without ACCKIND fails the whole load rather than being skipped.
    if (access.GetValueByName(row, "ACCKIND", &kind) != 1) return kCdDBErrNoColumn;
    if (holder != CdSysDBAccessHolder::kAllUsers &&
        (access.GetValueByName(row, "ASSIGN_ID", &assign_id) != 1 || CdDBIsEmptyText(assign_id))) {
      continue;
    }
    const std::string id = assign_id != nullptr ? assign_id : "";
    // Non-numeric kinds count as 0.
    const int value = kind != nullptr ? atoi(kind) : 0;
    auto same = found.begin();
    while (same != found.end() && same->id != id) ++same;
    if (same == found.end()) {
      found.push_back({holder, id, value});
    } else {
      // Kinds of one id are joined by OR: rows with kinds 1 and 4 give one entry with kind 5.
      same->kind |= value;
    }
  }
  // Stable, so equal ids keep the order of the rows; all-users rows share the id "" and so give at
  // most one entry.
  std::stable_sort(
      found.begin(), found.end(),
      [](const CdSysDBAccessEntry& a, const CdSysDBAccessEntry& b) { return a.id < b.id; });
  entries->insert(entries->end(), found.begin(), found.end());
  return kCdDBOk;
}

}  // namespace

int CdSysDBLoadTableAccess(CdDBConnection* connection, const char* prefix, const char* table_id,
                           std::vector<CdSysDBAccessEntry>* entries) {
  if (entries == nullptr) return kCdDBErrArgument;
  // Emptied before the other arguments are checked, so it is empty on their failures too.
  entries->clear();
  if (connection == nullptr || prefix == nullptr) return kCdDBErrArgument;
  int rc = CdDBCheckId(table_id);
  if (rc != 0) return rc;
  rc = CdDBGuarded([&] {
    for (CdSysDBAccessHolder holder : {CdSysDBAccessHolder::kAllUsers, CdSysDBAccessHolder::kGroup,
                                       CdSysDBAccessHolder::kUser}) {
      const int rc = LoadHolders(connection, prefix, table_id, holder, entries);
      if (rc != 0) return rc;
    }
    return kCdDBOk;
  });
  // Drops entries that earlier holders had already appended.
  if (rc != 0) entries->clear();
  return rc;
}

int CdSysDBSaveTableAccess(CdDBConnection* connection, const char* prefix, const char* table_id,
                           const std::vector<CdSysDBAccessEntry>& entries) {
  if (connection == nullptr || prefix == nullptr) return kCdDBErrArgument;
  int rc = CdDBCheckId(table_id);
  // Every entry is checked before any statement; the first failing check decides the status.
  for (size_t i = 0; rc == 0 && i < entries.size(); ++i) rc = CheckEntry(entries[i]);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    // Rows that do not exist yet cannot be locked: a key of the table makes a second save
    // wait until the first one ends, and then delete what the first one wrote. SQLite's
    // write transaction already runs alone and gives no statement.
    std::string key_lock;
    // The lock key is prefix + "TM_ACC:" + the table id, so only saves of the same table wait for
    // each other.
    connection->Dialect().KeyLockStatement((std::string(prefix) + "TM_ACC:" + table_id).c_str(),
                                           &key_lock);
    int rc = key_lock.empty() ? kCdDBOk
                              : connection->Execute(key_lock.c_str(), nullptr, nullptr, nullptr, 0);
    if (rc != 0) return rc;
    CdSysDBTable tables(prefix, connection->Dialect());
    rc = tables.LoadUserTable(connection, table_id);
    if (rc != 0) return rc;
    // Zero rows means the id is unknown or not a user table.
    if (tables.GetRowCount() != 1) return kCdDBErrNoSuchRow;
    CdDBAcc access(prefix, connection->Dialect());
    // All three tables are cleared for this table, including those that get no new entry.
    for (CdSysDBAccessHolder holder : {CdSysDBAccessHolder::kAllUsers, CdSysDBAccessHolder::kGroup,
                                       CdSysDBAccessHolder::kUser}) {
      const std::string table = std::string(prefix) + HolderTable(holder);
      rc = access.RemoveAccess(connection, table.c_str(), nullptr, table_id);
      if (rc != 0) return rc;
    }
    for (const CdSysDBAccessEntry& entry : entries) {
      const std::string table = std::string(prefix) + HolderTable(entry.holder);
      const char* assign_id =
          entry.holder == CdSysDBAccessHolder::kAllUsers ? kCdSysAccAllUsersId : entry.id.c_str();
      // One row per entry, in the order of entries.
      rc = access.AddAccess(connection, table.c_str(), entry.kind, assign_id, table_id);
      if (rc != 0) return rc;
    }
    return kCdDBOk;
  });
}
