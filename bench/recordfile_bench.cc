// Cost of reading and writing record files, and of the fsync that guards the replacement.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TempDir.h"
#include "nu/NUFileIO.h"
#include "nu/NUStatus.h"
#include "nu/NUUniqueFd.h"
#include "nu/NUioObjList.h"

namespace {

// A record of `lines` pairs with 40-byte values; with `two_line_values`, every value spans
// two lines, so half of the file's lines are continuation lines.
void FillRecord(NUioObjList* record, int lines, bool two_line_values) {
  char name[32];
  std::string value(40, 'v');
  int pairs = two_line_values ? lines / 2 : lines;
  if (two_line_values) value[20] = '\n';
  for (int i = 0; i < pairs; ++i) {
    snprintf(name, sizeof(name), "sv_field%06d", i);
    if (record->SetLine(name, value.c_str()) != kNUOk) std::abort();
  }
}

void WriteThenRead(benchmark::State& state, bool two_line_values) {
  const int lines = static_cast<int>(state.range(0));
  qvotest::TempDir dir;
  const std::string path = dir.File("record");
  NUioObjList record;
  if (record.SetFilePath(path.c_str()) != kNUOk) std::abort();
  FillRecord(&record, lines, two_line_values);
  NUFileIO io;
  for (auto _ : state) {
    if (io.Write(record, false, false) != kNUOk) state.SkipWithError("write failed");
    NUioObjList back;
    if (back.SetFilePath(path.c_str()) != kNUOk) std::abort();
    if (io.Read(back, false, false, false) != kNUOk) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(back.Count());
  }
  state.SetItemsProcessed(state.iterations() * lines);
}

// 20 lines: the size of a page's parameter store, written once per request.
void BM_RecordFileWriteRead(benchmark::State& state) { WriteThenRead(state, false); }
BENCHMARK(BM_RecordFileWriteRead)->Arg(20)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_RecordFileWriteReadTwoLineValues(benchmark::State& state) { WriteThenRead(state, true); }
BENCHMARK(BM_RecordFileWriteReadTwoLineValues)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

void BM_RecordFileRead(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  qvotest::TempDir dir;
  const std::string path = dir.File("record");
  NUioObjList record;
  if (record.SetFilePath(path.c_str()) != kNUOk) std::abort();
  FillRecord(&record, lines, false);
  NUFileIO io;
  if (io.Write(record, false, false) != kNUOk) std::abort();
  for (auto _ : state) {
    NUioObjList back;
    if (back.SetFilePath(path.c_str()) != kNUOk) std::abort();
    if (io.Read(back, false, false, false) != kNUOk) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(back.Count());
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_RecordFileRead)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same bytes written to a plain file, without (0) and with (1) fsync: the difference is
// what the flush before the rename costs.
void BM_PlainFileWrite(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const bool flush = state.range(1) != 0;
  qvotest::TempDir dir;
  const std::string path = dir.File("plain");
  std::string content;
  for (int i = 0; i < lines; ++i) content += "sv_field000000=" + std::string(40, 'v') + "\n";
  for (auto _ : state) {
    NUUniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.IsValid() ||
        write(fd.Get(), content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
      state.SkipWithError("write failed");
      break;
    }
    if (flush && fsync(fd.Get()) != 0) state.SkipWithError("fsync failed");
  }
}
BENCHMARK(BM_PlainFileWrite)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
