#ifndef QVO_CDDB_CDSYSDBSAVETABLEDEF_H_
#define QVO_CDDB_CDSYSDBSAVETABLEDEF_H_

#include <string>
#include <vector>

#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDBDuplicateValues.h"
#include "cddb/CdSysDBTableDef.h"

// How many of the values that keep a unique constraint away a refusal lists.
inline constexpr int kCdSysDBListedDuplicates = 20;

// Writes an edited table definition to the database: the one way columns of a user table are
// added, changed, dropped and ordered. Every step runs in the connection's transaction, which
// the caller commits, or rolls back on a failure: both backends then undo the dictionary rows
// together with the data table's DDL.
//
// - Columns marked kCdColumnToAdd get a column dictionary row (under their COLUMN_ID when they
//   have one of 1 or more, else the next free one, which is written back into the definition
//   with its TABLE_ID and NAME_A), one view column each after the present ones in the table's
//   base and default views (list flag: the matching entry of new_colviews, "1" when there is
//   none), and their data columns and attachment tables (CdSysDBTableDef::ApplyChanges).
// - Columns marked kCdColumnToDrop lose their dictionary row, their shared and personal view
//   columns, the view conditions on them, their data column and attachment table.
// - The other user columns (COLUMN_ID 1 or more) must be in the dictionary (-1106 otherwise)
//   with the same COLUMN_TYPE and COLUMN_LEN (-1099 otherwise: the data column keeps its
//   type); a row whose other fields differ is updated. A unique flag newly set makes the data
//   column unique, one cleared drops its constraint.
// - The SEQNO of each kept user column is its place among them in the definition (1, 2, ...).
//
// When values of an existing column occur more than once, setting its unique flag writes
// nothing and gives -1111 (also recorded as the last database error) with up to
// kCdSysDBListedDuplicates of those values in *duplicates (may be null; emptied first). -1106
// when the table is not in the dictionary; -1711 before any data table change for an added
// column of a type without a data column.
[[nodiscard]] int CdSysDBSaveTableDef(CdDBConnection* connection, CdSysDBTableDef* def,
                                      const std::vector<std::string>& new_colviews,
                                      std::vector<CdSysDBDuplicate>* duplicates);

#endif  // QVO_CDDB_CDSYSDBSAVETABLEDEF_H_
