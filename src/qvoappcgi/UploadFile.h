#ifndef QVO_QVOAPPCGI_UPLOADFILE_H_
#define QVO_QVOAPPCGI_UPLOADFILE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "nu/NUUniqueFd.h"

// The path an upload is first tried under: dir + "tmp" + number + "." + pid + "." + stamp
// + ".000". Built only from the decoder's own counter, the process id and the stamp, never
// from anything the browser sent. kCgiErrPathTooLong when the directory, process id and
// stamp with 4 bytes more need 1024 bytes or more.
[[nodiscard]] int MakeUploadPath(const std::string& dir, int number, long pid,
                                 const std::string& stamp, std::string* path);

// The local time as month, day, hour, minute and second (two digits each) followed by the
// milliseconds in six digits.
std::string UploadStamp();

// A file being written from an upload. Until Keep() is called the destructor deletes it,
// so a failed or cut-off part never leaves a file behind.
class UploadFile {
 public:
  UploadFile() = default;
  ~UploadFile();
  UploadFile(const UploadFile&) = delete;
  UploadFile& operator=(const UploadFile&) = delete;

  // Creates a new file at `first_path` (which ends in ".000"); while that name is taken its
  // last four characters become ".001", ".002", ... up to ".100". The file is made
  // exclusively, so an existing file or link is never opened. Missing directories of the
  // path are created. kCgiErrMalformed when no name is free or creation fails.
  [[nodiscard]] int Create(const std::string& first_path);
  // Appends bytes through a buffer. kCgiErrMalformed when writing fails.
  [[nodiscard]] int Write(const char* bytes, size_t length);
  // Writes out the buffer and closes the file. kCgiErrMalformed when that fails.
  [[nodiscard]] int Finish();
  // Gives up ownership: the file stays after destruction.
  void Keep() { path_.clear(); }
  const std::string& path() const { return path_; }

 private:
  int Flush();

  NUUniqueFd fd_;
  std::string path_;
  std::vector<char> buffer_;
  size_t used_ = 0;
};

#endif  // QVO_QVOAPPCGI_UPLOADFILE_H_
