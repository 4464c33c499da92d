#ifndef QVO_QVOWN_QVOWNSTATUS_H_
#define QVO_QVOWN_QVOWNSTATUS_H_

// Status codes shared by the screens. 0 is success; negative codes are failures that the
// application answers with its message screen.

constexpr int kWnErrArgument = -20001;       // a required argument or member is missing
constexpr int kWnErrNoMemory = -20002;       // out of memory
constexpr int kWnErrNoApplication = -20010;  // the screen has no application or connection
constexpr int kWnErrNoUser = -20011;         // there is no login user
constexpr int kWnErrBadName = -20013;        // a store name or a required id is not valid
constexpr int kWnErrStore = -20017;          // a parameter store could not be created
constexpr int kWnErrDbSelect = -20018;       // a database open or select failed
constexpr int kWnErrColumn = -20022;         // a column of a fetched row could not be read
constexpr int kWnErrTemplate = -20023;       // a template value or piece could not be written

#endif  // QVO_QVOWN_QVOWNSTATUS_H_
