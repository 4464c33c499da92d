#ifndef QVO_QVOWN_QVOWNIMPORTSTATUS_H_
#define QVO_QVOWN_QVOWNIMPORTSTATUS_H_

// Status codes of the import file: why a file or one of its lines cannot be read. A fault of
// the whole file stops the import before anything is saved.

constexpr int kWnErrImportOpen = -20113;         // the import file could not be opened or read
constexpr int kWnErrImportUtf16 = -20150;        // the file is UTF-16 (a byte order mark)
constexpr int kWnErrImportNulByte = -20151;      // the file holds NUL bytes: no text file
constexpr int kWnErrImportBadSjis = -20152;      // a byte sequence that is no Shift_JIS
constexpr int kWnErrImportBadUtf8 = -20153;      // a UTF-8 file with a broken byte sequence
constexpr int kWnErrImportNoSjisForm = -20154;   // a UTF-8 character without a Shift_JIS form
constexpr int kWnErrImportLineTooLong = -20155;  // a line longer than the import reads

#endif  // QVO_QVOWN_QVOWNIMPORTSTATUS_H_
