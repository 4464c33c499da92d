#include "qvobase/QVODigest.h"

#include <openssl/evp.h>

#include "nu/NUStatus.h"

int QVOSha256Hex(std::string_view data, std::string* hex) {
  hex->clear();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    return kNUErrNoMemory;
  }
  *hex = QVOHexText(digest, length);
  return kNUOk;
}

std::string QVOHexText(const unsigned char* bytes, size_t size) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text;
}
