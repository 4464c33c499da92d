/*
 * Builds SQL WHERE fragments for view searches. CdViewAppendCondition checks the column name and
 * type, then hands the values to the column type's own AppendCondition. CdViewRestrictToIds adds
 * an ID list to an existing condition. Names and ids are checked before any of them becomes SQL
 * text.
 */
#include "cddb/CdViewCondition.h"

#include <cstring>
#include <new>
#include <string>

#include "cddb/CdColumn.h"
#include "cddb/CdColumnType.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "nu/NUSjis.h"

namespace {

// Only the names the dictionary gives its columns may stand in the condition.
bool IsPhysicalColumnName(const char* column) {
  std::string name;
  // The fixed columns come first: a name passes if it equals the physical name of any id from
  // kCdColumnIdSeqno to kCdColumnIdId.
  for (long id = kCdColumnIdSeqno; id <= kCdColumnIdId; ++id) {
    if (CdColumnPhysicalName(id, &name) == 0 && name == column) return true;
  }
  int id = 0;
  // A "COL" name passes only if its number maps back to exactly the same text, so any other
  // spelling of that number is refused.
  return strncmp(column, "COL", 3) == 0 && CdColumnParseInt(column + 3, &id) == 0 &&
         CdColumnPhysicalName(id, &name) == 0 && name == column;
}

}  // namespace

int CdViewAppendCondition(const CdDBDialect& dialect, const char* column, const char* value,
                          const char* value2, const char* column_type, bool like, int mode,
                          std::string* out) {
  int rc = kCdDBOk;
  int type = 0;
  if (column == nullptr || column_type == nullptr || out == nullptr) {
    rc = kCdDBErrArgument;
  } else if (!IsPhysicalColumnName(column)) {
    rc = kCdDBErrIdUnsafe;
  } else if (CdColumnParseInt(column_type, &type) != 0) {
    rc = kCdDBErrColumnType;
  } else {
    try {
      std::string sql;
      const CdColumnType* column_type_object = CdFindColumnType(type);
      const bool compares_text = column_type_object != nullptr &&
                                 (column_type_object->Compare() == CdColumnCompare::kText ||
                                  column_type_object->Compare() == CdColumnCompare::kChoices);
      if (column_type_object == nullptr) {
        rc = kCdDBErrColumnType;
      } else if (compares_text && (!NUSjisIsWellFormed(value) || !NUSjisIsWellFormed(value2))) {
        // A database that checks its encoding refuses the whole statement for such a value;
        // on every backend it matches nothing instead.
        sql = "1=0";
      } else {
        rc = column_type_object->AppendCondition(dialect, column, value, value2, like, mode, &sql);
      }
      // A failing status from the type's AppendCondition leaves *out untouched; only a successful
      // fragment is appended.
      if (rc == 0) *out += sql;
    } catch (const std::bad_alloc&) {
      rc = kCdDBErrNoMemory;
    }
  }
  if (rc != 0) SetLastDBError(rc);
  return rc;
}

int CdViewRestrictToIds(const std::vector<std::string>& ids, std::string* condition) {
  if (condition == nullptr || ids.empty()) return kCdDBErrArgument;
  // Every id is checked before the guarded build, so a bad id returns with *condition unchanged.
  for (const std::string& id : ids) {
    const int rc = CdDBCheckId(id.c_str());
    if (rc != 0) return rc;
  }
  return CdDBGuarded([&] {
    std::string in;
    for (const std::string& id : ids) in += (in.empty() ? "'" : ",'") + id + "'";
    *condition = (condition->empty() ? "" : "(" + *condition + ") and ") + "ID in (" + in + ")";
    return kCdDBOk;
  });
}
