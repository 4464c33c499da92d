/*
 * Reads and writes a page's small mark file in the user's temporary directory. Both calls first
 * reject a page name with "/" or "..", so the name can only extend a file name inside that
 * directory, and both build the same path through MarkPath. A write goes to a file named after the
 * process, which is then renamed over the mark, so a reader finds either the old mark or the whole
 * new one.
 */
#include "qvobase/QVOPageMark.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "nu/NUPrivateFile.h"
#include "nu/NUString.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"

namespace {

// Longer than any mark the list writes; a longer file is no mark.
constexpr size_t kMostMarkBytes = 4096;

bool IsPageName(const char* page) {
  return page != nullptr && page[0] != '\0' && strchr(page, '/') == nullptr &&
         strstr(page, "..") == nullptr;
}

// The mark file of the page; empty when there is no temporary directory.
std::string MarkPath(const char* page) {
  NUString directory;
  if (QVOCurrentTempDir(&directory, true) != 0 || directory.IsEmpty()) return "";
  return std::string(directory.CStr()) + "tmp" + page + ".mark";
}

}  // namespace

std::string QVOReadPageMark(const char* page) {
  if (!IsPageName(page)) return "";
  const std::string path = MarkPath(page);
  if (path.empty()) return "";
  NUUniqueFd fd = NUOpenPrivateFile(path, O_RDONLY);
  if (!fd.IsValid()) return "";
  // The buffer is one byte longer than any mark, so a read that fills it shows the file is too
  // long; an empty file or a failed read also gives no mark.
  std::array<char, kMostMarkBytes + 1> buffer{};
  const ssize_t got = read(fd.Get(), buffer.data(), buffer.size());
  if (got <= 0 || static_cast<size_t>(got) > kMostMarkBytes) return "";
  return std::string(buffer.data(), static_cast<size_t>(got));
}

int QVOWritePageMark(const char* page, const std::string& mark) {
  if (!IsPageName(page) || mark.size() > kMostMarkBytes) return kQVOErrArgument;
  const std::string path = MarkPath(page);
  if (path.empty()) return kQVOErrTempWrite;
  // The process id in the name keeps two processes writing the same mark from sharing one
  // temporary file.
  const std::string fresh = path + ".new" + std::to_string(getpid());
  {
    // The descriptor closes at the end of this block, before the rename puts the file in place.
    NUUniqueFd fd = NUOpenPrivateFile(fresh, O_WRONLY | O_CREAT | O_TRUNC);
    if (!fd.IsValid() ||
        write(fd.Get(), mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) {
      // The partial file is removed so that no leftover stays beside the mark.
      unlink(fresh.c_str());
      return kQVOErrTempWrite;
    }
  }
  if (rename(fresh.c_str(), path.c_str()) != 0) {
    unlink(fresh.c_str());
    return kQVOErrTempWrite;
  }
  return 0;
}
