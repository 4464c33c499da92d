// A column added to and dropped from a user table of 1,000,000 rows through the one operation
// that writes a table definition (CdSysDBSaveTableDef), on SQLite and (when
// scripts/with-postgres.sh runs the benchmark) PostgreSQL, each with its commit. A nullable
// column without default costs both backends a change of the table's description only, so the
// times must stay far below those of rewriting a million rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "BenchConnect.h"
#include "TempDir.h"
#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDBSaveTableDef.h"
#include "cddb/CdSysDBUserTable.h"

namespace {

// Prefix of the installation's tables; the user table becomes QUVO_TBL followed by its id, the
// name the fill writes and the PostgreSQL cleanup drops.
constexpr const char* kPrefix = "QUVO";
// Upper bound of the recursive fill, which writes rows 1 to 1,000,000.
constexpr int kRows = 1000000;

qvotest::TempDir& BenchDir() {
  static qvotest::TempDir dir;
  return dir;
}

// kCreate for every step, since the schema script and the column changes both alter tables.
int Connect(const std::string& driver, std::unique_ptr<CdDBConnection>* connection) {
  return BenchConnect(driver, BenchDir().File("ddl.db"), CdDBAccess::kCreate, connection);
}

// Returns rc unchanged, so a caller can report and return in one statement.
int Fail(const char* step, int rc, CdDBConnection* connection) {
  fprintf(stderr, "%s: %d %s\n", step, rc, connection->GetErrorMessage());
  return rc;
}

// The installation's dictionary and a user table of kRows rows with one text column.
int Prepare(const std::string& driver, CdDBConnection* connection, std::string* table_id) {
  // The schema of the backend's own dialect, from the subdirectory of QVO_SCHEMA_DIR named after
  // the driver.
  std::ifstream file(std::string(QVO_SCHEMA_DIR) + "/" + driver + "/schema.sql");
  std::stringstream schema;
  schema << file.rdbuf();
  int rc = connection->ExecuteScript(schema.str().c_str());
  if (rc != 0) return Fail("schema", rc, connection);
  CdSysDBFixedColumnNames names{"id", "regist", "update", "user id", "user", "seqno"};
  rc = CdSysDBCreateUserTable(connection, kPrefix, "bench", names, table_id);
  if (rc != 0) return Fail("table", rc, connection);
  CdSysDBNewColumn text;
  text.values.column_type = "3";
  text.values.column_len = "40";
  text.values.uniq = "0";
  text.values.name = "text";
  // The fill below writes COL000000001, the id it takes this first user column to receive.
  rc = CdSysDBAddUserColumns(connection, kPrefix, table_id->c_str(), {text}, nullptr);
  if (rc != 0) return Fail("column", rc, connection);
  // A recursive common table expression, which both SQLite and PostgreSQL accept; with kRows
  // 1000000 the bound reads i < 1000000, so i runs from 1 to 1,000,000 and fills ID, SEQNO and the
  // text column.
  const std::string fill =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(kRows) + ") INSERT INTO " + kPrefix + "_TBL" + *table_id +
      " (ID, SEQNO, COL000000001) SELECT i, i, 'row ' || i FROM n";
  rc = connection->ExecuteScript(fill.c_str());
  // One commit for schema, table and rows, so the measured changes start with nothing pending.
  if (rc == 0) rc = connection->Commit();
  return rc == 0 ? 0 : Fail("fill", rc, connection);
}

// Adds a text column and commits; *column_id gets its id.
int AddColumn(CdDBConnection* connection, const std::string& table_id, std::string* column_id) {
  CdSysDBNewColumn column;
  column.values.column_type = "3";
  column.values.column_len = "20";
  column.values.uniq = "0";
  column.values.name = "added";
  std::vector<std::string> ids;
  int rc = CdSysDBAddUserColumns(connection, kPrefix, table_id.c_str(), {column}, &ids);
  if (rc == 0) rc = connection->Commit();
  // One column was passed, so on success ids holds its single new id.
  if (rc == 0) *column_id = ids.front();
  return rc;
}

// Drops the column and commits.
int DropColumn(CdDBConnection* connection, const std::string& table_id,
               const std::string& column_id) {
  std::unique_ptr<CdSysDBTableDef> def;
  // Loaded afresh, so the definition includes the column the add just committed.
  int rc = CdSysDBTableDef::Load(connection, kPrefix, table_id.c_str(), &def);
  if (rc != 0) return rc;
  for (const auto& column : def->columns) {
    if (column->Get(CdColumnField::kColumnId) == column_id) {
      // Only the matching column is marked; CdSysDBSaveTableDef then writes the definition with
      // that mark.
      column->set_change_mark(kCdColumnToDrop);
    }
  }
  rc = CdSysDBSaveTableDef(connection, def.get(), {}, nullptr);
  return rc == 0 ? connection->Commit() : rc;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ColumnDdl(benchmark::State& state, const std::string& driver) {
  std::unique_ptr<CdDBConnection> connection;
  std::string table_id;
  int rc = Connect(driver, &connection);
  if (rc == 0) rc = Prepare(driver, connection.get(), &table_id);
  if (rc != 0) {
    state.SkipWithError("preparation failed");
    return;
  }
  double add_total = 0;
  double drop_total = 0;
  for (auto _ : state) {
    std::string column_id;
    // Add and drop run in one iteration, so the table returns to its single text column before the
    // next; each timing includes its commit.
    auto start = std::chrono::steady_clock::now();
    rc = AddColumn(connection.get(), table_id, &column_id);
    const double add_seconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    if (rc == 0) rc = DropColumn(connection.get(), table_id, column_id);
    const double drop_seconds = Seconds(start);
    if (rc != 0) {
      state.SkipWithError(connection->GetErrorMessage());
      return;
    }
    // The manual time is the sum, and the two parts are kept apart for the counters.
    state.SetIterationTime(add_seconds + drop_seconds);
    add_total += add_seconds;
    drop_total += drop_seconds;
  }
  // kAvgIterations divides the total by the iteration count: adds of 9, 10 and 11 ms give add_ms
  // 10.
  state.counters["add_ms"] =
      benchmark::Counter(add_total * 1000, benchmark::Counter::kAvgIterations);
  state.counters["drop_ms"] =
      benchmark::Counter(drop_total * 1000, benchmark::Counter::kAvgIterations);
  if (driver == "sqlite") {
    // The connection is released before its file is removed.
    connection.reset();
    remove(BenchDir().File("ddl.db").c_str());
  } else {
    // CASCADE also drops the objects that depend on the table.
    rc = connection->ExecuteScript(
        ("DROP TABLE " + std::string(kPrefix) + "_TBL" + table_id + " CASCADE").c_str());
    if (rc == 0) rc = connection->Commit();
  }
}

void RegisterBackend(const std::string& driver) {
  // The lambda holds its own copy of driver, as the benchmark runs after RegisterBackend returns.
  benchmark::RegisterBenchmark(("AddAndDropColumn/" + driver + "/1000000rows").c_str(),
                               [driver](benchmark::State& state) { BM_ColumnDdl(state, driver); })
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) { return BenchRunForBackends(argc, argv, RegisterBackend); }
