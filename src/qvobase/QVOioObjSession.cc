/*
 * Manages login sessions stored as one record file each, named by creation date, minute bucket and
 * a random ten-digit key, with the browser holding a scrambled form of those twenty digits. Create
 * records "created" beside the caller's pairs, purges old sessions and remembered logins, opens a
 * fresh file by exclusive creation, writes it and only then builds the id. Load decodes an id back
 * into date, bucket and key and reads the file; CheckTimes must follow it to end a session past
 * its idle or life limit or to mark its use. QVOGetSessionUser chains Load, CheckTimes and a check
 * of the stored user id.
 */
#include "qvobase/QVOioObjSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "nu/NUDate.h"
#include "nu/NUFileIO.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOPwd.h"
#include "qvobase/QVORememberedLogin.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"

namespace {

// Eight digits YYYYMMDD, then two of bucket, then ten of key.
constexpr size_t kPlainIdLength = 20;  // date 8, bucket 2, key 10
// 10^10, so every key fits the ten digits of "%010llu".
constexpr uint64_t kKeyBound = 10000000000ULL;
// Keys collide only within a bucket of one minute; this many draws all taken means that
// something else is wrong with the directory.
constexpr int kMaxKeyDraws = 100;
constexpr char kCreatedName[] = "created";
// A page run marks its session used at most this often, so that it need not write each time.
constexpr time_t kTouchSeconds = 60;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAsciiAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Twenty digits: a valid date, a bucket 00-59 and a key.
bool IsSessionPlainText(const std::string& plain) {
  if (plain.size() != kPlainIdLength) return false;
  if (!std::all_of(plain.begin(), plain.end(), IsDigit)) return false;
  if (CheckDate(plain.c_str()) != 0) return false;
  // plain[8] is the bucket's tens digit; at most '5' with any units digit allows 00 to 59.
  return plain[8] <= '5';
}

// A key of ten digits, uniform over 0 .. 10^10 - 1.
int DrawKey(NUString* key) {
  // The largest multiple of 10^10 that fits; draws at or above it are redrawn so the modulo is
  // unbiased, and starting `number` at it forces a first draw.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % kKeyBound;
  uint64_t number = limit;
  while (number >= limit) {
    int rc = QVOSecureRandom(&number, sizeof(number));
    if (rc != kNUOk) return rc;
  }
  return key->Format("%010llu", static_cast<unsigned long long>(number % kKeyBound));
}

// `time` as fourteen digits YYYYMMDDhhmmss of the local time.
int LocalDateTime(time_t time, NUString* text) {
  struct tm local {};
  if (localtime_r(&time, &local) == nullptr) return kQVOErrArgument;
  return text->Format("%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// The reader would split a line break into a record of its own, and a name with "=" at
// its first "=".
int CheckPairs(const NUioObj& record) {
  const char* name = nullptr;
  const char* value = nullptr;
  for (int i = 0; record.GetEntry(i, &name, &value) == kNUOk; ++i) {
    if (name != nullptr && strpbrk(name, "=\r\n") != nullptr) return kQVOErrArgument;
    if (value != nullptr && strpbrk(value, "\r\n") != nullptr) return kQVOErrArgument;
  }
  return kNUOk;
}

int WritePairs(const NUioObj& record, int fd) {
  std::string content;
  const char* name = nullptr;
  const char* value = nullptr;
  for (int i = 0; record.GetEntry(i, &name, &value) == kNUOk; ++i) {
    content += name == nullptr ? "" : name;
    content += '=';
    content += value == nullptr ? "" : value;
    content += '\n';
  }
  size_t done = 0;
  while (done < content.size()) {
    // A short write resumes at `done`; EINTR retries; a zero write fails so the loop cannot spin.
    ssize_t wrote = write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return kQVOErrSessionFile;
    done += static_cast<size_t>(wrote);
  }
  return kNUOk;
}

// "session", the day and the bucket directory of `kind` under `directory`, mode 0700.
int MakeDirectories(const NUString& directory, const NUString& kind) {
  // Each "/" in `kind` ends one level: "session/D/BB/KEY" makes "session", "session/D" and
  // "session/D/BB", never KEY; an existing directory is fine.
  size_t slash = 0;
  while ((slash = kind.Str().find('/', slash)) != std::string::npos) {
    // `directory` is joined to the prefix as is, and slash++ moves the next search past this "/".
    std::string path = directory.Str() + kind.Str().substr(0, slash++);
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return kQVOErrMakeDir;
  }
  return kNUOk;
}

// Removes the new session file unless Create got as far as its id.
class NewFileGuard {
 public:
  explicit NewFileGuard(const NUString& path) : path_(path) {}
  ~NewFileGuard() {
    if (!kept_) unlink(path_.CStr());
  }
  NewFileGuard(const NewFileGuard&) = delete;
  NewFileGuard& operator=(const NewFileGuard&) = delete;
  void Keep() { kept_ = true; }

 private:
  // A reference: the path must outlive the guard, as Create's `path`, declared first, does.
  const NUString& path_;
  bool kept_ = false;
};

}  // namespace

bool QVOIsPlainId(const char* id) {
  if (id == nullptr) return false;
  // strnlen stops at 13, so an over-long id is rejected without scanning it all.
  size_t length = strnlen(id, 13);
  return length >= 1 && length <= 12 && std::all_of(id, id + length, IsAsciiAlnum);
}

int QVOioObjSession::GetKind(NUString* kind) const {
  kind->Clear();
  if (key_.IsEmpty() || created_.IsEmpty()) return kQVOErrArgument;
  return kind->Format("%s/%04d%02d%02d/%02d/%s", "session", created_.Year(), created_.Month(),
                      created_.Day(), created_.Minute(), key_.CStr());
}

int QVOioObjSession::SetCreated(const char* date_time) { return created_.Assign(date_time); }

int QVOioObjSession::Decode(const char* session_id) {
  session_id_.Clear();
  key_.Clear();
  created_.Clear();
  std::string plain;
  // The scan is bounded one past the largest scrambled length.
  size_t length = strnlen(session_id, QVOPwd::kMaxScrambled + 1);
  int rc = QVOPwd::Unscramble(std::string_view(session_id, length), &plain);
  if (rc != kNUOk || !IsSessionPlainText(plain)) return kQVOErrArgument;
  // The bucket lands in the minutes, so that GetKind names the same file again.
  NUString created;
  // Example: plain date D, bucket 37 and a key give "D003700", so Minute() is 37 and GetKind names
  // bucket 37.
  rc = created.Format("%.8s00%.2s00", plain.c_str(), plain.c_str() + 8);
  if (rc != kNUOk) return rc;
  rc = created_.Assign(created.CStr());
  if (rc == kNUOk) rc = key_.Assign(plain.c_str() + 10);
  if (rc == kNUOk) rc = session_id_.Assign(session_id);
  // Any failure clears all three, leaving no half-decoded session.
  if (rc != kNUOk) {
    session_id_.Clear();
    key_.Clear();
    created_.Clear();
  }
  return rc;
}

int QVOioObjSession::Load(const char* session_id) {
  if (session_id == nullptr) return kQVOErrArgument;
  if (*session_id == '\0') return kQVOErrEmptySession;
  // Drops the pairs of any earlier session before the file is read.
  Clear();
  int rc = Decode(session_id);
  if (rc != kNUOk) return rc;
  NUFileIO reader;
  reader.SetNoLock(true);
  return reader.Read(*this, false, false, false);
}

int QVOioObjSession::OpenNewFile(NUUniqueFd* fd, NUString* path) {
  NUString directory;
  int rc = GetDirectory(&directory);
  if (rc != kNUOk) return rc;
  bool directories_made = false;
  bool draw_key = true;
  // Only key draws count; the retry after making directories reuses the key.
  for (int draws = 0; draws < kMaxKeyDraws;) {
    if (draw_key) {
      ++draws;
      rc = DrawKey(&key_);
      if (rc != kNUOk) return kQVOErrSessionFile;
    }
    rc = GetFilePath(path);
    if (rc != kNUOk) return rc;
    int opened = open(path->CStr(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Saved before NUUniqueFd is built, which could change errno.
    int error = errno;
    *fd = NUUniqueFd(opened);
    if (fd->IsValid()) return kNUOk;
    // The key is taken in this bucket, so another is drawn.
    if (error == EEXIST) {
      draw_key = true;
    } else if (error == ENOENT && !directories_made) {
      directories_made = true;
      draw_key = false;
      NUString kind;
      rc = GetKind(&kind);
      if (rc != kNUOk) return rc;
      rc = MakeDirectories(directory, kind);
      if (rc != kNUOk) return rc;
    } else {
      return kQVOErrSessionFile;
    }
  }
  return kQVOErrSessionFile;
}

int QVOioObjSession::Create() {
  session_id_.Clear();
  key_.Clear();
  const time_t now = time(nullptr);
  // Epoch seconds, which CheckTimes parses back for the life limit.
  int rc = SetValue(kCreatedName, std::to_string(static_cast<long long>(now)).c_str());
  if (rc != kNUOk) return rc;
  // Runs before any file work, so a bad pair fails without purging or writing.
  rc = CheckPairs(*this);
  if (rc != kNUOk) return rc;
  NUString local;
  rc = LocalDateTime(now, &local);
  if (rc != kNUOk) return rc;
  rc = SetCreated(local.CStr());
  if (rc != kNUOk) return rc;
  // A day's sessions are all over one day after the earliest login that may still be live.
  NUString earliest;
  NUString cutoff;
  rc = LocalDateTime(now - QVOCurrentSessionLimits().life_seconds, &earliest);
  // Example: a one-day life at day D 10:00 gives earliest D-1 10:00 and cutoff D-2, so day
  // directories D-2 and older go.
  if (rc == kNUOk) rc = ShiftDate(earliest.CStr(), -1, &cutoff);
  if (rc != kNUOk) return rc;
  // Old sessions and remembered logins that cannot be removed must not keep anyone from
  // logging in.
  rc = Purge(cutoff.CStr());
  if (rc != kNUOk) QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
  rc = QVOPurgeRememberedLogins(now);
  if (rc != kNUOk) QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);

  NUUniqueFd fd;
  NUString path;
  rc = OpenNewFile(&fd, &path);
  if (rc != kNUOk) return rc;
  // From here any early return removes the new file.
  NewFileGuard guard(path);
  rc = WritePairs(*this, fd.Get());
  if (rc != kNUOk) return rc;
  // Checked because a write error may only show at close.
  if (fd.Close() != 0) return kQVOErrSessionFile;

  NUString plain;
  // The date part of created_, its minute as bucket, and the key: twenty digits.
  rc = plain.Format("%.8s%02d%s", created_.CStr(), created_.Minute(), key_.CStr());
  if (rc != kNUOk) return kQVOErrSessionId;
  std::string scrambled;
  rc = QVOPwd::Scramble(plain.Str(), &scrambled);
  if (rc != kNUOk) return kQVOErrSessionId;
  rc = session_id_.Assign(scrambled.c_str());
  if (rc != kNUOk) return kQVOErrSessionId;
  // Only now is the file kept, with the id already stored.
  guard.Keep();
  return kNUOk;
}

int QVOioObjSession::CheckTimes(const QVOSessionLimits& limits, time_t now) {
  NUString path;
  if (GetFilePath(&path) != kNUOk) return kQVOErrNoUser;
  const char* value = nullptr;
  char* end = nullptr;
  long long created = -1;
  if (GetValue(kCreatedName, &value) == kNUOk && value != nullptr && *value != '\0') {
    created = strtoll(value, &end, 10);
    // Trailing text after the number makes the value invalid, and the session is ended.
    if (*end != '\0') created = -1;
  }
  // lstat reads a link's own times, never its target's.
  struct stat status {};
  if (created < 0 || lstat(path.CStr(), &status) != 0 ||
      now - static_cast<time_t>(created) >= limits.life_seconds ||
      now - status.st_mtime >= limits.idle_seconds) {
    // An ended session must not come back, whoever asks next.
    if (unlink(path.CStr()) != 0 && errno != ENOENT) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", kNUErrWrite, errno);
    }
    return kQVOErrNoUser;
  }
  // Example: a file touched 30 seconds ago is left alone; one touched 90 seconds ago gets both
  // times set to `now`.
  if (now - status.st_mtime >= kTouchSeconds) {
    const struct timespec times[2] = {{now, 0}, {now, 0}};
    // A use that cannot be marked costs only an earlier end of the session.
    if (utimensat(AT_FDCWD, path.CStr(), times, AT_SYMLINK_NOFOLLOW) != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", kNUErrWrite, errno);
    }
  }
  return kNUOk;
}

int QVOioObjSession::Purge(const char* cutoff_date) {
  namespace fs = std::filesystem;
  // Must be exactly eight characters forming a valid date.
  if (cutoff_date == nullptr || strlen(cutoff_date) != 8 || CheckDate(cutoff_date) != 0) {
    return kQVOErrArgument;
  }
  NUString directory;
  int rc = GetDirectory(&directory);
  if (rc != kNUOk) return rc;

  int result = kNUOk;
  auto failed = [&result](const std::error_code& error) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", kNUErrWrite, error.value());
    result = kNUErrWrite;
  };
  try {
    std::error_code error;
    fs::directory_iterator entries(directory.Str() + "session", error);
    if (error == std::errc::no_such_file_or_directory) return kNUOk;
    // Gathered first: the walk should not see a directory change under it.
    std::vector<fs::directory_entry> gathered;
    // A listing error stops the gathering; it is logged and what was gathered is still handled.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
      gathered.push_back(*entries);
    }
    if (error) failed(error);
    for (const fs::directory_entry& entry : gathered) {
      // symlink_status judges a link as itself, so links are removed as files, never followed.
      fs::file_type type = entry.symlink_status(error).type();
      if (error) {
        failed(error);
        continue;
      }
      if (type != fs::file_type::directory) {
        if (!fs::remove(entry.path(), error)) failed(error);
      } else if (strcmp(entry.path().filename().c_str(), cutoff_date) <= 0) {
        // remove_all reports failure as the all-ones count.
        if (fs::remove_all(entry.path(), error) == static_cast<std::uintmax_t>(-1)) failed(error);
      }
    }
  } catch (const std::bad_alloc&) {
    return kNUErrNoMemory;
  }
  return result;
}

int QVOioObjSession::GetCookieValue(NUString* value) const {
  // Example: "+" (0x2B) becomes "%2B" and "=" becomes "%3D".
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : session_id_.Str()) {
    if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return value->Assign(encoded.c_str());
}

QVOSessionLimits QVOCurrentSessionLimits() {
  const QVOioObjApp* app = QVOioObjApp::Existing();
  const int idle = app != nullptr ? app->GetSessionIdleMinutes() : kDefaultSessionIdleMinutes;
  const int life = app != nullptr ? app->GetSessionLifeMinutes() : kDefaultSessionLifeMinutes;
  // Minutes to seconds, widened first so the product cannot overflow int.
  return {static_cast<time_t>(idle) * 60, static_cast<time_t>(life) * 60};
}

int QVOGetSessionUser(const std::vector<std::string>& cookie_values, const QVOSessionLimits& limits,
                      time_t now, NUString* user_id) {
  user_id->Clear();
  auto first = std::find_if(cookie_values.begin(), cookie_values.end(),
                            [](const std::string& value) { return !value.empty(); });
  // Later values are never tried, even when the first one fails.
  if (first == cookie_values.end()) return 0;
  // A session that cannot be opened is no error: the request simply has no user.
  QVOioObjSession session;
  if (session.Load(first->c_str()) != kNUOk || session.CheckTimes(limits, now) != kNUOk) return 0;
  const char* value = nullptr;
  // The stored user id must be a plain id, since it may name a directory.
  if (session.GetValue("userid", &value) != kNUOk || !QVOIsPlainId(value)) return 0;
  int rc = user_id->Assign(value);
  // Only an Assign failure is an error; every other miss is 0.
  if (rc != kNUOk) return rc;
  return 1;
}
