/*
 * Supplies the fragments a dialect may keep (a plain ADD CONSTRAINT UNIQUE, no range prefix) and
 * finds a driver's dialect through its backend.
 */
#include "cddb/CdDBDialect.h"

#include "cddb/CdDBBackend.h"

void CdDBDialect::AddUniqueStatement(const char* table, const char* column, const char* name,
                                     std::string* out) const {
  *out =
      std::string("alter table ") + table + " add constraint " + name + " unique (" + column + ")";
}

const char* CdDBDialect::RangeColumnPrefix() const { return ""; }

const CdDBDialect* CdDBDialectFor(const char* driver) {
  // A driver with no backend gives a null dialect.
  const CdDBBackend* backend = CdDBFindBackend(driver);
  return backend == nullptr ? nullptr : &backend->dialect();
}
