#ifndef QVO_TESTS_BLACKBOX_CGIHARNESS_H_
#define QVO_TESTS_BLACKBOX_CGIHARNESS_H_

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "TempDir.h"
#include "cddb/CdDBConnection.h"

namespace qvotest {

// What a CGI program wrote and how it ended.
struct CgiResult {
  int exit_code = -1;  // -1 when it did not end normally
  std::string output;
  // The "Status: ..." line, or "" when the answer has none.
  std::string StatusLine() const;
  // The header lines before the first empty line, each with its line feed.
  std::string Header() const;
  // The body after the first empty line.
  std::string Body() const;
  // The error detail of a plain error answer turned back into text.
  std::string DetailText() const;
};

// A text as the run's log keeps it (and a message page shows it): two lower-case hexadecimal
// digits a byte.
std::string LogHex(const std::string& text);

// Percent-encodes every byte that is not an ASCII letter or digit (a query or form value).
std::string UrlEncode(const std::string& text);

// A temporary installation made with "qvoctl init", on SQLite or on a PostgreSQL database of
// its own (from the QVO_TEST_PG_* variables of scripts/with-postgres.sh), with users, sessions
// and a way to run its CGI programs.
class Installation {
 public:
  // driver: "sqlite" or "postgresql". Check ok() afterwards; skip_reason() says why a
  // PostgreSQL installation cannot be made (no server).
  explicit Installation(const std::string& driver);
  ~Installation();
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  bool ok() const { return error_.empty() && skip_reason_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& skip_reason() const { return skip_reason_; }
  const std::string& home() const { return home_; }

  // Adds a user through the user class; returns its row id, or "" (error() says why).
  std::string AddUser(const std::string& login, const std::string& level);
  // Adds a group through the group class with the user `member_id` as its member and the
  // group as the user's main group; returns the group's row id, or "" (error() says why).
  std::string AddGroup(const std::string& name, const std::string& member_id);
  // Creates a session of the user id as the login program does; returns the cookie value.
  std::string CreateSession(const std::string& user_id);
  // Creates a remembered login of the user id as the login program does; returns the
  // "User" cookie value.
  std::string RememberLogin(const std::string& user_id);
  // The catalogue text of a status code as the installation's programs read it. Uses and
  // then releases the process's settings object, as AddUser does.
  std::string MessageText(int code);

  // Opens a connection to the installation's database for writing, so that a test can add
  // rows through the library classes. The settings object of the installation stays loaded
  // until QVOioObjApp::Release.
  int Connect(std::unique_ptr<CdDBConnection>* connection);
  // Runs `work` on a connection of Connect and commits it, then releases the settings
  // object. 0, or the status of the first failing step with *error (may be null) set to the
  // connection's last error text.
  int Write(const std::function<int(CdDBConnection*)>& work, std::string* error);

  // Runs a program of the installation with only the given environment (SCRIPT_FILENAME
  // is set to the installed program) and `input` on standard input.
  CgiResult Run(const std::string& program, const std::map<std::string, std::string>& env,
                const std::string& input) const;

 private:
  TempDir dir_;
  std::string driver_;
  std::string home_;
  std::string pg_database_;
  std::string error_;
  std::string skip_reason_;
};

}  // namespace qvotest

#endif  // QVO_TESTS_BLACKBOX_CGIHARNESS_H_
