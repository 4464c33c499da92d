#ifndef QVO_CDDB_CDSYSDBUSERTABLECOPY_H_
#define QVO_CDDB_CDSYSDBUSERTABLECOPY_H_

#include <cstddef>
#include <string>

#include "cddb/CdDBConnection.h"

// The data table (or an attachment table) of a copied table could not be created.
inline constexpr int kCdDBErrCopyDataTable = -1031;

// The longest name of a copied table, in bytes.
inline constexpr size_t kCdSysDBCopyNameLimit = 64;

// What a copy of a user table takes besides its columns.
enum class CdSysDBCopyMode {
  kRightsForAll,  // the rights for all users and every view
  kEveryRight,    // the rights for all users, groups and users, and every view
  // no rights at all, and only the base, import and default views: the base view keeps the
  // columns with a positive COLSEQNO, the import view none
  kDefinitionOnly,
};

// The copy mode of a request's choice: "1" kEveryRight, "2" kDefinitionOnly, anything else
// (null too) kRightsForAll.
CdSysDBCopyMode CdSysDBCopyModeOf(const char* choice);

// The name of a copy: header followed by the source name, cut to kCdSysDBCopyNameLimit bytes
// without ending inside a Shift_JIS two-byte character. Null texts are empty.
std::string CdSysDBCopyName(const char* header, const char* source_name);

// Copies the user table source_id (KIND "01") inside the connection's transaction: a stopped
// table (STATUS "0", KIND "01", empty NOTE) named CdSysDBCopyName(name_header, its NAME), its
// column dictionary rows, the access rows and views (with their view columns and, for saved
// search views, their conditions) that the mode keeps, each view's statement naming the new
// data table, and the data table with its constraints, sort indexes and row counter, and the
// attachment tables of its attachment columns. No data rows are copied. *new_id gets the new
// table id (empty on failure). -1108 / -1109 for a source id too long / not letters and
// digits, -1106 when it names no user table, -1031 when the data table or an attachment table
// cannot be created, -1099 for a null argument. A failure may leave earlier steps done: the
// caller rolls back.
[[nodiscard]] int CdSysDBCopyUserTable(CdDBConnection* connection, const char* prefix,
                                       const char* source_id, const char* name_header,
                                       CdSysDBCopyMode mode, std::string* new_id);

#endif  // QVO_CDDB_CDSYSDBUSERTABLECOPY_H_
