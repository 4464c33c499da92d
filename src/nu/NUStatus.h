#ifndef QVO_NU_NUSTATUS_H_
#define QVO_NU_NUSTATUS_H_

// Status codes of the foundation library. 0 is success; every failure is negative.
// Some values are shared by several meanings because stored callers test the numbers.

constexpr int kNUOk = 0;

// Strings.
constexpr int kNUErrNoMemory = -2;         // an allocation failed
constexpr int kNUErrTooLong = -30;         // text does not fit a fixed-capacity string
constexpr int kNUErrNotFixedDigits = -31;  // not the exact digit count, or not a valid time
constexpr int kNUErrDateFormat = -32;      // date text is neither digits nor a known form
constexpr int kNUErrInvalidDate = -33;     // digits that do not form a calendar date

// Name-value lists.
constexpr int kNUListErrNoArray = -4;        // the list has no entry array (after Release)
constexpr int kNUListErrPosition = -5;       // position outside 0..count, or a negative length
constexpr int kNUListErrLookupNoArray = -5;  // Find on a list without entry array
constexpr int kNUListErrMemory = -6;         // an allocation failed
constexpr int kNUListErrNoOutput = -6;       // Find without an output argument
constexpr int kNUListErrIndex = -7;          // index outside the list, or an empty slot

// Record files.
constexpr int kNUErrArgument = -1;       // null name, or a path of 1024 bytes or more
constexpr int kNUErrListCreate = -2;     // the pair list could not be created
constexpr int kNUErrOpen = -10;          // the file could not be opened for reading
constexpr int kNUErrNoPath = -11;        // no path, or the path names a directory
constexpr int kNUErrWrite = -12;         // writing the backup file failed
constexpr int kNUErrRename = -13;        // renaming the backup file failed
constexpr int kNUErrLock = -14;          // taking the lock failed (other reason)
constexpr int kNUErrLockWrite = -15;     // taking the lock for a write failed (other reason)
constexpr int kNUErrMissing = -16;       // file or directory missing
constexpr int kNUErrLockBusy = -17;      // lock busy or denied
constexpr int kNUErrExists = -18;        // target exists after delete, or create-new found a file
constexpr int kNUErrReadUnlocked = -19;  // read without lock because the lock was busy
constexpr int kNUErrNotFound = -20;      // name or index not found

#endif  // QVO_NU_NUSTATUS_H_
