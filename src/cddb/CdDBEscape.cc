#include "cddb/CdDBEscape.h"

#include <cstring>

#include "cddb/CdDBStatus.h"
#include "nu/NUSjis.h"

namespace {

constexpr size_t kMaxIdLength = 12;

// A lead byte before anything else is a stray byte: the quote or line break after it must
// still be seen, or a malformed text could end the literal early.
bool IsTwoByteChar(const char* p) { return NUSjisCharLength(p) == 2; }

bool IsBackslashBeforeLineBreak(const char* p) {
  return p[0] == '\\' && (p[1] == '\r' || p[1] == '\n');
}

// One entry of an id list: exactly a quote, an id that may stand in SQL as it is, a quote.
int CheckQuotedId(const char* entry, size_t length) {
  if (length < 2 || entry[0] != '\'' || entry[length - 1] != '\'') return kCdDBErrIdUnsafe;
  std::string id(entry + 1, length - 2);
  return CdDBCheckId(id.c_str());
}

}  // namespace

void CdDBEscape(const CdDBDialect& dialect, const char* text, std::string* out,
                const char* like_chars) {
  if (text == nullptr) return;
  char like_escape = like_chars == nullptr ? '\0' : dialect.LikeEscapeChar();
  for (const char* p = text; *p != '\0'; ++p) {
    if (IsTwoByteChar(p)) {
      out->append(p, 2);
      ++p;
    } else if (*p == '\'') {
      *out += "''";
    } else if (IsBackslashBeforeLineBreak(p) && dialect.BackslashContinuesLine()) {
      *out += "\\\\\n";
    } else if (like_escape != '\0' && *p == like_escape) {
      *out += like_escape;
      *out += like_escape;
    } else if (like_chars != nullptr && strchr(like_chars, *p) != nullptr) {
      dialect.AppendLikeLiteral(*p, out);
    } else {
      *out += *p;
    }
  }
}

bool CdDBNeedsEscape(const char* text) {
  if (text == nullptr) return false;
  for (const char* p = text; *p != '\0'; ++p) {
    if (IsTwoByteChar(p)) {
      ++p;
    } else if (*p == '\'' || IsBackslashBeforeLineBreak(p)) {
      return true;
    }
  }
  return false;
}

int CdDBCheckId(const char* id) {
  if (id == nullptr) return kCdDBErrArgument;
  if (strlen(id) > kMaxIdLength) return kCdDBErrIdLength;
  if (CdDBNeedsEscape(id)) return kCdDBErrIdUnsafe;
  return kCdDBOk;
}

// The list is cut at each "," byte: neither "," nor "'" can be the second byte of a
// Shift_JIS character, so no character is split and no quote is hidden.
int CdDBCheckIdList(const char* ids) {
  if (ids == nullptr) return kCdDBErrArgument;
  if (strchr(ids, ',') == nullptr) return CdDBCheckId(ids);
  const char* entry = ids;
  for (;;) {
    const char* comma = strchr(entry, ',');
    size_t length = comma == nullptr ? strlen(entry) : static_cast<size_t>(comma - entry);
    int rc = CheckQuotedId(entry, length);
    if (rc != 0) return rc;
    if (comma == nullptr) return kCdDBOk;
    entry = comma + 1;
  }
}
