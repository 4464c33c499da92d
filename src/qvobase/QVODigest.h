#ifndef QVO_QVOBASE_QVODIGEST_H_
#define QVO_QVOBASE_QVODIGEST_H_

#include <cstddef>
#include <string>
#include <string_view>

// The SHA-256 digest of `data` as 64 lower-case hexadecimal digits: a fixed-length file name
// for a value from outside (a login id, a token) that never holds a path character and does
// not show the value itself. 0, or -2 (*hex empty) when the digest cannot be computed (out of
// memory, or libcrypto.so.3 cannot be loaded: it is loaded by the first call).
[[nodiscard]] int QVOSha256Hex(std::string_view data, std::string* hex);

// `size` bytes as two lower-case hexadecimal digits each.
std::string QVOHexText(const unsigned char* bytes, size_t size);

#endif  // QVO_QVOBASE_QVODIGEST_H_
