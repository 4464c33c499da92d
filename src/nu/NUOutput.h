#ifndef QVO_NU_NUOUTPUT_H_
#define QVO_NU_NUOUTPUT_H_

#include <cstddef>

// The response writer: every byte of a response goes to standard output through these.

// Formats (printf style) and writes to standard output. 0, or -1 when the write fails.
[[nodiscard]] int Output(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes `length` bytes as they are (binary safe). 0, or -1 when the write fails.
[[nodiscard]] int OutputBytes(const char* bytes, size_t length);

#endif  // QVO_NU_NUOUTPUT_H_
