#ifndef QVO_QVOREFER_REFERSEND_H_
#define QVO_QVOREFER_REFERSEND_H_

#include <cstddef>

// The response of a delivered file: one header block, then the bytes as they come, never
// the whole file in memory.

// Writes "Content-Length" with `size`, then the download header (OutputDownloadHeader): the
// type, the shown name and the disposition that ReferShowsInline chooses for the type. The
// shown name is Shift_JIS as stored and reaches the browser in UTF-8; an empty one is
// replaced by `fallback_name`, so that every file has its disposition line.
// 0, or kReferErrCut when the header cannot be written.
[[nodiscard]] int ReferSendHeader(const char* content_type, const char* shown_name,
                                  const char* fallback_name, long long size);

// Writes `length` bytes of the body. 0, or kReferErrCut when the write fails.
[[nodiscard]] int ReferSendBytes(const char* bytes, size_t length);

// Writes the `size` bytes of the open file `fd` from its start as the body. 0, or
// kReferErrCut (logged) when the file ends early or cannot be read, or the write fails.
[[nodiscard]] int ReferSendFile(int fd, long long size);

#endif  // QVO_QVOREFER_REFERSEND_H_
