/*
 * Turns a CGI request into fields of a QVORequest. DecodeRequest clears the request, then
 * DecodeRequestBody picks the source by REQUEST_METHOD: QUERY_STRING for GET, the body on input_fd
 * for POST. A multipart POST goes to ReadMultipart. Any other POST body is read whole by
 * ReadUrlEncodedBody and split into name=value pairs by DecodeQuery, the same splitter GET uses.
 * An allocation failure below is turned into kCgiErrNoMemory, and any negative result releases the
 * request again.
 */
#include "qvoappcgi/DecodeRequest.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "qvoappcgi/MultipartReader.h"
#include "qvoappcgi/QVOAppCgiStatus.h"
#include "qvoappcgi/RequestText.h"

namespace {

// Bodies of up to 2048 bytes are read into a buffer sized once from CONTENT_LENGTH; longer ones
// grow as bytes arrive, at most kReadChunk bytes per read.
constexpr long long kBlockReadLimit = 2048;
constexpr size_t kReadChunk = 65536;

// Reads until `length` bytes, the end of the input or an error; the number of bytes read,
// or -1 on an error.
long long ReadUpTo(int fd, char* buffer, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = read(fd, buffer + done, length - done);
    // A read interrupted by a signal is retried; any other error gives -1, and 0 bytes (end of
    // input) stops early so the caller sees a short count.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long long>(done);
}

int ReadUrlEncodedBody(int fd, std::string* body) {
  const char* length_text = getenv("CONTENT_LENGTH");
  long long length = length_text == nullptr ? 0 : strtoll(length_text, nullptr, 10);
  // An unset, non-numeric, zero or negative CONTENT_LENGTH all give kCgiErrNoLength.
  if (length <= 0) return kCgiErrNoLength;
  if (length <= kBlockReadLimit) {
    body->resize(static_cast<size_t>(length));
    // Example: CONTENT_LENGTH 100 but only 60 bytes arrive, so ReadUpTo returns 60, which differs
    // from 100 and gives kCgiErrShortBlock.
    return ReadUpTo(fd, body->data(), body->size()) == length ? kCgiOk : kCgiErrShortBlock;
  }
  // Grow with the bytes that arrive rather than trusting the announced length.
  long long remaining = length;
  while (remaining > 0) {
    size_t chunk = static_cast<size_t>(std::min<long long>(remaining, kReadChunk));
    size_t old_size = body->size();
    body->resize(old_size + chunk);
    ssize_t n = read(fd, body->data() + old_size, chunk);
    if (n < 0 && errno != EINTR) return kCgiErrRead;
    if (n == 0) return kCgiErrShortInput;
    // An interrupted read added nothing: the resize below drops the unused chunk and the loop
    // reads again.
    if (n < 0) n = 0;
    body->resize(old_size + static_cast<size_t>(n));
    remaining -= n;
  }
  return kCgiOk;
}

bool IsExempt(const std::vector<std::string>& exempt_names, const std::string& name) {
  return std::find(exempt_names.begin(), exempt_names.end(), name) != exempt_names.end();
}

int DecodeQuery(std::string_view query, const std::vector<std::string>& exempt_names, int field_max,
                QVORequest* request) {
  // A trailing "&" does not start a pair; an "&" followed by anything does.
  if (!query.empty() && query.back() == '&') query.remove_suffix(1);
  // Counted before anything is built, so that a body of separators costs one scan.
  if (std::count(query.begin(), query.end(), '&') + 1 > field_max) return kCgiErrTooManyFields;
  // Example: "a=1&&b" passes the count as three pairs and yields "a"="1", an empty name with an
  // empty value, and "b" with an empty value because it has no '='.
  size_t start = 0;
  for (;;) {
    size_t amp = query.find('&', start);
    // With no further '&', npos is passed as the length, so the last pair runs to the end of the
    // query.
    std::string_view pair = query.substr(start, amp == std::string_view::npos ? amp : amp - start);
    size_t equals = pair.find('=');
    std::string name = UrlDecode(pair.substr(0, equals));
    std::string value =
        equals == std::string_view::npos ? std::string() : UrlDecode(pair.substr(equals + 1));
    // Exempt names are compared after URL decoding, so an encoded name matches its decoded form.
    if (!IsExempt(exempt_names, name)) CleanRequestValue(&value);
    int rc = request->AddField(std::move(name), std::move(value));
    // A non-zero AddField status ends decoding and is returned as it is.
    if (rc != 0) return rc;
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  // The count of the whole request, which DecodeRequest has emptied before this call.
  return request->Count();
}

int DecodeRequestBody(QVORequest* request, const char* upload_dir,
                      const std::vector<std::string>& exempt_names, const RequestLimits& limits,
                      int input_fd) {
  const char* method = getenv("REQUEST_METHOD");
  if (method == nullptr) return 0;
  if (strcmp(method, "GET") == 0) {
    const char* query = getenv("QUERY_STRING");
    // An empty query gives 0 rather than one pair with an empty name.
    if (query == nullptr || *query == '\0') return 0;
    return DecodeQuery(query, exempt_names, limits.field_max, request);
  }
  if (strcmp(method, "POST") != 0) return 0;
  // The length is checked before the content type is looked at, so an oversized body of either
  // kind is refused unread.
  int rc = CheckRequestLength(limits);
  if (rc != 0) return rc;
  if (IsMultipartContentType(getenv("CONTENT_TYPE"))) {
    try {
      rc = ReadMultipart(input_fd, getenv("HTTP_USER_AGENT"), request, upload_dir, exempt_names,
                         limits.field_max);
    } catch (const std::bad_alloc&) {
      rc = kCgiErrNoMemory;
    }
    // Only these statuses pass through; every other negative multipart status, kCgiErrNoMemory
    // from the catch above included, becomes kCgiErrMultipart.
    if (rc < 0 && rc != kCgiErrBadLength && rc != kCgiErrCutOff && rc != kCgiErrTooManyFields) {
      return kCgiErrMultipart;
    }
    return rc;
  }
  std::string body;
  rc = ReadUrlEncodedBody(input_fd, &body);
  if (rc != 0) return rc;
  return DecodeQuery(body, exempt_names, limits.field_max, request);
}

}  // namespace

int DecodeRequest(QVORequest* request, const char* upload_dir,
                  const std::vector<std::string>& exempt_names, const RequestLimits& limits,
                  int input_fd) {
  // Released first so that fields of an earlier call never mix with this one.
  request->ReleaseRequest();
  int rc = kCgiErrNoMemory;
  try {
    rc = DecodeRequestBody(request, upload_dir, exempt_names, limits, input_fd);
  } catch (const std::bad_alloc&) {
    rc = kCgiErrNoMemory;
  }
  // Releasing on failure drops the fields already added before the error.
  if (rc < 0) request->ReleaseRequest();
  return rc;
}
