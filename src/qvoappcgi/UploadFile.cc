/*
 * Saves uploaded parts to newly created files. MakeUploadPath builds the first name from the
 * directory, a counter, the process id and an UploadStamp. Create opens that name exclusively,
 * moving through suffixes while names are taken. Write collects bytes in a 64 KiB buffer and
 * Finish flushes and closes. The destructor closes the descriptor and unlinks the file unless Keep
 * has cleared the path, so callers go Create, Write as often as needed, Finish, and then Keep once
 * the file is wanted.
 */
#include "qvoappcgi/UploadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

constexpr size_t kMaxPath = 1024;
constexpr int kLastSuffix = 100;
constexpr size_t kWriteBuffer = 65536;

// Creates every missing directory above the last "/" of `path`.
void MakeParentDirectories(const std::string& path) {
  // The search starts at 1, so a leading "/" produces no empty name. For "/a/b/f", it makes "/a"
  // and then "/a/b".
  size_t slash = path.find('/', 1);
  while (slash != std::string::npos) {
    std::string dir = path.substr(0, slash);
    // The mode is reduced by the umask. Any error other than EEXIST stops the walk, and the retry
    // in Create then fails.
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return;
    slash = path.find('/', slash + 1);
  }
}

int WriteAll(int fd, const char* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    // write may take fewer bytes than offered, so the loop continues from `done`.
    ssize_t n = write(fd, bytes + done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kCgiErrMalformed;
    }
    done += static_cast<size_t>(n);
  }
  return kCgiOk;
}

int OpenNew(const std::string& path) {
  // O_CREAT with O_EXCL fails with EEXIST when any entry, symbolic links included, already has
  // this name.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
}

}  // namespace

int MakeUploadPath(const std::string& dir, int number, long pid, const std::string& stamp,
                   std::string* path) {
  std::string pid_text = std::to_string(pid);
  // A 1000-byte directory, a 5-digit process id and the 16-character stamp come to 1025 bytes, so
  // that path is refused.
  if (dir.size() + pid_text.size() + stamp.size() + 4 >= kMaxPath) return kCgiErrPathTooLong;
  *path = dir + "tmp" + std::to_string(number) + "." + pid_text + "." + stamp + ".000";
  return kCgiOk;
}

std::string UploadStamp() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char stamp[64];
  // The milliseconds (0 to 999) are zero-padded to six digits. 9:07:05.123456 on day 5 of month 3
  // gives "0305090705000123".
  snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%06ld", local.tm_mon + 1, local.tm_mday,
           local.tm_hour, local.tm_min, local.tm_sec, static_cast<long>(now.tv_usec / 1000));
  return stamp;
}

UploadFile::~UploadFile() {
  // The file is closed before it is unlinked.
  fd_.Reset();
  if (!path_.empty()) unlink(path_.c_str());
}

int UploadFile::Create(const std::string& first_path) {
  std::string path = first_path;
  bool made_directories = false;
  // suffix grows only on EEXIST. The first ENOENT makes the directories and retries the same name.
  for (int suffix = 0; suffix <= kLastSuffix;) {
    if (suffix > 0) {
      char tail[8];
      snprintf(tail, sizeof tail, ".%03d", suffix);
      // This replaces the last four characters, ".000" in the first path, with ".001" up to
      // ".100". tail has room for those four characters and the terminator.
      path.replace(path.size() - 4, 4, tail);
    }
    int fd = OpenNew(path);
    if (fd >= 0) {
      fd_ = NUUniqueFd(fd);
      path_ = path;
      // The buffer is allocated only once the file exists.
      buffer_.resize(kWriteBuffer);
      used_ = 0;
      return kCgiOk;
    }
    if (errno == ENOENT && !made_directories) {
      MakeParentDirectories(path);
      made_directories = true;
      continue;
    }
    // Every error other than a taken name fails at once.
    if (errno != EEXIST) return kCgiErrMalformed;
    ++suffix;
  }
  // All 101 names, ".000" to ".100", were taken.
  return kCgiErrMalformed;
}

int UploadFile::Write(const char* bytes, size_t length) {
  // With 65000 bytes buffered, 1000 more bytes flush the buffer first and are then copied into it.
  // 70000 bytes flush the buffer and then go straight to the file.
  if (used_ + length > buffer_.size()) {
    int rc = Flush();
    if (rc != 0) return rc;
    // A chunk at least as large as the whole buffer is written directly instead of being copied
    // in.
    if (length >= buffer_.size()) return WriteAll(fd_.Get(), bytes, length);
  }
  memcpy(buffer_.data() + used_, bytes, length);
  used_ += length;
  return kCgiOk;
}

int UploadFile::Flush() {
  int rc = WriteAll(fd_.Get(), buffer_.data(), used_);
  // The buffer is counted as empty even when the write failed.
  used_ = 0;
  return rc;
}

int UploadFile::Finish() {
  int rc = Flush();
  if (rc != 0) return rc;
  // Closing the file can report a write failure that was deferred, so its result is checked.
  return fd_.Close() == 0 ? kCgiOk : kCgiErrMalformed;
}
