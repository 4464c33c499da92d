#ifndef QVO_TESTS_SUPPORT_FILEMODE_H_
#define QVO_TESTS_SUPPORT_FILEMODE_H_

#include <sys/stat.h>

#include <string>

namespace qvotest {

// Sets the process's umask for the life of the object (and of the processes it starts).
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(umask(mask)) {}
  ~ScopedUmask() { umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

// The permission bits of `path` (not following a symbolic link), or -1 when it is missing.
inline int FileMode(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return -1;
  return static_cast<int>(status.st_mode & 07777);
}

}  // namespace qvotest

#endif  // QVO_TESTS_SUPPORT_FILEMODE_H_
