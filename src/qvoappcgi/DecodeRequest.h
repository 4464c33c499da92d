#ifndef QVO_QVOAPPCGI_DECODEREQUEST_H_
#define QVO_QVOAPPCGI_DECODEREQUEST_H_

#include <unistd.h>

#include <string>
#include <vector>

#include "qvoappcgi/QVORequest.h"
#include "qvoappcgi/RequestLimits.h"

// Decodes the CGI request (REQUEST_METHOD, QUERY_STRING, CONTENT_TYPE, CONTENT_LENGTH,
// HTTP_USER_AGENT from the environment, the body from `input_fd`) into *request, which is
// released first.
//
// GET takes QUERY_STRING; POST reads the body (a POST's query string is ignored): a
// multipart/form-data body through ReadMultipart, any other as URL-encoded pairs. Values
// are cleaned (CleanRequestValue) unless their name is in `exempt_names`. Uploaded files are
// saved under `upload_dir` (a private temporary directory when it is empty; see
// QVORequest::UploadDirectory). A POST body over its limit is refused from CONTENT_LENGTH
// before anything is read (CheckRequestLength); a request of more than limits.field_max
// parameters gives kCgiErrTooManyFields (a URL-encoded one before any is decoded).
//
// Returns the number of parameters (0 for an unset or unknown method or an empty GET
// query), or a negative decoder status of QVOAppCgiStatus.h; a multipart failure other
// than kCgiErrTooLarge, kCgiErrBadLength, kCgiErrCutOff and kCgiErrTooManyFields is
// reported as kCgiErrMultipart. On failure *request is empty and no uploaded file is left.
[[nodiscard]] int DecodeRequest(QVORequest* request, const char* upload_dir,
                                const std::vector<std::string>& exempt_names,
                                const RequestLimits& limits, int input_fd = STDIN_FILENO);

#endif  // QVO_QVOAPPCGI_DECODEREQUEST_H_
