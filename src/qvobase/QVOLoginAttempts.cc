#include "qvobase/QVOLoginAttempts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nu/NUFileIO.h"
#include "nu/NUStatus.h"
#include "qvobase/QVODigest.h"
#include "qvobase/QVORecordFolder.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"

namespace {

constexpr char kFolder[] = "loginfail/";
constexpr char kFailure[] = "failure";

// The user table keeps login ids in lower case, so "Admin" and "admin" are one id.
std::string Folded(const char* login_id) {
  std::string folded = login_id != nullptr ? login_id : "";
  for (char& c : folded) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return folded;
}

// The failure times of the record that lie inside the window ending at `now`, oldest first.
std::vector<time_t> RecentFailures(const NUioObjList& record, time_t now) {
  std::vector<time_t> times;
  const char* name = nullptr;
  const char* value = nullptr;
  for (int i = 0; record.GetEntry(i, &name, &value) == kNUOk; ++i) {
    if (name == nullptr || value == nullptr || strcmp(name, kFailure) != 0) continue;
    char* end = nullptr;
    const long long time = strtoll(value, &end, 10);
    if (end == value || *end != '\0') continue;
    if (now - static_cast<time_t>(time) >= QVOLoginAttempts::kWindowSeconds) continue;
    times.push_back(static_cast<time_t>(time));
  }
  std::sort(times.begin(), times.end());
  return times;
}

// Seconds since the file was last written; -1 when it cannot be read.
time_t Age(const std::string& path, time_t now) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return now - status.st_mtime;
}

}  // namespace

int QVOLoginAttempts::Begin(const char* login_id, time_t now) {
  record_.Clear();
  const QVOSettings* settings = QVOSettings::Current();
  if (settings == nullptr) return kQVOErrLoginRecord;
  std::string name;
  int rc = QVOSha256Hex(Folded(login_id), &name);
  if (rc != kNUOk) return kQVOErrLoginRecord;
  const std::string directory = std::string(settings->GetDataDir()) + kFolder;
  rc = record_.SetFilePath((directory + name).c_str());
  if (rc != kNUOk) return kQVOErrLoginRecord;

  NUFileIO io;
  rc = io.Read(record_, false, true, false);
  if (rc == kNUErrMissing) {
    // A read of a missing file keeps no lock: the empty record is made first, then read
    // again under a lock that lasts until the write.
    rc = io.Write(record_, false, true);
    if (rc == kNUOk || rc == kNUErrExists) rc = io.Read(record_, false, true, false);
  }
  if (rc != kNUOk) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kQVOErrLoginRecord;
  }
  std::vector<time_t> failures = RecentFailures(record_, now);
  const size_t max_failures = kMaxFailures;
  if (failures.size() >= max_failures && now - failures.back() < kLockSeconds) {
    return kQVOErrLoginLocked;
  }
  failures.push_back(now);
  if (failures.size() > max_failures) {
    failures.erase(failures.begin(), failures.end() - kMaxFailures);
  }
  record_.Clear();
  for (time_t time : failures) {
    rc = record_.SetLine(kFailure, std::to_string(static_cast<long long>(time)).c_str());
    if (rc != kNUOk) return kQVOErrLoginRecord;
  }
  rc = io.Write(record_, false, false);
  if (rc != kNUOk) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kQVOErrLoginRecord;
  }
  PurgeOld(directory, now);
  return kNUOk;
}

int QVOLoginAttempts::Succeeded() {
  NUFileIO io;
  const int rc = io.Delete(record_, false, true);
  if (rc == kNUOk || rc == kNUErrMissing) return kNUOk;
  QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
  return kQVOErrLoginRecord;
}

void QVOLoginAttempts::PurgeOld(const std::string& directory, time_t now) {
  NUString own;
  if (record_.GetFilePath(&own) != kNUOk) return;
  for (const std::string& path : QVORecordFilesIn(directory)) {
    if (path == own.Str() || Age(path, now) < kWindowSeconds) continue;
    NUioObjList record;
    if (record.SetFilePath(path.c_str()) != kNUOk) continue;
    // A record in use is left for a later purge; one written since the walk is kept.
    NUFileIO io;
    io.SetRetryCount(1);
    if (io.Lock(record) != kNUOk || Age(path, now) < kWindowSeconds) continue;
    const int rc = io.Delete(record, false, true);
    if (rc != kNUOk && rc != kNUErrMissing) QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
  }
}
