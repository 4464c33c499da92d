#ifndef QVO_NU_NUSJIS_H_
#define QVO_NU_NUSJIS_H_

#include <cstddef>

// The byte classes of Shift_JIS (code page 932), the one rule for every walk over page,
// template and database text. A two-byte character is a lead byte followed by a trail byte.
// A lead byte followed by anything else (or by nothing) is a character of its own, so that a
// stray byte can never hide the quote, "<" or line break after it: none of the ASCII
// punctuation that means something in HTML or SQL (" ' < > & $ = blank, control bytes) is a
// trail byte.

// True for 0x81-0x9F and 0xE0-0xFC, the bytes that can start a two-byte character.
constexpr bool NUSjisIsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True for 0x40-0x7E and 0x80-0xFC, the bytes that can end a two-byte character. Every lead
// byte is also a trail byte.
constexpr bool NUSjisIsTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Bytes of the character that starts at `at` in the text that ends before `end`: 2 when a
// lead byte is followed by a trail byte inside the text, else 1. Requires at < end.
constexpr size_t NUSjisCharLength(const char* at, const char* end) {
  return end - at >= 2 && NUSjisIsLeadByte(static_cast<unsigned char>(at[0])) &&
                 NUSjisIsTrailByte(static_cast<unsigned char>(at[1]))
             ? 2
             : 1;
}

// As above in a zero-terminated text: the terminating zero is no trail byte, so nothing
// past it is read. `at` may point at the terminating zero (1).
constexpr size_t NUSjisCharLength(const char* at) {
  return NUSjisIsLeadByte(static_cast<unsigned char>(at[0])) &&
                 NUSjisIsTrailByte(static_cast<unsigned char>(at[1]))
             ? 2
             : 1;
}

// True when every lead byte of the zero-terminated text starts a two-byte character: a text
// a database that checks its encoding accepts. Null counts as well formed.
constexpr bool NUSjisIsWellFormed(const char* text) {
  if (text == nullptr) return true;
  for (const char* at = text; *at != '\0'; at += NUSjisCharLength(at)) {
    if (NUSjisIsLeadByte(static_cast<unsigned char>(at[0])) && NUSjisCharLength(at) == 1) {
      return false;
    }
  }
  return true;
}

#endif  // QVO_NU_NUSJIS_H_
