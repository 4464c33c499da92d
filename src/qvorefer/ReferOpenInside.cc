#include "qvorefer/ReferOpenInside.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvorefer/QVOReferStatus.h"

namespace {

bool IsPlainComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The status of a failed open of `name` in the directory `directory` (-1: the root itself).
int OpenFailure(int directory, const std::string& name) {
  const int error = errno;
  // O_NOFOLLOW reports a link as ELOOP, but O_DIRECTORY reports it as ENOTDIR first: only
  // the entry itself tells a link from a file.
  struct stat entry {};
  const bool link = directory >= 0 && (error == ELOOP || error == ENOTDIR) &&
                    fstatat(directory, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(entry.st_mode);
  if (link) return kReferErrLink;
  if (error == ENOENT || error == ENOTDIR) return kReferErrNotFound;
  QVO_LOG_LINE("[%s:%d] errno=[%d] name=[%s]", error, name.c_str());
  return kReferErrRead;
}

}  // namespace

int ReferOpenInside(const std::string& root, const std::vector<std::string>& components,
                    NUUniqueFd* fd, long long* size) {
  fd->Reset();
  *size = 0;
  if (components.empty()) return kQVOErrReferPath;
  for (const std::string& name : components) {
    if (!IsPlainComponent(name)) return kQVOErrReferPath;
  }
  NUUniqueFd directory(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.IsValid()) return OpenFailure(-1, root);
  const size_t last = components.size() - 1;
  for (size_t i = 0; i < last; ++i) {
    NUUniqueFd next(openat(directory.Get(), components[i].c_str(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.IsValid()) return OpenFailure(directory.Get(), components[i]);
    directory = std::move(next);
  }
  // O_NONBLOCK keeps a pipe planted in the store from holding the run; fstat refuses it.
  NUUniqueFd file(openat(directory.Get(), components[last].c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.IsValid()) return OpenFailure(directory.Get(), components[last]);
  struct stat info {};
  if (fstat(file.Get(), &info) != 0) return OpenFailure(-1, components[last]);
  if (!S_ISREG(info.st_mode)) return kReferErrNotFound;
  *fd = std::move(file);
  *size = info.st_size;
  return 0;
}
