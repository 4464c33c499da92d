/*
 * Feeds an already-sized file into a binary value one piece at a time. Open fixes the size with
 * stat and resets the count, and each ReadPiece then returns up to kCdDBBinaryPieceSize further
 * bytes until that count reaches the size.
 */
#include "cddb/CdDBFileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cddb/CdDBConnection.h"
#include "cddb/CdDBStatus.h"

int CdDBFileSource::Open(const char* path) {
  if (path == nullptr) return kCdDBErrArgument;
  struct stat info {};
  if (stat(path, &info) != 0) return kCdDBErrStatFile;
  fd_ = NUUniqueFd(open(path, O_RDONLY | O_CLOEXEC));
  if (!fd_.IsValid()) return kCdDBErrOpenFile;
  // The size is fixed here. Bytes added to the file after Open are never read.
  size_ = static_cast<int64_t>(info.st_size);
  done_ = 0;
  return kCdDBOk;
}

int CdDBFileSource::ReadPiece(std::string* piece) {
  if (piece == nullptr) return kCdDBErrArgument;
  // Once done_ equals size_, wanted is 0 and the piece comes back empty, which is how the caller
  // sees the end.
  size_t wanted = static_cast<size_t>(std::min<int64_t>(size_ - done_, kCdDBBinaryPieceSize));
  piece->resize(wanted);
  size_t got = 0;
  while (got < wanted) {
    // read may return fewer bytes than asked, so the loop fills the piece across several calls.
    ssize_t n = read(fd_.Get(), &(*piece)[got], wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A value whose size is already given cannot take fewer bytes.
      piece->clear();
      return kCdDBErrReadFile;
    }
    got += static_cast<size_t>(n);
  }
  done_ += static_cast<int64_t>(got);
  return kCdDBOk;
}
