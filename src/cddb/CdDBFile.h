#ifndef QVO_CDDB_CDDBFILE_H_
#define QVO_CDDB_CDDBFILE_H_

#include <cstddef>
#include <string>

// File transfer of binary parameters and columns, shared by the backends.

// Replaces *bytes by the content of the file at path. -1020 when the file cannot be
// examined, -1021 when it cannot be opened, -1022 when it cannot be read, -1102 when memory
// runs out; *bytes is empty on failure.
[[nodiscard]] int CdDBReadFile(const char* path, std::string* bytes);
// Deletes the file at path and writes size bytes to a new one (permissions 0644), in pieces.
// -1021 when it cannot be created, -1023 when it cannot be written.
[[nodiscard]] int CdDBWriteFile(const char* path, const char* bytes, size_t size);

#endif  // QVO_CDDB_CDDBFILE_H_
