#ifndef QVO_QVOAPPCGI_OUTPUTDOWNLOADHEADER_H_
#define QVO_QVOAPPCGI_OUTPUTDOWNLOADHEADER_H_

#include <string>
#include <string_view>

// The header block of a file download: the frame and sniff lines (OutputHeader.h),
// Content-Type, Content-Disposition with the file
// name encoded for the browser (HTTP_USER_AGENT), and the empty line.
//
// `content_type` null or empty means "application/octet-stream"; it is cut to 1023 bytes
// and cleaned (CleanHeaderText). `file_name` (UTF-8) is shortened (ShortenDownloadName) and
// cleaned (CleanFileName); an empty name writes no disposition line. `attachment` chooses
// "attachment; filename=" over plain "filename=" (message/rfc822 is always an attachment).
// `charset`, when given, is added to the type; otherwise old MSIE with `shift_jis` gets
// "; charset=Shift_JIS" for a type not under "text/". Name encodings: percent-encoded base
// name for MSIE 8 and later (and any MSIE when `shift_jis` is false), Shift_JIS (CP932)
// for older MSIE, raw UTF-8 for Safari and Opera, an RFC 2047 encoded word otherwise.
//
// Returns 0, kOutErrWrite when writing fails, kOutErrNoMemory when an allocation fails.
[[nodiscard]] int OutputDownloadHeader(const char* content_type, const char* file_name,
                                       bool attachment, bool shift_jis, const char* charset);

// Header-safe text: printable ASCII and valid UTF-8 sequences are kept, carriage returns
// and line feeds dropped, tabs made spaces, other control bytes "?", invalid UTF-8 removed.
std::string CleanHeaderText(std::string_view text);

// CleanHeaderText with double quotes made "_", so a name cannot end its quoted parameter.
std::string CleanFileName(std::string_view name);

// A name of more than 150 bytes is cut on a character boundary so that the cut base, "~"
// and the extension (from the last ".") fit in 149 bytes; when the extension leaves no
// room, the whole name is cut to 150 bytes.
std::string ShortenDownloadName(std::string_view name);

#endif  // QVO_QVOAPPCGI_OUTPUTDOWNLOADHEADER_H_
