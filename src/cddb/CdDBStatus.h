#ifndef QVO_CDDB_CDDBSTATUS_H_
#define QVO_CDDB_CDDBSTATUS_H_

// Status codes of the database layer. 0 is success; every failure is negative.

constexpr int kCdDBOk = 0;

// Connection.
constexpr int kCdDBErrOpen = -1001;          // open failed
constexpr int kCdDBErrOpenNetwork = -1002;   // open failed with a transient error on every attempt
constexpr int kCdDBErrClose = -1003;         // close failed
constexpr int kCdDBErrCommit = -1004;        // commit failed, or the transaction was lost before it
constexpr int kCdDBErrRollback = -1005;      // rollback failed
constexpr int kCdDBErrStatement = -1006;     // statement failed (unclassified)
constexpr int kCdDBErrResult = -1007;        // reading the result set failed, or none is open
constexpr int kCdDBErrMoveNext = -1008;      // moving to the next row failed
constexpr int kCdDBErrConstraint = -1009;    // constraint conflict or an error raised by SQL
constexpr int kCdDBErrTimeout = -1010;       // time-out (lock wait or statement)
constexpr int kCdDBErrCloseResult = -1011;   // closing the result set failed
constexpr int kCdDBErrDuplicateKey = -1012;  // duplicate key
constexpr int kCdDBErrReadBinary = -1013;    // reading a binary column failed
constexpr int kCdDBErrTooLong = -1014;       // data too long for the column
constexpr int kCdDBErrDeadlock = -1015;      // deadlock or busy victim
constexpr int kCdDBErrSyntax = -1016;        // syntax error
constexpr int kCdDBErrStatFile = -1020;      // the file of the binary parameter cannot be examined
constexpr int kCdDBErrOpenFile = -1021;      // a file cannot be opened or created
constexpr int kCdDBErrReadFile = -1022;      // the file of the binary parameter cannot be read
constexpr int kCdDBErrWriteFile = -1023;     // a file cannot be written
constexpr int kCdDBErrArgument = -1099;      // a required argument is null or empty, or malformed
constexpr int kCdDBErrNoRowUpdated = -1110;  // an UPDATE changed no row

// Table access.
constexpr int kCdDBErrNoColumn = -1100;   // column name not found
constexpr int kCdDBErrNothing = -1101;    // nothing to build, or no rows fetched
constexpr int kCdDBErrNoMemory = -1102;   // out of memory
constexpr int kCdDBErrIdTooLong = -1103;  // allocated identifier longer than 12 characters
constexpr int kCdDBErrNoSuchRow = -1106;  // no row with that value
constexpr int kCdDBErrRowRange = -1107;   // row number out of range
constexpr int kCdDBErrIdLength = -1108;   // an id longer than 12 characters
constexpr int kCdDBErrIdUnsafe = -1109;   // an id that is not safe in SQL text

// Views.
constexpr int kCdDBErrNoView = -1500;           // view not found
constexpr int kCdDBErrViewNoStatement = -1501;  // view without a ready statement
constexpr int kCdDBErrColumnType = -1701;       // unknown column type in a condition or entry
constexpr int kCdDBErrDateRange = -1703;        // invalid date range in a condition
constexpr int kCdDBErrValueTooLong = -1704;     // a value too long for its column, or no date
constexpr int kCdDBErrNotNumber = -1705;        // a number column's value is not an integer
constexpr int kCdDBErrNoSuchChoice = -1708;     // a value that is none of the column's choices

// Values entered in a form, beside -1701, -1704 and -1705 above.
constexpr int kCdDBErrMustBeFilled = -1702;  // a must column left empty
constexpr int kCdDBErrBadDate = -1703;       // no date, or no date and time (as a bad range)
constexpr int kCdDBErrAboveLimit = -1712;    // a number above its column's TLIMIT
constexpr int kCdDBErrBelowLimit = -1713;    // a number below its column's BLIMIT

// Dictionary of tables and columns, dynamic records and attachments.
constexpr int kCdDBErrUniqueOverDuplicates = -1111;  // duplicates prevent a unique constraint
constexpr int kCdDBErrReadAttachment = -1602;        // an attachment file cannot be read
constexpr int kCdDBErrWriteAttachment = -1603;       // an attachment file cannot be written
constexpr int kCdDBErrTableList = -1709;             // the list of user tables cannot be read
constexpr int kCdDBErrColumnNotAddable = -1711;      // a column type that cannot be added

#endif  // QVO_CDDB_CDDBSTATUS_H_
