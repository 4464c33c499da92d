/*
 * Translates a negative decoder status into the application's status code. For a failed decoding
 * it first logs the request's CGI environment.
 */
#include "qvoappcgi/DecodeStatus.h"

#include <cstdlib>

#include "qvoappcgi/QVOAppCgiStatus.h"
#include "qvobase/QVOSettings.h"

namespace {

// Unset variables are logged as empty brackets rather than passing null to the format.
const char* EnvOrEmpty(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? "" : value;
}

}  // namespace

int MapDecodeStatus(int decoder_result) {
  switch (decoder_result) {
    case kCgiErrMultipart:
      return kAppErrMultipart;
    case kCgiErrShortBlock:
      return kAppErrBlockShort;
    case kCgiErrRead:
      return kAppErrReadFailed;
    case kCgiErrNoLength:
      return kAppErrNoLength;
    case kCgiErrShortInput:
      return kAppErrInputShort;
    case kCgiErrBodyTooLarge:
      return kAppErrBodyTooLarge;
    case kCgiErrTooManyFields:
      return kAppErrTooManyFields;
    case kCgiErrTooLarge:
      return kAppErrUploadTooLarge;
    // Any status without its own case, including zero or positive values, maps to the general
    // kAppErrDecode.
    default:
      return kAppErrDecode;
  }
}

int ReportDecodeFailure(int decoder_result, int error_number) {
  // errno is passed in by the caller rather than read here, since logging could change it before
  // this point.
  QVO_LOG_LINE(
      "[%s:%d] ret=[%d] errno=[%d] REQUEST_METHOD=[%s] CONTENT_TYPE=[%s] CONTENT_LENGTH=[%s] "
      "QUERY_STRING=[%s]",
      decoder_result, error_number, EnvOrEmpty("REQUEST_METHOD"), EnvOrEmpty("CONTENT_TYPE"),
      EnvOrEmpty("CONTENT_LENGTH"), EnvOrEmpty("QUERY_STRING"));
  return MapDecodeStatus(decoder_result);
}
