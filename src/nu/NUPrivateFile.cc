#include "nu/NUPrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

NUUniqueFd NUOpenPrivateFile(const std::string& path, int flags) {
  NUUniqueFd fd(open(path.c_str(), flags | O_CLOEXEC, kNUPrivateFileMode));
  if (!fd.IsValid() || (flags & O_CREAT) == 0) return fd;
  struct stat status {};
  if (fstat(fd.Get(), &status) != 0) return NUUniqueFd();
  // Another user's file (a lock file of a shared directory) keeps the mode its owner chose.
  bool ours = status.st_uid == geteuid();
  if (ours && (status.st_mode & 07777) != kNUPrivateFileMode &&
      fchmod(fd.Get(), kNUPrivateFileMode) != 0) {
    return NUUniqueFd();
  }
  return fd;
}

int NUMakePrivateDirectory(const std::string& path) {
  if (mkdir(path.c_str(), kNUPrivateDirectoryMode) != 0) return errno == EEXIST ? 0 : errno;
  // mkdir's mode passes through the umask, which may take the owner's own bits.
  if (chmod(path.c_str(), kNUPrivateDirectoryMode) != 0) return errno;
  return 0;
}
