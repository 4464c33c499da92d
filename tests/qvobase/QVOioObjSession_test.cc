/*
 * Tests QVOioObjSession and QVOGetSessionUser against session files under a temporary home, which
 * the fixture loads as the app configuration. A session id is the scrambled text of an eight-digit
 * date, a two-digit bucket and a ten-digit key. That same text names the file
 * qvodata/session/date/bucket/key, which holds name=value lines including the userid and a
 * "created" line of epoch seconds. Create writes such a file and purges expired days, and Load
 * decodes an id and reads its file. QVOGetSessionUser takes cookie values and limits, returns 1
 * with the user only for a live, well-formed session, and touches or deletes the file as it
 * decides. Because TearDown releases the app singleton, tests that release it early show the
 * no-settings errors.
 */
#include "qvobase/QVOioObjSession.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "nu/NUDate.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOPwd.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"

namespace {

namespace fs = std::filesystem;

// Scrambles plain text through QVOPwd, the encoding session ids use, so tests can build ids for
// hand-made session files.
std::string Scrambled(const std::string& plain) {
  std::string scrambled;
  EXPECT_EQ(QVOPwd::Scramble(plain, &scrambled), kNUOk);
  return scrambled;
}

// Gives today's date shifted by `days` (negative for the past) as the eight-digit text that names
// day directories and that Purge accepts.
std::string DaysFromToday(int days) {
  NUString today;
  NUString date;
  EXPECT_EQ(Today(&today, true), kNUOk);
  EXPECT_EQ(ShiftDate(today.CStr(), days, &date), kNUOk);
  return date.Str();
}

// Idle limit 8 * 3600 = 28800 seconds, life 7 * 86400 = 604800 seconds.
const QVOSessionLimits kLimits = {8 * 60 * 60, 7 * 24 * 60 * 60};

// The "created" line of a session that logged in at `time`.
std::string CreatedLine(time_t time) { return "created=" + std::to_string(time) + "\n"; }

// The seconds since the file at `path` was last written, as seen at `now`.
time_t Unused(const std::string& path, time_t now) {
  // stat follows links. The -1 returned for a missing file matches the table's marker for a file
  // that is gone.
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return -1;
  return now - status.st_mtime;
}

int Mode(const std::string& path) {
  struct stat status {};
  // lstat reports a link's own mode rather than its target's.
  if (lstat(path.c_str(), &status) != 0) return -1;
  return static_cast<int>(status.st_mode & 07777);
}

class QVOioObjSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    // The data directory must exist before the configuration loads; Create fails with
    // kQVOErrMakeDir once it is gone.
    ASSERT_EQ(mkdir(Data("").c_str(), 0700), 0);
    QVOioObjApp* app = QVOioObjApp::Instance();
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(app->LoadConfiguration(home_.path().c_str()), kNUOk);
  }
  // Releasing the app singleton after each test keeps one test's configuration out of the next.
  void TearDown() override { QVOioObjApp::Release(); }

  std::string Data(const std::string& name) const { return home_.File("qvodata/" + name); }

  // Writes a file below the home directory, making its directories.
  void Put(const std::string& name, const std::string& content) const {
    fs::create_directories(fs::path(home_.File(name)).parent_path());
    qvotest::WriteFile(home_.File(name), content);
  }
  // A session file of date, bucket and key; its id.
  std::string PutSession(const std::string& date, const std::string& bucket, const std::string& key,
                         const std::string& content) const {
    Put("qvodata/session/" + date + "/" + bucket + "/" + key, content);
    // The id is the scrambled date, bucket and key in that order, the same parts the file's path
    // is built from.
    return Scrambled(date + bucket + key);
  }

  qvotest::TempDir home_;
};

TEST_F(QVOioObjSessionTest, KindComesFromDateBucketAndKey) {
  QVOioObjSession session;
  NUString kind;
  // Without a key, whether or not a created time is set, GetKind cannot form the kind.
  EXPECT_EQ(session.GetKind(&kind), kQVOErrArgument);
  ASSERT_EQ(session.SetCreated("20240305123456"), kNUOk);
  EXPECT_EQ(session.GetKind(&kind), kQVOErrArgument);  // still no key
  // Minute 60 is out of range, so this created time is rejected.
  EXPECT_EQ(session.SetCreated("20240305126056"), kNUErrNotFixedDigits);

  std::string id = Scrambled(
      "20240305"
      "07"
      "0123456789");
  // Load decodes the id and keeps its parts even when the file is missing, so kind, key and path
  // are available afterwards.
  EXPECT_EQ(session.Load(id.c_str()), kNUErrMissing);  // decoded, but no such file
  ASSERT_EQ(session.GetKind(&kind), kNUOk);
  EXPECT_EQ(kind.Str(), "session/20240305/07/0123456789");
  // The bucket from the id lands in the minutes of the created time, with hour and seconds zero.
  EXPECT_STREQ(session.GetCreated(), "20240305000700");
  EXPECT_STREQ(session.GetKey(), "0123456789");
  EXPECT_EQ(session.GetSessionId(), id);
  NUString path;
  ASSERT_EQ(session.GetFilePath(&path), kNUOk);
  EXPECT_EQ(path.Str(), Data("session/20240305/07/0123456789"));
}

TEST_F(QVOioObjSessionTest, CreateThenLoadGivesTheSession) {
  QVOioObjSession created;
  ASSERT_EQ(created.SetValue("userid", "000000000001"), kNUOk);
  ASSERT_EQ(created.Create(), kNUOk);

  std::string key = created.GetKey();
  std::string time = created.GetCreated();
  ASSERT_EQ(key.size(), 10u);
  EXPECT_EQ(key.find_first_not_of("0123456789"), std::string::npos);
  ASSERT_EQ(time.size(), 14u);
  // The created time's first eight characters are today's date. Characters 10 and 11, the minutes,
  // name the bucket directory.
  EXPECT_EQ(time.substr(0, 8), DaysFromToday(0).substr(0, 8));
  std::string day = Data("session/" + time.substr(0, 8));
  std::string file = day + "/" + time.substr(10, 2) + "/" + key;
  const std::string content = qvotest::ReadFile(file);
  // The file starts with the userid line, then "created=" with the login in epoch seconds,
  // accepted within 5 seconds of now.
  EXPECT_EQ(content.rfind("userid=000000000001\ncreated=", 0), 0u) << content;
  const long long login = std::stoll(content.substr(content.find("created=") + 8));
  EXPECT_LE(std::llabs(login - static_cast<long long>(::time(nullptr))), 5) << content;
  // The file is owner read/write only, and every directory down to it is 0700.
  EXPECT_EQ(Mode(file), 0600);
  EXPECT_EQ(Mode(Data("session")), 0700);
  EXPECT_EQ(Mode(day), 0700);
  EXPECT_EQ(Mode(day + "/" + time.substr(10, 2)), 0700);

  // The cookie value is the id URL-encoded: nothing but unreserved bytes and "%XX".
  NUString cookie;
  ASSERT_EQ(created.GetCookieValue(&cookie), kNUOk);
  EXPECT_EQ(cookie.Str().find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
            std::string::npos)
      << cookie.Str();

  QVOioObjSession loaded;
  ASSERT_EQ(loaded.Load(created.GetSessionId()), kNUOk);
  EXPECT_EQ(loaded.GetKey(), key);
  // The id keeps the date and the bucket (the minutes); hour and second read as 00.
  EXPECT_EQ(loaded.GetCreated(), time.substr(0, 8) + "00" + time.substr(10, 2) + "00");
  const char* user = nullptr;
  ASSERT_EQ(loaded.GetValue("userid", &user), kNUOk);
  EXPECT_STREQ(user, "000000000001");

  NUString user_id;
  // A fresh session under the test limits gives 1 and the stored user.
  EXPECT_EQ(QVOGetSessionUser({created.GetSessionId()}, kLimits, ::time(nullptr), &user_id), 1);
  EXPECT_EQ(user_id.Str(), "000000000001");

  QVOioObjSession second;
  ASSERT_EQ(second.SetValue("userid", "000000000002"), kNUOk);
  ASSERT_EQ(second.Create(), kNUOk);
  // A second Create draws a different key and so a different id.
  EXPECT_STRNE(second.GetKey(), key.c_str());
  EXPECT_STRNE(second.GetSessionId(), created.GetSessionId());
}

TEST_F(QVOioObjSessionTest, CookieValueEncodesTheScrambledText) {
  // Digits scrambled with rotation 0 by hand: "@" + digit, "C", and "}" after odd digits.
  std::string plain =
      "20240305"
      "07"
      "0123456789";
  std::string id;
  for (char digit : plain) {
    id += static_cast<char>('@' + (digit - '0'));
    id += 'C';
    if ((digit - '0') % 2 != 0) id += '}';
  }
  QVOioObjSession session;
  // Load decodes the hand-built id even without a file, which is enough to know the key and form
  // the cookie.
  ASSERT_EQ(session.Load(id.c_str()), kNUErrMissing);
  EXPECT_STREQ(session.GetKey(), "0123456789");
  NUString cookie;
  ASSERT_EQ(session.GetCookieValue(&cookie), kNUOk);
  // '@' and '}' are outside the URL unreserved set, so the cookie carries them percent-encoded
  // while letters pass unchanged.
  EXPECT_EQ(cookie.Str().substr(0, 10), "BC%40CBCDC");             // "2024"
  EXPECT_EQ(cookie.Str().substr(cookie.Length() - 7), "HCIC%7D");  // "89"
}

TEST_F(QVOioObjSessionTest, CreateFailures) {
  struct Case {
    const char* label;
    const char* name;
    const char* value;
    int expected;
  };
  // Create refuses line breaks in values and '=' in names, the separators of the file's name=value
  // lines. It then gives no id and writes nothing, not even the session directory.
  const Case cases[] = {
      {"line feed in a value", "userid", "a\nb=c", kQVOErrArgument},
      {"carriage return in a value", "userid", "a\r", kQVOErrArgument},
      {"= in a name", "user=id", "a", kQVOErrArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QVOioObjSession session;
    ASSERT_EQ(session.SetValue(c.name, c.value), kNUOk);
    EXPECT_EQ(session.Create(), c.expected);
    EXPECT_STREQ(session.GetSessionId(), "");
  }
  EXPECT_FALSE(fs::exists(Data("session")));

  // "session" is a plain file: the purge cannot walk it and no file can be made under it.
  qvotest::WriteFile(Data("session"), "");
  QVOioObjSession blocked;
  EXPECT_EQ(blocked.Create(), kQVOErrSessionFile);
  ASSERT_EQ(unlink(Data("session").c_str()), 0);

  // With the data directory itself removed, Create reports kQVOErrMakeDir; after the app is
  // released, it reports kQVOErrNoSettings.
  ASSERT_EQ(rmdir(Data("").c_str()), 0);
  QVOioObjSession no_data;
  EXPECT_EQ(no_data.Create(), kQVOErrMakeDir);

  QVOioObjApp::Release();
  QVOioObjSession no_settings;
  EXPECT_EQ(no_settings.Create(), kQVOErrNoSettings);
}

TEST_F(QVOioObjSessionTest, PurgeRemovesDaysUpToTheCutOff) {
  std::vector<std::string> days;
  // Days from today back to five days ago, each holding one session file.
  for (int age = 0; age <= 5; ++age) {
    days.push_back(DaysFromToday(-age));
    Put("qvodata/session/" + days.back() + "/12/0000000001", "userid=a\n");
  }
  Put("qvodata/session/stray", "x");
  Put("outside/keep/file", "x");
  ASSERT_EQ(symlink(home_.File("outside/keep").c_str(), Data("session/link").c_str()), 0);
  // A link named like an old day is removed as a link, its target left alone.
  ASSERT_EQ(symlink(home_.File("outside").c_str(), Data("session/19990101").c_str()), 0);

  // The cut-off is three days ago: that day and the older ones go, and the three newer days stay.
  // The plain file and the link named "link" in "session" are removed as well.
  ASSERT_EQ(QVOioObjSession().Purge(days[3].c_str()), kNUOk);
  for (int age = 0; age <= 5; ++age) {
    SCOPED_TRACE(days[age]);
    EXPECT_EQ(fs::exists(Data("session/" + days[age])), age < 3);
  }
  EXPECT_FALSE(fs::exists(Data("session/stray")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Data("session/link"))));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Data("session/19990101"))));
  // Links are removed without being followed, so the directory outside keeps its file.
  EXPECT_EQ(qvotest::ReadFile(home_.File("outside/keep/file")), "x");

  // Create purges the days whose sessions are all past their life (seven days by default):
  // the day eight days ago goes, the day seven days ago may still hold a live session.
  for (int age : {7, 8}) {
    Put("qvodata/session/" + DaysFromToday(-age) + "/00/0000000002", "userid=b\n");
  }
  // Create runs the purge itself before writing the new session.
  QVOioObjSession session;
  ASSERT_EQ(session.Create(), kNUOk);
  EXPECT_FALSE(fs::exists(Data("session/" + DaysFromToday(-8))));
  EXPECT_TRUE(fs::exists(Data("session/" + DaysFromToday(-7))));
}

TEST_F(QVOioObjSessionTest, PurgeArguments) {
  QVOioObjSession session;
  // The cut-off must be eight digits forming a real date: seven or nine digits, month 13, 30
  // February and separators are all refused.
  for (const char* bad : {"", "2024030", "202403051", "20241301", "20240230", "2024-3-5"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(session.Purge(bad), kQVOErrArgument);
  }
  EXPECT_EQ(session.Purge(nullptr), kQVOErrArgument);
  // A missing "session" directory means nothing to purge, not an error.
  EXPECT_EQ(session.Purge("20240305"), kNUOk);  // no "session" directory yet
  QVOioObjApp::Release();
  EXPECT_EQ(session.Purge("20240305"), kQVOErrNoSettings);
}

// Ids that are not sessions of this installation: no user, no read outside "session".
TEST_F(QVOioObjSessionTest, MalformedIdsGiveNoUser) {
  // The valid session loaded at the end shows the rejections do not come from a broken setup.
  std::string valid = PutSession("20240305", "07", "0123456789", "userid=000000000001\n");
  // A fixed seed makes the garbage repeatable. Bytes start at 1, so no NUL cuts the C string
  // short.
  std::mt19937 generator(800);
  std::uniform_int_distribution<int> byte_of(1, 255);
  std::string garbage(800, '\0');
  for (char& c : garbage) c = static_cast<char>(byte_of(generator));

  struct Case {
    const char* label;
    std::string id;
  };
  // Every id here must fail decoding: wrong length or a non-digit after unscrambling, an
  // impossible date, bucket 60, a cut scramble group, or percent-encoded text, which Load takes as
  // it stands.
  const Case cases[] = {
      {"800 bytes of garbage", garbage},
      {"800 bytes of scrambler characters", std::string(800, 'B')},
      {"unscrambles to ../../etc", Scrambled("../../etc")},
      {"unscrambles to ../etc", Scrambled("../etc")},
      {"20 characters with a slash", Scrambled("2024030507/../../etc")},
      {"20 characters with a letter", Scrambled("2024030507012345678a")},
      {"invalid month", Scrambled("20241305"
                                  "07"
                                  "0123456789")},
      {"30 February", Scrambled("20240230"
                                "07"
                                "0123456789")},
      {"bucket 60", Scrambled("20240305"
                              "60"
                              "0123456789")},
      {"19 digits", Scrambled("20240305"
                              "07"
                              "012345678")},
      {"21 digits", Scrambled("20240305"
                              "07"
                              "01234567890")},
      {"unscrambles to over 255 bytes", std::string(600, 'B')},
      {"cut inside a group", valid.substr(0, valid.size() - 1)},
      {"URL-encoded form not decoded", "%40C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QVOioObjSession session;
    // A failed Load leaves key, id and values empty, and QVOGetSessionUser returns 0 with an empty
    // user.
    EXPECT_EQ(session.Load(c.id.c_str()), kQVOErrArgument);
    EXPECT_STREQ(session.GetKey(), "");
    EXPECT_STREQ(session.GetSessionId(), "");
    EXPECT_EQ(session.Count(), 0);
    NUString user_id;
    EXPECT_EQ(QVOGetSessionUser({c.id}, kLimits, time(nullptr), &user_id), 0);
    EXPECT_EQ(user_id.Str(), "");
  }

  QVOioObjSession session;
  EXPECT_EQ(session.Load(nullptr), kQVOErrArgument);
  // Null is an argument error, while an empty id has its own code.
  EXPECT_EQ(session.Load(""), kQVOErrEmptySession);
  ASSERT_EQ(session.Load(valid.c_str()), kNUOk);
  EXPECT_EQ(session.Count(), 1);
}

TEST_F(QVOioObjSessionTest, PurgedSessionGivesNoUser) {
  QVOioObjSession created;
  ASSERT_EQ(created.SetValue("userid", "000000000001"), kNUOk);
  ASSERT_EQ(created.Create(), kNUOk);
  std::string id = created.GetSessionId();
  // A cut-off of today removes today's directory and, with it, the new session.
  ASSERT_EQ(created.Purge(DaysFromToday(0).c_str()), kNUOk);

  QVOioObjSession session;
  EXPECT_EQ(session.Load(id.c_str()), kNUErrMissing);
  NUString user_id;
  EXPECT_EQ(QVOGetSessionUser({id}, kLimits, time(nullptr), &user_id), 0);
  EXPECT_EQ(user_id.Str(), "");
}

// A session ends when unused for the idle time or older than its life; an ended session's
// file goes, a live one is marked used, but at most once a minute.
TEST_F(QVOioObjSessionTest, SessionEndsWhenIdleOrOld) {
  const time_t now = time(nullptr);
  // Each case sets the file's times to `unused` seconds ago. It then checks the answer and how
  // long ago the file was last written afterwards.
  const time_t idle = kLimits.idle_seconds;
  const time_t life = kLimits.life_seconds;
  struct Case {
    const char* label;
    std::string created_line;
    time_t unused;  // seconds since the session was last marked used
    int expected;
    time_t unused_after;  // -1: the file is gone
  };
  // Idle ends at exactly 28800 unused seconds, so 28799 is still live. Life ends at 604800 seconds
  // since creation, so 604799 is still live. A live session unused 120 seconds is touched (0
  // afterwards), one unused 30 or 10 seconds is left as is, and a missing or non-numeric created
  // line ends the session.
  const Case cases[] = {
      {"used half a minute ago", CreatedLine(now - 600), 30, 1, 30},
      {"used two minutes ago", CreatedLine(now - 600), 120, 1, 0},
      {"a second before the idle end", CreatedLine(now - idle), idle - 1, 1, 0},
      {"unused for the idle time", CreatedLine(now - idle - 10), idle, 0, -1},
      {"a second before the life end", CreatedLine(now - life + 1), 10, 1, 10},
      {"past its life while in use", CreatedLine(now - life), 10, 0, -1},
      {"no created line", "", 10, 0, -1},
      {"created is not a number", "created=12x\n", 10, 0, -1},
  };
  int key = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Keys "0000000010" upward keep each case in its own file.
    const std::string key_text = "00000000" + std::to_string(10 + key++);
    const std::string id =
        PutSession("20240305", "07", key_text, "userid=000000000001\n" + c.created_line);
    const std::string path = Data("session/20240305/07/" + key_text);
    // utimensat sets access and modification times to the same moment, and Unused later reads
    // st_mtime.
    const struct timespec times[2] = {{now - c.unused, 0}, {now - c.unused, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    NUString user_id;
    EXPECT_EQ(QVOGetSessionUser({id}, kLimits, now, &user_id), c.expected);
    EXPECT_EQ(user_id.Str(), c.expected == 1 ? "000000000001" : "");
    EXPECT_EQ(Unused(path, now), c.unused_after);
  }
}

TEST_F(QVOioObjSessionTest, SessionUserFromCookieValues) {
  const std::string created = CreatedLine(time(nullptr) - 60);
  // Every session here was created a minute ago, well inside both limits.
  std::string first = PutSession("20240305", "07", "0000000001", "userid=000000000001\n" + created);
  std::string second =
      PutSession("20240305", "07", "0000000002", "userid=000000000002\n" + created);
  std::string no_user = PutSession("20240305", "08", "0000000003", "other=1\n" + created);
  std::string empty_user = PutSession("20240305", "08", "0000000004", "userid=\n" + created);
  std::string path_user = PutSession("20240305", "08", "0000000005", "userid=../x\n" + created);
  std::string long_user =
      PutSession("20240305", "08", "0000000006", "userid=0000000000012\n" + created);
  std::string garbage = Scrambled("../../etc");

  struct Case {
    const char* label;
    std::vector<std::string> values;
    int expected;
    const char* user;
  };
  // Only the first non-empty value counts, even when a later one is valid. The userid must be
  // present and non-empty, "../x" is refused, and 13 characters is one too many next to the
  // accepted 12.
  const Case cases[] = {
      {"no cookie", {}, 0, ""},
      {"present but empty", {""}, 0, ""},
      {"all empty", {"", ""}, 0, ""},
      {"first non-empty wins", {"", first, second}, 1, "000000000001"},
      {"second cookie", {second, first}, 1, "000000000002"},
      {"first non-empty is garbage", {garbage, first}, 0, ""},
      {"no userid", {no_user}, 0, ""},
      {"empty userid", {empty_user}, 0, ""},
      {"userid with a path", {path_user}, 0, ""},
      {"userid of 13 characters", {long_user}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NUString user_id;
    // Starting from "stale" shows the user is cleared whenever the result is 0.
    ASSERT_EQ(user_id.Assign("stale"), kNUOk);
    EXPECT_EQ(QVOGetSessionUser(c.values, kLimits, time(nullptr), &user_id), c.expected);
    EXPECT_EQ(user_id.Str(), c.user);
  }
}

}  // namespace
