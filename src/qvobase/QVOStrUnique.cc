/*
 * Builds the stored form of login identifiers. A non-empty text is checked byte by byte and
 * lower-cased, an empty one becomes "*" plus a default, and GetUnique hides such placeholders.
 */
#include "qvobase/QVOStrUnique.h"

#include <cstring>
#include <string>

#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"

namespace {

constexpr size_t kMaxDefault = 1022;

bool IsAllowed(unsigned char byte) {
  // '*' lies below '-', so a real identifier can never start with "*" and clash with a
  // placeholder.
  return byte >= '-' && byte <= 'z' && strchr("/:;<>?\\", byte) == nullptr;
}

}  // namespace

int QVOStrUnique::SetUnique(const char* text, const char* default_text) {
  Clear();
  if (text == nullptr || *text == '\0') {
    if (default_text == nullptr) return kQVOErrArgument;
    // 1022 bytes plus the "*" make at most 1023 stored bytes.
    if (strlen(default_text) > kMaxDefault) return kQVOErrUniqueDefault;
    NUString placeholder;
    int rc = placeholder.Format("*%s", default_text);
    if (rc != kNUOk) return rc;
    return Assign(placeholder.CStr());
  }
  std::string lowered(text);
  for (char& byte : lowered) {
    if (!IsAllowed(static_cast<unsigned char>(byte))) return kQVOErrUniqueChar;
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  return Assign(lowered.c_str());
}

const char* QVOStrUnique::GetUnique() const {
  if (IsEmpty() || CStr()[0] == '*') return "";
  return CStr();
}
