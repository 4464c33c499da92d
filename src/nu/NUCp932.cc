/*
 * Converts text between UTF-8 and CP932 through iconv, using a fixed 256-byte output buffer. Both
 * public functions go through Convert. Convert opens one iconv descriptor per call and closes it
 * through a unique_ptr guard. When a source character has no target form, Convert either appends
 * the replacement and steps over that character, or, with no replacement, returns false with an
 * empty output.
 */
#include "nu/NUCp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include "nu/NUSjis.h"
#include "nu/NUString.h"

namespace {

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// The length of the character at `at` in the source encoding, to step over one that has no
// form in the target.
size_t CharacterLength(const char* at, bool from_cp932) {
  const auto byte = static_cast<unsigned char>(*at);
  if (!from_cp932) return static_cast<size_t>(NUUtf8SequenceLength(byte));
  return NUSjisIsLeadByte(byte) ? 2 : 1;
}

bool Convert(const char* to_code, const char* from_code, bool from_cp932, const std::string& text,
             const char* replacement, std::string* out) {
  out->clear();
  iconv_t cd = iconv_open(to_code, from_code);
  // iconv_open reports failure as (iconv_t)-1, so the handle is compared as an integer.
  if (reinterpret_cast<intptr_t>(cd) == -1) return false;
  std::unique_ptr<void, IconvCloser> guard(cd);
  // iconv advances a non-const input pointer, so it works on a copy of the text.
  std::string in_text = text;
  char* in = in_text.data();
  size_t in_left = in_text.size();
  char buffer[256];
  while (in_left > 0) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    const size_t result = iconv(cd, &in, &in_left, &to, &to_left);
    out->append(buffer, static_cast<size_t>(to - buffer));
    // E2BIG only means the output buffer filled up; its bytes are already appended, so the loop
    // calls iconv again. A non-error result ends the loop once in_left reaches 0.
    if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (replacement == nullptr) {
      out->clear();
      return false;
    }
    out->append(replacement);
    size_t skip = CharacterLength(in, from_cp932);
    // The clamp keeps an incomplete sequence at the end of the text from stepping past the input.
    if (skip > in_left) skip = in_left;
    in += skip;
    in_left -= skip;
  }
  return true;
}

}  // namespace

bool NUUtf8ToCp932(const std::string& utf8, const char* replacement, std::string* out) {
  return Convert("CP932", "UTF-8", false, utf8, replacement, out);
}

bool NUCp932ToUtf8(const std::string& cp932, const char* replacement, std::string* out) {
  return Convert("UTF-8", "CP932", true, cp932, replacement, out);
}
