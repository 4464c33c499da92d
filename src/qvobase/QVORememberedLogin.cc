/*
 * Keeps remembered logins as small name-value record files, one per token, each named by the hex
 * SHA-256 of its token inside the home directory's remember folder. Creation draws random bytes,
 * writes "UserID" and "Expires", and only then hands the hex token back. Lookup takes the first
 * non-empty cookie value, checks its shape, reads the record without a lock, and accepts it only
 * while "Expires" lies after `now`. Deletion and purging share RemoveRecord, which counts an
 * already missing file as removed. File paths come only from Folder, so without a settings object
 * that has a home directory no file is touched.
 */
#include "qvobase/QVORememberedLogin.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "nu/NUFileIO.h"
#include "nu/NUStatus.h"
#include "nu/NUioObjList.h"
#include "qvobase/QVODigest.h"
#include "qvobase/QVOPwd.h"
#include "qvobase/QVORecordFolder.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"
#include "qvobase/QVOioObjSession.h"

namespace {

// Random bytes per token; IsToken therefore expects 64 hexadecimal characters.
constexpr size_t kTokenBytes = 32;
constexpr char kFolder[] = "data/user/remember/";
constexpr char kUserIdName[] = "UserID";
constexpr char kExpiresName[] = "Expires";

bool IsToken(const std::string& value) {
  // Only 0-9 and a-f are accepted, so an upper-case digit makes the value no token at all.
  return value.size() == kTokenBytes * 2 && std::all_of(value.begin(), value.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The folder of the records, ending with "/"; -10002 without settings.
int Folder(std::string* folder) {
  const QVOioObjApp* app = QVOioObjApp::Existing();
  // An empty home directory is refused like missing settings; otherwise the folder would be the
  // relative path "data/user/remember/".
  if (app == nullptr || *app->GetHomeDir() == '\0') return kQVOErrNoSettings;
  *folder = std::string(app->GetHomeDir()) + kFolder;
  return kNUOk;
}

// Points `record` at the file of `token`; -10002 without settings, -2 without a digest.
int SetRecordPath(const std::string& token, NUioObjList* record) {
  std::string folder;
  int rc = Folder(&folder);
  if (rc != kNUOk) return rc;
  std::string name;
  rc = QVOSha256Hex(token, &name);
  if (rc != kNUOk) return rc;
  // SetFilePath's own status is returned unchanged.
  return record->SetFilePath((folder + name).c_str());
}

// The end of the record's life, or -1 when it has no valid "Expires".
long long ExpiresOf(const NUioObjList& record) {
  const char* value = nullptr;
  if (record.GetValue(kExpiresName, &value) != kNUOk || value == nullptr) return -1;
  char* end = nullptr;
  const long long expires = strtoll(value, &end, 10);
  // "12345" gives 12345. "12x" or "" gives -1, which callers comparing with a non-negative `now`
  // treat as expired.
  return end == value || *end != '\0' ? -1 : expires;
}

int ReadRecord(NUioObjList* record) {
  NUFileIO reader;
  // No lock is taken; in this file a record is written only once, when it is created, and is
  // otherwise only removed.
  reader.SetNoLock(true);
  return reader.Read(*record, false, false, false);
}

int RemoveRecord(NUioObjList* record) {
  NUFileIO io;
  const int rc = io.Delete(*record, false, true);
  // A record that is already gone counts as removed, so a repeated logout or purge returns 0.
  if (rc == kNUOk || rc == kNUErrMissing) return kNUOk;
  QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
  // Every other failure is logged with errno and collapsed to kNUErrWrite.
  return kNUErrWrite;
}

}  // namespace

int QVOCreateRememberedLogin(const char* user_id, time_t now, std::string* token) {
  // The token is cleared first so that every failure return leaves it empty.
  token->clear();
  if (!QVOIsPlainId(user_id)) return kQVOErrArgument;
  unsigned char random[kTokenBytes];
  int rc = QVOSecureRandom(random, sizeof(random));
  if (rc != kNUOk) return rc;
  const std::string value = QVOHexText(random, sizeof(random));
  NUioObjList record;
  rc = SetRecordPath(value, &record);
  // Any path failure, including a digest failure, is reported as kQVOErrNoSettings.
  if (rc != kNUOk) return kQVOErrNoSettings;
  // Widened before the addition. Example: now 1000 gives "2593000".
  const std::string expires = std::to_string(static_cast<long long>(now) + kRememberedLoginSeconds);
  if (record.SetLine(kUserIdName, user_id) != kNUOk ||
      record.SetLine(kExpiresName, expires.c_str()) != kNUOk) {
    return kQVOErrNoSettings;
  }
  NUFileIO writer;
  rc = writer.Write(record, false, true);
  if (rc != kNUOk) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kQVOErrSessionFile;
  }
  *token = value;
  return kNUOk;
}

int QVOGetRememberedUserId(const std::vector<std::string>& cookie_values, time_t now,
                           NUString* user_id) {
  user_id->Clear();
  // Only the first non-empty value is tried; later cookies are ignored even when the first is not
  // a token.
  auto first = std::find_if(cookie_values.begin(), cookie_values.end(),
                            [](const std::string& value) { return !value.empty(); });
  if (first == cookie_values.end() || !IsToken(*first)) return kQVOErrNoUser;
  NUioObjList record;
  if (SetRecordPath(*first, &record) != kNUOk || ReadRecord(&record) != kNUOk ||
      ExpiresOf(record) <= now) {
    return kQVOErrNoUser;
  }
  const char* value = nullptr;
  // The stored id is checked again as a plain id before it reaches the caller.
  if (record.GetValue(kUserIdName, &value) != kNUOk || !QVOIsPlainId(value)) return kQVOErrNoUser;
  const int rc = user_id->Assign(value);
  // Keeps *user_id empty unless 0 is returned.
  if (rc != kNUOk) user_id->Clear();
  return rc;
}

int QVODeleteRememberedLogin(const char* token) {
  // Junk or missing cookie values return 0 without touching any file.
  if (token == nullptr || !IsToken(token)) return kNUOk;
  NUioObjList record;
  const int rc = SetRecordPath(token, &record);
  if (rc != kNUOk) return rc;
  return RemoveRecord(&record);
}

int QVOPurgeRememberedLogins(time_t now) {
  std::string folder;
  int rc = Folder(&folder);
  if (rc != kNUOk) return rc;
  int result = kNUOk;
  for (const std::string& path : QVORecordFilesIn(folder)) {
    NUioObjList record;
    if (record.SetFilePath(path.c_str()) != kNUOk) continue;
    rc = ReadRecord(&record);
    // A file that vanished after the listing is skipped. Unreadable records and expired ones,
    // including those without a valid "Expires", fall through to removal.
    if (rc == kNUErrMissing || (rc == kNUOk && ExpiresOf(record) > now)) continue;
    // One failed removal does not stop the walk; the result only remembers it.
    if (RemoveRecord(&record) != kNUOk) result = kNUErrWrite;
  }
  return result;
}
