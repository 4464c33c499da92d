#ifndef QVO_NU_NUFILEIO_H_
#define QVO_NU_NUFILEIO_H_

#include <string>

#include "nu/NUFileLock.h"
#include "nu/NUString.h"
#include "nu/NUioObj.h"

// Reads and writes record files under their lock files (NUFileLock).
//
// File format: one pair per line, name, separator ("=" unless changed) and value, ended by a
// line feed. Trailing blanks (space, tab, CR, LF) of names and values are ignored. A line
// that starts with a tab continues the value of the previous pair (the value then holds a
// line feed). A line that starts with "#", or in which a "#" right after a space or a tab
// comes before the separator, is a comment; inside a value a tab followed by "#" begins a
// comment unless keep-hash is asked for. Lines without separator are ignored.
//
// The reader hands every raw line to BeginLine, the name and at most the first 2047 bytes of
// a line to SetLine, and the rest of an over-long line together with its continuation lines
// ("\n" + text each) to AppendToLast in one call; -7 from AppendToLast (no pair yet) skips
// them. A line whose separator lies beyond its first 2047 bytes is ignored whole.
//
// Writing replaces the file through path + ".bk", flushed to disk before the rename, so a
// crash leaves either the old or the new file, never a cut one.
//
// One object holds at most one lock. An operation on the path whose lock the object holds
// uses that lock; an operation on another path releases it first.
class NUFileIO {
 public:
  NUFileIO() = default;
  // Releases the lock.
  virtual ~NUFileIO() = default;
  NUFileIO(const NUFileIO&) = delete;
  NUFileIO& operator=(const NUFileIO&) = delete;

  // Reads the file of `object` and adds its pairs to the object (nothing is cleared first).
  // Unless SetNoLock(true), the lock is taken first: -16 directory missing, -17 busy or
  // denied, -14 other lock failure. With tolerate_busy one attempt is made; when the lock is
  // busy the file is read anyway and the result is -19. Then -16 file missing, -11 the path
  // is a directory, -10 other read failures, or a failure of the object's handlers. The
  // lock is released unless keep_lock is set (a missing file always releases it).
  [[nodiscard]] virtual int Read(NUioObj& object, bool tolerate_busy, bool keep_lock,
                                 bool keep_hash);
  // Writes every pair of `object` in order, replacing the file; a missing directory is
  // created (mode 0700), the file comes out 0600 whatever the umask. -11 the path is a directory,
  // -17 lock busy or denied, -15 other lock failure, -18 create_new and the file exists (lock
  // released), -12 write failure or a name holding a line feed, -13 rename failure. The lock is
  // released unless keep_lock.
  [[nodiscard]] virtual int Write(NUioObj& object, bool keep_lock, bool create_new);
  // Takes and keeps the lock of the object's file (directory created when missing).
  // -17 busy or denied, -15 other failure.
  [[nodiscard]] virtual int Lock(NUioObj& object);
  // Deletes the object's file under its lock. -11 the path is a directory, -16 file or
  // directory missing, -17 lock busy or denied, -15 other lock failure, -12 other delete
  // failure. With remove_lock_file the lock file is removed too and the lock released;
  // otherwise the lock is released unless keep_lock.
  [[nodiscard]] virtual int Delete(NUioObj& object, bool keep_lock, bool remove_lock_file);
  virtual void SetSeparator(char separator);
  // Removes trailing tab, line feed, carriage return and space.
  virtual void TrimRight(std::string* text) const;

  // With no-lock set, Read takes no lock (readers of files that only an administrator
  // changes). Writing always locks.
  void SetNoLock(bool no_lock) { no_lock_ = no_lock; }
  // Without sync, Write does not wait for the disk before it renames the new file into place:
  // for working state that may lose its last change in a crash (the stores of pages).
  void SetSync(bool sync) { sync_ = sync; }
  // Attempts made while another process holds the lock (default 3) and the pause between
  // them (default 2000 ms).
  void SetRetryCount(int count) { retry_count_ = count; }
  void SetRetryIntervalMs(int milliseconds) { retry_interval_ms_ = milliseconds; }
  bool HoldsLock() const { return lock_.IsHeld(); }

 private:
  // Takes the lock of `path` unless this object already holds it.
  [[nodiscard]] int TakeLock(const std::string& path, int attempts, bool create_dir);
  [[nodiscard]] int ParseInto(NUioObj& object, const std::string& content, bool keep_hash);
  [[nodiscard]] int ReplaceFile(NUioObj& object, const std::string& path);

  int retry_count_ = 3;
  int retry_interval_ms_ = 2000;
  NUFileLock lock_;
  bool no_lock_ = false;
  bool sync_ = true;
  char separator_ = '=';
};

#endif  // QVO_NU_NUFILEIO_H_
