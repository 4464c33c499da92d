#ifndef QVO_TESTS_SUPPORT_TEMPDIR_H_
#define QVO_TESTS_SUPPORT_TEMPDIR_H_

#include <string>

namespace qvotest {

// A fresh directory under $TMPDIR (or /tmp), removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory path without a trailing slash.
  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

// Writes bytes to a file, replacing it; fails the current test when that is impossible.
void WriteFile(const std::string& path, const std::string& bytes);
// The whole content of a file, or an empty string when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace qvotest

#endif  // QVO_TESTS_SUPPORT_TEMPDIR_H_
