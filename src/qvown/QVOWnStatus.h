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
constexpr int kWnErrNoKeyColumn = -20014;    // the key or link column is not in the view
constexpr int kWnErrRowInsert = -20019;      // a row could not be inserted
constexpr int kWnErrRowSave = -20020;        // a row of a list could not be saved
constexpr int kWnErrRowDelete = -20021;      // a row could not be deleted
constexpr int kWnErrNoAccess = -20025;       // the access right for the action is missing
constexpr int kWnErrEmptyKey = -20027;       // a row has an empty key
constexpr int kWnErrMoveRows = -20028;       // rows could not be moved
constexpr int kWnErrRecordFill = -20029;     // a value or condition could not be set
constexpr int kWnErrNameMissing = -20031;    // a named user, code or view does not exist
constexpr int kWnErrWorkFile = -20033;       // a working list could not be written
constexpr int kWnErrColumnFile = -20034;     // saved list columns or an attachment list unread
constexpr int kWnErrSelectionColumnGone = -20119;  // a selected column was dropped since
constexpr int kWnErrFieldRender = -20035;          // a field could not be rendered
constexpr int kWnErrFieldRead = -20036;            // a field's value was refused
constexpr int kWnErrSelectRows = -20040;           // the rows could not be selected
constexpr int kWnErrCondition = -20042;            // a search condition was refused
constexpr int kWnErrSelectionExpired = -20048;     // a selection's working copy is gone
constexpr int kWnErrAccessSelection = -20100;      // the access selection could not be kept
constexpr int kWnErrAttachAdd = -20047;     // an uploaded file could not be added or replaced
constexpr int kWnErrRowAttList = -10021;    // a row's attachment list cannot be read
constexpr int kWnErrRowAttArea = -20043;    // the attachment store's area cannot be set
constexpr int kWnErrRowAttSet = -20044;     // an attachment set cannot be read for saving
constexpr int kWnErrRowAttAdd = -20050;     // an attachment cannot be added to its table
constexpr int kWnErrRowAttDelete = -20051;  // a row's old attachments cannot be deleted
// Positive answers that ask for a confirmation before a delete.
constexpr int kWnConfirmDelete = 20000;
constexpr int kWnConfirmDeleteChosen = 20001;
constexpr int kWnConfirmDeleteAll = 20002;
// A positive answer that asks before a file replaces the attachment of the same name.
constexpr int kWnConfirmReplace = 20003;

#endif  // QVO_QVOWN_QVOWNSTATUS_H_
