/*
 * Refuses an oversized POST from its announced CONTENT_LENGTH before any of the body is read, and
 * formats byte counts for the messages that report these limits.
 */
#include "qvoappcgi/RequestLimits.h"

#include <cstdlib>
#include <cstring>

#include "qvoappcgi/QVOAppCgiStatus.h"
#include "qvoappcgi/RequestText.h"

int CheckRequestLength(const RequestLimits& limits) {
  const char* method = getenv("REQUEST_METHOD");
  const char* length_text = getenv("CONTENT_LENGTH");
  // Other methods and a missing length pass this check; the decoder deals with them itself.
  if (method == nullptr || strcmp(method, "POST") != 0 || length_text == nullptr) return kCgiOk;
  // An over-long number saturates at LLONG_MAX and so is refused too.
  const long long length = strtoll(length_text, nullptr, 10);
  if (IsMultipartContentType(getenv("CONTENT_TYPE"))) {
    return length > limits.multipart_max ? kCgiErrTooLarge : kCgiOk;
  }
  return length > limits.url_encoded_max ? kCgiErrBodyTooLarge : kCgiOk;
}

std::string ByteSizeText(long long bytes) {
  constexpr long long kKilo = 1024;
  // 8388608 gives "8MB", 2048 gives "2KB", and 1536 gives "1536B". Zero and negative counts always
  // fall through to "B".
  if (bytes > 0 && bytes % (kKilo * kKilo) == 0)
    return std::to_string(bytes / kKilo / kKilo) + "MB";
  if (bytes > 0 && bytes % kKilo == 0) return std::to_string(bytes / kKilo) + "KB";
  return std::to_string(bytes) + "B";
}
