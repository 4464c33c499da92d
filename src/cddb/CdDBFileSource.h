#ifndef QVO_CDDB_CDDBFILESOURCE_H_
#define QVO_CDDB_CDDBFILESOURCE_H_

#include <cstdint>
#include <string>

#include "nu/NUUniqueFd.h"

// A file whose bytes go into a binary value piece by piece (kCdDBBinaryPieceSize at most):
// the size is known before the first piece, and the reader never holds more than one.
class CdDBFileSource {
 public:
  // Examines and opens the file: -1020 when it cannot be examined, -1021 when it cannot be
  // opened.
  [[nodiscard]] int Open(const char* path);
  // The size of the file when it was opened.
  int64_t size() const { return size_; }
  // Replaces *piece by the next bytes, up to the size of the file when it was opened; empty
  // after the last. -1022 when the file cannot be read or has become shorter.
  [[nodiscard]] int ReadPiece(std::string* piece);

 private:
  NUUniqueFd fd_;
  int64_t size_ = 0;
  int64_t done_ = 0;
};

#endif  // QVO_CDDB_CDDBFILESOURCE_H_
