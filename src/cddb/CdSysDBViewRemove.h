#ifndef QVO_CDDB_CDSYSDBVIEWREMOVE_H_
#define QVO_CDDB_CDSYSDBVIEWREMOVE_H_

#include "cddb/CdDBConnection.h"

// Deletes one view with everything that hangs on it: its shared and personal view columns,
// its conditions and the view row itself. The id is checked before any statement (-1108
// longer than 12 characters, -1109 not safe); -1099 for a null connection, prefix or id.
// A failure may leave earlier steps done: the caller rolls back.
[[nodiscard]] int CdSysDBRemoveView(CdDBConnection* connection, const char* prefix,
                                    const char* view_id);

#endif  // QVO_CDDB_CDSYSDBVIEWREMOVE_H_
