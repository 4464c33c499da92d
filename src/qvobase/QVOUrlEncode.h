#ifndef QVO_QVOBASE_QVOURLENCODE_H_
#define QVO_QVOBASE_QVOURLENCODE_H_

#include <string>
#include <string_view>

// `text` as a URL query value: ASCII letters, digits and "-", ".", "_", "~" stay; every other
// byte becomes "%" and two upper-case hexadecimal digits.
std::string QVOUrlEncode(std::string_view text);

#endif  // QVO_QVOBASE_QVOURLENCODE_H_
