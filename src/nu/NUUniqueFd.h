#ifndef QVO_NU_NUUNIQUEFD_H_
#define QVO_NU_NUUNIQUEFD_H_

#include <unistd.h>

// Owns a file descriptor and closes it on destruction. Movable, not copyable.
class NUUniqueFd {
 public:
  NUUniqueFd() = default;
  explicit NUUniqueFd(int fd) : fd_(fd) {}
  ~NUUniqueFd() { Reset(); }
  NUUniqueFd(NUUniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  NUUniqueFd& operator=(NUUniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  NUUniqueFd(const NUUniqueFd&) = delete;
  NUUniqueFd& operator=(const NUUniqueFd&) = delete;

  int Get() const { return fd_; }
  bool IsValid() const { return fd_ >= 0; }
  // Closes the descriptor and reports close()'s result (0, or -1 with errno set): a
  // writer must see a failed close, which can be the first report of a lost write.
  [[nodiscard]] int Close() {
    int result = fd_ < 0 ? 0 : close(fd_);
    fd_ = -1;
    return result;
  }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

#endif  // QVO_NU_NUUNIQUEFD_H_
