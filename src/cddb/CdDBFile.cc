/*
 * Reads a whole file into a string and writes a string to a new file, each through pieces of 40960
 * bytes. A read or write interrupted by a signal is retried, and every failure, running out of
 * memory included, comes back as a status rather than an exception.
 */
#include "cddb/CdDBFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "cddb/CdDBStatus.h"
#include "nu/NUUniqueFd.h"

namespace {

// Long values move in pieces of this size.
constexpr size_t kPieceSize = 40960;

}  // namespace

int CdDBReadFile(const char* path, std::string* bytes) {
  if (path == nullptr || bytes == nullptr) return kCdDBErrArgument;
  bytes->clear();
  // The size from stat only sizes the reserve. Reading goes on until read returns 0, so a file
  // that grew or shrank after stat is still read to its end.
  struct stat info {};
  if (stat(path, &info) != 0) return kCdDBErrStatFile;
  NUUniqueFd fd(open(path, O_RDONLY | O_CLOEXEC));
  if (!fd.IsValid()) return kCdDBErrOpenFile;
  try {
    bytes->reserve(static_cast<size_t>(info.st_size));
    char piece[kPieceSize];
    for (;;) {
      ssize_t got = read(fd.Get(), piece, sizeof(piece));
      // An interrupted read has moved no bytes, so the same read is simply tried again.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        bytes->clear();
        return kCdDBErrReadFile;
      }
      if (got == 0) break;
      bytes->append(piece, static_cast<size_t>(got));
    }
  } catch (const std::bad_alloc&) {
    bytes->clear();
    return kCdDBErrNoMemory;
  }
  return kCdDBOk;
}

int CdDBWriteFile(const char* path, const char* bytes, size_t size) {
  if (path == nullptr) return kCdDBErrArgument;
  // The result of unlink is ignored. A missing file is no error, and a file that could not be
  // removed is truncated by O_TRUNC or makes the open fail.
  unlink(path);
  NUUniqueFd fd(open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.IsValid()) return kCdDBErrOpenFile;
  size_t done = 0;
  while (done < size) {
    // For example, a size of 100000 is written as 40960, 40960 and then 18080 bytes. A size of 0
    // leaves an empty new file.
    size_t piece = std::min(kPieceSize, size - done);
    ssize_t written = write(fd.Get(), bytes + done, piece);
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as a failure, so the loop cannot spin without progress.
    if (written <= 0) return kCdDBErrWriteFile;
    done += static_cast<size_t>(written);
  }
  // A write the system accepted can still fail at close, so a failed Close also counts as a write
  // failure.
  return fd.Close() == 0 ? kCdDBOk : kCdDBErrWriteFile;
}
