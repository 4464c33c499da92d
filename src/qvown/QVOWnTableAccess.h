#ifndef QVO_QVOWN_QVOWNTABLEACCESS_H_
#define QVO_QVOWN_QVOWNTABLEACCESS_H_

#include <string>

#include "cddb/CdDBRight.h"

class CdDBConnection;

// The login user's access kind on a user table into *kind: every right for an
// administrator, else the kind the access tables give the user (directly, through a group
// or for everyone). -20011 (logged) without a login user, -20018 (logged) when the access
// cannot be read.
[[nodiscard]] int QVOWnReadUserAccess(CdDBConnection* connection, const std::string& table_id,
                                      int* kind);

// 0 when the login user's access kind on the user table (QVOWnReadUserAccess) grants the
// right; -20025 (logged) when it does not, QVOWnReadUserAccess's failure otherwise.
[[nodiscard]] int QVOWnCheckUserRight(CdDBConnection* connection, const std::string& table_id,
                                      CdDBRight right);

#endif  // QVO_QVOWN_QVOWNTABLEACCESS_H_
