#ifndef QVO_QVOWN_QVOWNROWATTACHMENTS_H_
#define QVO_QVOWN_QVOWNROWATTACHMENTS_H_

#include "cddb/CdDBConnection.h"
#include "qvobase/QVOioObjAttach.h"
#include "qvobase/QVOioObjAttachPid.h"
#include "qvown/QVOWnStatus.h"

// The transfer of a row's attachments between the attachment table of its column (rows
// numbered by ATTACH_ID) and the set of a form's field in the user's attachment store.

// Fills the set `set_key` (a form field: "sv_" or "ds_" and the physical column name) of
// work area `area` with the attachments of row `row_id` of table `table_id`, numbered 1 to
// n in ATTACH_ID order with the stored names "att0001" ... plus the safe extension of their
// shown names, and writes their bytes and the set's list. A set that exists already is the
// one being edited and is kept as it is; without a row id the set stays empty. A file that
// cannot be written is logged and skipped. 0, or:
// - kQVOErrArgument for a null connection or store;
// - the store's SetArea and Load failures (logged);
// - kCdDBErrIdLength / kCdDBErrIdUnsafe for a row id longer than 12 characters / not safe
//   in SQL text;
// - kWnErrRowAttList (logged) when the row's attachments cannot be listed;
// - kQVOErrColumn (logged) when a column of the list is missing or unreadable;
// - AddEntry's and GetFilePathOf's failures (logged);
// - kQVOErrTempWrite (logged) when the list cannot be written.
[[nodiscard]] int LoadRowAttachments(CdDBConnection* connection, const char* area,
                                     const char* table_id, const char* set_key, const char* row_id,
                                     QVOioObjAttach* store);

// Replaces the attachments of row `row_id` in the attachment table of `column` of table
// `table_id` by the files of the set prefix + column (+ "_" + suffix when one is given) of
// work area `area`, in number order as ATTACH_IDs 1 to n without gaps. An entry of attribute
// type "16" goes in as long-text content, any other as binary. A missing set leaves the row
// without attachments; the set itself stays in the store. With a non-empty page id the
// store is first bound to that page. 0, or:
// - kWnErrArgument for a null connection, store, row id, column or prefix;
// - SetPageId's failure;
// - kWnErrRowAttDelete, kWnErrRowAttArea, kWnErrRowAttSet, kWnErrRowAttAdd (each logged).
[[nodiscard]] int SaveRowAttachments(CdDBConnection* connection, const char* area,
                                     const char* table_id, const char* row_id, const char* column,
                                     const char* prefix, const char* suffix, const char* page_id,
                                     QVOioObjAttachPid* store);

#endif  // QVO_QVOWN_QVOWNROWATTACHMENTS_H_
