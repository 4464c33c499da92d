#ifndef QVO_QVOWN_QVOWNIMPORTSTATUS_H_
#define QVO_QVOWN_QVOWNIMPORTSTATUS_H_

// Status codes of the import: why a file, one of its lines or a value cannot be imported. A
// fault of the whole file (its kind or encoding) stops the import before anything is saved.

constexpr int kWnErrImportNameLong = -20110;     // the uploaded file's name is too long
constexpr int kWnErrImportNoFile = -20111;       // no import file was given
constexpr int kWnErrImportEmpty = -20112;        // the import file is empty or cannot be measured
constexpr int kWnErrImportOpen = -20113;         // the import file could not be opened or read
constexpr int kWnErrImportValue = -20116;        // a value that its column refuses
constexpr int kWnErrImportMustMissing = -20117;  // must columns are not selected for new rows
constexpr int kWnErrImportUserName = -20118;     // a user column names no user
constexpr int kWnErrImportCommit = -20039;       // the saved lines could not be committed
constexpr int kWnErrImportUtf16 = -20150;        // the file is UTF-16 (a byte order mark)
constexpr int kWnErrImportNulByte = -20151;      // the file holds NUL bytes: no text file
constexpr int kWnErrImportBadSjis = -20152;      // a byte sequence that is no Shift_JIS
constexpr int kWnErrImportBadUtf8 = -20153;      // a UTF-8 file with a broken byte sequence
constexpr int kWnErrImportNoSjisForm = -20154;   // a UTF-8 character without a Shift_JIS form
constexpr int kWnErrImportLineTooLong = -20155;  // a line longer than the import reads
constexpr int kWnErrImportNoRow = -20156;        // the line's ID names no row of the table
constexpr int kWnErrImportTaken = -20157;        // another row holds the value of a unique column
constexpr int kWnErrImportCode = -25103;         // a code column names no code of the code table

#endif  // QVO_QVOWN_QVOWNIMPORTSTATUS_H_
