#ifndef QVO_QVOBASE_QVOIOOBJSESSION_H_
#define QVO_QVOBASE_QVOIOOBJSESSION_H_

#include <ctime>
#include <string>
#include <vector>

#include "nu/NUDateTimeStr.h"
#include "nu/NUString.h"
#include "nu/NUUniqueFd.h"
#include "qvobase/QVOioObj.h"

// How long a session lasts: unused, and from its login.
struct QVOSessionLimits {
  time_t idle_seconds;
  time_t life_seconds;
};

// The limits of the current settings ("sessionidlemin", "sessionlifemin"), or their
// defaults without settings.
QVOSessionLimits QVOCurrentSessionLimits();

// A login session: a record file "session/YYYYMMDD/BB/KEY" of the data directory, named
// by the creation date, the bucket (the minutes of the creation time, which spread a day's
// sessions over 60 directories) and a key of ten random digits. The browser carries the
// session id, the scrambled text (QVOPwd) of the twenty digits date, bucket and key. The
// record holds "userid", the id of the logged-in user, and "created", the time of the login
// in seconds since the epoch; the file's modification time is the session's last use.
//
// Ids from cookies are outside input: a session id is accepted only when it unscrambles to
// exactly twenty digits forming a valid date, a bucket 00-59 and a key, and user ids taken
// from files only when they are plain ids (see QVOIsPlainId), so no value can lead a path
// out of its directory.
class QVOioObjSession : public QVOioObj {
 public:
  ~QVOioObjSession() override = default;

  // "session/%04d%02d%02d/%02d/%s" of the creation date, the bucket and the key; -10001
  // (*kind empty) when the key or the creation time is missing.
  [[nodiscard]] int GetKind(NUString* kind) const override;

  // Sets the creation time from fourteen digits YYYYMMDDhhmmss (empty clears it).
  // NUDateTimeStr::Assign's results: -30 too long, -31 not a valid time (cleared).
  [[nodiscard]] int SetCreated(const char* date_time);

  // Opens the session of `session_id`, the cookie value already URL-decoded: takes the
  // creation date, bucket and key from it and replaces the pairs by those of the session
  // file (read without lock). -10001 for a null id or one that is not a session id (id,
  // key and creation time then cleared), -10010 for an empty one, else the read's result:
  // 0 found, -16 no such session (purged or never made).
  [[nodiscard]] int Load(const char* session_id);

  // Starts a new session whose file holds the pairs set beforehand (for example "userid")
  // and "created": takes the local time as the creation time, purges the sessions whose
  // life (QVOCurrentSessionLimits) has surely ended and the expired remembered logins (a
  // failure there is logged and does not stop the login), draws keys from
  // getrandom(2) until the file can be created exclusively (mode 0600, its directories
  // mode 0700 created when missing), writes the pairs and sets the session id. -10001 for a
  // pair that holds a line break or a name with "=", -10003 when a directory cannot be
  // created, -10004 when the file cannot be created or written, -10002 when the session id
  // cannot be built (the file is then removed again), -10002 without settings.
  [[nodiscard]] int Create();

  // Removes every file directly in "session" of the data directory and every directory in
  // it whose name is byte-wise lower than or equal to `cutoff_date` (YYYYMMDD), with all
  // its contents; links are removed, never followed. -10001 for a cut-off that is not a
  // valid date, -10002 without settings, -12 (logged) when something cannot be removed or
  // read; the walk goes on past such failures. A missing "session" directory is 0.
  [[nodiscard]] int Purge(const char* cutoff_date);

  // Checks the session opened by Load at `now`: a session without a valid "created", one
  // unused (file modification time) for limits.idle_seconds or more, or one created
  // limits.life_seconds or more ago has ended: its file is removed and the result is -10011.
  // A live session's modification time is set to `now` when it is a minute or more old, so
  // that a page run does not write a file each time; 0.
  [[nodiscard]] int CheckTimes(const QVOSessionLimits& limits, time_t now);

  // The session id: the scrambled text of the session made by Create or opened by Load,
  // empty before.
  const char* GetSessionId() const { return session_id_.CStr(); }
  // The session id URL-encoded, the value of the "qvosessin" cookie: bytes other than
  // letters, digits, "-", ".", "_" and "~" become "%" and two upper-case hex digits.
  [[nodiscard]] int GetCookieValue(NUString* value) const;
  // The ten-digit key, empty before Create or Load.
  const char* GetKey() const { return key_.CStr(); }
  // The creation time: Create's local time, or after Load the session's date with the
  // bucket as minutes (hhmmss = 00BB00). Empty before.
  const char* GetCreated() const { return created_.CStr(); }

 private:
  // Sets the session id, creation time and key from a URL-decoded session id; -10001 (all
  // three cleared) when it is not one.
  [[nodiscard]] int Decode(const char* session_id);
  // Draws keys until the session file of the creation time can be created exclusively,
  // making its directories once when they are missing; *fd and *path are the new file's.
  // -10003, -10004 as Create.
  [[nodiscard]] int OpenNewFile(NUUniqueFd* fd, NUString* path);

  NUString session_id_;
  NUString key_;
  NUDateTimeStr created_;
};

// True for a plain id: one to twelve ASCII letters and digits (the form of the row ids of
// the user table), so that it can name a directory.
bool QVOIsPlainId(const char* id);

// The session part of finding the request's user: from the values of the "qvosessin"
// cookies (URL-decoded, header order) to the user id of the session. The first non-empty
// value is loaded and checked at `now` (CheckTimes); its "userid" is copied to *user_id. 1
// when a user was found, 0 when not (no value, empty values, a malformed, foreign, purged
// or ended session, no "userid" or one that is not a plain id), -2 when memory runs out.
// *user_id is empty unless 1.
[[nodiscard]] int QVOGetSessionUser(const std::vector<std::string>& cookie_values,
                                    const QVOSessionLimits& limits, time_t now, NUString* user_id);

#endif  // QVO_QVOBASE_QVOIOOBJSESSION_H_
