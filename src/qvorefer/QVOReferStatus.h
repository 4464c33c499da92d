#ifndef QVO_QVOREFER_QVOREFERSTATUS_H_
#define QVO_QVOREFER_QVOREFERSTATUS_H_

// Statuses of the file delivery program qvorefer.exe. Each refusal is answered with the message
// screen; a cut body only logged. A path that is none of the delivered forms is
// kQVOErrReferPath (qvobase/QVOStatus.h).

constexpr int kReferErrLink = -10152;      // the path goes through a symbolic link
constexpr int kReferErrNotFound = -10153;  // no such file in the user's own store or row
constexpr int kReferErrNoRight = -10154;   // the user may not read the table
constexpr int kReferErrColumn = -10155;    // not an attachment column of a started user table
constexpr int kReferErrRead = -10156;      // the file cannot be opened for sending
// The header went out and the body was cut (the browser went away, the file or row changed):
// nothing more can be told to the browser.
constexpr int kReferErrCut = -10157;

#endif  // QVO_QVOREFER_QVOREFERSTATUS_H_
