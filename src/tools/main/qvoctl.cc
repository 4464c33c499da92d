// qvoctl: the administrator's command line of an installation.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cddb/CdDBBackend.h"
#include "cddb/CdDBConnection.h"
#include "nu/NUCp932.h"
#include "qvobase/QVOioObjApp.h"
#include "tools/QVOCtlOptions.h"
#include "tools/QVOCtlSecret.h"
#include "tools/QVOFill.h"
#include "tools/QVOInstaller.h"
#include "tools/QVOServe.h"
#include "tools/QVOUserAdmin.h"

namespace {

// The usage text is printed by Usage on standard error with exit status 2, and by "help" on
// standard output with status 0.
const char kUsage[] =
    "usage: qvoctl init DIR [--driver sqlite|postgresql] [--dbs HOST[:PORT]] [--dbname NAME]\n"
    "                       [--dbuser USER] [--dbpwd PASSWORD | --dbpwd-file FILE]\n"
    "                       [--source INSTALL_DATA_DIR]\n"
    "                       [--admin LOGIN[:PASSWORD] [--password-file FILE]\n"
    "                        [--demo [--demo-tables N]]]\n"
    "       qvoctl user add DIR --login LOGIN [--password PASSWORD | --password-file FILE]\n"
    "                           --name NAME [--level 0|1|2] [--group GROUP_NAME]\n"
    "       qvoctl group add DIR --name NAME\n"
    "       qvoctl session DIR --login LOGIN\n"
    "       qvoctl serve DIR [--port 8080] [--listen 127.0.0.1]\n"
    "       qvoctl fill DIR --table ID|NAME --rows N [--seed S]\n"
    "       qvoctl help\n"
    "\n"
    "Passwords given as flags (--password, --admin LOGIN:PASSWORD, --dbpwd) are visible to\n"
    "other users of this machine (ps, /proc). Give them in a file instead, --password-file or\n"
    "--dbpwd-file (its first line; \"-\" reads standard input), or leave them out and type\n"
    "them at the prompt, without echo, when standard input is a terminal. A PostgreSQL\n"
    "installation made without a database password connects without one.\n";

// The directory of the running program, where the other programs of the build lie.
std::string ProgramDir() {
  char path[PATH_MAX];
  // readlink does not add a terminating NUL. The returned length builds the string, and one byte
  // of the buffer is kept in reserve.
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  // On failure the current directory "." is used instead.
  if (length <= 0) return ".";
  std::string self(path, static_cast<size_t>(length));
  // Everything up to the last slash is kept, e.g. "/x/bin/qvoctl" gives "/x/bin".
  return self.substr(0, self.rfind('/'));
}

int Usage(const std::string& error) {
  // The error line is printed only when there is one. Status 2 means wrong use, unlike status 1
  // for a failed operation.
  fprintf(stderr, "%s%s%s", error.c_str(), error.empty() ? "" : "\n", kUsage);
  return 2;
}

// Reads a password that no flag gave (QVOCtlSecret.h); false, after saying why on standard
// error, when none can be had.
bool ReadPassword(const char* command, const QVOSecretRequest& request, std::string* password) {
  std::string error;
  if (QVOReadSecret(request, password, &error) == 0) return true;
  fprintf(stderr, "qvoctl %s: %s\n", command, error.c_str());
  return false;
}

// Opens the installation of the command, runs `work` in its transaction and commits.
template <typename Work>
int InInstallation(const char* command, const std::string& home, Work work) {
  std::unique_ptr<CdDBConnection> connection;
  std::string error;
  // Open begins the transaction (QVOUserAdmin.h); work runs inside it.
  int rc = QVOOpenInstallation(home, CdDBAccess::kWrite, &connection, &error);
  if (rc == 0) rc = work(connection.get(), &error);
  if (rc == 0) {
    // The commit runs only when work returned 0. After a failure the transaction is closed without
    // a commit.
    rc = connection->Commit();
    if (rc != 0) error = "cannot commit (" + std::to_string(rc) + ")";
  }
  // The connection is null when opening failed, so Close is called only when it exists.
  if (connection) static_cast<void>(connection->Close());
  // Released on every path, matching the Instance taken in QVOOpenInstallation.
  QVOioObjApp::Release();
  if (rc == 0) return 0;
  fprintf(stderr, "qvoctl %s: %s\n", command, error.c_str());
  // Every failure exits with 1; the status itself appears inside the message.
  return 1;
}

// Names come from the terminal in UTF-8 and are stored as the pages send them, in Shift_JIS.
bool ToStoredText(const char* what, const std::string& utf8, std::string* stored) {
  // Fails for input that is not valid UTF-8 or that holds characters Shift_JIS cannot represent.
  if (NUUtf8ToCp932(utf8, nullptr, stored)) return true;
  fprintf(stderr, "qvoctl: the %s must be UTF-8 text that Shift_JIS can hold\n", what);
  return false;
}

int UserAdd(const std::vector<std::string>& args) {
  QVOCtlOptions options;
  std::string error;
  // The first list holds options that take a value and the second holds bare flags. Exactly one
  // positional argument, the installation directory, is allowed.
  if (!options.Parse(args, {"login", "password", "password-file", "name", "level", "group"}, {},
                     &error) ||
      options.Positional().size() != 1 || !options.Has("login") || !options.Has("name")) {
    return Usage(error);
  }
  if (options.Has("password") && options.Has("password-file")) {
    return Usage("give --password or --password-file, not both");
  }
  QVOUserSpec spec;
  spec.login = options.Get("login", "");
  spec.password = options.Get("password", "");
  // The password is read from a file or the prompt only when no --password flag gave it.
  if (!options.Has("password") &&
      !ReadPassword("user add",
                    {"password of the user " + spec.login, "--password-file",
                     options.Get("password-file", ""), true, true},
                    &spec.password)) {
    return 1;
  }
  // The level is not checked here; QVOAddUser rejects anything but "0", "1" or "2".
  spec.level = options.Get("level", "0");
  // The group name is converted as well; an empty name stays empty and means the default group.
  if (!ToStoredText("name", options.Get("name", ""), &spec.name) ||
      !ToStoredText("group", options.Get("group", ""), &spec.group)) {
    return 1;
  }
  // The line is printed inside work, before the commit. A failed commit is then reported after it
  // on standard error.
  return InInstallation("user add", options.Positional()[0],
                        [&](CdDBConnection* connection, std::string* message) {
                          std::string id;
                          int rc = QVOAddUser(connection, spec, &id, message);
                          if (rc == 0)
                            printf("added the user %s (%s)\n", spec.login.c_str(), id.c_str());
                          return rc;
                        });
}

int GroupAdd(const std::vector<std::string>& args) {
  QVOCtlOptions options;
  std::string error;
  if (!options.Parse(args, {"name"}, {}, &error) || options.Positional().size() != 1 ||
      !options.Has("name")) {
    return Usage(error);
  }
  std::string name;
  if (!ToStoredText("name", options.Get("name", ""), &name)) return 1;
  return InInstallation(
      "group add", options.Positional()[0], [&](CdDBConnection* connection, std::string* message) {
        std::string id;
        int rc = QVOAddGroup(connection, name, &id, message);
        if (rc == 0) {
          // Prints the name as the terminal gave it, not the Shift_JIS form that was stored.
          printf("added the group %s (%s)\n", options.Get("name", "").c_str(), id.c_str());
        }
        return rc;
      });
}

// Prints the cookie pair of a new session, for scripts and tests that act as a browser.
int Session(const std::vector<std::string>& args) {
  QVOCtlOptions options;
  std::string error;
  if (!options.Parse(args, {"login"}, {}, &error) || options.Positional().size() != 1 ||
      !options.Has("login")) {
    return Usage(error);
  }
  // The login id is used as typed, without any character conversion.
  std::string login = options.Get("login", "");
  return InInstallation("session", options.Positional()[0],
                        [&](CdDBConnection* connection, std::string* message) {
                          std::string cookie;
                          int rc = QVOCreateUserSession(connection, login, &cookie, message);
                          // Prints a "name=value" pair ready for a Cookie header.
                          if (rc == 0) printf("qvosessin=%s\n", cookie.c_str());
                          return rc;
                        });
}

int Init(const std::vector<std::string>& args) {
  QVOCtlOptions options;
  std::string error;
  if (!options.Parse(args,
                     {"driver", "dbs", "dbname", "dbuser", "dbpwd", "dbpwd-file", "source", "admin",
                      "password-file", "demo-tables"},
                     {"demo"}, &error) ||
      options.Positional().size() != 1) {
    return Usage(error);
  }
  if (options.Has("dbpwd") && options.Has("dbpwd-file")) {
    return Usage("give --dbpwd or --dbpwd-file, not both");
  }
  if (options.Has("password-file") && !options.Has("admin")) {
    return Usage("--password-file needs --admin LOGIN");
  }
  // Standard input can be read only once, so two passwords cannot both come from "-".
  if (options.Get("password-file", "") == "-" && options.Get("dbpwd-file", "") == "-") {
    return Usage("only one password can come from standard input");
  }
  // The demo users log in with the administrator's password.
  if (options.Has("demo") && !options.Has("admin")) {
    return Usage("--demo needs --admin LOGIN:PASSWORD (the demo users get its password)");
  }
  if (options.Has("demo-tables") && !options.Has("demo"))
    return Usage("--demo-tables needs --demo");
  QVOInstallSettings settings;
  settings.home = options.Positional()[0];
  // QVO_INSTALL_SOURCE is the build's default location of the installation data.
  settings.source = options.Get("source", QVO_INSTALL_SOURCE);
  settings.program_dir = ProgramDir();
  settings.driver = options.Get("driver", kCdDBBackends[0].driver);
  const CdDBBackend* backend = CdDBFindBackend(settings.driver.c_str());
  // An embedded database has no server, user or password to ask for.
  const bool embedded = backend != nullptr && backend->embedded;
  settings.database = options.Get("dbname", embedded ? "qvocdb.sqlite" : "qvocdb");
  settings.server = options.Get("dbs", embedded ? "" : "localhost");
  settings.user = options.Get("dbuser", embedded ? "" : "quvo");
  if (options.Has("admin")) {
    std::string admin = options.Get("admin", "");
    size_t colon = admin.find(':');
    // Rejects "", ":pw" and "bob:". Accepts "bob" and "bob:pw".
    if (colon == 0 || admin.empty() || (colon != std::string::npos && colon + 1 == admin.size())) {
      return Usage("--admin needs LOGIN or LOGIN:PASSWORD");
    }
    if (colon != std::string::npos && options.Has("password-file")) {
      return Usage("give the administrator's password in --admin or --password-file, not both");
    }
    // When there is no colon, substr(0, npos) keeps the whole text as the login.
    settings.admin_login = admin.substr(0, colon);
    if (colon != std::string::npos) settings.admin_password = admin.substr(colon + 1);
  }
  // Without a password the database is reached without one (peer or trust authentication).
  settings.password = options.Get("dbpwd", "");
  // An embedded database never asks for a password. A server database without --dbpwd reads one
  // from --dbpwd-file or the prompt.
  if (!embedded && !options.Has("dbpwd") &&
      !ReadPassword("init",
                    {"password of the database user " + settings.user, "--dbpwd-file",
                     options.Get("dbpwd-file", ""), false, false},
                    &settings.password)) {
    return 1;
  }
  // The administrator's password is asked for only when --admin did not carry one.
  if (!settings.admin_login.empty() && settings.admin_password.empty() &&
      !ReadPassword("init",
                    {"password of the administrator " + settings.admin_login, "--password-file",
                     options.Get("password-file", ""), true, true},
                    &settings.admin_password)) {
    return 1;
  }
  settings.demo = options.Has("demo");
  std::string tables = options.Get("demo-tables", "0");
  char* end = nullptr;
  long count = strtol(tables.c_str(), &end, 10);
  // The default is "0". Overflow makes strtol return LONG_MAX, which the upper bound of 999
  // rejects.
  if (tables.empty() || *end != '\0' || count < 0 || count > 999) {
    return Usage("--demo-tables needs a number from 0 to 999");
  }
  settings.demo_tables = static_cast<int>(count);
  if (!QVOCreateInstallation(settings, &error)) {
    fprintf(stderr, "qvoctl init: %s\n", error.c_str());
    return 1;
  }
  printf("created the installation %s (%s)\n", settings.home.c_str(), settings.driver.c_str());
  return 0;
}

// The largest --rows value accepted.
constexpr long kMostFillRows = 100000000;

// Parses a whole decimal number from lowest to highest; false for anything else.
bool ParseCount(const std::string& text, long lowest, long highest, long* value) {
  char* end = nullptr;
  // strtol sets ERANGE on overflow but never clears errno, so errno is reset first.
  errno = 0;
  long number = strtol(text.c_str(), &end, 10);
  // An empty text, trailing characters such as "12x", or an overflow are all rejected, as well as
  // values outside the bounds.
  if (text.empty() || *end != '\0' || errno != 0 || number < lowest || number > highest) {
    return false;
  }
  *value = number;
  return true;
}

// Adds generated rows to a user table, for benchmarks.
int Fill(const std::vector<std::string>& args) {
  QVOCtlOptions options;
  std::string error;
  if (!options.Parse(args, {"table", "rows", "seed"}, {}, &error) ||
      options.Positional().size() != 1 || !options.Has("table") || !options.Has("rows")) {
    return Usage(error);
  }
  QVOFillSettings settings;
  settings.table = options.Get("table", "");
  if (!ParseCount(options.Get("rows", ""), 1, kMostFillRows, &settings.rows)) {
    return Usage("--rows needs a number from 1 to " + std::to_string(kMostFillRows));
  }
  long seed = 1;
  // The seed defaults to 1. Since it is at least 0, the cast to uint64_t keeps its value.
  if (!ParseCount(options.Get("seed", "1"), 0, LONG_MAX, &seed)) {
    return Usage("--seed needs a number from 0");
  }
  settings.seed = static_cast<uint64_t>(seed);
  return InInstallation(
      "fill", options.Positional()[0], [&](CdDBConnection* connection, std::string* message) {
        std::string table_id;
        int rc = QVOFillTable(connection, settings, &table_id, message);
        if (rc == 0) {
          // Printed before the commit, as in UserAdd.
          printf("added %ld rows to the table %s\n", settings.rows, table_id.c_str());
        }
        return rc;
      });
}

// Writes the lighttpd configuration and becomes lighttpd, in the foreground, so that the
// terminal's signals stop the server.
int Serve(const std::vector<std::string>& args) {
  QVOCtlOptions options;
  std::string error;
  if (!options.Parse(args, {"port", "listen"}, {}, &error) || options.Positional().size() != 1) {
    return Usage(error);
  }
  QVOServeSettings settings;
  settings.home = options.Positional()[0];
  settings.listen = options.Get("listen", settings.listen);
  std::string port = options.Get("port", "8080");
  char* end = nullptr;
  long number = strtol(port.c_str(), &end, 10);
  // Any unreadable port becomes -1, e.g. "99999" or "80x". QVOWriteServeConfig then rejects it as
  // out of range, along with negative numbers.
  settings.port = (port.empty() || *end != '\0' || number > 65535) ? -1 : static_cast<int>(number);
  std::string conf;
  if (!QVOWriteServeConfig(settings, &conf, &error)) {
    fprintf(stderr, "qvoctl serve: %s\n", error.c_str());
    return 1;
  }
  // exec replaces the process, so anything still buffered on standard output would be lost.
  fflush(stdout);
  // -D keeps lighttpd in the foreground. execlp searches PATH and returns only on failure.
  execlp("lighttpd", "lighttpd", "-D", "-f", conf.c_str(), static_cast<char*>(nullptr));
  // Debian keeps lighttpd in /usr/sbin, which an ordinary user's PATH may lack.
  execl("/usr/sbin/lighttpd", "lighttpd", "-D", "-f", conf.c_str(), static_cast<char*>(nullptr));
  // Reached only when both exec calls failed; perror reports the errno of the last one.
  perror("qvoctl serve: cannot run lighttpd");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments without the program name.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    fputs(kUsage, stderr);
    return 2;
  }
  std::string command = args.front();
  args.erase(args.begin());
  // Asking for help is not an error, so usage goes to standard output with status 0.
  if (command == "help" || command == "--help" || command == "-h") {
    fputs(kUsage, stdout);
    return 0;
  }
  if (command == "init") return Init(args);
  if (command == "serve") return Serve(args);
  if (command == "session") return Session(args);
  if (command == "fill") return Fill(args);
  // Commands of two words, e.g. "user add DIR ..." becomes "user add" with the rest of the
  // arguments left in args.
  std::string object = command + " " + (args.empty() ? "" : args.front());
  if (!args.empty()) args.erase(args.begin());
  if (object == "user add") return UserAdd(args);
  if (object == "group add") return GroupAdd(args);
  // Only the first word is named in the message.
  fprintf(stderr, "qvoctl: unknown command %s\n%s", command.c_str(), kUsage);
  return 2;
}
