#ifndef QVO_CDDB_CDSYSDBTABLEACCESS_H_
#define QVO_CDDB_CDSYSDBTABLEACCESS_H_

#include <string>
#include <vector>

#include "cddb/CdDBConnection.h"

// Whom an access entry of a user table names.
enum class CdSysDBAccessHolder { kAllUsers, kGroup, kUser };

// One entry of a user table's rights: all users (id unused), a group or a user, with its
// access kind (the bits of cddb/CdDBRight.h).
struct CdSysDBAccessEntry {
  CdSysDBAccessHolder holder;
  std::string id;
  int kind;
};

// Reads the rights of one user table from the access tables of this prefix ("TM_ACCA_DB",
// "TM_ACCG_DB", "TM_ACCU_DB") into *entries: the entry for all users first when there is one,
// then the groups and then the users, each ordered by id; several rows of one holder give one
// entry with their kinds joined bit by bit.
// -1108 / -1109 for a table id that is too long / not safe, -1099 for a null argument;
// *entries is empty on failure.
[[nodiscard]] int CdSysDBLoadTableAccess(CdDBConnection* connection, const char* prefix,
                                         const char* table_id,
                                         std::vector<CdSysDBAccessEntry>* entries);

// Replaces every right of one user table (KIND "01") by the entries, in the connection's
// transaction, which the caller commits, or rolls back on a failure. Saves of the same table
// wait for each other from the first statement to the end of their transactions, so two
// saves at once end with the entries of one of them, never a mix. Every id is checked before
// any statement: -1108 / -1109 for an id that is too long / not safe, -1099 for a kind
// outside 0 to 31, a group or user entry without an id or a null argument; -1106 when the
// id names no user table.
[[nodiscard]] int CdSysDBSaveTableAccess(CdDBConnection* connection, const char* prefix,
                                         const char* table_id,
                                         const std::vector<CdSysDBAccessEntry>& entries);

#endif  // QVO_CDDB_CDSYSDBTABLEACCESS_H_
