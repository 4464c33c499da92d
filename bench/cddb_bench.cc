// The database layer on both backends (PostgreSQL when scripts/with-postgres.sh runs the
// benchmark): 4,000 id allocations with a row inserted under each, by 8 processes at once
// against one process doing all of them; and a paged Select of rows 99,901 to 100,000 of a
// 100,000-row table against rows 1 to 100, ordered by the key and by a column without index,
// with the database's own part of each page beside it.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchConnect.h"
#include "TempDir.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBConnection.h"

namespace {

constexpr int kAllocations = 4000;
constexpr int kTableRows = 100000;
constexpr int kPageSize = 100;

// Where each backend keeps the benchmark's tables.
struct Backend {
  std::string driver;
  std::string sqlite_path;

  int Connect(CdDBAccess access, std::unique_ptr<CdDBConnection>* connection) const {
    return BenchConnect(driver, sqlite_path, access, connection);
  }

  // Runs statements in one transaction; false (and a message) on failure.
  bool Run(const std::vector<std::string>& statements) const {
    std::unique_ptr<CdDBConnection> connection;
    int rc = Connect(CdDBAccess::kCreate, &connection);
    for (size_t i = 0; rc == 0 && i < statements.size(); ++i) {
      rc = connection->ExecuteScript(statements[i].c_str());
    }
    if (rc == 0) rc = connection->Commit();
    if (rc != 0) {
      fprintf(stderr, "%s: %d %s\n", driver.c_str(), rc,
              connection == nullptr ? "" : connection->GetErrorMessage());
    }
    return rc == 0;
  }
};

qvotest::TempDir& BenchDir() {
  static qvotest::TempDir dir;
  return dir;
}

Backend MakeBackend(const std::string& driver) {
  return Backend{driver, BenchDir().File("bench.db")};
}

// One process's share: allocate an id, insert a row under it, commit; 0 or 1.
int AllocateAndInsert(const Backend& backend, int run, int count) {
  std::unique_ptr<CdDBConnection> connection;
  if (backend.Connect(CdDBAccess::kWrite, &connection) != 0) return 1;
  CdDB ids("QB", connection->Dialect());
  CdDB rows("QB", connection->Dialect());
  rows.SetTableName("QB_TBL1");
  for (int i = 0; i < count; ++i) {
    std::string id;
    int rc = ids.AllocateId(connection.get(), "1", "-1", &id, true);
    if (rc == 0) rc = rows.SetStrValue("ID", id.c_str());
    if (rc == 0) rc = rows.SetValue("N", std::to_string(run * kAllocations + i).c_str());
    if (rc == 0) rc = rows.Insert(connection.get(), nullptr, nullptr);
    if (rc == 0) rc = connection->Commit();
    if (rc != 0) {
      fprintf(stderr, "run %d: %d %s\n", run, rc, connection->GetErrorMessage());
      return 1;
    }
  }
  return connection->Close() == 0 ? 0 : 1;
}

void BM_AllocateAndInsert(benchmark::State& state, const std::string& driver) {
  Backend backend = MakeBackend(driver);
  int processes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (!backend.Run({"DROP TABLE IF EXISTS QBTM_LASTID", "DROP TABLE IF EXISTS QB_TBL1",
                      "CREATE TABLE QBTM_LASTID (TABLE_ID varchar(12) NOT NULL, COLUMN_ID "
                      "decimal(9,0) NOT NULL, LAST_ID char(12), PRIMARY KEY (TABLE_ID, "
                      "COLUMN_ID))",
                      "CREATE TABLE QB_TBL1 (ID char(12) PRIMARY KEY, N decimal(9,0))"})) {
      state.SkipWithError("cannot create the tables");
      return;
    }
    auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int run = 0; run < processes; ++run) {
      pid_t pid = fork();
      if (pid == 0) _exit(AllocateAndInsert(backend, run, kAllocations / processes));
      children.push_back(pid);
    }
    bool failed = false;
    for (pid_t pid : children) {
      int status = 0;
      failed |= pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0;
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    if (failed) {
      state.SkipWithError("a process failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kAllocations);
}

// The 100,000-row table of the paging benchmark, made once per backend.
bool FillPagingTable(const Backend& backend) {
  std::string fill =
      backend.driver == "sqlite"
          ? "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<100000) "
            "INSERT INTO QB_PAGE SELECT printf('%012d',x), (x*7919)%100000, 'name '||x, "
            "'note of row '||x FROM c"
          : "INSERT INTO QB_PAGE SELECT lpad(x::text,12,'0'), (x*7919)%100000, 'name '||x, "
            "'note of row '||x FROM generate_series(1,100000) x";
  // A first read after the fill sets PostgreSQL's hint bits, which would load the first
  // benchmark measured.
  return backend.Run({"DROP TABLE IF EXISTS QB_PAGE",
                      "CREATE TABLE QB_PAGE (ID char(12) PRIMARY KEY, SEQNO decimal(9,0), "
                      "NAME varchar(40), NOTE varchar(255))",
                      fill}) &&
         backend.Run({"ANALYZE QB_PAGE", "SELECT COUNT(*) FROM QB_PAGE"});
}

// range(0): first row; range(1): 0 orders by the key, 1 by SEQNO, which has no index.
void BM_PagedSelect(benchmark::State& state, const std::string& driver) {
  Backend backend = MakeBackend(driver);
  static std::string filled;
  if (filled.find("[" + driver + "]") == std::string::npos) {
    if (!FillPagingTable(backend)) {
      state.SkipWithError("cannot fill the table");
      return;
    }
    filled += "[" + driver + "]";
  }
  std::unique_ptr<CdDBConnection> connection;
  if (backend.Connect(CdDBAccess::kRead, &connection) != 0) {
    state.SkipWithError("cannot connect");
    return;
  }
  int first = static_cast<int>(state.range(0));
  CdDB db("QB", connection->Dialect());
  db.SetSQL(state.range(1) == 0 ? "SELECT ID,SEQNO,NAME,NOTE FROM QB_PAGE ORDER BY ID"
                                : "SELECT ID,SEQNO,NAME,NOTE FROM QB_PAGE ORDER BY SEQNO");
  for (auto _ : state) {
    int rc = db.Select(connection.get(), first, first + kPageSize - 1);
    if (rc != 0 || db.GetRowCount() != kTableRows) {
      state.SkipWithError("Select failed");
      return;
    }
    const char* value = nullptr;
    benchmark::DoNotOptimize(db.GetValue(first, 0, &value));
  }
}

// The database's own part of a page: the statement Select sends for rows first to
// first + 99 and the one row more that tells whether more follow, stepped through without
// keeping anything.
void BM_PagedStatement(benchmark::State& state, const std::string& driver) {
  Backend backend = MakeBackend(driver);
  std::unique_ptr<CdDBConnection> connection;
  if (backend.Connect(CdDBAccess::kRead, &connection) != 0) {
    state.SkipWithError("cannot connect");
    return;
  }
  int first = static_cast<int>(state.range(0));
  std::string sql = state.range(1) == 0 ? "SELECT ID,SEQNO,NAME,NOTE FROM QB_PAGE ORDER BY ID"
                                        : "SELECT ID,SEQNO,NAME,NOTE FROM QB_PAGE ORDER BY SEQNO";
  // Rows the database does not skip are stepped past, as Select does.
  int steps = connection->Dialect().AppendPaging(first - 1, kPageSize + 1, &sql)
                  ? kPageSize + 1
                  : first + kPageSize;
  for (auto _ : state) {
    int rc = connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0);
    for (int i = 0; rc == 0 && i < steps && !connection->IsEOF(); ++i) {
      rc = connection->MoveNext();
    }
    if (rc != 0) {
      state.SkipWithError("the statement failed");
      return;
    }
  }
}

void Register(const std::string& driver) {
  benchmark::RegisterBenchmark(("BM_AllocateAndInsert/" + driver).c_str(), BM_AllocateAndInsert,
                               driver)
      ->Arg(1)
      ->Arg(2)
      ->Arg(4)
      ->Arg(8)
      ->Iterations(3)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("BM_PagedSelect/" + driver).c_str(), BM_PagedSelect, driver)
      ->Args({1, 0})
      ->Args({kTableRows - kPageSize + 1, 0})
      ->Args({1, 1})
      ->Args({kTableRows - kPageSize + 1, 1})
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("BM_PagedStatement/" + driver).c_str(), BM_PagedStatement, driver)
      ->Args({1, 0})
      ->Args({kTableRows - kPageSize + 1, 0})
      ->Args({1, 1})
      ->Args({kTableRows - kPageSize + 1, 1})
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) { return BenchRunForBackends(argc, argv, Register); }
