/*
 * Builds a temporary installation for black-box tests and runs its CGI programs as child
 * processes. The Installation constructor runs "qvoctl init" into a temporary home. For PostgreSQL
 * it first creates a database named from the process id and a counter, and the destructor drops
 * that database again. Write, AddUser, AddGroup, CreateSession, RememberLogin and MessageText each
 * load the home's configuration into the process-wide QVOioObjApp object and call
 * QVOioObjApp::Release before they return; Connect leaves it loaded for its caller. Run forks a
 * program with a fixed environment and two pipes, and CgiResult splits what the program wrote into
 * status, header, body and error detail.
 */
#include "CgiHarness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <utility>
#include <vector>

#include "cddb/CdSysDBGroupUser.h"
#include "nu/NUString.h"
#include "qvobase/QVORememberedLogin.h"
#include "qvobase/QVOioObjApp.h"
#include "qvobase/QVOioObjMsg.h"
#include "qvobase/QVOioObjSession.h"
#include "qvodb/QVOdbGroup.h"
#include "qvodb/QVOdbUser.h"

namespace qvotest {

namespace {

namespace fs = std::filesystem;

// An unset variable reads as "", so a missing setting becomes an empty piece of a command line
// rather than a null pointer.
std::string Env(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? "" : value;
}

// The SQL is wrapped in single quotes on a shell line. Output and errors are discarded, so only
// the exit status returned by system() tells whether the statement worked.
std::string PsqlCommand(const std::string& sql) {
  return "psql -q -h " + Env("QVO_TEST_PG_SOCKET") + " -p " + Env("QVO_TEST_PG_PORT") +
         " -U postgres -d postgres -c '" + sql + "' >/dev/null 2>&1";
}

}  // namespace

// Each byte becomes two digits, high nibble first. For "A" (0x41), 0x41>>4 is 4 and 0x41&15 is 1,
// giving "41". Reading the bytes as unsigned char keeps bytes above 0x7f from giving a negative
// index.
std::string LogHex(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : text) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// Only ASCII letters and digits pass through unchanged. Every other byte, space included, becomes
// %XX with upper-case digits, so "a b" gives "a%20b" and a tab gives "%09".
std::string UrlEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string CgiResult::StatusLine() const {
  // Only an answer that starts with "Status:" has a status line. The line runs to the first line
  // feed, or to the end of the output when there is none, because substr with npos takes
  // everything.
  if (output.compare(0, 7, "Status:") != 0) return "";
  return output.substr(0, output.find('\n'));
}

std::string CgiResult::Header() const {
  // The header ends at the first blank line, that is, two line feeds in a row. The first of the
  // two is kept so that each header line ends with its line feed. With no blank line, the whole
  // output counts as header.
  const size_t end = output.find("\n\n");
  return end == std::string::npos ? output : output.substr(0, end + 1);
}

std::string CgiResult::Body() const {
  // The body starts just past the two line feeds. Without a blank line there is no body.
  const size_t end = output.find("\n\n");
  return end == std::string::npos ? "" : output.substr(end + 2);
}

std::string CgiResult::DetailText() const {
  // Finds the "]\n" that follows the first "error [" and decodes the text after it as two hex
  // digits per byte, the form LogHex writes. If "error [" is absent, the inner find returns npos,
  // and searching from npos also yields npos, so the result is "".
  const size_t start = output.find("]\n", output.find("error ["));
  if (start == std::string::npos) return "";
  std::string text;
  // Steps two characters at a time and stops when fewer than two remain, so "4142" decodes to "AB"
  // and an odd trailing character is dropped.
  for (size_t i = start + 2; i + 1 < output.size(); i += 2) {
    // A carriage return in the encoded stream becomes a line feed in the decoded text.
    if (output[i] == '\r') {
      text += '\n';
      continue;
    }
    text += static_cast<char>(std::stoi(output.substr(i, 2), nullptr, 16));
  }
  return text;
}

Installation::Installation(const std::string& driver) : driver_(driver) {
  home_ = dir_.File("home");
  std::string args;
  // Only PostgreSQL adds arguments to the init command. Any other driver string runs init with the
  // home alone.
  if (driver == "postgresql") {
    // Without the socket variable there is no server to use. skip_reason_ makes ok() false, so the
    // fixture can skip instead of failing.
    if (Env("QVO_TEST_PG_SOCKET").empty()) {
      skip_reason_ = "no PostgreSQL server: run the tests under scripts/with-postgres.sh";
      return;
    }
    // The counter is shared by every Installation in the process, so two made in one process get
    // "qvobb4242_1" and then "qvobb4242_2". The pid keeps test processes that run in parallel
    // apart.
    static int made = 0;
    pg_database_ = "qvobb" + std::to_string(getpid()) + "_" + std::to_string(++made);
    if (system(PsqlCommand("CREATE DATABASE " + pg_database_ + " OWNER " + Env("QVO_TEST_PG_USER"))
                   .c_str()) != 0) {
      error_ = "cannot create the database " + pg_database_;
      // Clearing the name keeps the destructor from dropping a database this object never created.
      pg_database_.clear();
      return;
    }
    args = " --driver postgresql --dbs " + Env("QVO_TEST_PG_HOST") + ":" + Env("QVO_TEST_PG_PORT") +
           " --dbname " + pg_database_ + " --dbuser " + Env("QVO_TEST_PG_USER") + " --dbpwd " +
           Env("QVO_TEST_PG_PASSWORD");
  }
  const std::string command =
      std::string(QVOCTL_PATH) + " init " + home_ + args + " >/dev/null 2>&1";
  if (system(command.c_str()) != 0) {
    error_ = "qvoctl init failed: " + command;
    return;
  }
  // qvoctl copies the programs built beside it; a build elsewhere is copied here.
  std::error_code ec;
  // Only a missing program is copied, so one that init already placed is kept. The error_code
  // overload of copy_file reports a failure through error_ instead of throwing.
  if (!fs::exists(home_ + "/qvocdb.exe")) {
    fs::copy_file(QVOCDB_PATH, home_ + "/qvocdb.exe", ec);
    if (ec) error_ = "cannot copy qvocdb.exe: " + ec.message();
  }
}

Installation::~Installation() {
  // Drops only a database this object created. The status is discarded because a destructor has no
  // way to report it.
  if (!pg_database_.empty()) {
    static_cast<void>(system(PsqlCommand("DROP DATABASE " + pg_database_).c_str()));
  }
}

// Loads the home's configuration, then opens a write connection with the driver, user, password,
// server and database name that configuration holds. The status of the first failing step is
// returned as is, and -1 when there is no settings object. After a failure, *connection may
// already hold a connection object that was never opened.
int Installation::Connect(std::unique_ptr<CdDBConnection>* connection) {
  QVOioObjApp* settings = QVOioObjApp::Instance();
  if (settings == nullptr) return -1;
  int rc = settings->LoadConfiguration(home_.c_str());
  if (rc != 0) return rc;
  CdDBConnectionSettings connection_settings;
  connection_settings.data_dir = settings->GetDataDir();
  rc = CdDBCreateConnection(settings->GetDbDriver(), connection_settings, connection);
  if (rc != 0) return rc;
  return (*connection)
      ->Open(settings->GetDbUser(), settings->GetDbPassword(), settings->GetDbServer(),
             settings->GetDbName(), 0, CdDBAccess::kWrite);
}

// A failing Connect skips both work and Commit, and a failing work skips Commit. The error text is
// read before reset because the connection owns it; the null check covers a Connect that failed
// before creating the connection. The connection is destroyed before the settings are released.
int Installation::Write(const std::function<int(CdDBConnection*)>& work, std::string* error) {
  std::unique_ptr<CdDBConnection> connection;
  int rc = Connect(&connection);
  if (rc == 0) rc = work(connection.get());
  if (rc == 0) rc = connection->Commit();
  if (error != nullptr) *error = connection != nullptr ? connection->GetErrorMessage() : "";
  connection.reset();
  QVOioObjApp::Release();
  return rc;
}

// Repeats Write's steps by hand because it needs the new row id. The login goes into both the
// login column and COL000000004, and the level goes into COL000000003. Every user added this way
// gets the password "pw".
std::string Installation::AddUser(const std::string& login, const std::string& level) {
  std::unique_ptr<CdDBConnection> connection;
  int rc = Connect(&connection);
  std::string id;
  if (rc == 0) {
    QVOdbUser user("QUVO", connection->Dialect());
    rc = user.SetStrValue(QVOdbUser::kLoginIdColumn, login.c_str());
    if (rc == 0) rc = user.SetStrValue("COL000000004", login.c_str());
    if (rc == 0) rc = user.SetStrValue("COL000000003", level.c_str());
    if (rc == 0) rc = user.SetPassword("pw");
    if (rc == 0) rc = user.AddRecord(connection.get(), nullptr, true, &id, nullptr);
    if (rc == 0) rc = connection->Commit();
  }
  // On any failure the id is cleared, so a partly filled id is never returned. error_ makes ok()
  // false from then on.
  if (rc != 0) {
    error_ = "cannot add user " + login + ": " + std::to_string(rc);
    id.clear();
  }
  QVOioObjApp::Release();
  return id;
}

// Runs in one transaction: the group row, then the membership, then the user's main group column,
// updated by its ID. The id captured by reference is filled in by AddRecord and used by the later
// steps. A failing step stops the chain, and Write then skips the commit.
std::string Installation::AddGroup(const std::string& name, const std::string& member_id) {
  std::string id;
  const int status = Write(
      [&](CdDBConnection* connection) {
        QVOdbGroup groups("QUVO", connection->Dialect());
        int rc = groups.SetStrValue("COL000000001", name.c_str());
        if (rc == 0) rc = groups.AddRecord(connection, QVOdbGroup::kTableId, true, &id, nullptr);
        CdSysDBGroupUser members("QUVO", connection->Dialect());
        if (rc == 0) rc = members.AddMember(connection, member_id.c_str(), id.c_str());
        QVOdbUser users("QUVO", connection->Dialect());
        if (rc == 0) rc = users.SetStrValue(QVOdbUser::kMainGroupColumn, id.c_str());
        if (rc == 0) rc = users.ModifyRecord(connection, "ID", member_id.c_str());
        return rc;
      },
      nullptr);
  if (status != 0) {
    error_ = "cannot add group " + name + ": " + std::to_string(status);
    id.clear();
  }
  return id;
}

// The session carries only its userid line. A missing settings object counts as status -1. On
// failure the cookie stays "" and error_ says why.
std::string Installation::CreateSession(const std::string& user_id) {
  QVOioObjApp* settings = QVOioObjApp::Instance();
  std::string cookie;
  int rc = settings != nullptr ? settings->LoadConfiguration(home_.c_str()) : -1;
  QVOioObjSession session;
  if (rc == 0) rc = session.SetLine("userid", user_id.c_str());
  if (rc == 0) rc = session.Create();
  NUString value;
  if (rc == 0) rc = session.GetCookieValue(&value);
  if (rc == 0) {
    cookie = value.CStr();
  } else {
    error_ = "cannot create a session: " + std::to_string(rc);
  }
  QVOioObjApp::Release();
  return cookie;
}

// The remembered login is stamped with the current time from time(nullptr).
std::string Installation::RememberLogin(const std::string& user_id) {
  QVOioObjApp* settings = QVOioObjApp::Instance();
  std::string token;
  int rc = settings != nullptr ? settings->LoadConfiguration(home_.c_str()) : -1;
  if (rc == 0) rc = QVOCreateRememberedLogin(user_id.c_str(), time(nullptr), &token);
  if (rc != 0) error_ = "cannot remember a login: " + std::to_string(rc);
  QVOioObjApp::Release();
  return token;
}

// Returns "" when the settings cannot be loaded. Otherwise it returns the message text from
// GetMessage and discards the kind.
std::string Installation::MessageText(int code) {
  QVOioObjApp* settings = QVOioObjApp::Instance();
  std::string text;
  if (settings != nullptr && settings->LoadConfiguration(home_.c_str()) == 0) {
    QVOioObjMsg catalogue;
    NUString message;
    NUString kind;
    catalogue.GetMessage(code, &message, &kind);
    text = message.CStr();
  }
  QVOioObjApp::Release();
  return text;
}

// The child sees only SCRIPT_FILENAME, a fixed PATH and the given variables, never the test
// process's own environment.
CgiResult Installation::Run(const std::string& program,
                            const std::map<std::string, std::string>& env,
                            const std::string& input) const {
  CgiResult result;
  const std::string path = home_ + "/" + program;
  std::vector<std::string> pairs;
  pairs.push_back("SCRIPT_FILENAME=" + path);
  pairs.push_back("PATH=/usr/bin:/bin");
  for (const auto& [name, value] : env) {
    std::string pair = name;
    pair += '=';
    pair += value;
    pairs.push_back(std::move(pair));
  }
  // envp points into the strings held by pairs, so pairs must stay unchanged until execve. It is
  // built before fork so the child only has to pass it on.
  std::vector<char*> envp;
  envp.reserve(pairs.size() + 1);
  for (std::string& pair : pairs) envp.push_back(pair.data());
  envp.push_back(nullptr);

  int in_pipe[2];
  int out_pipe[2];
  // A failed pipe returns a result with exit_code -1 and no output. O_CLOEXEC keeps the original
  // pipe descriptors out of the exec'd program. The dup2 copies on 0 and 1 do not carry that flag,
  // so those are the only pipe ends the program gets.
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return result;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Inside the child, the input pipe becomes standard input and the output pipe becomes standard
    // output. Standard error goes to /dev/null, so stray diagnostics never mix into the CGI
    // answer.
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    // The program runs from the home, so relative paths resolve there. Exit code 126 marks a
    // failed chdir and 127 a failed exec, which tells the two apart in exit_code.
    if (chdir(home_.c_str()) != 0) _exit(126);
    std::string arg0 = path;
    char* argv[] = {arg0.data(), nullptr};
    execve(path.c_str(), argv, envp.data());
    _exit(127);
  }
  // The parent closes the child's ends of both pipes. Without closing out_pipe[1], the read loop
  // below would never see end of file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  // The program may answer before it reads all of its input: a closed pipe is no failure.
  signal(SIGPIPE, SIG_IGN);
  // A short write resumes from where it stopped. An error or a zero-byte write stops sending
  // early.
  size_t written = 0;
  while (written < input.size()) {
    const ssize_t n = write(in_pipe[1], input.data() + written, input.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // Closing the write end gives the program end of file on its input before the harness starts
  // waiting for output.
  close(in_pipe[1]);
  char buffer[8192];
  ssize_t n = 0;
  // Reads until end of file and retries a read that a signal interrupted. Any other error ends the
  // loop, keeping what was read so far.
  while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) result.output.append(buffer, static_cast<size_t>(n));
  }
  close(out_pipe[0]);
  int status = 0;
  // exit_code is set only for a normal exit, so a program killed by a signal keeps -1. A failed
  // fork (pid -1) is never waited for.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  }
  return result;
}

}  // namespace qvotest
