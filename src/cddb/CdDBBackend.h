#ifndef QVO_CDDB_CDDBBACKEND_H_
#define QVO_CDDB_CDDBBACKEND_H_

#include <memory>

#include "cddb/CdDBConnection.h"
#include "cddb/CdDBDialect.h"

// One database backend of the "dbdriver" setting: its name, how its connections are made
// and its SQL dialect.
struct CdDBBackend {
  const char* driver;  // the "dbdriver" value: "sqlite" or "postgresql"
  // True when the database is a file of the installation: no server, user or password.
  bool embedded;
  // A new connection, not yet open; null when memory runs out.
  std::unique_ptr<CdDBConnection> (*make_connection)(const CdDBConnectionSettings& settings);
  const CdDBDialect& (*dialect)();
};

// The backends, the default one first; kCdDBBackendCount of them.
inline constexpr int kCdDBBackendCount = 2;
extern const CdDBBackend kCdDBBackends[kCdDBBackendCount];

// The backend of a "dbdriver" value (null or empty: the default); null for any other value.
const CdDBBackend* CdDBFindBackend(const char* driver);

#endif  // QVO_CDDB_CDDBBACKEND_H_
