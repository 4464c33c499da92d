#ifndef QVO_QVOBASE_QVOLOGINATTEMPTS_H_
#define QVO_QVOBASE_QVOLOGINATTEMPTS_H_

#include <ctime>
#include <string>

#include "nu/NUioObjList.h"

// The failed logins of one login id, kept so that guessing a password is slow: after
// kMaxFailures failures within kWindowSeconds the id is refused until kLockSeconds after the
// last of them. The record file lies in "loginfail/" of the data directory, named by the
// SHA-256 of the login id in lower case (so no request text becomes a path), and holds one
// "failure=" line with the time (seconds since the epoch) of each failure still in the window.
// Login ids that no user has count alike, so that the answers tell no one which ids exist.
// Times are given by the caller, so that tests can move the clock.
class QVOLoginAttempts {
 public:
  static constexpr int kMaxFailures = 5;
  static constexpr time_t kWindowSeconds = 900;  // 15 minutes
  static constexpr time_t kLockSeconds = 300;    // 5 minutes

  QVOLoginAttempts() = default;
  QVOLoginAttempts(const QVOLoginAttempts&) = delete;
  QVOLoginAttempts& operator=(const QVOLoginAttempts&) = delete;

  // Starts a login attempt of `login_id` at `now`. When the id is locked, -10148 and nothing
  // is recorded; otherwise the attempt is recorded as a failure at once (under the record's
  // lock, so that parallel guesses count before any password is checked) and the result is
  // 0: a successful login then calls Succeeded. Records of other ids whose last failure left
  // the window are removed on the way. -10149 when the record cannot be read or written (or
  // there are no settings).
  [[nodiscard]] int Begin(const char* login_id, time_t now);
  // Forgets the failures of the login id of the last Begin (a successful login). -10149 when
  // the record cannot be removed, 0 otherwise (also when there is none).
  [[nodiscard]] int Succeeded();

 private:
  // Removes the records, other than this one, last written before the window.
  void PurgeOld(const std::string& directory, time_t now);

  NUioObjList record_;
};

#endif  // QVO_QVOBASE_QVOLOGINATTEMPTS_H_
