/*
 * Tests the qvoctl init command, running it as a child process through RunQvoctl inside a fresh
 * TempDir for each test. The tests check that an installation gets its configuration, message
 * directory and seeded database with owner-only permissions. A second init over an installation or
 * a filled database must exit 1, bad arguments must give 2 or 1, and a failed schema step must
 * remove what init made. PostgreSQL cases run only when QVO_TEST_PG_SOCKET is set; each makes its
 * own database with psql and drops it at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "FileMode.h"
#include "QvoctlRun.h"
#include "TempDir.h"
#include "cddb/CdDBConnection.h"

namespace {

namespace fs = std::filesystem;

using qvotest::CommandResult;
using qvotest::RunQvoctl;

// An unset variable gives the empty string, so callers test for presence with empty() and build
// command lines without null checks.
std::string Env(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? "" : value;
}

// The first column of the first row of a query, or "error ..." / "(none)".
std::string QueryOne(CdDBConnection* connection, const char* sql) {
  // Runs the statement with no bind parameters; a nonzero code comes back as text with the
  // driver's message, so a failed EXPECT_EQ shows the cause instead of a bare mismatch.
  int rc = connection->Execute(sql, nullptr, nullptr, nullptr, 0);
  if (rc != 0) return "error " + std::to_string(rc) + " " + connection->GetErrorMessage();
  if (connection->IsEOF()) return "(none)";
  const char* value = nullptr;
  size_t length = 0;
  // The length from the driver bounds the copy, so values holding arbitrary bytes come back whole
  // rather than cut at a NUL.
  if (connection->GetFieldValue(&value, &length, 0) != 0 || value == nullptr) return "(null)";
  return std::string(value, length);
}

// Row counts a freshly seeded database must show under either driver; counts come back as text, so
// they are compared as strings.
void ExpectSeeded(CdDBConnection* connection) {
  EXPECT_EQ(QueryOne(connection, "select count(*) from QUVO_TBL000000000014"), "7");
  EXPECT_EQ(QueryOne(connection,
                     "select count(*) from QUVO_TBL000000000012 where "
                     "ID='000000000000'"),
            "1");
  EXPECT_EQ(QueryOne(connection, "select count(*) from QUVOTM_TABLE"), "0");
}

TEST(QvoctlInitTest, CreatesASqliteInstallationAndRefusesASecond) {
  qvotest::TempDir dir;
  std::string home = dir.File("home");
  // No --driver is given, so the installation uses SQLite.
  CommandResult first = RunQvoctl("init " + home);
  ASSERT_EQ(first.exit_code, 0) << first.output;

  struct stat config {};
  // Masking with 0777 drops the file type and setuid bits, so only the permission bits are
  // compared.
  ASSERT_EQ(stat((home + "/qvodata/app").c_str(), &config), 0);
  EXPECT_EQ(config.st_mode & 0777, 0600u);  // it may hold the database password
  EXPECT_TRUE(fs::exists(home + "/qvolocal.jp/message"));
  std::string app = qvotest::ReadFile(home + "/qvodata/app");
  // The newlines around each key and value make the search match a whole line, so a longer key
  // ending in the same text or a longer value would not pass.
  EXPECT_NE(app.find("dbdriver=sqlite\n"), std::string::npos) << app;
  EXPECT_NE(app.find("\nuploadmaxsize=104857600\n"), std::string::npos) << app;

  CdDBConnectionSettings settings;
  settings.data_dir = home + "/qvodata/";
  std::unique_ptr<CdDBConnection> connection;
  // SQLite opens the database by file name relative to data_dir; user, password and host stay
  // empty, and access is read-only.
  ASSERT_EQ(CdDBCreateConnection("sqlite", settings, &connection), 0);
  ASSERT_EQ(connection->Open("", "", "", "qvocdb.sqlite", 0, CdDBAccess::kRead), 0);
  ExpectSeeded(connection.get());
  ASSERT_EQ(connection->Close(), 0);

  // Init into the same home must exit 1, say the installation exists, and leave the first run's
  // database in place.
  CommandResult second = RunQvoctl("init " + home);
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_NE(second.output.find("exists already"), std::string::npos) << second.output;
  EXPECT_TRUE(fs::exists(home + "/qvodata/qvocdb.sqlite"));
}

// Under a umask that would open them to everyone, the data directory, the configuration, the
// database with its companions, sessions and record files stay the owner's.
TEST(QvoctlInitTest, DataFilesArePrivateWhateverTheUmask) {
  qvotest::TempDir dir;
  // A zero umask lasts for the test; the qvoctl children inherit it, so any 0600 or 0700 mode must
  // come from qvoctl setting modes itself.
  qvotest::ScopedUmask loose(0);
  std::string home = dir.File("home");
  ASSERT_EQ(RunQvoctl("init " + home + " --admin admin:secret1").exit_code, 0);
  // Logging in writes a session file, so its mode is checked along with the rest.
  ASSERT_EQ(RunQvoctl("session " + home + " --login admin").exit_code, 0);
  std::string data = home + "/qvodata";
  EXPECT_EQ(qvotest::FileMode(data), 0700);
  int files = 0;
  // Every entry below qvodata is visited: directories must be 0700, and everything else is counted
  // and must be 0600.
  for (const auto& entry : fs::recursive_directory_iterator(data)) {
    std::string path = entry.path().string();
    if (entry.is_directory()) {
      EXPECT_EQ(qvotest::FileMode(path), 0700) << path;
    } else {
      ++files;
      EXPECT_EQ(qvotest::FileMode(path), 0600) << path;
    }
  }
  // The -wal companion shows the database runs in write-ahead mode, so that file is among those
  // checked.
  EXPECT_TRUE(fs::exists(data + "/qvocdb.sqlite-wal"));
  EXPECT_GE(files, 4);  // app, the database with its -wal file, a session
}

TEST(QvoctlInitTest, RefusesBadArguments) {
  qvotest::TempDir dir;
  struct Case {
    std::string args;
    int exit_code;
  };
  // Usage errors (missing or extra operand, unknown option, option without its value, unknown
  // command) exit 2; a well-formed request that fails, like an unsupported driver, exits 1.
  const Case cases[] = {
      {"", 2},
      {"init", 2},
      {"init a b", 2},
      {"init " + dir.File("x") + " --admin root:pw --colour red", 2},
      {"init " + dir.File("x") + " --dbname", 2},
      {"init " + dir.File("x") + " --driver oracle", 1},
      {"frobnicate", 2},
  };
  for (const Case& c : cases) {
    CommandResult result = RunQvoctl(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.args << ": " << result.output;
  }
  // No case, including the one that got past argument parsing, may create the target directory.
  EXPECT_FALSE(fs::exists(dir.File("x")));
}

TEST(QvoctlInitTest, FailedSchemaLeavesNothingBehind) {
  qvotest::TempDir dir;
  std::string source = dir.File("source");
  // Builds a minimal source tree whose schema succeeds but whose seed inserts into a table the
  // schema never makes, so init fails after it has created files.
  fs::create_directories(source + "/schema/sqlite");
  fs::copy(std::string(QVO_INSTALL_SOURCE) + "/qvolocal.jp", source + "/qvolocal.jp");
  qvotest::WriteFile(source + "/schema/sqlite/schema.sql", "create table T (A int);\n");
  qvotest::WriteFile(source + "/schema/seed.sql", "insert into MISSING values (1);\n");
  std::string home = dir.File("home");
  CommandResult result = RunQvoctl("init " + home + " --source " + source);
  EXPECT_EQ(result.exit_code, 1) << result.output;
  // The error message names the file that failed.
  EXPECT_NE(result.output.find("seed.sql"), std::string::npos) << result.output;
  // Home did not exist beforehand, so all of it must go.
  EXPECT_FALSE(fs::exists(home));

  // An existing directory stays; only the data directory made for it goes.
  fs::create_directories(home);
  // Home now exists with a file of its own, which init must leave alone.
  qvotest::WriteFile(home + "/keep.txt", "mine");
  result = RunQvoctl("init " + home + " --source " + source);
  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_TRUE(fs::exists(home + "/keep.txt"));
  EXPECT_FALSE(fs::exists(home + "/qvodata"));
}

// PostgreSQL: a database of its own, made and dropped through the server's socket.
TEST(QvoctlInitTest, CreatesAPostgresqlInstallationAndRefusesAFilledDatabase) {
  if (Env("QVO_TEST_PG_SOCKET").empty()) {
    GTEST_SKIP() << "no PostgreSQL server: run the tests under scripts/with-postgres.sh";
  }
  // The process id in the name keeps concurrent test runs from sharing a database.
  std::string database = "qvoinit" + std::to_string(getpid());
  // psql runs as the postgres superuser against the maintenance database over the socket; callers
  // append the quoted SQL after -c.
  std::string psql = "psql -q -h " + Env("QVO_TEST_PG_SOCKET") + " -p " + Env("QVO_TEST_PG_PORT") +
                     " -U postgres -d postgres -c ";
  // system returns 0 only when both the shell and psql succeed.
  ASSERT_EQ(
      system((psql + "'CREATE DATABASE " + database + " OWNER " + Env("QVO_TEST_PG_USER") + "'")
                 .c_str()),
      0);
  qvotest::TempDir dir;
  // qvoctl reaches the server by host and port through --dbs, not through the socket.
  std::string server = Env("QVO_TEST_PG_HOST") + ":" + Env("QVO_TEST_PG_PORT");
  std::string args = " --driver postgresql --dbs " + server + " --dbname " + database +
                     " --dbuser " + Env("QVO_TEST_PG_USER") + " --dbpwd " +
                     Env("QVO_TEST_PG_PASSWORD");
  CommandResult first = RunQvoctl("init " + dir.File("a") + args);
  EXPECT_EQ(first.exit_code, 0) << first.output;

  std::unique_ptr<CdDBConnection> connection;
  // PostgreSQL takes its connection details from Open, so the settings stay empty.
  ASSERT_EQ(CdDBCreateConnection("postgresql", {}, &connection), 0);
  ASSERT_EQ(connection->Open(Env("QVO_TEST_PG_USER").c_str(), Env("QVO_TEST_PG_PASSWORD").c_str(),
                             server.c_str(), database.c_str(), 0, CdDBAccess::kRead),
            0);
  ExpectSeeded(connection.get());
  // The bytes are compared raw, showing the seed stores the encoded name without conversion.
  EXPECT_EQ(QueryOne(connection.get(), "select COL000000001 from QUVO_TBL000000000012"),
            "\x96\xa2\x8f\x8a\x91\xae");  // the default group's name in Shift_JIS
  ASSERT_EQ(connection->Close(), 0);

  // A new home pointed at the now-seeded database must fail, and the home it would have made must
  // be removed.
  CommandResult second = RunQvoctl("init " + dir.File("b") + args);
  EXPECT_EQ(second.exit_code, 1) << second.output;
  EXPECT_FALSE(fs::exists(dir.File("b")));
  EXPECT_EQ(system((psql + "'DROP DATABASE " + database + "'").c_str()), 0);
}

// Without a password the connection offers none (the test server trusts every local
// connection); a password file gives the password to the configuration.
TEST(QvoctlInitTest, APostgresqlPasswordComesFromAFileOrIsNone) {
  if (Env("QVO_TEST_PG_SOCKET").empty()) {
    GTEST_SKIP() << "no PostgreSQL server: run the tests under scripts/with-postgres.sh";
  }
  std::string psql = "psql -q -h " + Env("QVO_TEST_PG_SOCKET") + " -p " + Env("QVO_TEST_PG_PORT") +
                     " -U postgres -d postgres -c ";
  qvotest::TempDir dir;
  std::string password_file = dir.File("dbpwd");
  qvotest::WriteFile(password_file, Env("QVO_TEST_PG_PASSWORD") + "\n");
  struct Case {
    std::string source;
    std::string app_line;
  };
  // The first case passes no password option and expects an empty dbpwd line. The second reads the
  // file, whose trailing newline must not end up in the stored value.
  const Case cases[] = {
      {"", "dbpwd=\n"},
      {"--dbpwd-file " + password_file, "dbpwd=" + Env("QVO_TEST_PG_PASSWORD") + "\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The counter gives each case its own database within one process.
    std::string database = "qvopwd" + std::to_string(getpid()) + "_" + std::to_string(n++);
    ASSERT_EQ(
        system((psql + "'CREATE DATABASE " + database + " OWNER " + Env("QVO_TEST_PG_USER") + "'")
                   .c_str()),
        0);
    std::string home = dir.File(database);
    CommandResult init =
        RunQvoctl("init " + home + " --driver postgresql --dbs " + Env("QVO_TEST_PG_HOST") + ":" +
                  Env("QVO_TEST_PG_PORT") + " --dbname " + database + " --dbuser " +
                  Env("QVO_TEST_PG_USER") + " " + c.source);
    EXPECT_EQ(init.exit_code, 0) << c.source << ": " << init.output;
    std::string app = qvotest::ReadFile(home + "/qvodata/app");
    EXPECT_NE(app.find("\n" + c.app_line), std::string::npos) << c.source << ": " << app;
    // The programs connect with what the configuration says.
    CommandResult group = RunQvoctl("group add " + home + " --name Sales");
    EXPECT_EQ(group.exit_code, 0) << c.source << ": " << group.output;
    EXPECT_EQ(system((psql + "'DROP DATABASE " + database + "'").c_str()), 0);
  }
}

}  // namespace
