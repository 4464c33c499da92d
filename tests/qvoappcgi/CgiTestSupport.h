#ifndef QVO_TESTS_QVOAPPCGI_CGITESTSUPPORT_H_
#define QVO_TESTS_QVOAPPCGI_CGITESTSUPPORT_H_

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qvotest {

// The two lines every response begins its header with.
inline const std::string kFrameAndSniff =
    "X-Frame-Options: SAMEORIGIN\nX-Content-Type-Options: nosniff\n";

// Sets CGI environment variables for one test and restores the previous values.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // A null value unsets the variable.
  void Set(const std::string& name, const char* value) {
    if (saved_.count(name) == 0) {
      const char* old = getenv(name.c_str());
      saved_[name] = old == nullptr ? std::nullopt : std::optional<std::string>(old);
    }
    if (value == nullptr) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value, 1);
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// The read end of a pipe fed by a thread in chunks of `chunk` bytes, so that the reader
// sees the short reads a CGI's standard input gives.
class PipeInput {
 public:
  explicit PipeInput(std::string bytes, size_t chunk = 4096) : bytes_(std::move(bytes)) {
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe(fds) != 0) abort();
    read_fd_ = fds[0];
    int write_fd = fds[1];
    writer_ = std::thread([this, write_fd, chunk] {
      size_t done = 0;
      while (done < bytes_.size()) {
        size_t n = std::min(chunk, bytes_.size() - done);
        ssize_t written = write(write_fd, bytes_.data() + done, n);
        if (written <= 0) break;
        done += static_cast<size_t>(written);
      }
      close(write_fd);
    });
  }
  ~PipeInput() {
    close(read_fd_);
    writer_.join();
  }
  PipeInput(const PipeInput&) = delete;
  PipeInput& operator=(const PipeInput&) = delete;

  int fd() const { return read_fd_; }

 private:
  std::string bytes_;
  int read_fd_ = -1;
  std::thread writer_;
};

// Sends standard output to a temporary file until Finish, which returns what was written.
class StdoutCapture {
 public:
  StdoutCapture() {
    fflush(stdout);
    saved_fd_ = dup(STDOUT_FILENO);
    file_ = tmpfile();
    if (saved_fd_ < 0 || file_ == nullptr) abort();
    dup2(fileno(file_), STDOUT_FILENO);
  }
  ~StdoutCapture() {
    Restore();
    fclose(file_);
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  std::string Finish() {
    Restore();
    std::string text;
    rewind(file_);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  void Restore() {
    if (saved_fd_ < 0) return;
    fflush(stdout);
    dup2(saved_fd_, STDOUT_FILENO);
    close(saved_fd_);
    saved_fd_ = -1;
  }

  int saved_fd_ = -1;
  FILE* file_ = nullptr;
};

// The names of the entries of a directory (empty when it does not exist).
inline std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace qvotest

#endif  // QVO_TESTS_QVOAPPCGI_CGITESTSUPPORT_H_
