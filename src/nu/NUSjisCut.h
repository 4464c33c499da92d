#ifndef QVO_NU_NUSJISCUT_H_
#define QVO_NU_NUSJISCUT_H_

#include <cstddef>
#include <string>
#include <string_view>

// Bytes of the longest start of the Shift_JIS `text` that fits in `byte_limit` bytes without
// ending inside a two-byte character (NUSjis.h): the whole length when it fits.
size_t NUSjisFitLength(std::string_view text, size_t byte_limit);

// The first at most `byte_limit` bytes of a Shift_JIS text, never ending inside a two-byte
// character (NUSjisFitLength). When anything was cut, `suffix` (may be null) is appended
// after the kept bytes. A null text is empty. Returns true when the text was cut.
bool NUSjisCut(const char* text, size_t byte_limit, const char* suffix, std::string* out);

#endif  // QVO_NU_NUSJISCUT_H_
