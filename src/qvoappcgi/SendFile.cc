/*
 * Sends a regular file as the whole CGI response, either complete or as one byte range asked for
 * in HTTP_RANGE. WriteFile opens and stats the file, writes Accept-Ranges, and then parses the
 * range. It then writes either the download headers or a 206 header with Content-Range. CopyBody
 * then seeks to the start and copies the bytes to the output in blocks of 4096 bytes, flushing
 * stdout at the end. SendFile turns std::bad_alloc into a status. SendAttachment only chooses the
 * attachment flag and calls SendFile.
 */
#include "qvoappcgi/SendFile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "nu/NUOutput.h"
#include "nu/NUUniqueFd.h"
#include "qvoappcgi/OutputDownloadHeader.h"
#include "qvoappcgi/OutputHeader.h"
#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

// A range header of 64 characters or fewer is parsed; any longer header is ignored.
constexpr size_t kMaxRangeHeader = 65;
// Eighteen digits keep the value below 10^18, well under LLONG_MAX (about 9.22 * 10^18), so result
// * 10 never overflows.
constexpr size_t kMaxRangeDigits = 18;
constexpr size_t kBlock = 4096;

struct ByteRange {
  // Both ends are inclusive byte offsets.
  long long start = 0;
  long long end = -1;  // -1: up to the end of the file
};

// Reads the digits of [begin, end) into *value; false when empty, too long or not digits.
bool ParseDigits(const char* begin, const char* end, long long* value) {
  size_t length = static_cast<size_t>(end - begin);
  // An empty start, as in "bytes=-500", fails here, so the whole file is sent instead.
  if (length == 0 || length > kMaxRangeDigits) return false;
  long long result = 0;
  for (const char* p = begin; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
    result = result * 10 + (*p - '0');
  }
  *value = result;
  return true;
}

bool ParseRange(const char* header, ByteRange* range) {
  if (header == nullptr || strlen(header) >= kMaxRangeHeader) return false;
  // Only the text after the first "=" is parsed.
  const char* equals = strchr(header, '=');
  if (equals == nullptr) return false;
  // The search begins at "=", so this finds the first dash after it.
  const char* dash = strchr(equals, '-');
  if (dash == nullptr) return false;
  if (!ParseDigits(equals + 1, dash, &range->start)) return false;
  const char* tail = dash + 1;
  // "bytes=100-" asks for byte 100 through the end of the file.
  if (*tail == '\0') {
    range->end = -1;
    return true;
  }
  // The end has to be digits up to the end of the header, so a list such as "0-1,5-6" fails and
  // the whole file is sent.
  if (!ParseDigits(tail, tail + strlen(tail), &range->end)) return false;
  return range->start <= range->end;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
  return text != nullptr && strncasecmp(text, prefix, strlen(prefix)) == 0;
}

int CopyBody(int fd, long long start, long long length) {
  // A range may begin anywhere in the file, and the full response passes start 0.
  if (lseek(fd, start, SEEK_SET) < 0) return kOutErrTransfer;
  char block[kBlock];
  while (length > 0) {
    // A length of 10000 is read as 4096, 4096 and 1808 bytes.
    size_t want = length < static_cast<long long>(kBlock) ? static_cast<size_t>(length) : kBlock;
    ssize_t n = read(fd, block, want);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes means the file ended before `length` bytes were sent, for example because it
    // shrank after fstat; that counts as a transfer failure.
    if (n <= 0) return kOutErrTransfer;
    if (OutputBytes(block, static_cast<size_t>(n)) != 0) return kOutErrTransfer;
    length -= n;
  }
  // Flushing pushes out anything still buffered, so a failure of the last write is reported too.
  return fflush(stdout) == 0 ? kCgiOk : kOutErrTransfer;
}

int WriteFile(const char* content_type, const char* file_name, const char* path, bool attachment,
              const char* charset, bool shift_jis) {
  // A null path opens "", which fails with ENOENT and so returns kOutErrOpen.
  NUUniqueFd fd(open(path == nullptr ? "" : path, O_RDONLY | O_CLOEXEC));
  struct stat info {};
  // Directories and devices are refused before any output is written.
  if (!fd.IsValid() || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return kOutErrOpen;
  }
  std::string name = file_name == nullptr ? "" : file_name;
  for (char& c : name) {
    // Each ";" and double quote becomes "_", so the name carries neither into the header.
    if (c == ';' || c == '"') c = '_';
  }
  int rc = Output("Accept-Ranges: bytes\n");
  if (rc != 0) return rc;
  long long size = info.st_size;
  ByteRange range;
  bool ranged = ParseRange(getenv("HTTP_RANGE"), &range);
  // An open end becomes the last byte: a 1000-byte file with "bytes=200-" gives 200 to 999.
  if (ranged && range.end < 0) range.end = size - 1;
  // A range that reaches past the file is not clamped; the whole file is sent instead. For
  // example, "bytes=0-1000" on a 1000-byte file, or any range on an empty file, sends the whole
  // file.
  if (ranged && (range.start >= size || range.end >= size || range.start > range.end)) {
    ranged = false;
  }
  if (!ranged) {
    // An empty file is sent without a Content-Length line.
    if (size > 0) {
      // "%.0f" prints the size exactly while it stays below 2^53.
      rc = Output("Content-Length: %.0f\n", static_cast<double>(size));
      if (rc != 0) return rc;
    }
    rc = OutputDownloadHeader(content_type, name.c_str(), attachment, shift_jis, charset);
    if (rc != 0) return rc;
    return CopyBody(fd.Get(), 0, size);
  }
  // A missing or empty type is sent as application/octet-stream.
  std::string type = content_type != nullptr && *content_type != '\0'
                         ? CleanHeaderText(content_type)
                         : std::string("application/octet-stream");
  // Both ends are inclusive, so 200 to 999 is 800 bytes.
  long long length = range.end - range.start + 1;
  rc = OutputFrameAndSniffHeaders();
  if (rc != 0) return rc;
  rc = Output(
      "Content-Type: %s\nAccept-Ranges: bytes\nStatus: 206 Partial Content\n"
      "Content-Length: %.0f\nContent-Range: bytes %.0f-%.0f/%.0f\n\n",
      type.c_str(), static_cast<double>(length), static_cast<double>(range.start),
      static_cast<double>(range.end), static_cast<double>(size));
  if (rc != 0) return rc;
  return CopyBody(fd.Get(), range.start, length);
}

}  // namespace

int SendFile(const char* content_type, const char* file_name, const char* path, bool attachment,
             const char* charset, bool shift_jis) {
  try {
    // String building inside WriteFile may throw std::bad_alloc.
    return WriteFile(content_type, file_name, path, attachment, charset, shift_jis);
  } catch (const std::bad_alloc&) {
    return kOutErrNoMemory;
  }
}

int SendAttachment(const char* content_type, const char* file_name, const char* path,
                   bool text_and_images_inline, bool always_attachment, bool shift_jis,
                   const char* charset) {
  // A null type passes neither test.
  bool image = StartsWithNoCase(content_type, "image/");
  bool text = StartsWithNoCase(content_type, "text/");
  bool attachment = true;
  // This flag takes precedence over always_attachment.
  if (text_and_images_inline) {
    attachment = !(image || text);
  } else if (!always_attachment) {
    // "image/png" is shown inline, while "image/SVG+XML", "text/html" and a null type become
    // attachments. For a null type, the short-circuit means strcasecmp is never reached.
    attachment = !image || strcasecmp(content_type, "image/svg+xml") == 0;
  }
  return SendFile(content_type, file_name, path, attachment, charset, shift_jis);
}
