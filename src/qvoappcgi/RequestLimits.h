#ifndef QVO_QVOAPPCGI_REQUESTLIMITS_H_
#define QVO_QVOAPPCGI_REQUESTLIMITS_H_

#include <string>

#include "qvobase/QVOioObjApp.h"

// The largest URL-encoded request body, in bytes (8 MB).
constexpr long long kMaxUrlEncodedLength = 8LL * 1024 * 1024;
// The most parameters one request may carry.
constexpr int kMaxRequestFields = 10000;

// What one request may cost before the decoder refuses it.
struct RequestLimits {
  long long url_encoded_max = kMaxUrlEncodedLength;  // bytes of a URL-encoded POST body
  long long multipart_max = kDefaultUploadMaxSize;   // bytes of a multipart POST body
  int field_max = kMaxRequestFields;                 // parameters of any request
};

// Compares the CONTENT_LENGTH of a POST with the limit of its kind (multipart when
// CONTENT_TYPE says so, else URL-encoded) without reading the body: kCgiErrTooLarge for a
// multipart body over limits.multipart_max, kCgiErrBodyTooLarge for a URL-encoded body over
// limits.url_encoded_max, else 0 (also for other methods and a missing or unreadable
// length, which the decoder reports itself).
[[nodiscard]] int CheckRequestLength(const RequestLimits& limits);

// A byte count for a message: whole mebibytes as "100MB", whole kibibytes as "512KB",
// anything else as "1000B".
std::string ByteSizeText(long long bytes);

#endif  // QVO_QVOAPPCGI_REQUESTLIMITS_H_
