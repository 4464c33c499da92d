#ifndef QVO_NU_NUFILELOCK_H_
#define QVO_NU_NUFILELOCK_H_

#include <string>

#include "nu/NUUniqueFd.h"

// The lock of a record file: an exclusive flock() on the companion file path + ".lk"
// (created with mode 0600).
// The kernel drops the lock when the holder's descriptor closes, so a process that dies
// never leaves a stale lock behind; the lock file itself may stay on disk.
// flock() locks belong to an open file description: two NUFileLock objects exclude each
// other even inside one process.
class NUFileLock {
 public:
  NUFileLock() = default;
  ~NUFileLock();
  NUFileLock(const NUFileLock&) = delete;
  NUFileLock& operator=(const NUFileLock&) = delete;

  // Takes the lock of the record file `path`, making up to `attempts` attempts (at least
  // one) while another holder keeps it, `interval_ms` apart. A missing directory is created
  // (mode 0700, with its parents) when `create_dir` is set and the attempt repeated.
  // Returns 0 (held), -16 directory missing (create_dir unset), -17 busy after the last
  // attempt or access denied, -14 any other failure. Failures other than a missing
  // directory are written to the error log with the lock file's path. A lock already held
  // by this object is released first.
  [[nodiscard]] int Acquire(const std::string& path, int attempts, int interval_ms,
                            bool create_dir);
  // Removes the lock file while the lock is held, then releases the lock; a process that
  // opened the old file meanwhile notices and takes the lock on a new one.
  void ReleaseAndRemove();
  // Releases the lock (no-op when none is held).
  void Release();

  bool IsHeld() const { return fd_.IsValid(); }
  // The record file whose lock is held; empty when none.
  const std::string& Path() const { return path_; }

 private:
  NUUniqueFd fd_;
  std::string path_;
};

#endif  // QVO_NU_NUFILELOCK_H_
