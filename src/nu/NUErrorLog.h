#ifndef QVO_NU_NUERRORLOG_H_
#define QVO_NU_NUERRORLOG_H_

// The process-wide error log file: at most one file name at a time; an empty name (the
// default) switches the log off. File utilities and the SQL trace write through it.

// Sets the error log file name (null or empty switches the log off).
void NUSetErrorLogFile(const char* path);
// The current error log file name; "" when the log is off.
const char* NUErrorLogFile();
// Appends a time stamp "YYYY/MM/DD hh:mm:ss.mmm", a space and the formatted message (at
// most 8191 bytes) to the error log file. Writes nothing when the log is off or the file
// cannot be opened.
void NUWriteErrorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif  // QVO_NU_NUERRORLOG_H_
