/*
 * Holds the borrowed pointer to the current settings object and the helpers built on it. These
 * helpers derive the temporary directory, write log lines both to the error log file and,
 * hex-escaped, to the error detail text, and check path names. SetCurrent installs an instance;
 * the destructor clears the pointer only when it still points at the object being destroyed. The
 * free functions return kQVOErrNoSettings while the pointer is null.
 */
#include "qvobase/QVOSettings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "nu/NUErrorLog.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"

namespace {

QVOSettings* current_settings = nullptr;

}  // namespace

QVOSettings::~QVOSettings() {
  // A non-current instance being destroyed leaves the registration of another untouched.
  if (current_settings == this) current_settings = nullptr;
}

QVOSettings* QVOSettings::Current() { return current_settings; }

void QVOSettings::SetCurrent(QVOSettings* settings) { current_settings = settings; }

int QVOSettings::GetTempDir(NUString* directory, bool trailing_slash) const {
  const char* slash = trailing_slash ? "/" : "";
  NUString user_id;
  int rc = GetUserId(&user_id);
  // Without a user the shared directory is used. Example: data directory "/h/qvodata/" with a
  // trailing slash gives "/h/qvodata/tmp/".
  if (rc == kQVOErrNoUser) return directory->Format("%stmp%s", GetDataDir(), slash);
  directory->Clear();
  // Other GetUserId failures return with *directory empty.
  if (rc != kNUOk) return rc;
  // Example: user id "a/b" gives -10001 instead of a path that leaves "user/".
  if (user_id.IsEmpty() || !QVOIsPlainName(user_id.CStr())) return kQVOErrArgument;
  return directory->Format("%suser/%s/tmp%s", GetDataDir(), user_id.CStr(), slash);
}

int QVOSettings::LogLineV(const char* format, va_list args) {
  char line[8192];
  int length = vsnprintf(line, sizeof(line), format, args);
  if (length < 0) length = 0;
  // vsnprintf reports the length it wanted, so a 10000-byte line is cut to the 8191 bytes the
  // buffer holds. A negative result (a format error) gives an empty line.
  if (static_cast<size_t>(length) >= sizeof(line)) length = sizeof(line) - 1;
  // The error log file keeps the lines readable for the administrator: an error page shows
  // them only to administrators.
  NUWriteErrorLog("%s\n", line);

  static const char kHex[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(static_cast<size_t>(length) * 2 + 2);
  for (int i = 0; i < length; ++i) {
    auto byte = static_cast<unsigned char>(line[i]);
    // Example: "ok\n" becomes "6f6b\r\n".
    if (byte == '\n') {
      escaped += "\r\n";
    } else if (byte != '\r') {
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0f];
    }
  }
  int rc = error_detail_.Append(escaped.c_str());
  if (rc != kNUOk) return rc;
  // The detail stays empty only when nothing was ever appended, so an empty first line adds no CR
  // LF.
  if (error_detail_.IsEmpty()) return kNUOk;
  return error_detail_.Append("\r\n");
}

bool QVOIsPlainName(const char* name) {
  // Substrings are tested, so "a..b" is refused as well as "..".
  return name != nullptr && strchr(name, '/') == nullptr && strstr(name, "..") == nullptr;
}

int QVOCurrentTempDir(NUString* directory, bool trailing_slash) {
  directory->Clear();
  if (current_settings == nullptr) return kQVOErrNoSettings;
  return current_settings->GetTempDir(directory, trailing_slash);
}

int QVOLogLine(const char* format, ...) {
  QVOSettings* settings = QVOSettings::Current();
  if (settings == nullptr) return kQVOErrNoSettings;
  va_list args;
  va_start(args, format);
  int rc = settings->LogLineV(format, args);
  va_end(args);
  return rc;
}

const char* QVOSourceName(const char* path) {
  // Example: "src/qvobase/x.cc" gives "x.cc".
  const char* slash = strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}
