#ifndef QVO_QVOAPPCGI_QVOAPPCGISTATUS_H_
#define QVO_QVOAPPCGI_QVOAPPCGISTATUS_H_

// Status codes of request decoding and response output. 0 is success; every failure is
// negative. The decoder's and the writers' small numbers overlap because their callers
// test them as numbers; the names say which operation returns which.

constexpr int kCgiOk = 0;

// DecodeRequest (a count of 0 or more on success).
constexpr int kCgiErrNoMemory = -1;      // an allocation failed
constexpr int kCgiErrShortInput = -2;    // the input ended before CONTENT_LENGTH bytes
constexpr int kCgiErrNoLength = -3;      // CONTENT_LENGTH missing, zero or negative
constexpr int kCgiErrRead = -4;          // reading the body failed
constexpr int kCgiErrShortBlock = -5;    // the one block read of a small body came up short
constexpr int kCgiErrMultipart = -10;    // multipart body malformed or unreadable
constexpr int kCgiErrTooLarge = -11;     // multipart body larger than the upload limit
constexpr int kCgiErrBadLength = -12;    // multipart CONTENT_LENGTH of 0 or less
constexpr int kCgiErrCutOff = -13;       // multipart input ended before CONTENT_LENGTH bytes
constexpr int kCgiErrPathTooLong = -14;  // an upload path would need 1024 bytes or more
constexpr int kCgiErrMalformed = -20;    // multipart syntax error, read or upload-file failure
// DecodeRequest over its limits (RequestLimits); kCgiErrTooLarge above is the upload limit.
constexpr int kCgiErrBodyTooLarge = -15;   // URL-encoded body larger than its limit
constexpr int kCgiErrTooManyFields = -16;  // more parameters than the field limit

// Application statuses of a failed decoding (MapDecodeStatus) and of the session lookup.
constexpr int kAppErrInputShort = -10111;     // request body ended early
constexpr int kAppErrNoLength = -10112;       // request without CONTENT_LENGTH
constexpr int kAppErrReadFailed = -10113;     // reading the request body failed
constexpr int kAppErrBlockShort = -10114;     // short read of a small request body
constexpr int kAppErrMultipart = -10115;      // multipart request malformed
constexpr int kAppErrDecode = -10116;         // any other request decoding failure
constexpr int kAppErrSessionLookup = -10117;  // the session cookie lookup failed

// Application statuses of a request over its limits (RequestLimits).
constexpr int kAppErrBodyTooLarge = -10140;    // URL-encoded request body over 8 MB
constexpr int kAppErrTooManyFields = -10141;   // request with more than 10,000 fields
constexpr int kAppErrUploadTooLarge = -10142;  // multipart request over "uploadmaxsize"

// Response output.
constexpr int kOutErrLineBreak = -1;  // OutputRedirect: the URL holds CR or LF
constexpr int kOutErrOpen = -1;       // SendFile: the file could not be opened
constexpr int kOutErrWrite = -1;      // a header write failed (Output's own result)
constexpr int kOutErrTransfer = -2;   // SendFile: writing or reading the file body failed
constexpr int kOutErrNoMemory = -3;   // an allocation failed while building the response

#endif  // QVO_QVOAPPCGI_QVOAPPCGISTATUS_H_
