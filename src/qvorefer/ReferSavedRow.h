#ifndef QVO_QVOREFER_REFERSAVEDROW_H_
#define QVO_QVOREFER_REFERSAVEDROW_H_

#include "cddb/CdDBConnection.h"
#include "qvobase/QVOReferPath.h"

// Sends an attachment saved with a row of a user table (`path` of the kind kSavedRow) to the
// current user, with the shown name and type stored beside its bytes. The bytes stream from
// the attachment table to the response piece by piece.
//
// The checks, in this order, so that nothing about a table is told to a user who may not
// read it: the read right (administrators always; others by their access kind on the
// table, CdDBAcc::GetUserTableKind), the table a started user table, the column one of its
// attachment columns, the attachment there.
//
// 0 when the file was sent. Refusals, with nothing written: -10011 no current user, -10154
// no read right, -10155 the table is not a started user table or the column not one of its
// attachment columns, -10153 no such attachment, -20018 (logged) a dictionary or rights read
// that failed, the attachment table's failures. -10157 (logged) when the bytes cannot be
// read or sent after the header went out.
[[nodiscard]] int ReferSendSavedFile(CdDBConnection* connection, const QVOReferPath& path);

#endif  // QVO_QVOREFER_REFERSAVEDROW_H_
