#ifndef QVO_QVOAPPCGI_DECODESTATUS_H_
#define QVO_QVOAPPCGI_DECODESTATUS_H_

// The application status for a negative DecodeRequest result: kCgiErrShortInput gives
// kAppErrInputShort, kCgiErrNoLength kAppErrNoLength, kCgiErrRead kAppErrReadFailed,
// kCgiErrShortBlock kAppErrBlockShort, kCgiErrMultipart kAppErrMultipart,
// kCgiErrBodyTooLarge kAppErrBodyTooLarge, kCgiErrTooManyFields kAppErrTooManyFields,
// kCgiErrTooLarge kAppErrUploadTooLarge, every other value kAppErrDecode.
[[nodiscard]] int MapDecodeStatus(int decoder_result);

// Writes the log line of a failed decoding to the current settings' error detail, with the
// decoder's result, `error_number` (errno right after DecodeRequest) and REQUEST_METHOD,
// CONTENT_TYPE, CONTENT_LENGTH and QUERY_STRING (empty when unset), and returns
// MapDecodeStatus(decoder_result).
[[nodiscard]] int ReportDecodeFailure(int decoder_result, int error_number);

#endif  // QVO_QVOAPPCGI_DECODESTATUS_H_
