/*
 * Turns a file name sent by a browser into a one-line display name, and a shown name into a
 * stored-file extension of ASCII letters and digits only.
 */
#include "qvobase/QVOioObjAttachName.h"

#include <cstring>
#include <string>

#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"

namespace {

constexpr size_t kMaxExtension = 16;

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

bool IsSafeExtensionByte(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9');
}

}  // namespace

int QVOAttachShownName(const char* browser_name, NUString* shown) {
  shown->Clear();
  if (browser_name == nullptr) return kQVOErrArgument;
  const char* start = browser_name;
  for (const char* p = browser_name; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') start = p + 1;
  }
  // A name ending in a separator, such as "dir/", leaves nothing to show and fails.
  if (*start == '\0') return kQVOErrArgument;
  std::string text = start;
  for (char& byte : text) {
    if (IsControl(static_cast<unsigned char>(byte))) byte = '_';
  }
  return shown->Assign(text.c_str());
}

int QVOAttachSafeExtension(const char* shown, NUString* extension) {
  extension->Clear();
  const char* dot = shown == nullptr ? nullptr : strrchr(shown, '.');
  if (dot == nullptr) return kNUOk;
  std::string safe;
  // The 16 counts kept bytes, so "t-x t" gives ".txt", and a longer extension is cut after 16
  // letters or digits.
  for (const char* p = dot + 1; *p != '\0' && safe.size() < kMaxExtension; ++p) {
    if (IsSafeExtensionByte(*p)) safe += *p;
  }
  if (safe.empty()) return kNUOk;
  return extension->Format(".%s", safe.c_str());
}
