#ifndef QVO_BENCH_BENCHCONNECT_H_
#define QVO_BENCH_BENCHCONNECT_H_

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cddb/CdDBConnection.h"

// The connections of the database benchmarks: SQLite on a file of the benchmark, PostgreSQL
// on the server that scripts/with-postgres.sh starts and names in the environment.

inline std::string BenchEnv(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? "" : value;
}

inline bool BenchPgConfigured() { return !BenchEnv("QVO_TEST_PG_HOST").empty(); }

inline int BenchConnect(const std::string& driver, const std::string& sqlite_path,
                        CdDBAccess access, std::unique_ptr<CdDBConnection>* connection) {
  int rc = CdDBCreateConnection(driver.c_str(), CdDBConnectionSettings{}, connection);
  if (rc != 0) return rc;
  if (driver == "sqlite") return (*connection)->Open("", "", "", sqlite_path.c_str(), 0, access);
  std::string server = BenchEnv("QVO_TEST_PG_HOST") + ":" + BenchEnv("QVO_TEST_PG_PORT");
  return (*connection)
      ->Open(BenchEnv("QVO_TEST_PG_USER").c_str(), BenchEnv("QVO_TEST_PG_PASSWORD").c_str(),
             server.c_str(), BenchEnv("QVO_TEST_PG_DBNAME").c_str(), 0, access);
}

// The main of a database benchmark: registers the benchmarks of SQLite, and of PostgreSQL
// when the run has a server, and runs them.
inline int BenchRunForBackends(int argc, char** argv,
                               void (*register_backend)(const std::string& driver)) {
  register_backend("sqlite");
  if (BenchPgConfigured()) {
    register_backend("postgresql");
  } else {
    fprintf(stderr, "PostgreSQL skipped: run under scripts/with-postgres.sh\n");
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#endif  // QVO_BENCH_BENCHCONNECT_H_
