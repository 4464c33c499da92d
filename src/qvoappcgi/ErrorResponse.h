#ifndef QVO_QVOAPPCGI_ERRORRESPONSE_H_
#define QVO_QVOAPPCGI_ERRORRESPONSE_H_

#include <string>

// What an error response shows of the run. The run's log lines name database hosts, users,
// ports and source files: only administrators see them. Everyone gets the status code and
// the time, which an administrator finds again in the error log file.

// The run's error detail (QVOSettings) when the current user is an administrator (level "1"
// or "2"), else "" (ordinary users, and requests without a user or without settings).
const char* VisibleErrorDetail();

// The local time now as "YYYY/MM/DD hh:mm:ss", the beginning of the error log file's time
// stamps.
std::string ErrorTimeText();

// Writes "error [code] page=[page]" to the error log file (when one is set), after the
// run's own lines, which were written there as they were logged.
void LogErrorResponse(int code, const char* page);

// The plain-text error answer (OutputErrorFallback): administrators get the run's detail,
// everyone else the time followed by CR LF. 0, or the writer's failure.
[[nodiscard]] int OutputVisibleErrorFallback(int code);

#endif  // QVO_QVOAPPCGI_ERRORRESPONSE_H_
