#ifndef QVO_QVOWN_QVOWNTABLEDEFFILE_H_
#define QVO_QVOWN_QVOWNTABLEDEFFILE_H_

#include "cddb/CdSysDBTableDef.h"

// The table definition that the table and column setting screens edit over several requests:
// a work file of the user's temporary directory, "tmp" followed by the definition's name
// (a plain name, such as "cdbtblset_tbl"). Failures are logged.

// Reads the definition into *def (its names made with prefix). -16 when there is no file;
// other file failures and -1099 for a malformed file as returned.
[[nodiscard]] int QVOWnReadTableDef(const char* name, const char* prefix, CdSysDBTableDef* def);
// Writes the definition, replacing the file.
[[nodiscard]] int QVOWnWriteTableDef(const char* name, const CdSysDBTableDef& def);
// Deletes the file; a missing file counts as deleted.
[[nodiscard]] int QVOWnDeleteTableDef(const char* name);

#endif  // QVO_QVOWN_QVOWNTABLEDEFFILE_H_
