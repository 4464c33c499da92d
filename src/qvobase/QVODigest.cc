#include "qvobase/QVODigest.h"

#include <dlfcn.h>
#include <openssl/evp.h>

#include "nu/NUStatus.h"

namespace {

constexpr const char* kLibCrypto = "libcrypto.so.3";

// The two libcrypto functions the digest needs.
struct LibCrypto {
  decltype(&::EVP_Digest) digest = nullptr;
  decltype(&::EVP_sha256) sha256 = nullptr;
};

// libcrypto, loaded by the first digest: only logins and remembered logins need one, and
// linking it would make every request of the programs load and relocate it at start.
// Null when the library or one of its functions cannot be found.
const LibCrypto* LoadLibCrypto() {
  static LibCrypto functions;
  static bool loaded = false;
  if (loaded) return &functions;
  void* library = dlopen(kLibCrypto, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  LibCrypto found;
  found.digest = reinterpret_cast<decltype(found.digest)>(dlsym(library, "EVP_Digest"));
  found.sha256 = reinterpret_cast<decltype(found.sha256)>(dlsym(library, "EVP_sha256"));
  if (found.digest == nullptr || found.sha256 == nullptr) return nullptr;
  functions = found;
  loaded = true;
  return &functions;
}

}  // namespace

int QVOSha256Hex(std::string_view data, std::string* hex) {
  hex->clear();
  const LibCrypto* crypto = LoadLibCrypto();
  if (crypto == nullptr) return kNUErrNoMemory;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (crypto->digest(data.data(), data.size(), digest, &length, crypto->sha256(), nullptr) != 1) {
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
