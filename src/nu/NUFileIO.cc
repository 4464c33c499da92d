/*
 * Reads, writes and deletes name/value text files for NUioObj objects under a per-path lock held
 * in lock_. Read takes the lock, loads the whole file and hands it to ParseInto. ParseInto splits
 * each line at separator_, strips tab-hash comments, and joins tab-led continuation lines onto the
 * last value through AppendToLast. Write puts every entry into one buffer, writes it to a ".bk"
 * file and renames that over the target. Each operation reuses a lock already held for the same
 * path and releases it unless asked to keep it.
 */
#include "nu/NUFileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "nu/NUErrorLog.h"
#include "nu/NUPrivateFile.h"
#include "nu/NUStatus.h"
#include "nu/NUUniqueFd.h"

namespace {

// The reader's piece size: the first piece of a line goes to SetLine, the rest is appended.
constexpr size_t kPieceSize = 2047;
constexpr char kBackupSuffix[] = ".bk";

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Lock failures of writers have their own "other reason" code.
int WriterLockStatus(int rc) { return rc == kNUErrLock ? kNUErrLockWrite : rc; }

int ReadWholeFile(const std::string& path, std::string* content) {
  NUUniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // ENOENT is reported apart as kNUErrMissing; Read then releases the lock even with keep_lock.
  if (!fd.IsValid()) return errno == ENOENT ? kNUErrMissing : kNUErrOpen;
  struct stat status {};
  if (fstat(fd.Get(), &status) != 0) return kNUErrOpen;
  if (S_ISDIR(status.st_mode)) return kNUErrNoPath;
  try {
    // Reserving the file size avoids repeated growth; bad_alloc from here or from append becomes
    // kNUErrNoMemory.
    content->reserve(static_cast<size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
      ssize_t got = read(fd.Get(), buffer, sizeof(buffer));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return kNUErrOpen;
      if (got == 0) break;
      content->append(buffer, static_cast<size_t>(got));
    }
  } catch (const std::bad_alloc&) {
    return kNUErrNoMemory;
  }
  return kNUOk;
}

int WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as an error so the loop cannot spin forever.
    if (wrote <= 0) return kNUErrWrite;
    done += static_cast<size_t>(wrote);
  }
  return kNUOk;
}

// True when a "#" right after a space or tab lies in line[0, end).
bool HasBlankHash(const std::string& line, size_t end) {
  // The scan starts at 1 because a "#" in column 0 is handled as a comment line elsewhere. For
  // example, "a #b=c" is skipped when '=' is the separator.
  for (size_t i = 1; i < end; ++i) {
    if (line[i] == '#' && (line[i - 1] == ' ' || line[i - 1] == '\t')) return true;
  }
  return false;
}

// Removes the backup file unless the rename consumed it.
class BackupFile {
 public:
  explicit BackupFile(std::string path) : path_(std::move(path)) {}
  ~BackupFile() {
    // Any early return from ReplaceFile removes the partly written backup here.
    if (!renamed_) unlink(path_.c_str());
  }
  BackupFile(const BackupFile&) = delete;
  BackupFile& operator=(const BackupFile&) = delete;
  const std::string& path() const { return path_; }
  void MarkRenamed() { renamed_ = true; }

 private:
  std::string path_;
  bool renamed_ = false;
};

}  // namespace

void NUFileIO::SetSeparator(char separator) { separator_ = separator; }

void NUFileIO::TrimRight(std::string* text) const {
  size_t end = text->find_last_not_of(" \t\r\n");
  text->erase(end == std::string::npos ? 0 : end + 1);
}

int NUFileIO::TakeLock(const std::string& path, int attempts, bool create_dir) {
  // A lock kept by an earlier call for the same path is reused instead of being taken again.
  if (lock_.IsHeld() && lock_.Path() == path) return kNUOk;
  return lock_.Acquire(path, attempts, retry_interval_ms_, create_dir);
}

int NUFileIO::Read(NUioObj& object, bool tolerate_busy, bool keep_lock, bool keep_hash) {
  NUString path_text;
  int rc = object.GetFilePath(&path_text);
  if (rc != kNUOk) return rc;
  const std::string& path = path_text.Str();

  int deferred = kNUOk;
  if (!no_lock_) {
    // With tolerate_busy there is a single attempt; a busy lock lets the read go on unlocked, and
    // kNUErrReadUnlocked is reported only if the read succeeds.
    rc = TakeLock(path, tolerate_busy ? 1 : retry_count_, false);
    if (rc == kNUErrLockBusy && tolerate_busy) {
      deferred = kNUErrReadUnlocked;
    } else if (rc != kNUOk) {
      return rc;
    }
  }

  std::string content;
  rc = ReadWholeFile(path, &content);
  if (rc == kNUOk) rc = ParseInto(object, content, keep_hash);
  // A missing file releases the lock even when keep_lock is set.
  if (!no_lock_ && (!keep_lock || rc == kNUErrMissing)) lock_.Release();
  if (rc != kNUOk) return rc;
  return deferred;
}

int NUFileIO::ParseInto(NUioObj& object, const std::string& content, bool keep_hash) {
  // Text for AppendToLast, gathered so that a long value is joined once, not line by line.
  std::string pending;
  bool has_pending = false;
  // flush hands the joined continuation text to AppendToLast. kNUListErrIndex from that call is
  // taken as success, which drops the text.
  auto flush = [&object, &pending, &has_pending]() {
    if (!has_pending) return kNUOk;
    has_pending = false;
    int rc = object.AppendToLast(pending.c_str());
    pending.clear();
    return rc == kNUListErrIndex ? kNUOk : rc;
  };
  auto value_text = [this, keep_hash](std::string text) {
    if (!keep_hash) {
      // Only a tab followed by "#" starts a comment in a value: "a\t#x" gives "a".
      size_t comment = text.find("\t#");
      if (comment != std::string::npos) text.erase(comment);
    }
    TrimRight(&text);
    return text;
  };

  try {
    size_t start = 0;
    while (start < content.size()) {
      size_t end = content.find('\n', start);
      if (end == std::string::npos) end = content.size();
      std::string line = content.substr(start, end - start);
      start = end + 1;

      // BeginLine returning 1 skips the line; any other nonzero stops parsing after pending text
      // is flushed.
      int rc = object.BeginLine(line.c_str());
      if (rc == 1) continue;
      if (rc != kNUOk) {
        int flushed = flush();
        return flushed != kNUOk ? flushed : rc;
      }
      // A tab-led line continues the previous value, joined with a line feed and without its tab.
      if (!line.empty() && line[0] == '\t') {
        pending += '\n';
        pending += value_text(line.substr(1));
        has_pending = true;
        continue;
      }
      rc = flush();
      if (rc != kNUOk) return rc;

      if (line.empty() || line[0] == '#') continue;
      size_t separator = line.find(separator_);
      // A line is skipped when it has no separator or when the separator lies at or beyond the
      // piece size.
      if (separator == std::string::npos || separator >= kPieceSize) continue;
      if (HasBlankHash(line, separator)) continue;
      std::string name = line.substr(0, separator);
      TrimRight(&name);
      std::string value = value_text(line.substr(separator + 1));
      // The name, separator and first piece fit in 2047 bytes. With the separator at index 10,
      // SetLine gets the first 2036 value bytes and the rest goes to AppendToLast.
      size_t first = std::min(value.size(), kPieceSize - (separator + 1));
      rc = object.SetLine(name.c_str(), value.substr(0, first).c_str());
      if (rc != kNUOk) return rc;
      if (first < value.size()) {
        pending = value.substr(first);
        has_pending = true;
      }
    }
  } catch (const std::bad_alloc&) {
    return kNUErrNoMemory;
  }
  return flush();
}

int NUFileIO::Write(NUioObj& object, bool keep_lock, bool create_new) {
  NUString path_text;
  int rc = object.GetFilePath(&path_text);
  if (rc != kNUOk) return rc;
  const std::string& path = path_text.Str();
  if (IsDirectory(path)) return kNUErrNoPath;

  // Writers may create the lock's directory; Read and Delete do not.
  rc = TakeLock(path, retry_count_, true);
  if (rc != kNUOk) return WriterLockStatus(rc);
  // The existence test runs under the lock, so two writers with create_new cannot both create the
  // file.
  if (create_new && access(path.c_str(), F_OK) == 0) {
    lock_.Release();
    return kNUErrExists;
  }
  rc = ReplaceFile(object, path);
  if (!keep_lock) lock_.Release();
  return rc;
}

int NUFileIO::ReplaceFile(NUioObj& object, const std::string& path) {
  std::string content;
  try {
    const char* name = nullptr;
    const char* value = nullptr;
    // Entries are read by index until GetEntry stops returning kNUOk.
    for (int i = 0; object.GetEntry(i, &name, &value) == kNUOk; ++i) {
      if (name == nullptr) name = "";
      if (value == nullptr) value = "";
      // A line feed in a name would start a record of its own on the next read.
      if (strchr(name, '\n') != nullptr) return kNUErrWrite;
      content += name;
      content += separator_;
      for (const char* p = value; *p != '\0'; ++p) {
        // CR LF is written as LF, and a tab follows each LF so the reader rebuilds it as a
        // continuation: "a\r\nb" is written as "a\n\tb".
        if (*p == '\r' && p[1] == '\n') continue;
        content += *p;
        if (*p == '\n') content += '\t';
      }
      content += '\n';
    }
  } catch (const std::bad_alloc&) {
    return kNUErrWrite;
  }

  BackupFile backup(path + kBackupSuffix);
  // The new file takes the backup's mode with the rename: 0600.
  NUUniqueFd fd = NUOpenPrivateFile(backup.path(), O_WRONLY | O_CREAT | O_TRUNC);
  if (!fd.IsValid()) return kNUErrWrite;
  int rc = WriteAll(fd.Get(), content);
  if (rc != kNUOk) return rc;
  // Flushed before the rename: after a crash the name holds the old or the whole new file.
  if (sync_ && fsync(fd.Get()) != 0) return kNUErrWrite;
  // Close is checked because errors from buffered writes can show up only when the file is closed.
  if (fd.Close() != 0) return kNUErrWrite;
  if (rename(backup.path().c_str(), path.c_str()) != 0) {
    int error = errno;
    NUWriteErrorLog("rename[%s->%s] errno=[%d]\n", backup.path().c_str(), path.c_str(), error);
    return kNUErrRename;
  }
  // After the rename the backup name no longer exists, so the destructor must not unlink it.
  backup.MarkRenamed();
  return kNUOk;
}

int NUFileIO::Lock(NUioObj& object) {
  NUString path_text;
  int rc = object.GetFilePath(&path_text);
  if (rc != kNUOk) return rc;
  rc = TakeLock(path_text.Str(), retry_count_, true);
  // The lock stays held after a successful return until a later Write, Delete or release lets it
  // go.
  return WriterLockStatus(rc);
}

int NUFileIO::Delete(NUioObj& object, bool keep_lock, bool remove_lock_file) {
  NUString path_text;
  int rc = object.GetFilePath(&path_text);
  if (rc != kNUOk) return rc;
  const std::string& path = path_text.Str();
  if (IsDirectory(path)) return kNUErrNoPath;

  rc = TakeLock(path, retry_count_, false);
  if (rc != kNUOk) return WriterLockStatus(rc);
  // The unlink error is kept while the lock is still released below.
  if (unlink(path.c_str()) != 0) rc = errno == ENOENT ? kNUErrMissing : kNUErrWrite;
  if (remove_lock_file) {
    // ReleaseAndRemove drops the lock and also removes the lock file.
    lock_.ReleaseAndRemove();
  } else if (!keep_lock) {
    lock_.Release();
  }
  return rc;
}
