#ifndef QVO_QVOAPPCGI_REQUESTTEXT_H_
#define QVO_QVOAPPCGI_REQUESTTEXT_H_

#include <string>
#include <string_view>

// Text steps shared by the query, multipart and cookie decoding.

// URL-decodes `text`: "+" becomes a space and "%" with two hexadecimal digits (either
// case) becomes that byte; any other "%" stays as it is. The result ends at the first zero
// byte, because request elements are zero-terminated texts.
std::string UrlDecode(std::string_view text);

// True when CONTENT_TYPE `type` (may be null) announces a multipart form: its first 20
// characters are "multipart/form-data;".
bool IsMultipartContentType(const char* type);

// Removes trailing line feeds, carriage returns and spaces; a value left with nothing but
// spaces, line feeds, carriage returns and ideographic spaces (E3 80 80) becomes empty.
void CleanRequestValue(std::string* value);

#endif  // QVO_QVOAPPCGI_REQUESTTEXT_H_
