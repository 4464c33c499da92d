/*
 * Matches LIKE patterns over Shift_JIS text and installs that match as SQLite's like on a
 * connection. CdDBSjisLike walks pattern and text one whole character at a time. On a mismatch it
 * goes back only to the latest "%", which then takes one more character.
 */
#include "cddb/CdDBSQLiteLike.h"

#include <sqlite3.h>

#include <cctype>

#include "nu/NUSjis.h"

namespace {

// Bytes of the character at p in a zero-terminated text: 2 for a lead byte with its second
// byte, else 1.
int CharLength(const unsigned char* p) {
  return static_cast<int>(NUSjisCharLength(reinterpret_cast<const char*>(p)));
}

bool SameChar(const unsigned char* a, int a_length, const unsigned char* b) {
  if (a_length != CharLength(b)) return false;
  if (a_length == 2) return a[0] == b[0] && a[1] == b[1];
  // A two-byte character must match byte for byte. A single byte compares through tolower, so "A"
  // matches "a".
  return tolower(a[0]) == tolower(b[0]);
}

void LikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  char escape = '\0';
  if (argc == 3) {
    const auto* escape_text = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
    // The escape must be exactly one byte, so a two-byte character is refused as an escape.
    if (escape_text == nullptr || escape_text[0] == '\0' || escape_text[1] != '\0') {
      sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
      return;
    }
    escape = escape_text[0];
  }
  if (pattern == nullptr || text == nullptr) return;  // NULL
  sqlite3_result_int(context, CdDBSjisLike(pattern, text, escape) ? 1 : 0);
}

}  // namespace

bool CdDBSjisLike(const char* pattern, const char* text, char escape) {
  const auto* p = reinterpret_cast<const unsigned char*>(pattern);
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* star_p = nullptr;  // pattern after the last "%"
  const unsigned char* star_t = nullptr;  // where the text matched that "%" so far
  while (*t != '\0') {
    if (*p == '%') {
      while (*p == '%') ++p;
      // A "%" at the end of the pattern matches whatever text is left.
      if (*p == '\0') return true;
      star_p = p;
      star_t = t;
      continue;
    }
    const unsigned char* literal = p;
    bool any = false;
    // An escape at the very end of the pattern has nothing to escape and is matched as itself.
    if (escape != '\0' && *p == static_cast<unsigned char>(escape) && p[1] != '\0') {
      literal = p + 1;
    } else if (*p == '_') {
      any = true;
    }
    // An exhausted pattern with text still left gives a length of 0, which is a mismatch.
    int length = *literal == '\0' ? 0 : CharLength(literal);
    if (length > 0 && (any || SameChar(literal, length, t))) {
      p = literal + length;
      t += CharLength(t);
      continue;
    }
    // Mismatch: let the last "%" take one more character of the text.
    if (star_p == nullptr) return false;
    // For example, with "a%c" against "abbc", the "%" first holds nothing. It then takes "b" and a
    // second "b", until "c" meets "c". The step goes by CharLength, so it never stops inside a
    // character.
    star_t += CharLength(star_t);
    p = star_p;
    t = star_t;
  }
  while (*p == '%') ++p;
  return *p == '\0';
}

int CdDBRegisterSjisLike(sqlite3* db) {
  int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  // SQLite evaluates "X LIKE Y" as like(Y, X), and with ESCAPE as like(Y, X, Z). So the pattern is
  // the first argument, and both arities must be replaced.
  int code = sqlite3_create_function(db, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr);
  // When the two-argument registration fails, the three-argument one is not attempted.
  if (code != SQLITE_OK) return code;
  return sqlite3_create_function(db, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr);
}
