#ifndef QVO_NU_NUNUMBER_H_
#define QVO_NU_NUNUMBER_H_

#include "nu/NUString.h"

// True when every character of `text` is a decimal digit (an empty text is true, null false).
bool IsDigits(const char* text);

// The value with `decimals` decimals (0-20), "," between groups of three digits of the
// integer part, and "-" in front of a negative value: -1234567.891, 2 -> "-1,234,567.89".
[[nodiscard]] int FormatNumber(NUString* out, double value, int decimals);

// 0 when `text` is digits with an optional leading sign and optional "," separators that
// group the integer part in threes from the right; -1 otherwise. An empty (or null) text
// is accepted unless `flag` is negative, which gives -2.
int CheckNumberText(const char* text, int flag);

// a / b rounded half up to an integer; 0 when b is 0.
long RoundedRatio(long a, long b);

#endif  // QVO_NU_NUNUMBER_H_
