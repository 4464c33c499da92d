#ifndef QVO_NU_NUPRIVATEFILE_H_
#define QVO_NU_NUPRIVATEFILE_H_

#include <sys/types.h>

#include <string>

#include "nu/NUUniqueFd.h"

// Record files, sessions and the database hold users' data and password hashes: they are
// their owner's alone, whatever the umask of the process that makes them.
constexpr mode_t kNUPrivateFileMode = 0600;
constexpr mode_t kNUPrivateDirectoryMode = 0700;

// open(2) of `path` with `flags` (O_CLOEXEC added). With O_CREAT a new file gets mode 0600,
// and a file of this user's with any other mode (made under a loose umask, or by an older
// version) is set to 0600. An invalid descriptor, with errno set, when the open or the mode
// change fails.
NUUniqueFd NUOpenPrivateFile(const std::string& path, int flags);

// Creates the directory `path` with mode 0700, whatever the umask. Returns 0 when it was made
// or exists already (its mode is left as it is), otherwise the errno of the failure.
[[nodiscard]] int NUMakePrivateDirectory(const std::string& path);

#endif  // QVO_NU_NUPRIVATEFILE_H_
