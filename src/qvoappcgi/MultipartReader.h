#ifndef QVO_QVOAPPCGI_MULTIPARTREADER_H_
#define QVO_QVOAPPCGI_MULTIPARTREADER_H_

#include <string>
#include <vector>

#include "qvoappcgi/QVORequest.h"

// Reads a multipart/form-data body of CONTENT_LENGTH bytes from `fd` into `request`
// (which must be empty). Ordinary fields become name and value; a file part's body is
// saved in the upload directory (see QVORequest::UploadDirectory) under a name made by
// MakeUploadPath, and its value is that path. `agent` is HTTP_USER_AGENT or null. The
// caller has checked CONTENT_LENGTH against the upload limit (CheckRequestLength).
//
// Returns the number of parameters, or kCgiErrNoLength (CONTENT_LENGTH unset),
// kCgiErrBadLength (0 or less), kCgiErrTooManyFields (a part beyond `field_max` begins; it
// is not read), kCgiErrCutOff (the input ended before CONTENT_LENGTH bytes, inside the
// parts), kCgiErrPathTooLong, kCgiErrMalformed (bad syntax, a read error, an upload file
// that cannot be written, or the body ending inside a part). A file of a part that is not
// complete is deleted; on failure the caller releases the request, which deletes the files
// of complete parts.
[[nodiscard]] int ReadMultipart(int fd, const char* agent, QVORequest* request,
                                const char* upload_dir,
                                const std::vector<std::string>& exempt_names, int field_max);

#endif  // QVO_QVOAPPCGI_MULTIPARTREADER_H_
