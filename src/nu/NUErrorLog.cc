#include "nu/NUErrorLog.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

std::string& ErrorLogPath() {
  static std::string path;
  return path;
}

}  // namespace

void NUSetErrorLogFile(const char* path) { ErrorLogPath() = path == nullptr ? "" : path; }

const char* NUErrorLogFile() { return ErrorLogPath().c_str(); }

void NUWriteErrorLog(const char* format, ...) {
  const std::string& path = ErrorLogPath();
  if (path.empty()) return;

  char message[8192];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof(message), format, args);
  va_end(args);

  struct timeval now {};
  gettimeofday(&now, nullptr);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  char line[8192 + 32];
  int length = snprintf(line, sizeof(line), "%02d/%02d/%02d %02d:%02d:%02d.%03d %s",
                        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000), message);
  if (length < 0) return;
  if (static_cast<size_t>(length) >= sizeof(line)) length = sizeof(line) - 1;

  // Readable and writable for all: processes of several users append to one log.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  // One write call per line keeps lines of concurrent processes whole (O_APPEND).
  ssize_t written = write(fd, line, static_cast<size_t>(length));
  (void)written;  // a log that cannot be written has nowhere to report to
  close(fd);
}
