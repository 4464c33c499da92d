#ifndef QVO_CDDB_CDSYSDB_H_
#define QVO_CDDB_CDSYSDB_H_

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "cddb/CdDB.h"

// Base of the dictionary classes (tables, columns, views, dynamic records): table access with
// the allocation of dictionary object ids, one sequence per table kind ("1" tables, "2"
// views) kept in prefix + "TM_LASTID_SYS".
class CdSysDB : public CdDB {
 public:
  CdSysDB(const char* prefix, const CdDBDialect& dialect);
  ~CdSysDB() override;

  // Writes the last id of a table kind: an UPDATE of its row when row_exists, else an INSERT.
  // This object's own state is untouched. table_kind and id must be ids (-1099, -1108, -1109).
  [[nodiscard]] virtual int StoreLastSysId(CdDBConnection* connection, const char* table_kind,
                                           const char* id, bool row_exists);
  // Allocates the id of a new dictionary object of a table kind: the time-based id of now, or
  // the last one plus one when that is not older. The kind's row stays locked until the
  // transaction ends, so concurrent runs never get the same id. With store, the new id is
  // written back. -1103 when the id would exceed 12 characters. *id is empty on failure.
  [[nodiscard]] virtual int AllocateSysId(CdDBConnection* connection, const char* table_kind,
                                          std::string* id, bool store);
  // Allocates count consecutive ids of a table kind at once (count 1 or more, else -1099):
  // the first as AllocateSysId gives it, each further one the last plus one, and the last one
  // written back; one lock and one write for the whole block. -1103 when an id would exceed
  // 12 characters. *ids is empty on failure.
  [[nodiscard]] virtual int AllocateSysIds(CdDBConnection* connection, const char* table_kind,
                                           int count, std::vector<std::string>* ids);

  // The where condition of an id list on a column: "COLUMN IN(ids)" when the list holds a ","
  // (each entry must then be one quoted id: "'a','b'"), else "COLUMN='id'". The ids are
  // checked (-1099 null, -1108, -1109); *where is empty on failure.
  [[nodiscard]] static int BuildIdListWhere(const char* column, const char* ids,
                                            std::string* where);
  // The current local time as 14 digits (year to second).
  [[nodiscard]] static int NowText(std::string* out);

 private:
  // The next id of a table kind, its row locked for update; *exists tells whether the kind
  // has a row yet.
  int NextSysId(CdDBConnection* connection, const char* table_kind, std::string* id,
                bool* exists) const;
};

// Sets each column whose text is given (not null) to its escaped and quoted text.
[[nodiscard]] int CdSysDBSetGivenTexts(
    CdDB* db, std::initializer_list<std::pair<const char*, const char*>> columns);

#endif  // QVO_CDDB_CDSYSDB_H_
