/*
 * Keeps each customer's group assignments in step with the comma-separated group list held in its
 * groups column. AddRecord and ModifyRecord first let CdSysDBDynamic write the row, then call
 * SyncByKey. SyncByKey reselects the affected customers into a separate object and hands each
 * customer's ID and list to SyncGroups. SyncGroups parses the list, reads the current assignments,
 * and removes and adds assignment rows until the two agree. ModifyRecord syncs only when the
 * pending UPDATE sets the groups column. SelectCustomersOfGroup joins the assignment table back to
 * the customers.
 */
#include "qvodb/QVOdbCustomer.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBObjAssign.h"
#include "cddb/CdSysTables.h"
#include "qvodb/QVOdbStatus.h"

namespace {

// The group ids of a COL000000015 value: entries joined by ",", blanks around them ignored,
// empty entries and repeats dropped. Each must be an id.
int ParseGroups(const char* groups, std::vector<std::string>* ids) {
  // Cleared first, so after a bad id the caller holds only the ids accepted before it.
  ids->clear();
  std::string list = groups == nullptr ? "" : groups;
  size_t start = 0;
  // The <= lets the text after the last comma be read as an entry; start then passes the size and
  // the loop ends. Example: " 12, 34,,12" gives "12" and "34", and the blank entry and the
  // repeated 12 are dropped. A null or empty list gives no ids.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    size_t first = start;
    size_t last = comma;
    while (first < last && isspace(static_cast<unsigned char>(list[first])) != 0) ++first;
    while (last > first && isspace(static_cast<unsigned char>(list[last - 1])) != 0) --last;
    std::string id = list.substr(first, last - first);
    if (!id.empty() && std::find(ids->begin(), ids->end(), id) == ids->end()) {
      // Each new entry is checked before it is kept, so the first entry that is not an id stops
      // the parse with that status.
      int rc = CdDBCheckId(id.c_str());
      if (rc != 0) return rc;
      ids->push_back(id);
    }
    start = comma + 1;
  }
  return kCdDBOk;
}

// True when an UPDATE statement sets the column: its name followed by "=" outside the
// string literals of the values.
bool SetsColumn(const std::string& update, const char* column) {
  size_t length = strlen(column);
  bool in_literal = false;
  // Each quote flips the literal state, so a doubled quote inside a literal flips it twice and
  // leaves it unchanged. The name is matched without regard to case and must be followed at once
  // by "=".
  for (size_t i = 0; i < update.size(); ++i) {
    if (update[i] == '\'') {
      in_literal = !in_literal;
    } else if (!in_literal && strncasecmp(update.c_str() + i, column, length) == 0 &&
               i + length < update.size() && update[i + length] == '=') {
      return true;
    }
  }
  return false;
}

}  // namespace

QVOdbCustomer::QVOdbCustomer(const char* prefix, const CdDBDialect& dialect)
    : CdSysDBDynamic(prefix, dialect, nullptr, kTableId) {}

QVOdbCustomer::~QVOdbCustomer() = default;

int QVOdbCustomer::AddRecord(CdDBConnection* connection, const char* table_id, bool with_seqno,
                             std::string* id, const char* given_id) {
  // Cleared first, so *id stays empty unless the record is added and its assignments are made.
  if (id != nullptr) id->clear();
  return CdDBGuarded([&] {
    std::string new_id;
    int rc = CdSysDBDynamic::AddRecord(connection, table_id == nullptr ? kTableId : table_id,
                                       with_seqno, &new_id, given_id);
    if (rc != 0) return rc;
    // The new row is reselected with its id as the key value and no key column, to read back its
    // stored groups column.
    rc = SyncByKey(connection, nullptr, new_id.c_str());
    if (rc != 0) return rc;
    if (id != nullptr) *id = new_id;
    return kCdDBOk;
  });
}

int QVOdbCustomer::ModifyRecord(CdDBConnection* connection, const char* key_column,
                                const char* key_value) {
  return CdDBGuarded([&] {
    std::string update;
    // The UPDATE text is built here only to learn whether the groups column is among the values
    // set. If it cannot be built, no sync follows and the base call's result is returned.
    int rc = BuildUpdate(&update, nullptr);
    bool sets_groups = rc == 0 && SetsColumn(update, kGroupsColumn);
    rc = CdSysDBDynamic::ModifyRecord(connection, key_column, key_value);
    // Assignments are left alone when the update fails or does not set the groups column.
    if (rc != 0 || !sets_groups) return rc;
    return SyncByKey(connection, key_column, key_value);
  });
}

int QVOdbCustomer::SyncByKey(CdDBConnection* connection, const char* key_column,
                             const char* key_value) {
  // A separate object on the customer table, so the rows held by this one are not replaced by the
  // reselect.
  CdSysDBDynamic customers(GetPrefix().c_str(), Dialect(), nullptr, kTableId);
  int rc = customers.SelectByKey(connection, key_value, key_column, true);
  if (rc != 0) return rc;
  for (int row = 1; row <= customers.GetFetchedRows(); ++row) {
    const char* customer_id = nullptr;
    const char* groups = nullptr;
    rc = customers.GetValueByName(row, "ID", &customer_id);
    if (rc >= 0) rc = customers.GetValueByName(row, kGroupsColumn, &groups);
    // Only a negative status from either lookup fails the sync.
    if (rc < 0) return rc;
    rc = SyncGroups(connection, customer_id, groups);
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

int QVOdbCustomer::SyncGroups(CdDBConnection* connection, const char* customer_id,
                              const char* groups) {
  std::vector<std::string> wanted;
  // The list is parsed before anything is read or changed, so an entry that is not an id leaves
  // the assignments as they were.
  int rc = ParseGroups(groups, &wanted);
  if (rc != 0) return rc;
  CdSysDBObjAssign assigns(GetPrefix().c_str(), kCdSysTableGroupCustomer, Dialect(), nullptr);
  rc = assigns.SelectIdsOf(connection, customer_id);
  if (rc != 0) return rc;
  std::vector<std::string> current;
  for (int row = 1; row <= assigns.GetFetchedRows(); ++row) {
    const char* group_id = nullptr;
    rc = assigns.GetValue(row, 0, &group_id);
    if (rc != 0) return rc;
    current.emplace_back(group_id == nullptr ? "" : group_id);
  }
  // Example: current 1,2 and wanted 2,3 removes the assignment to 1, then adds 3; the assignment
  // to 2, in both lists, is kept as it is.
  for (const std::string& group_id : current) {
    if (std::find(wanted.begin(), wanted.end(), group_id) != wanted.end()) continue;
    rc = assigns.RemoveAssign(connection, customer_id, group_id.c_str());
    if (rc != 0) return rc;
  }
  // New groups are added in the order they have in the list.
  for (const std::string& group_id : wanted) {
    if (std::find(current.begin(), current.end(), group_id) != current.end()) continue;
    rc = assigns.AddAssign(connection, customer_id, group_id.c_str(), true);
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

int QVOdbCustomer::SelectCustomersOfGroup(CdDBConnection* connection, const char* group_id,
                                          const char* extra_where) {
  // The arguments are checked before the table name, and both before any SQL is built.
  if (connection == nullptr) return kCdDBErrArgument;
  if (group_id == nullptr) return kQVOdbErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  return CdDBGuarded([&] {
    // group_id is bound to the ?. extra_where goes into the text between the join condition and
    // order by a.SEQNO, so it needs its own leading connector such as " and ".
    std::string sql = std::string("select b.ID,b.") + kCdSysCustomerNameColumn + ",b." +
                      kCdSysCustomerGroupsColumn + ",b." + kCdSysCustomerReadingColumn + " from " +
                      GetTableName() + " as b," + GetPrefix() + kCdSysTableGroupCustomer +
                      " as a where a.ID=? and a.ASSIGN_ID=b.ID" +
                      (extra_where == nullptr ? "" : extra_where) + " order by a.SEQNO";
    return SelectBySQL(connection, sql.c_str(), group_id, 0, 0);
  });
}
