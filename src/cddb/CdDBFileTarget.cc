/*
 * Writes a binary value into a new file in three steps: Create once, then Append any number of
 * pieces, then Close.
 */
#include "cddb/CdDBFileTarget.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cddb/CdDBStatus.h"

int CdDBFileTarget::Create(const char* path) {
  if (path == nullptr) return kCdDBErrArgument;
  // A new file takes the permissions 0644 whatever an old one of the name had.
  unlink(path);
  fd_ = NUUniqueFd(open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  return fd_.IsValid() ? kCdDBOk : kCdDBErrOpenFile;
}

int CdDBFileTarget::Append(const char* bytes, size_t length) {
  // Append before a successful Create fails as a write error instead of writing to an invalid
  // descriptor.
  if (!fd_.IsValid()) return kCdDBErrWriteFile;
  size_t done = 0;
  while (done < length) {
    // A short write leaves the rest for the next turn of the loop. An interrupted one is retried.
    ssize_t written = write(fd_.Get(), bytes + done, length - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return kCdDBErrWriteFile;
    done += static_cast<size_t>(written);
  }
  return kCdDBOk;
}

// Close is where a deferred write failure shows.
int CdDBFileTarget::Close() { return fd_.Close() == 0 ? kCdDBOk : kCdDBErrWriteFile; }
