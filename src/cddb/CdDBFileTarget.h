#ifndef QVO_CDDB_CDDBFILETARGET_H_
#define QVO_CDDB_CDDBFILETARGET_H_

#include <cstddef>

#include "nu/NUUniqueFd.h"

// A new file written piece by piece from a binary value.
class CdDBFileTarget {
 public:
  // Deletes the file at path and creates a new one (permissions 0644): -1021 when it cannot
  // be created.
  [[nodiscard]] int Create(const char* path);
  // Appends bytes: -1023 when they cannot be written.
  [[nodiscard]] int Append(const char* bytes, size_t length);
  // Closes the file: -1023 when the system reports a lost write.
  [[nodiscard]] int Close();

 private:
  NUUniqueFd fd_;
};

#endif  // QVO_CDDB_CDDBFILETARGET_H_
