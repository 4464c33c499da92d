/*
 * Cuts Shift_JIS text to a byte limit without splitting a two-byte character: NUSjisFitLength
 * counts the bytes that fit, and NUSjisCut copies them and adds the suffix only when bytes were
 * dropped.
 */
#include "nu/NUSjisCut.h"

#include "nu/NUSjis.h"

size_t NUSjisFitLength(std::string_view text, size_t byte_limit) {
  if (text.size() <= byte_limit) return text.size();
  // Walk whole characters from the start: a two-byte character across the limit is dropped.
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  size_t kept = 0;
  while (kept < byte_limit) {
    const size_t next = kept + NUSjisCharLength(begin + kept, end);
    // Example: limit 3 on lead, trail, lead, trail gives kept 2, since the next character would
    // end at 4.
    if (next > byte_limit) break;
    kept = next;
  }
  return kept;
}

bool NUSjisCut(const char* text, size_t byte_limit, const char* suffix, std::string* out) {
  const std::string_view source(text != nullptr ? text : "");
  const size_t kept = NUSjisFitLength(source, byte_limit);
  out->assign(source.data(), kept);
  if (kept == source.size()) return false;
  if (suffix != nullptr) out->append(suffix);
  return true;
}
