// The data list's database part on SQLite: one page of 100 rows of a user table of 8 user
// columns with 100,000 and with 1,000,000 rows, made through the table definition (sort
// indexes, row counter) and filled through the batch insert of "qvoctl fill". Measured: the
// hit count without a condition, page 1 in ID order with its count, the next page from a page
// at 40 % (sought from the shown page's mark), the last page, and page 1 sorted by a text
// column under a contains-condition of the condition builder, with its count. The fill time
// and the process's peak RSS are reported as counters.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "cddb/CdColumn.h"
#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDBDataPage.h"
#include "cddb/CdSysDBRowBatch.h"
#include "cddb/CdSysDBTableDef.h"
#include "cddb/CdViewCondition.h"

namespace {

constexpr const char* kPrefix = "QP";
constexpr int kPageSize = 100;

qvotest::TempDir& BenchDir() {
  static qvotest::TempDir dir;
  return dir;
}

int Connect(CdDBAccess access, std::unique_ptr<CdDBConnection>* connection) {
  int rc = CdDBCreateConnection("sqlite", CdDBConnectionSettings{}, connection);
  if (rc != 0) return rc;
  return (*connection)->Open("", "", "", BenchDir().File("page.db").c_str(), 0, access);
}

// The user columns: id, type, length.
struct UserColumn {
  int id;
  int type;
  const char* length;
};
constexpr UserColumn kColumns[] = {
    {1, kCdColumnText, "40"},  {2, kCdColumnText, "20"}, {3, kCdColumnNumber, "9"},
    {4, kCdColumnDate, "8"},   {5, kCdColumnText, "10"}, {6, kCdColumnText, "100"},
    {7, kCdColumnNumber, "9"}, {8, kCdColumnText, "60"},
};

std::string Name(int id) {
  std::string name;
  static_cast<void>(CdColumnPhysicalName(id, &name));
  return name;
}

// Makes and fills the table of a table id once; *seconds gets the fill time.
int MakeTable(const char* table_id, long rows, double* seconds) {
  std::unique_ptr<CdDBConnection> connection;
  int rc = Connect(CdDBAccess::kCreate, &connection);
  if (rc != 0) return rc;
  std::string setup = std::string("CREATE TABLE IF NOT EXISTS ") + kPrefix +
                      "TM_ROWCOUNT (TABLE_ID varchar(12) PRIMARY KEY, ROW_COUNT bigint, "
                      "CHANGE_COUNT bigint);CREATE TABLE IF NOT EXISTS " +
                      kPrefix +
                      "TM_LASTID (TABLE_ID varchar(12), COLUMN_ID integer, LAST_ID varchar(12), "
                      "PRIMARY KEY (TABLE_ID, COLUMN_ID))";
  rc = connection->ExecuteScript(setup.c_str());
  if (rc != 0) return rc;
  CdSysDBTableDef def;
  def.prefix = kPrefix;
  def.table_id = table_id;
  std::vector<std::string> names;
  for (const UserColumn& user : kColumns) {
    CdColumn column;
    std::string id = std::to_string(user.id);
    column.Set(CdColumnField::kColumnId, id.c_str());
    column.Set(CdColumnField::kColumnType, std::to_string(user.type).c_str());
    column.Set(CdColumnField::kColumnLen, user.length);
    column.Set(CdColumnField::kNameA, Name(user.id).c_str());
    column.Set(CdColumnField::kSeqno, id.c_str());
    def.AppendColumn(column);
    names.push_back(Name(user.id));
  }
  rc = def.CreateDataTable(connection.get());
  if (rc != 0) return rc;
  names.emplace_back("UPDATE_USER_NM");
  long n = 0;
  std::vector<std::string> texts(names.size());
  auto start = std::chrono::steady_clock::now();
  rc = CdSysDBAddRows(connection.get(), kPrefix, table_id, names, rows,
                      [&](const std::string&, const char** values) {
                        long x = ++n * 7919 % rows;
                        // One row in fifty has an "x" in its first column.
                        texts[0] = "company " + std::to_string(x) + (n % 50 == 0 ? " x" : "");
                        texts[1] = "name " + std::to_string(n * 104729 % rows);
                        texts[2] = std::to_string(x % 100000);
                        texts[3] =
                            "2024" + std::to_string(10 + n % 3) + std::to_string(10 + n % 18);
                        texts[4] = "c" + std::to_string(n % 5);
                        texts[5] = "note of row " + std::to_string(n);
                        texts[6] = std::to_string(n % 977);
                        texts[7] = "value " + std::to_string(n % 1000);
                        texts[8] = "user " + std::to_string(n % 20);
                        for (size_t i = 0; i < texts.size(); ++i) values[i] = texts[i].c_str();
                      });
  if (rc == 0) rc = connection->Commit();
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  *seconds = elapsed.count();
  return rc;
}

// The table of a row count, made on first use.
const char* Table(long rows, benchmark::State& state) {
  static double fill_100k = -1;
  static double fill_1m = -1;
  double& fill = rows == 100000 ? fill_100k : fill_1m;
  const char* table_id = rows == 100000 ? "p100k" : "p1m";
  if (fill < 0) {
    int rc = MakeTable(table_id, rows, &fill);
    if (rc != 0) {
      fprintf(stderr, "cannot make %s: %d\n", table_id, rc);
      fill = -1;
      return nullptr;
    }
  }
  state.counters["fill_s"] = fill;
  return table_id;
}

void ReportRss(benchmark::State& state) {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["maxrss_kb"] = static_cast<double>(usage.ru_maxrss);
}

CdDataPageQuery Query(const char* table_id) {
  CdDataPageQuery query;
  query.table_id = table_id;
  for (const UserColumn& column : kColumns) query.columns.push_back(Name(column.id));
  query.columns.emplace_back("UPDATE_USER_NM");
  query.columns.emplace_back("UPDATE_DATE");
  return query;
}

// range(0): rows of the table; range(1): what is read, below.
enum Case { kCount, kFirstPage, kNextFromDeep, kLastPage, kSortedContains };

void BM_DataPage(benchmark::State& state) {
  long rows = state.range(0);
  const char* table_id = Table(rows, state);
  std::unique_ptr<CdDBConnection> connection;
  if (table_id == nullptr || Connect(CdDBAccess::kRead, &connection) != 0) {
    state.SkipWithError("no table");
    return;
  }
  CdDataPageQuery query = Query(table_id);
  auto which = static_cast<Case>(state.range(1));
  if (which == kSortedContains) {
    query.sort_column = Name(2);
    if (CdViewAppendCondition(connection->Dialect(), Name(1).c_str(), "x", nullptr, "3", true,
                              kCdViewMatchContains, &query.condition) != 0) {
      state.SkipWithError("no condition");
      return;
    }
  }
  CdSysDBDataPage page(kPrefix, connection->Dialect(), table_id);
  int hits = 0;
  CdDataPageMark deep;
  if (page.Count(connection.get(), query, nullptr, &hits) != 0 ||
      page.SelectPage(connection.get(), query, static_cast<int>(rows) * 2 / 5, kPageSize, hits,
                      nullptr, &deep) != 0) {
    state.SkipWithError("cannot read");
    return;
  }
  int last = (hits - 1) / kPageSize * kPageSize;
  for (auto _ : state) {
    int rc = 0;
    CdDataPageMark shown;
    switch (which) {
      case kCount:
        rc = page.Count(connection.get(), query, nullptr, &hits);
        break;
      case kFirstPage:
      case kSortedContains:
        rc = page.Count(connection.get(), query, nullptr, &hits);
        if (rc == 0)
          rc = page.SelectPage(connection.get(), query, 0, kPageSize, hits, nullptr, &shown);
        break;
      case kNextFromDeep:
        rc = page.SelectPage(connection.get(), query, deep.first_row + kPageSize, kPageSize, hits,
                             &deep, &shown);
        break;
      case kLastPage:
        rc = page.SelectPage(connection.get(), query, last, kPageSize, hits, nullptr, &shown);
        break;
    }
    if (rc != 0 || (which != kCount && page.GetFetchedRows() == 0)) {
      state.SkipWithError("read failed");
      return;
    }
  }
  state.counters["hits"] = hits;
  ReportRss(state);
}

void Args(benchmark::internal::Benchmark* bench) {
  for (long rows : {100000L, 1000000L}) {
    for (int which : {kCount, kFirstPage, kNextFromDeep, kLastPage, kSortedContains}) {
      bench->Args({rows, which});
    }
  }
  bench->ArgNames({"rows", "case"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DataPage)->Apply(Args);

}  // namespace

BENCHMARK_MAIN();
