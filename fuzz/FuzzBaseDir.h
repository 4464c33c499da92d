#ifndef QVO_FUZZ_FUZZBASEDIR_H_
#define QVO_FUZZ_FUZZBASEDIR_H_

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace qvofuzz {

void RemoveBaseDir();

// A private directory for the whole fuzzing run, removed at exit. The name is never freed,
// so that it outlives the static destructors that run before the exit handler.
inline const std::string& BaseDir() {
  static const std::string* dir = [] {
    const char* tmp = getenv("TMPDIR");
    auto* pattern = new std::string(std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                                    "/qvofuzz.XXXXXX");
    if (mkdtemp(pattern->data()) == nullptr) abort();
    atexit(RemoveBaseDir);
    return pattern;
  }();
  return *dir;
}

inline void RemoveBaseDir() {
  std::error_code ignored;
  std::filesystem::remove_all(BaseDir(), ignored);
}

}  // namespace qvofuzz

#endif  // QVO_FUZZ_FUZZBASEDIR_H_
