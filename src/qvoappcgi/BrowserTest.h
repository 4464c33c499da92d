#ifndef QVO_QVOAPPCGI_BROWSERTEST_H_
#define QVO_QVOAPPCGI_BROWSERTEST_H_

// Browser tests on HTTP_USER_AGENT; each is false when the variable is unset.

// Contains "MSIE" and not "Opera".
bool IsMsie();
// True for "Trident" or "Edge"; otherwise needs "MSIE " without "Opera", and the text after
// "MSIE " up to the first ";" must be a number not below `version`.
bool IsMsieAtLeast(double version);
// Contains "Safari/" or "CFNetwork/3", and not "Chrome".
bool IsSafari();
// Contains "Opera".
bool IsOpera();

#endif  // QVO_QVOAPPCGI_BROWSERTEST_H_
