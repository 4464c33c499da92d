#include "qvobase/QVOioObjSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "nu/NUDate.h"
#include "nu/NUFileIO.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOPwd.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"

namespace {

constexpr size_t kPlainIdLength = 20;  // date 8, bucket 2, key 10
constexpr uint64_t kKeyBound = 10000000000ULL;
// Keys collide only within a bucket of one minute; this many draws all taken means that
// something else is wrong with the directory.
constexpr int kMaxKeyDraws = 100;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAsciiAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Twenty digits: a valid date, a bucket 00-59 and a key.
bool IsSessionPlainText(const std::string& plain) {
  if (plain.size() != kPlainIdLength) return false;
  if (!std::all_of(plain.begin(), plain.end(), IsDigit)) return false;
  if (CheckDate(plain.c_str()) != 0) return false;
  return plain[8] <= '5';
}

// A key of ten digits, uniform over 0 .. 10^10 - 1.
int DrawKey(NUString* key) {
  const uint64_t limit = UINT64_MAX - UINT64_MAX % kKeyBound;
  uint64_t number = limit;
  while (number >= limit) {
    int rc = QVOSecureRandom(&number, sizeof(number));
    if (rc != kNUOk) return rc;
  }
  return key->Format("%010llu", static_cast<unsigned long long>(number % kKeyBound));
}

// The home directory of the settings; -10002 when there are none or no home is known.
int HomeDir(const char** home) {
  const QVOioObjApp* app = QVOioObjApp::Existing();
  *home = app == nullptr ? "" : app->GetHomeDir();
  return **home == '\0' ? kQVOErrNoSettings : kNUOk;
}

// Replaces the pairs of `record` by those of the file at `path`, read without lock.
int ReadRecord(NUioObjList* record, const NUString& path) {
  record->Clear();
  int rc = record->SetFilePath(path.CStr());
  if (rc != kNUOk) return rc;
  NUFileIO reader;
  reader.SetNoLock(true);
  return reader.Read(*record, false, false, false);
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
    ssize_t wrote = write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return kQVOErrSessionFile;
    done += static_cast<size_t>(wrote);
  }
  return kNUOk;
}

// "session", the day and the bucket directory of `kind` under `directory`, mode 0700.
int MakeDirectories(const NUString& directory, const NUString& kind) {
  size_t slash = 0;
  while ((slash = kind.Str().find('/', slash)) != std::string::npos) {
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
  const NUString& path_;
  bool kept_ = false;
};

}  // namespace

bool QVOIsPlainId(const char* id) {
  if (id == nullptr) return false;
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
  size_t length = strnlen(session_id, QVOPwd::kMaxScrambled + 1);
  int rc = QVOPwd::Unscramble(std::string_view(session_id, length), &plain);
  if (rc != kNUOk || !IsSessionPlainText(plain)) return kQVOErrArgument;
  // The bucket lands in the minutes, so that GetKind names the same file again.
  NUString created;
  rc = created.Format("%.8s00%.2s00", plain.c_str(), plain.c_str() + 8);
  if (rc != kNUOk) return rc;
  rc = created_.Assign(created.CStr());
  if (rc == kNUOk) rc = key_.Assign(plain.c_str() + 10);
  if (rc == kNUOk) rc = session_id_.Assign(session_id);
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
  Clear();
  int rc = Decode(session_id);
  if (rc != kNUOk) return rc;
  NUFileIO reader;
  reader.SetNoLock(true);
  return reader.Read(*this, false, false, false);
}

int QVOioObjSession::LoadRemembered(const char* value) {
  remembered_.Clear();
  if (value == nullptr || *value == '\0' || Decode(value) != kNUOk) return kQVOErrNoUser;
  const char* home = nullptr;
  NUString kind;
  NUString path;
  if (HomeDir(&home) != kNUOk || GetKind(&kind) != kNUOk ||
      path.Format("%sdata/user/%s", home, kind.CStr()) != kNUOk ||
      ReadRecord(&remembered_, path) != kNUOk) {
    return kQVOErrNoUser;
  }
  return kNUOk;
}

int QVOioObjSession::GetRememberedUserId(NUString* user_id) const {
  if (user_id == nullptr) return kQVOErrArgument;
  user_id->Clear();
  const char* value = nullptr;
  int rc = remembered_.GetValue("UserID", &value);
  if (rc != kNUOk) return rc;
  return user_id->Assign(value);
}

int QVOioObjSession::GetUserInfoId(const char* user_id, NUString* info_id) {
  if (info_id == nullptr) return kQVOErrArgument;
  info_id->Clear();
  user_info_.Clear();
  if (!QVOIsPlainId(user_id)) return kQVOErrNoUser;
  const char* home = nullptr;
  int rc = HomeDir(&home);
  if (rc != kNUOk) return rc;
  NUString path;
  rc = path.Format("%sdata/user/%s/info", home, user_id);
  if (rc != kNUOk) return rc;
  rc = ReadRecord(&user_info_, path);
  if (rc != kNUOk) return rc;
  const char* value = nullptr;
  rc = user_info_.GetValue("UserID", &value);
  if (rc != kNUOk) return rc;
  return info_id->Assign(value);
}

int QVOioObjSession::OpenNewFile(NUUniqueFd* fd, NUString* path) {
  NUString directory;
  int rc = GetDirectory(&directory);
  if (rc != kNUOk) return rc;
  bool directories_made = false;
  bool draw_key = true;
  for (int draws = 0; draws < kMaxKeyDraws;) {
    if (draw_key) {
      ++draws;
      rc = DrawKey(&key_);
      if (rc != kNUOk) return kQVOErrSessionFile;
    }
    rc = GetFilePath(path);
    if (rc != kNUOk) return rc;
    int opened = open(path->CStr(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    int error = errno;
    *fd = NUUniqueFd(opened);
    if (fd->IsValid()) return kNUOk;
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
  int rc = CheckPairs(*this);
  if (rc != kNUOk) return rc;
  NUString now;
  rc = Now(&now, true);
  if (rc != kNUOk) return rc;
  rc = SetCreated(now.CStr());
  if (rc != kNUOk) return rc;
  NUString cutoff;
  rc = ShiftDate(now.CStr(), -3, &cutoff);
  if (rc != kNUOk) return rc;
  // Old sessions that cannot be removed must not keep anyone from logging in.
  rc = Purge(cutoff.CStr());
  if (rc != kNUOk) QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);

  NUUniqueFd fd;
  NUString path;
  rc = OpenNewFile(&fd, &path);
  if (rc != kNUOk) return rc;
  NewFileGuard guard(path);
  rc = WritePairs(*this, fd.Get());
  if (rc != kNUOk) return rc;
  if (fd.Close() != 0) return kQVOErrSessionFile;

  NUString plain;
  rc = plain.Format("%.8s%02d%s", created_.CStr(), created_.Minute(), key_.CStr());
  if (rc != kNUOk) return kQVOErrSessionId;
  std::string scrambled;
  rc = QVOPwd::Scramble(plain.Str(), &scrambled);
  if (rc != kNUOk) return kQVOErrSessionId;
  rc = session_id_.Assign(scrambled.c_str());
  if (rc != kNUOk) return kQVOErrSessionId;
  guard.Keep();
  return kNUOk;
}

int QVOioObjSession::Purge(const char* cutoff_date) {
  namespace fs = std::filesystem;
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
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
      gathered.push_back(*entries);
    }
    if (error) failed(error);
    for (const fs::directory_entry& entry : gathered) {
      fs::file_type type = entry.symlink_status(error).type();
      if (error) {
        failed(error);
        continue;
      }
      if (type != fs::file_type::directory) {
        if (!fs::remove(entry.path(), error)) failed(error);
      } else if (strcmp(entry.path().filename().c_str(), cutoff_date) <= 0) {
        if (fs::remove_all(entry.path(), error) == static_cast<std::uintmax_t>(-1)) failed(error);
      }
    }
  } catch (const std::bad_alloc&) {
    return kNUErrNoMemory;
  }
  return result;
}

int QVOioObjSession::GetCookieValue(NUString* value) const {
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

int QVOGetSessionUser(const std::vector<std::string>& cookie_values, NUString* user_id) {
  user_id->Clear();
  auto first = std::find_if(cookie_values.begin(), cookie_values.end(),
                            [](const std::string& value) { return !value.empty(); });
  if (first == cookie_values.end()) return 0;
  // A session that cannot be opened is no error: the request simply has no user.
  QVOioObjSession session;
  if (session.Load(first->c_str()) != kNUOk) return 0;
  const char* value = nullptr;
  if (session.GetValue("userid", &value) != kNUOk || !QVOIsPlainId(value)) return 0;
  int rc = user_id->Assign(value);
  if (rc != kNUOk) return rc;
  return 1;
}

int QVOGetRememberedLoginId(const std::vector<std::string>& cookie_values, NUString* login_id) {
  login_id->Clear();
  auto first = std::find_if(cookie_values.begin(), cookie_values.end(),
                            [](const std::string& value) { return !value.empty(); });
  if (first == cookie_values.end()) return kQVOErrNoUser;
  QVOioObjSession session;
  int rc = session.LoadRemembered(first->c_str());
  if (rc != kNUOk) return rc;
  NUString user_id;
  rc = session.GetRememberedUserId(&user_id);
  if (rc == kNUErrNotFound || (rc == kNUOk && user_id.IsEmpty())) return kQVOErrNoUser;
  if (rc != kNUOk) return rc;
  // A stale cookie of a user whose files are gone asks for a login, not an error page.
  rc = session.GetUserInfoId(user_id.CStr(), login_id);
  if (rc == kNUErrMissing || rc == kNUErrNotFound || (rc == kNUOk && login_id->IsEmpty())) {
    login_id->Clear();
    return kQVOErrNoUser;
  }
  return rc;
}
