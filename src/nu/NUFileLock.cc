#include "nu/NUFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "nu/NUErrorLog.h"
#include "nu/NUPrivateFile.h"
#include "nu/NUStatus.h"

namespace {

constexpr char kLockSuffix[] = ".lk";

// Creates `directory` and its missing parents (mode 0700: they hold per-user data). 0, or the
// errno of the failing mkdir.
int MakeDirectories(const std::string& directory) {
  for (size_t end = 1; end <= directory.size(); ++end) {
    if (end < directory.size() && directory[end] != '/') continue;
    int error = NUMakePrivateDirectory(directory.substr(0, end));
    if (error != 0) return error;
  }
  return 0;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// True when `fd` is still the file that `path` names: a holder may have removed the lock
// file between our open and our flock, and a lock on a removed file excludes nobody.
bool StillNamed(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  if (fstat(fd, &opened) != 0 || stat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

NUFileLock::~NUFileLock() { Release(); }

int NUFileLock::Acquire(const std::string& path, int attempts, int interval_ms, bool create_dir) {
  Release();
  const std::string lock_path = path + kLockSuffix;
  bool made_directory = false;
  int tries = 0;
  for (;;) {
    NUUniqueFd fd = NUOpenPrivateFile(lock_path, O_RDWR | O_CREAT);
    if (!fd.IsValid()) {
      int error = errno;
      if (error == ENOENT && !made_directory) {
        if (!create_dir) return kNUErrMissing;
        made_directory = true;
        error = MakeDirectories(DirectoryOf(lock_path));
        if (error == 0) continue;
      }
      NUWriteErrorLog("comLockFileWrite:CreateFile errno[%d] path[%s]\r\n", error,
                      lock_path.c_str());
      return error == EACCES || error == EPERM ? kNUErrLockBusy : kNUErrLock;
    }
    bool busy = false;
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
      if (StillNamed(fd.Get(), lock_path)) {
        fd_ = std::move(fd);
        path_ = path;
        return kNUOk;
      }
    } else if (errno == EWOULDBLOCK || errno == EINTR) {
      busy = true;
    } else {
      NUWriteErrorLog("comLockFileWrite:CreateFile errno[%d] path[%s]\r\n", errno,
                      lock_path.c_str());
      return kNUErrLock;
    }
    fd.Reset();
    if (++tries >= attempts) {
      NUWriteErrorLog("comLockFileWrite:CreateFile roopend errno[%d] path[%s]\r\n", EWOULDBLOCK,
                      lock_path.c_str());
      return kNUErrLockBusy;
    }
    // A removed lock file is retried at once: its holder has just let go.
    if (busy && interval_ms > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
    }
  }
}

void NUFileLock::ReleaseAndRemove() {
  if (!fd_.IsValid()) return;
  unlink((path_ + kLockSuffix).c_str());
  Release();
}

void NUFileLock::Release() {
  fd_.Reset();
  path_.clear();
}
