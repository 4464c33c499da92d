#ifndef QVO_QVOBASE_QVOREMEMBEREDLOGIN_H_
#define QVO_QVOBASE_QVOREMEMBEREDLOGIN_H_

#include <ctime>
#include <string>
#include <vector>

#include "nu/NUString.h"

// A remembered login, the value of the "User" cookie: a token of 32 bytes from getrandom(2)
// written as 64 lower-case hexadecimal digits, of its own and unrelated to any session. Its
// record file is home directory + "data/user/remember/" + the SHA-256 of the token (so that
// the files do not hold the tokens themselves), with "UserID", the user row's ID (not the
// login id, so that a login id given to someone else later does not bring the login with
// it), and "Expires", the end of its life in seconds since the epoch. Times are given by the
// caller, so that tests can move the clock.

// How long a remembered login lasts, in the browser and on the server.
constexpr time_t kRememberedLoginSeconds = 2592000;  // 30 days

// Creates a remembered login of `user_id` (a plain id, QVOIsPlainId) lasting from `now` for
// kRememberedLoginSeconds. 0 with *token set; -10001 for a user id that is not plain, -10002
// without settings or random bytes, -10004 when the record cannot be written. *token is
// empty unless 0.
[[nodiscard]] int QVOCreateRememberedLogin(const char* user_id, time_t now, std::string* token);

// The user id of the first non-empty value of the "User" cookies (URL-decoded, header order)
// at `now`. 0 with *user_id set; -10011 when there is none: no non-empty value, a value that
// is not a token, no record, an expired record, or a "UserID" that is missing or not a plain
// id. *user_id is empty unless 0.
[[nodiscard]] int QVOGetRememberedUserId(const std::vector<std::string>& cookie_values, time_t now,
                                         NUString* user_id);

// Removes the record of `token` (logout). A value that is not a token, or has no record,
// leaves nothing to remove: 0. -12 (logged) when the record cannot be removed.
[[nodiscard]] int QVODeleteRememberedLogin(const char* token);

// Removes every record that has expired at `now` or cannot be read as a record. 0, -10002
// without settings, -12 (logged) when a record cannot be removed; the walk goes on past
// such failures. A missing folder is 0.
[[nodiscard]] int QVOPurgeRememberedLogins(time_t now);

#endif  // QVO_QVOBASE_QVOREMEMBEREDLOGIN_H_
