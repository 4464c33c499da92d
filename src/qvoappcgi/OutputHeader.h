#ifndef QVO_QVOAPPCGI_OUTPUTHEADER_H_
#define QVO_QVOAPPCGI_OUTPUTHEADER_H_

// CGI header blocks written through Output. Header lines end with a single line feed.
// Each returns 0, or kOutErrWrite when writing fails, unless said otherwise.

// Every response begins with these two lines: no other site may frame a page (clickjacking)
// and browsers take the declared content type as it is (no sniffing of uploads as HTML).
[[nodiscard]] int OutputFrameAndSniffHeaders();

// The HTML page header: the frame and sniff lines, "Cache-Control: no-store" (MSIE 3 and
// MSIE 4 on the Mac get "Expires: 0" and "Pragma: no-cache" before it), so that Back after a
// logout shows no page of the last user; then "Content-Type: text/html; charset=<charset>"
// (without charset when it is null) and the empty line.
[[nodiscard]] int OutputPageHeader(const char* charset);

// A 302 redirect to the printf-formatted URL (cut to 2047 bytes), after the frame and sniff
// lines. kOutErrLineBreak, with nothing written, when the URL holds a carriage return or a
// line feed.
[[nodiscard]] int OutputRedirect(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The plain-text answer of last resort, after the frame and sniff lines: "error [<status>]"
// and `detail` (the caller decides what the user may see).
[[nodiscard]] int OutputErrorFallback(int status, const char* detail);

// The header of an export download offered as `file_name` (cleaned as CleanFileName does),
// after the frame and sniff lines.
// kOutErrNoMemory when an allocation fails.
[[nodiscard]] int OutputExportHeader(const char* file_name);

#endif  // QVO_QVOAPPCGI_OUTPUTHEADER_H_
