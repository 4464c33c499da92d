/*
 * Maps a "dbdriver" value to its backend entry, which pairs a factory for a not yet open
 * connection of that backend's class with its dialect. A null or empty value gives the first
 * entry.
 */
#include "cddb/CdDBBackend.h"

#include <cstring>
#include <new>

#include "cddb/CdDBConnection_PG.h"
#include "cddb/CdDBConnection_SQLite.h"

namespace {

template <typename Connection>
std::unique_ptr<CdDBConnection> Make(const CdDBConnectionSettings& settings) {
  // The nothrow new yields null when memory runs out, which CdDBCreateConnection reports as -1102.
  return std::unique_ptr<CdDBConnection>(new (std::nothrow) Connection(settings));
}

}  // namespace

const CdDBBackend kCdDBBackends[kCdDBBackendCount] = {
    {"sqlite", true, &Make<CdDBConnection_SQLite>, &CdDBSQLiteDialect},
    {"postgresql", false, &Make<CdDBConnection_PG>, &CdDBPGDialect},
};

const CdDBBackend* CdDBFindBackend(const char* driver) {
  if (driver == nullptr || driver[0] == '\0') return &kCdDBBackends[0];
  for (const CdDBBackend& backend : kCdDBBackends) {
    if (strcmp(driver, backend.driver) == 0) return &backend;
  }
  return nullptr;
}
