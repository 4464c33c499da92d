#ifndef QVO_QVOAPPCGI_GETCOOKIE_H_
#define QVO_QVOAPPCGI_GETCOOKIE_H_

#include <string>
#include <vector>

#include "nu/NUString.h"

// Cookies of HTTP_COOKIE, read on demand. A cookie is found only at the start of the
// header or after "; " (a ";" without the space hides the cookie that follows it).

// Replaces *values with the URL-decoded values of every cookie named `name`, in header
// order, and returns their number: 0 when there is none or no HTTP_COOKIE, kCgiErrNoMemory
// (values emptied) when an allocation fails.
[[nodiscard]] int GetCookieValues(const char* name, std::vector<std::string>* values);

// Copies the first value of the cookie `name` into *value: 1 when it is not empty, 0 when
// it is empty; a GetCookieValues result below 1 is returned as it is (*value emptied).
[[nodiscard]] int GetCookie(const char* name, NUString* value);

#endif  // QVO_QVOAPPCGI_GETCOOKIE_H_
