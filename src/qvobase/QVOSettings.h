#ifndef QVO_QVOBASE_QVOSETTINGS_H_
#define QVO_QVOBASE_QVOSETTINGS_H_

#include <cstdarg>

#include "nu/NUString.h"

// What the record objects need of the process settings: the data directory, the current
// user, and the error detail text that gathers the run's log lines. The process settings
// object (QVOioObjApp) implements it and makes itself the current instance; tests install
// one of their own. At most one instance is current; it is not owned through Current().
class QVOSettings {
 public:
  QVOSettings() = default;
  // Stops being the current instance.
  virtual ~QVOSettings();
  QVOSettings(const QVOSettings&) = delete;
  QVOSettings& operator=(const QVOSettings&) = delete;

  // The current instance, or null when there is none.
  static QVOSettings* Current();
  // Makes `settings` (borrowed, may be null) the current instance.
  static void SetCurrent(QVOSettings* settings);

  // The data directory, ending with "/".
  virtual const char* GetDataDir() const = 0;
  // The id of the current user; -10011 (and an empty id) when there is none.
  [[nodiscard]] virtual int GetUserId(NUString* user_id) const = 0;

  // The current user's temporary directory: data directory + "user/" + user id + "/tmp",
  // or data directory + "tmp" without a user; "/" appended when trailing_slash is set.
  // -10001 for a user id that cannot be a directory name ("/" or ".." in it).
  [[nodiscard]] int GetTempDir(NUString* directory, bool trailing_slash) const;

  // Formats one log line (at most 8191 bytes), writes it to the error log file (when one is
  // set, NUErrorLog.h) and appends it to the error detail escaped:
  // every line feed becomes CR LF, carriage returns are dropped, every other byte becomes
  // two lower-case hexadecimal digits; then CR LF. -2 when memory runs out.
  [[nodiscard]] int LogLineV(const char* format, va_list args);
  // Every log line of the run, escaped as above.
  const char* GetErrorDetail() const { return error_detail_.CStr(); }

 private:
  NUString error_detail_;
};

// True when `name` may be part of a file name under the data directory: not null, no "/"
// and no "..", so that no value can lead a path out of its directory.
bool QVOIsPlainName(const char* name);

// GetTempDir of the current settings (*directory empty on failure); -10002 when there is
// no current instance.
[[nodiscard]] int QVOCurrentTempDir(NUString* directory, bool trailing_slash);

// Appends a log line to the current settings' error detail; -10002 (the line is lost)
// when there is no current instance.
[[nodiscard]] int QVOLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The file name part of a source path (what follows the last "/").
const char* QVOSourceName(const char* path);

// Writes a log line whose format starts with "[%s:%d]", supplying the source file name and
// line: QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno).
#define QVO_LOG_LINE(format, ...) \
  static_cast<void>(QVOLogLine(format, QVOSourceName(__FILE__), __LINE__, ##__VA_ARGS__))

#endif  // QVO_QVOBASE_QVOSETTINGS_H_
