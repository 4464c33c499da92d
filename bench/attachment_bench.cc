// A 10 MB attachment saved into the database and read back out to a file, on SQLite and (when
// scripts/with-postgres.sh runs the benchmark) PostgreSQL. Each save and each read runs in a
// process of its own, as a CGI request does; its time and its peak resident memory
// (getrusage) are reported, beside the memory it had before the attachment moved, so that
// the growth with the file's size shows.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "BenchConnect.h"
#include "TempDir.h"
#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDBDynamicAtt.h"

namespace {

// Decimal megabytes, 10,000,000 bytes; both loops count each iteration as this many bytes moved,
// and the read check compares the size of out.bin with it.
constexpr int64_t kFileSize = 10 * 1000 * 1000;
constexpr const char* kPrefix = "QA";
constexpr const char* kTableId = "1";
constexpr const char* kColumn = "COL000000001";
constexpr const char* kRow = "000000000001";

// A function-local static, so every benchmark of the process shares one directory, made on first
// use.
qvotest::TempDir& BenchDir() {
  static qvotest::TempDir dir;
  return dir;
}

int Connect(const std::string& driver, CdDBAccess access,
            std::unique_ptr<CdDBConnection>* connection) {
  return BenchConnect(driver, BenchDir().File("att.db"), access, connection);
}

// The attachment table, empty, and the 10 MB file, written in pieces.
bool Prepare(const std::string& driver, std::string* path) {
  *path = BenchDir().File("in.bin");
  FILE* file = fopen(path->c_str(), "wb");
  if (file == nullptr) return false;
  std::string piece(1 << 16, '\0');
  // A fixed seed, so every run writes the same bytes; each byte is the high byte of the state
  // after one step of a linear congruential generator.
  uint32_t state = 1;
  for (int64_t done = 0; done < kFileSize; done += static_cast<int64_t>(piece.size())) {
    for (char& c : piece) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>(state >> 24);
    }
    // Caps the last write: after 152 full pieces done is 9,961,472, and 10,000,000 minus that
    // gives 38,528 bytes rather than 65,536.
    size_t length = static_cast<size_t>(std::min<int64_t>(kFileSize - done, piece.size()));
    if (fwrite(piece.data(), 1, length, file) != length) break;
  }
  if (fclose(file) != 0) return false;
  std::unique_ptr<CdDBConnection> connection;
  int rc = Connect(driver, CdDBAccess::kCreate, &connection);
  std::string table = std::string(kPrefix) + "_TBLATT" + kTableId + kColumn;
  std::string create = "CREATE TABLE " + table +
                       " (ID char(12) NOT NULL, ATTACH_ID decimal(9,0) NOT NULL, "
                       "DISPNAME varchar(255), MIMETYPE varchar(127), ATTACH_BIN " +
                       (connection == nullptr ? "" : connection->Dialect().BinaryType()) +
                       ", PRIMARY KEY (ID, ATTACH_ID))";
  // Dropped before it is created, so each call starts from an empty table.
  std::string drop = "DROP TABLE IF EXISTS " + table;
  if (rc == 0) rc = connection->ExecuteScript(drop.c_str());
  if (rc == 0) rc = connection->ExecuteScript(create.c_str());
  if (rc == 0) rc = connection->Commit();
  if (rc != 0) {
    fprintf(stderr, "%s: %d %s\n", driver.c_str(), rc,
            connection == nullptr ? "" : connection->GetErrorMessage());
  }
  return rc == 0;
}

// What a process reports of its run.
struct Run {
  // Sent whole through a pipe as raw bytes, so it must stay a plain struct of fixed size; parent
  // and child are the same program, so the layout matches.
  int status = 0;
  double seconds = 0;
  // Peak resident memory of the child after connecting, before the work starts.
  long rss_before_kb = 0;
};

long PeakRssKb() {
  // ru_maxrss is the highest resident set so far, in kilobytes on Linux, not the current size.
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Runs work in a process of its own with a connection of the backend; *peak_kb gets the
// process's peak resident memory.
Run InProcess(const std::string& driver, CdDBAccess access,
              const std::function<int(CdDBConnection*, CdSysDBDynamicAtt*)>& work, long* peak_kb) {
  Run run;
  int channel[2];
  if (pipe(channel) != 0) return Run{-1};
  pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
    std::unique_ptr<CdDBConnection> connection;
    Run mine;
    mine.status = Connect(driver, access, &connection);
    if (mine.status == 0) {
      CdSysDBDynamicAtt attachments(kPrefix, connection->Dialect(), kTableId, kColumn);
      mine.rss_before_kb = PeakRssKb();
      auto start = std::chrono::steady_clock::now();
      mine.status = work(connection.get(), &attachments);
      mine.seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    bool sent = write(channel[1], &mine, sizeof(mine)) == static_cast<ssize_t>(sizeof(mine));
    // _exit skips atexit handlers and static destructors, so the child neither flushes copied
    // stdio buffers nor runs the destructor of BenchDir.
    _exit(sent ? 0 : 1);
  }
  // With the parent's write end closed, a child that dies before writing makes read return 0, so
  // received is false.
  close(channel[1]);
  bool received = pid > 0 && read(channel[0], &run, sizeof(run)) == sizeof(run);
  close(channel[0]);
  int status = 0;
  struct rusage usage {};
  // wait4 reaps the child even when the read failed and gives its rusage, whose ru_maxrss is that
  // child's own peak; a failed fork skips the wait.
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !received) return Run{-1};
  *peak_kb = usage.ru_maxrss;
  return run;
}

void Report(benchmark::State& state, const Run& run, long peak_kb) {
  // With UseManualTime, the reported time is only the child's timed work, without fork, connect or
  // exit.
  state.SetIterationTime(run.seconds);
  state.counters["rss_before_kb"] = static_cast<double>(run.rss_before_kb);
  state.counters["peak_rss_kb"] = static_cast<double>(peak_kb);
}

void BM_SaveAttachment(benchmark::State& state, const std::string& driver) {
  std::string path;
  if (!Prepare(driver, &path)) {
    state.SkipWithError("cannot prepare the table and the file");
    return;
  }
  for (auto _ : state) {
    long peak_kb = 0;
    Run run = InProcess(
        driver, CdDBAccess::kWrite,
        [&](CdDBConnection* connection, CdSysDBDynamicAtt* attachments) {
          int rc = attachments->RemoveAttachment(connection, nullptr, kRow);
          if (rc == 0) {
            rc = attachments->AddAttachment(connection, kRow, path.c_str(), "in.bin",
                                            "application/octet-stream", 1, nullptr);
          }
          // The commit is part of the timed work; a failed step returns its code without
          // committing.
          return rc == 0 ? connection->Commit() : rc;
        },
        &peak_kb);
    if (run.status != 0) {
      state.SkipWithError(("the save failed: " + std::to_string(run.status)).c_str());
      return;
    }
    Report(state, run, peak_kb);
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}

// Creates no table or row: it reads what BM_SaveAttachment of the same driver left, and with
// SQLite that must happen in this process, whose directory holds att.db.
void BM_ReadAttachment(benchmark::State& state, const std::string& driver) {
  std::string out = BenchDir().File("out.bin");
  for (auto _ : state) {
    long peak_kb = 0;
    Run run = InProcess(
        driver, CdDBAccess::kRead,
        [&](CdDBConnection* connection, CdSysDBDynamicAtt* attachments) {
          return attachments->SaveAttachmentToFile(connection, kRow, 1, out.c_str());
        },
        &peak_kb);
    struct stat info {};
    if (run.status != 0 || stat(out.c_str(), &info) != 0 || info.st_size != kFileSize) {
      state.SkipWithError(("the read failed: " + std::to_string(run.status)).c_str());
      return;
    }
    Report(state, run, peak_kb);
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}

void Register(const std::string& driver) {
  struct Bench {
    const char* name;
    void (*run)(benchmark::State&, const std::string&);
  };
  for (const Bench& bench : {Bench{"BM_SaveAttachment/", BM_SaveAttachment},
                             Bench{"BM_ReadAttachment/", BM_ReadAttachment}}) {
    // Names such as BM_SaveAttachment/sqlite; three fixed iterations, as each one forks a process
    // and moves 10 MB.
    benchmark::RegisterBenchmark((bench.name + driver).c_str(), bench.run, driver)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) { return BenchRunForBackends(argc, argv, Register); }
