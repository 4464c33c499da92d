#ifndef QVO_NU_NUSJISCUT_H_
#define QVO_NU_NUSJISCUT_H_

#include <string>

// The first at most `byte_limit` bytes of a Shift_JIS text, never ending inside a two-byte
// character (a byte of 0x80 or more outside 0xA1-0xDF starts one). When anything was cut,
// `suffix` (may be null) is appended after the kept bytes. A null text is empty. Returns
// true when the text was cut.
bool NUSjisCut(const char* text, size_t byte_limit, const char* suffix, std::string* out);

#endif  // QVO_NU_NUSJISCUT_H_
