#ifndef QVO_QVOCDB_QVOCDBUSERTABLE_H_
#define QVO_QVOCDB_QVOCDBUSERTABLE_H_

#include <string>

class CdDBConnection;

// Reads the dictionary row of a user table that may be used: its NAME into *name. -20018
// (logged) when it cannot be read or is not a user table (the suite's own tables hold logins
// and passwords), -24004 (logged) when it is stopped.
[[nodiscard]] int QVOCdbReadUserTable(CdDBConnection* connection, const std::string& table_id,
                                      std::string* name);

#endif  // QVO_QVOCDB_QVOCDBUSERTABLE_H_
