/*
 * Obtains a password for qvoctl from one of three sources, chosen in QVOReadSecret: a named file
 * or standard input when the request names a file, otherwise the terminal with echo off, otherwise
 * nothing. Each source reads through ReadLine, which drops the line end. Failures go through Fail,
 * which empties the secret so no partial text survives. EchoOff restores the terminal settings
 * when its scope ends, on every return path.
 */
#include "tools/QVOCtlSecret.h"

#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tools/QVOCtlStatus.h"

namespace {

// Lets unique_ptr close a file it opened; standard input is never held by it, so it stays open.
struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};

// Turns the terminal's echo off for the life of the object; the line end is still echoed.
class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd) {
    // When the descriptor is no terminal, tcgetattr fails, active_ stays false, and nothing is
    // changed or later restored.
    if (tcgetattr(fd_, &saved_) != 0) return;
    struct termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    // TCSAFLUSH also discards input that arrived but was not yet read, such as text typed before
    // the prompt appeared.
    active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) tcsetattr(fd_, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int fd_;
  struct termios saved_ {};
  bool active_ = false;
};

// Reads one line of `stream` into *line without its line end ("\n" or "\r\n"). False at the
// end of the input before any byte, or on a read error (ferror tells which).
bool ReadLine(FILE* stream, std::string* line) {
  char* buffer = nullptr;
  size_t capacity = 0;
  ssize_t length = getline(&buffer, &capacity, stream);
  // getline allocates the buffer itself; owning it here frees it on every return, the failing read
  // included.
  std::unique_ptr<char, decltype(&free)> owned(buffer, free);
  line->clear();
  if (length < 0) return false;
  line->assign(buffer, static_cast<size_t>(length));
  // Removes at most one "\n" and then one "\r", so "abc\r\n" gives "abc" while a "\r" inside the
  // line stays.
  if (!line->empty() && line->back() == '\n') line->pop_back();
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

int Fail(int rc, const std::string& message, std::string* secret, std::string* error) {
  secret->clear();
  *error = message;
  return rc;
}

int FromFile(const QVOSecretRequest& request, std::string* secret, std::string* error) {
  bool standard_input = request.file == "-";
  std::unique_ptr<FILE, FileCloser> opened(standard_input ? nullptr
                                                          : fopen(request.file.c_str(), "re"));
  FILE* stream = standard_input ? stdin : opened.get();
  const std::string name = standard_input ? "standard input" : request.file;
  if (stream == nullptr) {
    return Fail(kCtlErrSecretFile, "cannot read " + name + ": " + strerror(errno), secret, error);
  }
  // A plain end of input is no error here: *secret stays empty, and an empty file reaches the
  // check below.
  if (!ReadLine(stream, secret) && ferror(stream) != 0) {
    return Fail(kCtlErrSecretFile, "cannot read " + name + ": " + strerror(errno), secret, error);
  }
  if (request.required && secret->empty()) {
    return Fail(kCtlErrNoSecret, "the first line of " + name + " holds no " + request.what, secret,
                error);
  }
  return 0;
}

// Asks on the terminal; with `confirm`, twice.
int FromTerminal(const QVOSecretRequest& request, std::string* secret, std::string* error) {
  std::string prompt = "Enter the " + request.what + (request.required ? "" : " (empty for none)");
  std::string again;
  {
    EchoOff quiet(STDIN_FILENO);
    fprintf(stderr, "%s: ", prompt.c_str());
    fflush(stderr);
    // Returning inside the block lets quiet restore echo before the caller prints the message.
    if (!ReadLine(stdin, secret)) {
      return Fail(kCtlErrNoSecret, "no " + request.what + " typed", secret, error);
    }
    // An empty first answer skips the second prompt, so an optional password can be left out with
    // a single Enter.
    if (request.confirm && !secret->empty()) {
      fprintf(stderr, "Enter it again: ");
      fflush(stderr);
      if (!ReadLine(stdin, &again) || again != *secret) {
        return Fail(kCtlErrSecretMismatch, "the two typings of the " + request.what + " differ",
                    secret, error);
      }
    }
  }
  if (request.required && secret->empty()) {
    return Fail(kCtlErrNoSecret, "the " + request.what + " must not be empty", secret, error);
  }
  return 0;
}

}  // namespace

int QVOReadSecret(const QVOSecretRequest& request, std::string* secret, std::string* error) {
  // A named file wins over the terminal, even when standard input is one.
  if (!request.file.empty()) return FromFile(request, secret, error);
  if (isatty(STDIN_FILENO) != 0) return FromTerminal(request, secret, error);
  secret->clear();
  // Without a file or terminal an optional password is simply empty and the call succeeds.
  if (!request.required) return 0;
  return Fail(kCtlErrNoSecret,
              "no " + request.what + " given: use " + request.file_option +
                  " FILE (\"-\" reads standard input), or run qvoctl on a terminal to type it",
              secret, error);
}
