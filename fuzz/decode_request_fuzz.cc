// Feeds arbitrary bytes through a pipe into DecodeRequest under varied CGI variables, and
// checks that a run leaves no uploaded file behind.
//
// Input: byte 0 chooses the variables (bits 0-1 method, 2-3 content type, 4-5 length,
// 6-7 user agent), byte 1 the length offset (bits 0-6) and the upload directory (bit 7:
// none, so a private temporary one); the rest is the body (or the query of a GET).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzBaseDir.h"
#include "nu/NUNVList.h"
#include "nu/NUString.h"
#include "qvoappcgi/DecodeRequest.h"
#include "qvoappcgi/GetCookie.h"
#include "qvoappcgi/PageName.h"

namespace {

constexpr int kPipeSize = 1 << 20;

const char* const kMethods[] = {"POST", "GET", "POST", "PUT"};
const char* const kTypes[] = {"multipart/form-data; boundary=x", "multipart/form-data;",
                              "application/x-www-form-urlencoded", nullptr};
const char* const kAgents[] = {
    nullptr, "Mozilla/5.0 (Macintosh; Intel Mac OS X 10.15; rv:109.0) Gecko/20100101 Firefox/115.0",
    "Mozilla/4.0 (compatible; MSIE 5.23; Mac_PowerPC)",
    "Mozilla/5.0 (Macintosh) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15"};

void SetOrUnset(const char* name, const char* value) {
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
}

bool IsEmptyTree(const std::string& dir) {
  std::error_code error;
  return std::filesystem::directory_iterator(dir, error) == std::filesystem::directory_iterator();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint8_t flags = data[0];
  uint8_t extra = data[1];
  std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);

  const std::string& base = qvofuzz::BaseDir();
  std::string tmp_dir = base + "/tmp";
  std::string upload_dir = base + "/upload/";
  std::filesystem::create_directories(tmp_dir);
  setenv("TMPDIR", tmp_dir.c_str(), 1);

  SetOrUnset("REQUEST_METHOD", kMethods[flags & 3]);
  SetOrUnset("CONTENT_TYPE", kTypes[(flags >> 2) & 3]);
  SetOrUnset("HTTP_USER_AGENT", kAgents[(flags >> 6) & 3]);
  long long length = static_cast<long long>(body.size());
  int delta = extra & 0x7F;
  switch ((flags >> 4) & 3) {
    case 0:
      break;
    case 1:
      length -= delta;
      break;
    case 2:
      length += delta;
      break;
    default:
      length = -1;
  }
  std::string length_text = std::to_string(length);
  SetOrUnset("CONTENT_LENGTH", length < 0 ? nullptr : length_text.c_str());
  std::string query = body.substr(0, body.find('\0'));
  SetOrUnset("QUERY_STRING", query.c_str());
  SetOrUnset("HTTP_COOKIE", query.c_str());

  int fds[2];
  if (pipe(fds) != 0) abort();
  // The whole body goes into the pipe before decoding, so it must fit.
  int capacity = fcntl(fds[1], F_SETPIPE_SZ, kPipeSize);
  if (capacity < 0 || body.size() > static_cast<size_t>(capacity)) {
    close(fds[0]);
    close(fds[1]);
    return 0;
  }
  size_t done = 0;
  while (done < body.size()) {
    ssize_t n = write(fds[1], body.data() + done, body.size() - done);
    if (n <= 0) abort();
    done += static_cast<size_t>(n);
  }
  close(fds[1]);

  {
    QVORequest request;
    // A small field limit, so that inputs reach the refusal as well as the decoding.
    RequestLimits limits;
    limits.multipart_max = 1 << 20;
    limits.field_max = 64;
    int count = DecodeRequest(&request, (extra & 0x80) != 0 ? "" : upload_dir.c_str(), {"raw"},
                              limits, fds[0]);
    if (count > limits.field_max) abort();
    if (count >= 0 && count != request.Count()) abort();
    if (count < 0 && request.Count() != 0) abort();
    NUString page;
    static_cast<void>(ChoosePageName(request, false, &page));
    NUNVList list;
    if (request.ToNVList(&list) != 0 || list.Count() != request.Count()) abort();
    for (int i = 0; i < request.Count(); ++i) {
      if (request.FileName(i) != nullptr && access(request.Value(i), F_OK) != 0) abort();
    }
    std::vector<std::string> values;
    static_cast<void>(GetCookieValues("qvosessin", &values));
  }
  close(fds[0]);
  // Every upload of the run is gone with the request, and nothing was written elsewhere.
  if (!IsEmptyTree(upload_dir) || !IsEmptyTree(tmp_dir)) abort();
  return 0;
}
