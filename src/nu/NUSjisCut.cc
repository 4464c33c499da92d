#include "nu/NUSjisCut.h"

#include <cstring>

namespace {

size_t CharLength(unsigned char lead) {
  return lead >= 0x80 && (lead <= 0xA0 || lead >= 0xE0) ? 2 : 1;
}

}  // namespace

bool NUSjisCut(const char* text, size_t byte_limit, const char* suffix, std::string* out) {
  const char* source = text != nullptr ? text : "";
  const size_t length = strlen(source);
  if (length <= byte_limit) {
    out->assign(source, length);
    return false;
  }
  // Walk whole characters from the start: a lone lead byte at the limit is not kept.
  size_t kept = 0;
  while (kept < byte_limit) {
    const size_t next = kept + CharLength(static_cast<unsigned char>(source[kept]));
    if (next > byte_limit) break;
    kept = next;
  }
  out->assign(source, kept);
  if (suffix != nullptr) out->append(suffix);
  return true;
}
