#ifndef QVO_TEMPLATE_DOVNUSJISSCAN_H_
#define QVO_TEMPLATE_DOVNUSJISSCAN_H_

// Searches over Shift_JIS bytes for the template renderer. Characters are those of
// nu/NUSjis.h, and a match never lands on the second byte of a two-byte character. Every
// search takes a `from` that starts a character and never reads past `end`, even when the
// last character is cut.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "nu/NUSjis.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace dovnu_sjis {

// True when `at` (before the end of the text) starts a character, given that `from` (at or
// before it) does. A byte that is no trail byte always starts one: that answers at once for
// the markup the renderer looks for (< > " = $ blank, line feed). Otherwise only the run of
// lead bytes right before `at` decides: the byte before the run ends a character, and lead
// bytes are trail bytes too, so read forward from the run's start they pair up, and an odd
// run means `at` is the second byte of the last pair.
inline bool AtBoundary(const char* from, const char* at) {
  if (!NUSjisIsTrailByte(static_cast<unsigned char>(*at))) return true;
  const char* run = at;
  while (run > from && NUSjisIsLeadByte(static_cast<unsigned char>(run[-1]))) --run;
  return ((at - run) & 1) == 0;
}

// The first `c` in [from, end), or null. Inline, because most searches end within a few
// bytes (inside a tag, between tags) where a library call costs more than the search.
inline const char* ScanFor(const char* from, const char* end, char c) {
#ifdef __SSE2__
  const __m128i needle = _mm_set1_epi8(c);
  while (end - from >= 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(block, needle));
    if (mask != 0) return from + __builtin_ctz(static_cast<unsigned>(mask));
    from += 16;
  }
#endif
  return static_cast<const char*>(memchr(from, c, static_cast<size_t>(end - from)));
}

// The first `c` in [from, end) that starts a character; `from` must start one.
inline const char* FindByte(const char* from, const char* end, char c) {
  while (from < end) {
    const char* at = ScanFor(from, end, c);
    if (at == nullptr) return nullptr;
    if (AtBoundary(from, at)) return at;
    from = at + 1;  // `at` was a second byte, so the next character starts after it
  }
  return nullptr;
}

// The first occurrence of `needle` in [from, end) that starts on a character boundary.
inline const char* FindText(const char* from, const char* end, std::string_view needle) {
  if (needle.empty()) return from;
  while (static_cast<size_t>(end - from) >= needle.size()) {
    const char* at = FindByte(from, end - needle.size() + 1, needle[0]);
    if (at == nullptr) return nullptr;
    if (memcmp(at, needle.data(), needle.size()) == 0) return at;
    from = at + NUSjisCharLength(at, end);
  }
  return nullptr;
}

inline const char* FindText(std::string_view text, std::string_view needle) {
  return FindText(text.data(), text.data() + text.size(), needle);
}

}  // namespace dovnu_sjis

#endif  // QVO_TEMPLATE_DOVNUSJISSCAN_H_
