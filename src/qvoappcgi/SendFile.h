#ifndef QVO_QVOAPPCGI_SENDFILE_H_
#define QVO_QVOAPPCGI_SENDFILE_H_

// Sends the regular file at `path` as the whole response: "Accept-Ranges: bytes", then
// either "Content-Length" (for a non-empty file) and OutputDownloadHeader, or, when
// HTTP_RANGE asks for a range "bytes=START-[END]" inside the file, the frame and sniff lines
// and a "206 Partial Content" header with Content-Range; then the bytes. In `file_name` ";" and
// double quotes become
// "_". HTTP_RANGE is ignored when 65 bytes or longer, when a number is not all digits, when
// START is missing or above END, and when START or END lies outside the file.
//
// Returns 0; kOutErrOpen, with nothing written, when the file cannot be opened or is not a
// regular file; kOutErrWrite when a header write fails; kOutErrTransfer when the body
// cannot be read or written in full; kOutErrNoMemory when an allocation fails.
[[nodiscard]] int SendFile(const char* content_type, const char* file_name, const char* path,
                           bool attachment, const char* charset, bool shift_jis);

// SendFile with the disposition chosen from the type: with `text_and_images_inline`,
// "image/" and "text/" types are shown inline and others are attachments; else with
// `always_attachment` every file is an attachment; else only "image/" types other than
// "image/svg+xml" are inline. Types compare without regard to case; a missing type is
// neither image nor text.
[[nodiscard]] int SendAttachment(const char* content_type, const char* file_name, const char* path,
                                 bool text_and_images_inline, bool always_attachment,
                                 bool shift_jis, const char* charset);

#endif  // QVO_QVOAPPCGI_SENDFILE_H_
