#include "cddb/CdDBDialect.h"

#include <cstring>

#include "cddb/CdDBConnection_PG.h"
#include "cddb/CdDBConnection_SQLite.h"

void CdDBDialect::AddUniqueStatement(const char* table, const char* column, const char* name,
                                     std::string* out) const {
  *out =
      std::string("alter table ") + table + " add constraint " + name + " unique (" + column + ")";
}

const CdDBDialect* CdDBDialectFor(const char* driver) {
  if (driver == nullptr || driver[0] == '\0' || strcmp(driver, "sqlite") == 0) {
    return &CdDBSQLiteDialect();
  }
  if (strcmp(driver, "postgresql") == 0) return &CdDBPGDialect();
  return nullptr;
}
