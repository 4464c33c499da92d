#ifndef QVO_QVOAPPCGI_OUTPUTHEADER_H_
#define QVO_QVOAPPCGI_OUTPUTHEADER_H_

// CGI header blocks written through Output. Header lines end with a single line feed.
// Each returns 0, or kOutErrWrite when writing fails, unless said otherwise.

// The HTML page header: "Content-Type: text/html; charset=<charset>" (without charset when
// it is null) and the empty line; MSIE 3 and MSIE 4 on the Mac first get the three
// no-cache lines.
[[nodiscard]] int OutputPageHeader(const char* charset);

// A 302 redirect to the printf-formatted URL (cut to 2047 bytes). kOutErrLineBreak, with
// nothing written, when the URL holds a carriage return or a line feed.
[[nodiscard]] int OutputRedirect(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The plain-text answer of last resort: "error [<status>]" and the error detail text.
[[nodiscard]] int OutputErrorFallback(int status, const char* detail);

// The header of an export download offered as `file_name` (cleaned as CleanFileName does).
// kOutErrNoMemory when an allocation fails.
[[nodiscard]] int OutputExportHeader(const char* file_name);

#endif  // QVO_QVOAPPCGI_OUTPUTHEADER_H_
