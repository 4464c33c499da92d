/*
 * Tests the qvoctl user, group, session and serve commands against the installation made by the
 * QvoctlInstallationTest fixture, reading results back with SQL through Query and UserColumn. The
 * table cases run in order on one installation, so later cases depend on rows added by earlier
 * ones, such as the group Sales and the user bob. The serve tests call QVOWriteServeConfig
 * directly and have lighttpd check the written file. The init tests use their own TempDir, so a
 * refused init can be seen to leave no directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "QvoctlInstallation.h"
#include "QvoctlRun.h"
#include "TempDir.h"
#include "tools/QVOServe.h"

namespace {

namespace fs = std::filesystem;

using qvotest::CommandResult;
using qvotest::RunQvoctl;

using QvoctlUsersTest = qvotest::QvoctlInstallationTest;

// The administrator's password is checked only in stored form. It must start with $y$ and must not
// contain the plain text secret1.
TEST_F(QvoctlUsersTest, InitAddsTheAdministratorWithAHashedPassword) {
  EXPECT_EQ(UserColumn("admin", "COL000000003"), "2");  // login id stored in lower case
  std::string hash = UserColumn("admin", "COL000000007");
  EXPECT_EQ(hash.rfind("$y$", 0), 0u) << hash;
  EXPECT_EQ(hash.find("secret1"), std::string::npos);
  EXPECT_EQ(Query("select GROUP_ID from QUVOTM_GROUP_USER where ASSIGN_ID=(select ID from "
                  "QUVO_TBL000000000011 where COL000000006='admin')"),
            "000000000000");
}

// Cases run in array order and share one installation. The second Sales add fails only because the
// first one succeeded, and BOB clashes with bob, which shows that login ids are compared without
// regard to case.
TEST_F(QvoctlUsersTest, UserAndGroupCommandsInOrder) {
  const std::string h = " " + home_;
  struct Case {
    std::string args;
    int exit_code;
    std::string output;  // expected within the output
  };
  const Case cases[] = {
      {"group add" + h + " --name Sales", 0, "added the group Sales"},
      {"group add" + h + " --name Sales", 1, "group name in use"},
      {"group add" + h, 2, "usage"},
      {"user add" + h + " --login bob --password pw --name Bob", 0, "added the user bob"},
      {"user add" + h + " --login BOB --password other --name Bob2", 1, "login id in use"},
      {"user add" + h + " --login admin --password x --name x", 1, "login id in use"},
      {"user add" + h + " --login carol --password pw --name Carol --level 1 --group Sales", 0,
       "added the user carol"},
      {"user add" + h + " --login dave --password pw --name Dave --group Nowhere", 1, "no group"},
      {"user add" + h + " --login dave --password pw --name Dave --level 3", 1, "level"},
      {"user add" + h + " --login a/b --password pw --name x", 1, "login id not allowed"},
      {"user add" + h + " --login dave --name Dave", 1, "no password of the user dave given"},
      {"user add" + h + " --login dave --password pw --name Dave --colour red", 2, "--colour"},
      {"user add " + dir_.File("none") + " --login e --password pw --name E", 1, "no installation"},
      {"user remove" + h + " --login bob", 2, "unknown command"},
      {"session" + h + " --login nobody", 1, "no user nobody"},
      {"session" + h, 2, "usage"},
      // Names typed in UTF-8 are stored in Shift_JIS, and found again by the same text.
      {"group add" + h + " --name 営業部", 0, "added the group 営業部"},
      {"user add" + h + " --login erin --password pw --name 山田 --group 営業部", 0,
       "added the user erin"},
      {"group add" + h + " --name \xff", 1, "UTF-8 text that Shift_JIS can hold"},
  };
  // Each case checks only that the expected text appears somewhere in the output, so a message may
  // carry more text around it.
  for (const Case& c : cases) {
    CommandResult result = RunQvoctl(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.args << ": " << result.output;
    EXPECT_NE(result.output.find(c.output), std::string::npos) << c.args << ": " << result.output;
  }
  // Carol's COL000000001 must hold the ID of Sales and her COL000000003 the level 1 she was given,
  // while bob, added without --group, has (null) there. Sales must have exactly one member, since
  // dave's add naming Sales never ran.
  std::string sales = Query("select ID from QUVO_TBL000000000012 where COL000000001='Sales'");
  EXPECT_EQ(UserColumn("carol", "COL000000001"), sales);
  EXPECT_EQ(UserColumn("carol", "COL000000003"), "1");
  EXPECT_EQ(UserColumn("bob", "COL000000001"), "(null)");
  EXPECT_EQ(Query("select count(*) from QUVOTM_GROUP_USER where GROUP_ID='" + sales + "'"), "1");
  // Looks the group up by its Shift_JIS bytes, so a match shows that the UTF-8 name was converted
  // before it was stored.
  const std::string sales_jp =
      Query("select ID from QUVO_TBL000000000012 where COL000000001='\x89\x63\x8b\xc6\x95\x94'");
  EXPECT_EQ(UserColumn("erin", "COL000000001"), sales_jp);
  EXPECT_EQ(UserColumn("erin", "COL000000004"), "\x8e\x52\x93\x63");
  // Four rows means the fixture's admin plus bob, carol and erin, so every refused add left no
  // row.
  EXPECT_EQ(Query("select count(*) from QUVO_TBL000000000011"), "4");
}

// The login is given in upper case and must still find admin. Exactly one session file, not
// counting .lk files, must exist, and it must name the admin's ID after userid=.
TEST_F(QvoctlUsersTest, SessionWritesTheSessionFileOfTheUser) {
  CommandResult result = RunQvoctl("session " + home_ + " --login ADMIN");
  ASSERT_EQ(result.exit_code, 0) << result.output;
  ASSERT_EQ(result.output.rfind("qvosessin=", 0), 0u) << result.output;
  // The output must hold more than the bare prefix and a line end, so an empty value fails.
  EXPECT_GT(result.output.size(), std::string("qvosessin=\n").size());
  std::string admin_id = UserColumn("admin", "ID");
  int sessions = 0;
  for (const auto& entry : fs::recursive_directory_iterator(home_ + "/qvodata/session")) {
    if (!entry.is_regular_file() || entry.path().extension() == ".lk") continue;
    ++sessions;
    EXPECT_NE(qvotest::ReadFile(entry.path()).find("userid=" + admin_id), std::string::npos);
  }
  EXPECT_EQ(sessions, 1);
}

// An empty login or an empty password around the colon is a usage error with 2, while a login
// containing a slash is refused with 1.
TEST(QvoctlInitAdminTest, RefusesAMalformedAdministrator) {
  qvotest::TempDir dir;
  struct Case {
    std::string admin;
    int exit_code;
  };
  // "nocolon" asks for the password, which nothing gives without a terminal.
  const Case cases[] = {{"nocolon", 1}, {":pw", 2}, {"admin:", 2}, {"a/b:pw", 1}};
  for (const Case& c : cases) {
    CommandResult result = RunQvoctl("init " + dir.File("home") + " --admin " + c.admin);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.admin << ": " << result.output;
    EXPECT_FALSE(fs::exists(dir.File("home"))) << c.admin;  // nothing half made
  }
}

TEST(QvoctlServeTest, WritesAConfigurationThatLighttpdAccepts) {
  qvotest::TempDir dir;
  std::string home = dir.File("home");
  ASSERT_EQ(RunQvoctl("init " + home).exit_code, 0);
  QVOServeSettings settings;
  settings.home = home;
  settings.port = 18123;
  std::string path;
  std::string error;
  ASSERT_TRUE(QVOWriteServeConfig(settings, &path, &error)) << error;
  std::string conf = qvotest::ReadFile(path);
  EXPECT_NE(conf.find("server.bind = \"127.0.0.1\""), std::string::npos) << conf;
  EXPECT_NE(conf.find("server.port = 18123"), std::string::npos) << conf;
  EXPECT_NE(conf.find("\"/qvoimg/\" =>"), std::string::npos) << conf;
  EXPECT_NE(conf.find("^/(qvodata|data)(/|$)"), std::string::npos) << conf;
  // Tries lighttpd from PATH first and then /usr/sbin. The -tt test of the file must succeed for
  // system to return 0.
  std::string check = "lighttpd -tt -f " + path + " >/dev/null 2>&1 || /usr/sbin/lighttpd -tt -f " +
                      path + " >/dev/null 2>&1";
  EXPECT_EQ(system(check.c_str()), 0) << conf;
}

// Each case is bad in one way: a missing home, a host name in place of an address, a quote inside
// the address, or the port 0 or 65536.
TEST(QvoctlServeTest, RefusesBadSettings) {
  qvotest::TempDir dir;
  std::string home = dir.File("home");
  ASSERT_EQ(RunQvoctl("init " + home).exit_code, 0);
  struct Case {
    std::string home;
    std::string listen;
    int port;
  };
  const Case cases[] = {
      {dir.File("none"), "127.0.0.1", 8080},
      {home, "localhost", 8080},
      {home, "127.0.0.1\" x", 8080},
      {home, "127.0.0.1", 0},
      {home, "127.0.0.1", 65536},
  };
  for (const Case& c : cases) {
    QVOServeSettings settings;
    settings.home = c.home;
    settings.listen = c.listen;
    settings.port = c.port;
    // path starts as stale, so the check below proves that a failure clears it rather than leaving
    // it untouched.
    std::string path = "stale";
    std::string error;
    EXPECT_FALSE(QVOWriteServeConfig(settings, &path, &error)) << c.listen << " " << c.port;
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(error.empty());
  }
  // A port that is not a number is refused by the serve command itself with exit code 1.
  CommandResult result = RunQvoctl("serve " + home + " --port abc");
  EXPECT_EQ(result.exit_code, 1) << result.output;
}

}  // namespace
