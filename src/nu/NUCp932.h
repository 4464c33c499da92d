#ifndef QVO_NU_NUCP932_H_
#define QVO_NU_NUCP932_H_

#include <string>

// The Shift_JIS (CP932) form of a UTF-8 text, through iconv. A character without a CP932
// form becomes `replacement` when one is given (not null); without one the conversion fails.
// Returns false, with *out empty, when iconv lacks the conversion or the conversion fails.
bool NUUtf8ToCp932(const std::string& utf8, const char* replacement, std::string* out);
// The UTF-8 form of a Shift_JIS (CP932) text, the same way (a broken byte sequence is a
// character without a form).
bool NUCp932ToUtf8(const std::string& cp932, const char* replacement, std::string* out);

#endif  // QVO_NU_NUCP932_H_
