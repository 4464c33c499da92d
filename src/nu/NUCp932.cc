#include "nu/NUCp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include "nu/NUString.h"

namespace {

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

}  // namespace

bool NUUtf8ToCp932(const std::string& utf8, const char* replacement, std::string* out) {
  out->clear();
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (reinterpret_cast<intptr_t>(cd) == -1) return false;
  std::unique_ptr<void, IconvCloser> guard(cd);
  std::string in_text = utf8;
  char* in = in_text.data();
  size_t in_left = in_text.size();
  char buffer[256];
  while (in_left > 0) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    const size_t result = iconv(cd, &in, &in_left, &to, &to_left);
    out->append(buffer, static_cast<size_t>(to - buffer));
    if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (replacement == nullptr) {
      out->clear();
      return false;
    }
    out->append(replacement);
    size_t skip = static_cast<size_t>(NUUtf8SequenceLength(static_cast<unsigned char>(*in)));
    if (skip > in_left) skip = in_left;
    in += skip;
    in_left -= skip;
  }
  return true;
}
