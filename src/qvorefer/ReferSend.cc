/*
 * Writes the response of a delivered file. ReferSendHeader emits Content-Length and then the
 * download header. The body follows either piece by piece through ReferSendBytes or through
 * ReferSendFile, which reads an open descriptor in fixed blocks.
 */
#include "qvorefer/ReferSend.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "nu/NUCp932.h"
#include "nu/NUOutput.h"
#include "qvoappcgi/OutputDownloadHeader.h"
#include "qvobase/QVOSettings.h"
#include "qvorefer/QVOReferStatus.h"
#include "qvorefer/ReferDisposition.h"

namespace {

constexpr size_t kBlock = 65536;

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

int ReferSendHeader(const char* content_type, const char* shown_name, const char* fallback_name,
                    long long size) {
  const std::string stored = IsEmpty(shown_name) ? fallback_name : shown_name;
  std::string name;
  // When the Shift_JIS to UTF-8 conversion fails, the stored bytes are sent unchanged.
  if (!NUCp932ToUtf8(stored, "?", &name)) name = stored;
  if (Output("Content-Length: %lld\n", size) != 0) return kReferErrCut;
  const bool attachment = !ReferShowsInline(content_type);
  if (OutputDownloadHeader(content_type, name.c_str(), attachment, true, nullptr) != 0) {
    return kReferErrCut;
  }
  return 0;
}

int ReferSendBytes(const char* bytes, size_t length) {
  return OutputBytes(bytes, length) == 0 ? 0 : kReferErrCut;
}

int ReferSendFile(int fd, long long size) {
  char block[kBlock];
  for (long long left = size; left > 0;) {
    // Example: a size of 100000 reads 65536 bytes, then 34464; bytes past size are never read.
    const size_t want = left < static_cast<long long>(kBlock) ? static_cast<size_t>(left) : kBlock;
    const ssize_t got = read(fd, block, want);
    if (got < 0 && errno == EINTR) continue;
    // A read of zero bytes means the file ended before size; it is logged with errno 0.
    if (got <= 0) {
      QVO_LOG_LINE("[%s:%d] errno=[%d] left=[%lld]", got < 0 ? errno : 0, left);
      return kReferErrCut;
    }
    if (ReferSendBytes(block, static_cast<size_t>(got)) != 0) return kReferErrCut;
    left -= got;
  }
  return fflush(stdout) == 0 ? 0 : kReferErrCut;
}
