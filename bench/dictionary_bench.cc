// One page of a user table through the dynamic record, on both backends (PostgreSQL when
// scripts/with-postgres.sh runs the benchmark): a 100,000-row table of 20 user columns made
// through the table definition's DDL, first page of 100 rows sorted by a text column, without
// a condition and with the search conditions of the condition builder: a text that contains a
// word (1% of the rows), a date range of one month (1%) and a number range (1%). Each case runs
// on the table as created and on the same table with the indexes an installation adds for its
// searches: the sort column, the number column, the date column in the form the date range
// compares (its value with blanks for NULL) and, on PostgreSQL, a trigram index of the searched
// text column (extension pg_trgm).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchConnect.h"
#include "TempDir.h"
#include "cddb/CdColumn.h"
#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysDBTableDef.h"
#include "cddb/CdViewCondition.h"

namespace {

constexpr const char* kPrefix = "QD";
constexpr int kTableRows = 100000;
constexpr int kPageSize = 100;
constexpr int kUserColumns = 20;

qvotest::TempDir& BenchDir() {
  static qvotest::TempDir dir;
  return dir;
}

int Connect(const std::string& driver, CdDBAccess access,
            std::unique_ptr<CdDBConnection>* connection) {
  return BenchConnect(driver, BenchDir().File("bench.db"), access, connection);
}

// User column n: its type, length and the value of row x in each dialect's SQL.
struct ColumnShape {
  int type;
  const char* length;
  std::string sqlite_value;
  std::string pg_value;
};

ColumnShape Shape(int n) {
  switch (n) {
    case 1:  // the searched text: one row in a hundred holds the word
      return {kCdColumnText, "60", "'customer '||x||CASE WHEN x%100=0 THEN ' special' ELSE '' END",
              "'customer '||x||CASE WHEN x%100=0 THEN ' special' ELSE '' END"};
    case 2:  // dates over ten years
      return {kCdColumnDate, "8", "strftime('%Y%m%d','2015-01-01','+'||(x%3650)||' days')",
              "to_char(date '2015-01-01'+(x%3650)::int,'YYYYMMDD')"};
    case 3:
      return {kCdColumnNumber, "9", "(x*7919)%100000", "(x*7919)%100000"};
    case 4:  // the sort column
      return {kCdColumnText, "20", "'n'||printf('%06d',(x*104729)%100000)",
              "'n'||lpad(((x*104729)%100000)::text,6,'0')"};
    default:
      if (n % 3 == 0)
        return {kCdColumnNumber, "9", "x%" + std::to_string(n * 7), "x%" + std::to_string(n * 7)};
      if (n % 3 == 1) return {kCdColumnSingleChoice, "10", "'c'||(x%5)", "'c'||(x%5)"};
      return {kCdColumnText, "60", "'value '||x||' of column " + std::to_string(n) + "'",
              "'value '||x||' of column " + std::to_string(n) + "'"};
  }
}

std::string Column(int n) {
  std::string name;
  static_cast<void>(CdColumnPhysicalName(n, &name));
  return name;
}

// Creates and fills the table of a table id through the DDL, with or without the indexes.
int MakeTable(CdDBConnection* connection, const std::string& driver, const char* table_id,
              bool indexed) {
  CdSysDBTableDef def;
  def.prefix = kPrefix;
  def.table_id = table_id;
  std::string table = CdColumnDataTable(kPrefix, table_id);
  std::string names = "ID,REGIST_DATE,UPDATE_DATE,UPDATE_USER_ID,UPDATE_USER_NM,SEQNO";
  std::string values =
      driver == "sqlite" ? "printf('%012d',x),'20240101000000','20240101000000','000000000001',"
                           "'user',printf('%012d',x)"
                         : "lpad(x::text,12,'0'),'20240101000000','20240101000000','000000000001',"
                           "'user',lpad(x::text,12,'0')";
  for (int n = 1; n <= kUserColumns; ++n) {
    ColumnShape shape = Shape(n);
    CdColumn column;
    std::string id = std::to_string(n);
    column.Set(CdColumnField::kColumnId, id.c_str());
    column.Set(CdColumnField::kColumnType, std::to_string(shape.type).c_str());
    column.Set(CdColumnField::kColumnLen, shape.length);
    column.Set(CdColumnField::kNameA, Column(n).c_str());
    column.Set(CdColumnField::kSeqno, id.c_str());
    def.AppendColumn(column);
    names += "," + Column(n);
    values += "," + (driver == "sqlite" ? shape.sqlite_value : shape.pg_value);
  }
  // The table is made again for each case: its counter row goes with it.
  std::string drop = "DROP TABLE IF EXISTS " + table + ";CREATE TABLE IF NOT EXISTS " + kPrefix +
                     "TM_ROWCOUNT (TABLE_ID varchar(12) PRIMARY KEY, ROW_COUNT bigint, "
                     "CHANGE_COUNT bigint);DELETE FROM " +
                     kPrefix + "TM_ROWCOUNT WHERE TABLE_ID='" + table_id + "'";
  int rc = connection->ExecuteScript(drop.c_str());
  if (rc == 0) rc = def.CreateDataTable(connection);
  if (rc != 0) return rc;
  std::string rows = std::to_string(kTableRows);
  std::string fill = driver == "sqlite"
                         ? "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<" +
                               rows + ") INSERT INTO " + table + " (" + names + ") SELECT " +
                               values + " FROM c"
                         : "INSERT INTO " + table + " (" + names + ") SELECT " + values +
                               " FROM generate_series(1::bigint," + rows + ") x";
  rc = connection->ExecuteScript(fill.c_str());
  if (rc != 0) return rc;
  if (indexed) {
    std::string blanks = connection->Dialect().IsNullFunction();
    std::vector<std::string> indexes = {
        "CREATE INDEX " + table + "_sort ON " + table + " (" + Column(4) + ")",
        "CREATE INDEX " + table + "_number ON " + table + " (" + Column(3) + ")",
        "CREATE INDEX " + table + "_date ON " + table + " ((" + blanks + "(" + Column(2) +
            ", '        ')))",
    };
    if (driver == "postgresql") {
      // Trigrams let PostgreSQL find '%word%' without reading every row; SQLite has no index
      // for it.
      indexes.push_back("CREATE EXTENSION IF NOT EXISTS pg_trgm");
      indexes.push_back("CREATE INDEX " + table + "_text ON " + table + " USING gin (" + Column(1) +
                        " gin_trgm_ops)");
    }
    for (const std::string& index : indexes) {
      rc = connection->ExecuteScript(index.c_str());
      if (rc != 0) return rc;
    }
  }
  std::string analyze = "ANALYZE " + table;
  rc = connection->ExecuteScript(analyze.c_str());
  if (rc != 0) return rc;
  return connection->Commit();
}

// The condition of a case, as the search screens build it; empty for the baseline.
int Condition(const CdDBDialect& dialect, int kind, std::string* where) {
  where->clear();
  switch (kind) {
    case 1:
      return CdViewAppendCondition(dialect, Column(1).c_str(), "special", nullptr, "3", true,
                                   kCdViewMatchContains, where);
    case 2:
      return CdViewAppendCondition(dialect, Column(2).c_str(), "20200301", "20200331", "6", false,
                                   0, where);
    case 3:
      return CdViewAppendCondition(dialect, Column(3).c_str(), "10000", "10999", "5", false, 0,
                                   where);
    default:
      return 0;
  }
}

// range(0): 0 baseline, 1 text contains, 2 date range, 3 number range; range(1): indexes.
void BM_DataListPage(benchmark::State& state, const std::string& driver) {
  static std::string made;
  bool indexed = state.range(1) != 0;
  const char* table_id = indexed ? "indexed" : "plain";
  std::string key = "[" + driver + table_id + "]";
  std::unique_ptr<CdDBConnection> connection;
  if (made.find(key) == std::string::npos) {
    if (Connect(driver, CdDBAccess::kCreate, &connection) != 0 ||
        MakeTable(connection.get(), driver, table_id, indexed) != 0) {
      fprintf(stderr, "%s: %s\n", driver.c_str(),
              connection == nullptr ? "" : connection->GetErrorMessage());
      state.SkipWithError("cannot make the table");
      return;
    }
    made += key;
  }
  if (Connect(driver, CdDBAccess::kRead, &connection) != 0) {
    state.SkipWithError("cannot connect");
    return;
  }
  std::string where;
  if (Condition(connection->Dialect(), static_cast<int>(state.range(0)), &where) != 0) {
    state.SkipWithError("cannot build the condition");
    return;
  }
  CdSysDBDynamic rows(kPrefix, connection->Dialect(), nullptr, table_id);
  std::string sql = "select * from " + rows.GetTableName() + (where.empty() ? "" : " where ") +
                    where + " order by " + Column(4);
  int expected = state.range(0) == 0 ? kTableRows : kTableRows / 100;
  for (auto _ : state) {
    int rc = rows.SelectBySQL(connection.get(), sql.c_str(), nullptr, 1, kPageSize);
    if (rc != 0 || rows.GetFetchedRows() != kPageSize) {
      fprintf(stderr, "%s: %d %s\n", sql.c_str(), rc, connection->GetErrorMessage());
      state.SkipWithError("the page failed");
      return;
    }
    state.counters["rows"] = rows.GetRowCount();
  }
  if (rows.GetRowCount() < expected * 8 / 10 || rows.GetRowCount() > expected * 12 / 10) {
    state.SkipWithError("the condition selects an unexpected number of rows");
  }
}

void Register(const std::string& driver) {
  benchmark::RegisterBenchmark(("BM_DataListPage/" + driver).c_str(), BM_DataListPage, driver)
      ->ArgNames({"cond", "indexed"})
      ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) { return BenchRunForBackends(argc, argv, Register); }
