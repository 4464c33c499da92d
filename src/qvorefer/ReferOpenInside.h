#ifndef QVO_QVOREFER_REFEROPENINSIDE_H_
#define QVO_QVOREFER_REFEROPENINSIDE_H_

#include <string>
#include <vector>

#include "nu/NUUniqueFd.h"

// Opens the regular file root/components[0]/.../components[n-1] for reading. Each component
// is opened from the one before it and none through a symbolic link, so the file lies inside
// `root` whatever links the tree holds. Components are plain names (no "/", "." or "..";
// -10151 otherwise).
//
// 0 with *fd and *size set; on failure *fd is closed and *size 0: -10152 when a component is
// a symbolic link, -10153 when one is missing or not of its kind (a file where a directory
// is expected or the reverse, a device or a pipe, `root` itself missing), -10156 for any
// other failure (logged with errno).
[[nodiscard]] int ReferOpenInside(const std::string& root,
                                  const std::vector<std::string>& components, NUUniqueFd* fd,
                                  long long* size);

#endif  // QVO_QVOREFER_REFEROPENINSIDE_H_
