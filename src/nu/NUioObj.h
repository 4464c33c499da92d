#ifndef QVO_NU_NUIOOBJ_H_
#define QVO_NU_NUIOOBJ_H_

#include <vector>

#include "nu/NUString.h"

// A record object: an ordered list of name-value pairs that the record-file reader fills
// and the writer saves (NUFileIO). Values handed out are borrowed from the object and stay
// valid until the object changes.
class NUioObj {
 public:
  NUioObj() = default;
  NUioObj(const NUioObj&) = delete;
  NUioObj& operator=(const NUioObj&) = delete;
  virtual ~NUioObj() = default;

  // The file path of the record. -11 when the object has no path; *path is then empty.
  [[nodiscard]] virtual int GetFilePath(NUString* path) = 0;
  // Called by the reader with every raw line (without its line feed) before it is parsed:
  // 0 parses it, 1 skips it, any other result ends the read with that result.
  [[nodiscard]] virtual int BeginLine(const char* line) = 0;
  // Adds a pair read from a file at the end (duplicates kept).
  [[nodiscard]] virtual int SetLine(const char* name, const char* value) = 0;
  // The pair at index (0-based); -20 and null outputs when out of range.
  [[nodiscard]] virtual int GetEntry(int index, const char** name, const char** value) const = 0;
  // Appends text to the value of the last pair; -7 when there is no pair.
  [[nodiscard]] virtual int AppendToLast(const char* text) = 0;
  // Sets the path to directory + name (one "/" between them).
  [[nodiscard]] virtual int SetPath(const char* name, const char* directory) = 0;
  // Every value of the pairs named `name` (exact comparison), in order; the count.
  virtual int GetAll(const char* name, std::vector<const char*>* values) const = 0;
};

#endif  // QVO_NU_NUIOOBJ_H_
