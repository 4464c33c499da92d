#ifndef QVO_QVOBASE_QVOIOOBJSESSION_H_
#define QVO_QVOBASE_QVOIOOBJSESSION_H_

#include <string>
#include <vector>

#include "nu/NUDateTimeStr.h"
#include "nu/NUString.h"
#include "nu/NUUniqueFd.h"
#include "nu/NUioObjList.h"
#include "qvobase/QVOioObj.h"

// A login session: a record file "session/YYYYMMDD/BB/KEY" of the data directory, named
// by the creation date, the bucket (the minutes of the creation time, which spread a day's
// sessions over 60 directories) and a key of ten random digits. The browser carries the
// session id, the scrambled text (QVOPwd) of the twenty digits date, bucket and key. The
// record holds "userid", the id of the logged-in user.
//
// The object also reads the files of a remembered login: the remembered-login file
// (home directory + "data/user/" + the same relative name as a session, key "UserID") and
// the user info file (home directory + "data/user/" + user id + "/info", key "UserID").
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

  // Reads the remembered-login file of `value`, the "User" cookie value already
  // URL-decoded, which names its file as a session id names a session (and, as Load, sets
  // the session id, key and creation time from it). -10011 for any failure (no such file,
  // not an id, no settings).
  [[nodiscard]] int LoadRemembered(const char* value);
  // The "UserID" of the remembered-login file read by LoadRemembered. -10001 for a null
  // output, -20 (*user_id empty) when the file has none.
  [[nodiscard]] int GetRememberedUserId(NUString* user_id) const;
  // Reads the user info file of `user_id` and gives its "UserID" in *info_id (emptied
  // first). -10011 for an empty user id or one that is not a plain id, -10002 without
  // settings, the read's failures (-16 no such file), -20 when the file has no "UserID".
  [[nodiscard]] int GetUserInfoId(const char* user_id, NUString* info_id);

  // Starts a new session whose file holds the pairs set beforehand (for example "userid"):
  // takes the local time as the creation time, purges the sessions of three days ago and
  // older (a failure there is logged and does not stop the login), draws keys from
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
  NUioObjList remembered_;
  NUioObjList user_info_;
};

// True for a plain id: one to twelve ASCII letters and digits (the form of the row ids of
// the user table), so that it can name a directory.
bool QVOIsPlainId(const char* id);

// The session part of finding the request's user: from the values of the "qvosessin"
// cookies (URL-decoded, header order) to the user id of the session. The first non-empty
// value is loaded; its "userid" is copied to *user_id. 1 when a user was found, 0 when
// not (no value, empty values, a malformed, foreign or purged session, no "userid" or one
// that is not a plain id), -2 when memory runs out. *user_id is empty unless 1.
[[nodiscard]] int QVOGetSessionUser(const std::vector<std::string>& cookie_values,
                                    NUString* user_id);

// The file steps of the remembered login: from the values of the "User" cookies
// (URL-decoded, header order) through the remembered-login file's "UserID" to the "UserID"
// of that user's info file, the login id whose user row the caller then looks up. 0 with
// *login_id set; -10011 when there is no remembered login (no non-empty value, no or a
// malformed remembered-login file, no user info file, an empty or missing "UserID"); other
// read failures of the info file are returned. *login_id is empty unless 0.
[[nodiscard]] int QVOGetRememberedLoginId(const std::vector<std::string>& cookie_values,
                                          NUString* login_id);

#endif  // QVO_QVOBASE_QVOIOOBJSESSION_H_
