// Decoding a 10 MB multipart upload read from a file descriptor, against copying the same
// bytes from a descriptor to a file with read and write; and decoding URL-encoded bodies of
// 5,000, 10,000 (the field limit) and 50,000 fields, whose time per field must stay the same
// (2x fields, at most 2.2x time).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "TempDir.h"
#include "qvoappcgi/DecodeRequest.h"

namespace {

constexpr size_t kUploadBytes = size_t{10} * 1024 * 1024;
constexpr size_t kCopyBuffer = 65536;
constexpr char kBoundary[] = "----qvoBenchBoundary0123456789";

// Random bytes (a compressed or binary upload), or text lines of about 80 bytes with CR LF
// (the most lines, so the most work per byte for the line reader).
std::string UploadContent(bool text) {
  std::mt19937 random(7);
  std::string content(kUploadBytes, '\0');
  for (size_t i = 0; i < content.size(); ++i) {
    if (text) {
      content[i] = i % 80 == 78 ? '\r' : i % 80 == 79 ? '\n' : static_cast<char>('a' + i % 26);
    } else {
      content[i] = static_cast<char>(random() & 0xFF);
    }
  }
  return content;
}

std::string MultipartBody(const std::string& content) {
  std::string head = std::string("--") + kBoundary +
                     "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nbench\r\n--" +
                     kBoundary +
                     "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"data.bin\"\r\n"
                     "Content-Type: application/octet-stream\r\n\r\n";
  return head + content + "\r\n--" + kBoundary + "--\r\n";
}

// The body in a file, opened for reading; the descriptor is rewound before each run.
int BodyFd(const qvotest::TempDir& dir, const std::string& body) {
  std::string path = dir.File("body");
  qvotest::WriteFile(path, body);
  return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

void BM_CopyFdToFile(benchmark::State& state) {
  qvotest::TempDir dir;
  std::string body = MultipartBody(UploadContent(state.range(0) != 0));
  int in = BodyFd(dir, body);
  std::string out_path = dir.File("copy");
  std::string buffer(kCopyBuffer, '\0');
  for (auto _ : state) {
    lseek(in, 0, SEEK_SET);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ssize_t n;
    while ((n = read(in, buffer.data(), buffer.size())) > 0) {
      if (write(out, buffer.data(), static_cast<size_t>(n)) != n) state.SkipWithError("write");
    }
    close(out);
    unlink(out_path.c_str());
  }
  close(in);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_CopyFdToFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeMultipart(benchmark::State& state) {
  qvotest::TempDir dir;
  std::string body = MultipartBody(UploadContent(state.range(0) != 0));
  int in = BodyFd(dir, body);
  setenv("REQUEST_METHOD", "POST", 1);
  setenv("CONTENT_TYPE", (std::string("multipart/form-data; boundary=") + kBoundary).c_str(), 1);
  setenv("CONTENT_LENGTH", std::to_string(body.size()).c_str(), 1);
  std::string upload_dir = dir.path() + "/upload/";
  QVORequest request;
  for (auto _ : state) {
    lseek(in, 0, SEEK_SET);
    if (DecodeRequest(&request, upload_dir.c_str(), {}, RequestLimits{}, in) != 2) {
      state.SkipWithError("decoding failed");
    }
    request.ReleaseRequest();
  }
  close(in);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeMultipart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A URL-encoded body of `fields` pairs: "&" alone (empty pairs, the cheapest body per
// field) or "f<i>=v<i>" with i in six digits, so that every field has the same size and the
// time per field can be compared across sizes.
std::string UrlEncodedBody(int fields, bool named) {
  std::string body;
  char pair[32];
  for (int i = 0; i < fields; ++i) {
    if (i > 0) body += '&';
    if (named) {
      snprintf(pair, sizeof pair, "f%06d=v%06d", i, i);
      body += pair;
    }
  }
  return fields > 0 && !named ? body + '&' : body;
}

void BM_DecodeUrlEncodedFields(benchmark::State& state) {
  const int fields = static_cast<int>(state.range(0));
  qvotest::TempDir dir;
  std::string body = UrlEncodedBody(fields, state.range(1) != 0);
  int in = BodyFd(dir, body);
  setenv("REQUEST_METHOD", "POST", 1);
  setenv("CONTENT_TYPE", "application/x-www-form-urlencoded", 1);
  setenv("CONTENT_LENGTH", std::to_string(body.size()).c_str(), 1);
  // 50,000 fields are over the request limit: the limit is raised to measure the decoding.
  RequestLimits limits;
  limits.field_max = fields;
  QVORequest request;
  for (auto _ : state) {
    lseek(in, 0, SEEK_SET);
    if (DecodeRequest(&request, "", {}, limits, in) != fields) {
      state.SkipWithError("decoding failed");
    }
    request.ReleaseRequest();
  }
  close(in);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * fields);
}
BENCHMARK(BM_DecodeUrlEncodedFields)
    ->ArgsProduct({{5000, 10000, 50000}, {0, 1}})
    ->ArgNames({"fields", "named"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
