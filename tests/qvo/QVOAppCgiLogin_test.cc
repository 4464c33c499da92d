#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TempDir.h"
#include "qvobase/QVOPwd.h"

namespace {

namespace fs = std::filesystem;

struct CgiAnswer {
  std::string headers;  // up to the empty line
  std::string body;
  bool Has(const std::string& text) const {
    return headers.find(text) != std::string::npos || body.find(text) != std::string::npos;
  }
};

// Runs a program as a web server runs a CGI: only the given environment, the body on
// standard input, the answer read from standard output.
CgiAnswer RunCgi(const std::string& program, const std::map<std::string, std::string>& env,
                 const std::string& input) {
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    std::vector<std::string> pairs;
    pairs.reserve(env.size());
    for (const auto& [name, value] : env) pairs.emplace_back(name).append("=").append(value);
    std::vector<char*> envp;
    envp.reserve(pairs.size() + 1);
    for (std::string& pair : pairs) envp.push_back(pair.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // The bodies are small: the pipe takes them whole before the program reads.
  EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(in[1]);
  std::string output;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, n);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  CgiAnswer answer;
  size_t end = output.find("\n\n");
  answer.headers = output.substr(0, end);
  answer.body = end == std::string::npos ? "" : output.substr(end + 2);
  return answer;
}

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

// The value of the cookie `name` set by the answer, or "(none)".
std::string SetCookie(const CgiAnswer& answer, const std::string& name) {
  std::string mark = "Set-Cookie: " + name + "=";
  size_t at = answer.headers.find(mark);
  if (at == std::string::npos) return "(none)";
  at += mark.size();
  return answer.headers.substr(at, answer.headers.find(';', at) - at);
}

// Every regular file below `dir` (lock files left out) with its content.
std::map<std::string, std::string> FilesBelow(const std::string& dir) {
  std::map<std::string, std::string> files;
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() != ".lk") {
      files[entry.path().string()] = qvotest::ReadFile(entry.path().string());
    }
  }
  return files;
}

std::string Env(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? "" : value;
}

// psql on a database of the test server (the maintenance database by default).
int Psql(const std::string& sql, const std::string& database = "postgres") {
  std::string command = "psql -q -h " + Env("QVO_TEST_PG_SOCKET") + " -p " +
                        Env("QVO_TEST_PG_PORT") + " -U postgres -d " + database + " -c \"" + sql +
                        "\"";
  return system(command.c_str());
}

// Sets the "created" time of every session file below `dir` to `seconds_ago` and its last
// use to `unused` seconds ago, as if time had passed.
void AgeSessions(const std::string& dir, time_t seconds_ago, time_t unused) {
  const time_t now = time(nullptr);
  for (const auto& [path, content] : FilesBelow(dir)) {
    std::string aged = content.substr(0, content.find("created="));
    qvotest::WriteFile(path, aged + "created=" + std::to_string(now - seconds_ago) + "\n");
    const struct timespec times[2] = {{now - unused, 0}, {now - unused, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
}

// A browser on the login page of http://127.0.0.1:8080 sends this with its post.
const std::map<std::string, std::string> kOwnOrigin = {{"HTTP_ORIGIN", "http://127.0.0.1:8080"}};

// An installation with the system administrator "admin" and the ordinary user "user", on
// the backend of the parameter; PostgreSQL gets a database of its own.
class QvoLoginTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    home_ = dir_.File("home");
    std::string qvoctl = QVOCTL_PATH;
    std::string driver_args;
    if (std::string(GetParam()) == "postgresql") {
      if (Env("QVO_TEST_PG_SOCKET").empty()) {
        GTEST_SKIP() << "no PostgreSQL server: run the tests under scripts/with-postgres.sh";
      }
      static int counter = 0;
      database_ = "qvologin" + std::to_string(getpid()) + "_" + std::to_string(++counter);
      ASSERT_EQ(Psql("CREATE DATABASE " + database_ + " OWNER " + Env("QVO_TEST_PG_USER")), 0);
      driver_args = " --driver postgresql --dbs " + Env("QVO_TEST_PG_HOST") + ":" +
                    Env("QVO_TEST_PG_PORT") + " --dbname " + database_ + " --dbuser " +
                    Env("QVO_TEST_PG_USER") + " --dbpwd " + Env("QVO_TEST_PG_PASSWORD");
    }
    RunCommand(qvoctl + " init " + home_ + driver_args + " --admin admin:secret1");
    RunCommand(qvoctl + " user add " + home_ + " --login user --password userpw --name Plain");
    ASSERT_TRUE(fs::exists(home_ + "/qvo.exe"));
  }

  CgiAnswer Get(const std::string& query, const std::string& cookies = "") {
    auto env = CgiEnv("GET", cookies);
    env["QUERY_STRING"] = query;
    return RunCgi(home_ + "/qvo.exe", env, "");
  }

  // A post from the page of `headers` (the login page of this server unless told).
  CgiAnswer Post(const std::string& body, const std::string& cookies = "",
                 const std::map<std::string, std::string>& headers = kOwnOrigin) {
    auto env = CgiEnv("POST", cookies);
    env.insert(headers.begin(), headers.end());
    env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
    env["CONTENT_LENGTH"] = std::to_string(body.size());
    return RunCgi(home_ + "/qvo.exe", env, body);
  }

  std::map<std::string, std::string> CgiEnv(const std::string& method, const std::string& cookies) {
    std::map<std::string, std::string> env = {
        {"REQUEST_METHOD", method},     {"SCRIPT_FILENAME", home_ + "/qvo.exe"},
        {"SCRIPT_NAME", "/qvo.exe"},    {"SERVER_SOFTWARE", "lighttpd"},
        {"SERVER_NAME", "127.0.0.1"},   {"SERVER_PORT", "8080"},
        {"HTTP_HOST", "127.0.0.1:8080"}};
    if (!cookies.empty()) env["HTTP_COOKIE"] = cookies;
    return env;
  }

  // Logs in and gives the "qvosessin" cookie pair.
  std::string LogIn(const std::string& login, const std::string& password) {
    CgiAnswer answer = Post("loginid=" + login + "&password=" + password + "&s_login=x");
    EXPECT_TRUE(answer.Has("Location: qvo.exe")) << answer.headers << answer.body;
    return "qvosessin=" + SetCookie(answer, "qvosessin");
  }

  // The catalogue text of a status, in Shift_JIS as the pages carry it.
  std::string Message(int code) const {
    const std::string catalogue = qvotest::ReadFile(home_ + "/qvolocal.jp/message");
    const std::string key = "\n" + std::to_string(code) + "=";
    const size_t at = catalogue.find(key);
    if (at == std::string::npos) return "(no message " + std::to_string(code) + ")";
    const size_t text = catalogue.find(',', at) + 1;
    return catalogue.substr(text, catalogue.find('\n', text) - text);
  }

  // Runs a statement on the installation's database.
  void Sql(const std::string& statement) {
    if (database_.empty()) {
      std::string command =
          "sqlite3 " + home_ + "/qvodata/qvocdb.sqlite \"" + statement + "\" >/dev/null";
      ASSERT_EQ(system(command.c_str()), 0) << statement;
    } else {
      ASSERT_EQ(Psql(statement, database_), 0) << statement;
    }
  }

  std::map<std::string, std::string> Sessions() { return FilesBelow(home_ + "/qvodata/session"); }

  void TearDown() override {
    if (!database_.empty()) {
      EXPECT_EQ(Psql("DROP DATABASE " + database_), 0);
    }
  }

  qvotest::TempDir dir_;
  std::string home_;
  std::string database_;
};

TEST_P(QvoLoginTest, GetShowsTheLoginForm) {
  CgiAnswer answer = Get("");
  EXPECT_TRUE(answer.Has("Content-Type: text/html; charset=Shift_JIS")) << answer.headers;
  for (const char* field : {"NAME=\"loginid\"", "NAME=\"password\"", "NAME=\"remember\"",
                            "NAME=\"s_login\"", "ACTION=\"qvo.exe\""}) {
    EXPECT_TRUE(answer.Has(field)) << field << "\n" << answer.body;
  }
  EXPECT_FALSE(answer.Has("Set-Cookie"));
}

TEST_P(QvoLoginTest, GoodLoginCreatesASessionAndRedirects) {
  CgiAnswer answer = Post("loginid=ADMIN&password=secret1&s_login=x");
  EXPECT_TRUE(answer.Has("Status: 302")) << answer.headers;
  EXPECT_TRUE(answer.Has("Location: qvo.exe")) << answer.headers;
  std::string cookie = SetCookie(answer, "qvosessin");
  ASSERT_NE(cookie, "(none)") << answer.headers;
  EXPECT_TRUE(answer.Has("qvosessin=" + cookie + "; HttpOnly; SameSite=Strict; Path=/\n"));
  EXPECT_FALSE(answer.Has("Set-Cookie: User="));  // no remembered login unless asked
  auto sessions = Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_NE(sessions.begin()->second.find("userid="), std::string::npos);

  // The system administrator sees every administration page, inside qvocdb.exe's frame set.
  CgiAnswer top = Get("", "qvosessin=" + cookie);
  EXPECT_TRUE(top.Has("HREF=\"qvocdb.exe\"")) << top.body;
  for (const char* link : {"pg=sysrmenu", "qvocdb.exe?frmmain=pg%3Dcdbsystbllist%26init%3D1",
                           "qvocdb.exe?frmmain=pg%3Dcdbsysdispset%26init%3D1"}) {
    EXPECT_TRUE(top.Has(link)) << link << "\n" << top.body;
  }
  CgiAnswer menu = Get("pg=sysrmenu", "qvosessin=" + cookie);
  EXPECT_TRUE(menu.Has("qvocdb.exe?frmmain=pg%3Dcdbsystbllist%26init%3D1")) << menu.body;
  EXPECT_TRUE(menu.Has("qvocdb.exe?frmmain=pg%3Dcdbsysdispset%26init%3D1")) << menu.body;
  CgiAnswer unknown = Get("pg=nosuchpage", "qvosessin=" + cookie);
  EXPECT_TRUE(unknown.Has(Message(-10110))) << unknown.body;
  EXPECT_FALSE(unknown.Has("error [")) << unknown.body;
}

TEST_P(QvoLoginTest, CookiesAreSecureOverHttps) {
  auto env = CgiEnv("POST", "");
  const std::string body = "loginid=admin&password=secret1&remember=1&s_login=x";
  env["HTTPS"] = "on";
  env["HTTP_ORIGIN"] = "https://127.0.0.1:8080";
  env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
  env["CONTENT_LENGTH"] = std::to_string(body.size());
  CgiAnswer answer = RunCgi(home_ + "/qvo.exe", env, body);
  const std::string attributes = "; HttpOnly; SameSite=Strict; Path=/; Secure\n";
  EXPECT_TRUE(answer.Has("qvosessin=" + SetCookie(answer, "qvosessin") + attributes))
      << answer.headers;
  EXPECT_TRUE(answer.Has("User=" + SetCookie(answer, "User") + "; Max-Age=2592000" + attributes))
      << answer.headers;
}

TEST_P(QvoLoginTest, RefusedLoginsAnswerAlike) {
  struct Case {
    const char* body;
    int message;
  };
  const Case cases[] = {
      {"loginid=admin&password=wrong&s_login=x", -10146},
      {"loginid=nobody&password=wrong&s_login=x", -10146},
      {"loginid=a%27b&password=wrong&s_login=x", -10146},
      {"loginid=a%2Fb&password=wrong&s_login=x", -10146},
      {"loginid=admin&password=&s_login=x", -10146},
      {"loginid=&password=secret1&s_login=x", -10145},
      {"s_login=x", -10145},
  };
  std::string refused_page;
  for (const Case& c : cases) {
    CgiAnswer answer = Post(c.body);
    EXPECT_FALSE(answer.Has("Set-Cookie")) << c.body;
    EXPECT_TRUE(answer.Has(Message(c.message))) << c.body << "\n" << answer.body;
    EXPECT_TRUE(answer.Has("NAME=\"password\"")) << c.body;
    // Apart from the login id written back, an unknown id reads as a wrong password.
    if (c.message == -10146) {
      std::string page = answer.body;
      size_t at = page.find("VALUE=\"");
      page.erase(at, page.find('"', at + 7) - at);
      if (refused_page.empty()) refused_page = page;
      EXPECT_EQ(page, refused_page) << c.body;
    }
  }
  EXPECT_TRUE(Sessions().empty());
}

// A login post from another site's page (login CSRF) is refused even with the right password.
TEST_P(QvoLoginTest, CrossSiteLoginPostsAreRefused) {
  struct Case {
    const char* label;
    std::map<std::string, std::string> headers;
  };
  const Case cases[] = {
      {"foreign origin", {{"HTTP_ORIGIN", "http://evil.example"}}},
      {"null origin", {{"HTTP_ORIGIN", "null"}, {"HTTP_REFERER", "http://127.0.0.1:8080/"}}},
      {"no origin, foreign referer", {{"HTTP_REFERER", "http://evil.example/login.html"}}},
      {"neither", {}},
  };
  for (const Case& c : cases) {
    CgiAnswer answer = Post("loginid=admin&password=secret1&s_login=x", "", c.headers);
    EXPECT_FALSE(answer.Has("Set-Cookie")) << c.label;
    EXPECT_TRUE(answer.Has(Message(-10147))) << c.label << "\n" << answer.body;
    EXPECT_TRUE(answer.Has("NAME=\"password\"")) << c.label;
  }
  EXPECT_TRUE(Sessions().empty());
  const std::map<std::string, std::string> own_referer = {
      {"HTTP_REFERER", "http://127.0.0.1:8080/qvo.exe"}};
  EXPECT_TRUE(
      Post("loginid=admin&password=secret1&s_login=x", "", own_referer).Has("Location: qvo.exe"));
}

// Five failed logins lock the login id, known or not, for five minutes: the sixth attempt is
// refused even with the right password. Time passes by ageing the failure records.
TEST_P(QvoLoginTest, FailedLoginsLockTheLoginId) {
  const std::string folder = home_ + "/qvodata/loginfail";
  for (const char* login : {"user", "nobody"}) {
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(
          Post(std::string("loginid=") + login + "&password=wrong&s_login=x").Has(Message(-10146)))
          << login << " " << i;
    }
  }
  for (const char* login : {"user", "nobody"}) {
    CgiAnswer answer = Post(std::string("loginid=") + login + "&password=userpw&s_login=x");
    EXPECT_TRUE(answer.Has(Message(-10148))) << login << "\n" << answer.body;
    EXPECT_FALSE(answer.Has("Set-Cookie")) << login;
  }
  EXPECT_TRUE(Post("loginid=admin&password=secret1&s_login=x").Has("Location: qvo.exe"));

  // Six minutes later the right password is taken and the failures are forgotten.
  const std::string six_minutes_ago = std::to_string(time(nullptr) - 360);
  for (const auto& [path, content] : FilesBelow(folder)) {
    std::string aged;
    for (size_t at = 0; (at = content.find("failure=", at)) != std::string::npos; ++at) {
      aged += "failure=" + six_minutes_ago + "\n";
    }
    qvotest::WriteFile(path, aged);
  }
  ASSERT_EQ(FilesBelow(folder).size(), 2u);
  EXPECT_TRUE(Post("loginid=USER&password=userpw&s_login=x").Has("Location: qvo.exe"));
  EXPECT_EQ(FilesBelow(folder).size(), 1u);  // only nobody's failures are left
}

TEST_P(QvoLoginTest, SuccessClearsTheFailures) {
  for (int i = 0; i < 4; ++i) Post("loginid=user&password=wrong&s_login=x");
  EXPECT_EQ(FilesBelow(home_ + "/qvodata/loginfail").size(), 1u);
  LogIn("user", "userpw");
  EXPECT_TRUE(FilesBelow(home_ + "/qvodata/loginfail").empty());
  for (int i = 0; i < 4; ++i) Post("loginid=user&password=wrong&s_login=x");
  EXPECT_TRUE(Post("loginid=user&password=userpw&s_login=x").Has("Location: qvo.exe"));
}

TEST_P(QvoLoginTest, RememberedLoginKeepsNoPasswordAndLogsInAgain) {
  CgiAnswer answer = Post("loginid=admin&password=secret1&remember=1&s_login=x");
  std::string user = SetCookie(answer, "User");
  ASSERT_EQ(user.size(), 64u) << answer.headers;
  EXPECT_NE(user, SetCookie(answer, "qvosessin"));
  EXPECT_TRUE(answer.Has("Set-Cookie: User=" + user + "; Max-Age=2592000; HttpOnly"));
  auto files = FilesBelow(home_ + "/data/user");
  ASSERT_EQ(files.size(), 1u);  // the remembered-login record, named by the token's digest
  for (const auto& [path, content] : files) {
    EXPECT_EQ(path.find(user), std::string::npos) << path;
    EXPECT_EQ(content.find("secret1"), std::string::npos) << path;
    EXPECT_EQ(content.rfind("UserID=", 0), 0u) << path << ": " << content;
  }

  // Without a session the "User" cookie alone leads to the top page.
  EXPECT_TRUE(Get("", "User=" + user).Has("HREF=\"qvocdb.exe\""));

  CgiAnswer out =
      Get("cmd=logout", "qvosessin=" + SetCookie(answer, "qvosessin") + "; User=" + user);
  EXPECT_TRUE(out.Has("Set-Cookie: User=; Max-Age=0; HttpOnly; SameSite=Strict; Path=/"));
  EXPECT_TRUE(FilesBelow(home_ + "/data/user").empty());
  EXPECT_TRUE(Sessions().empty());
  EXPECT_TRUE(Get("", "User=" + user).Has("NAME=\"loginid\""));
}

// The remembered login belongs to the user row, ends after 30 days, and cannot be guessed.
TEST_P(QvoLoginTest, RememberedLoginRefusals) {
  std::string user = SetCookie(Post("loginid=user&password=userpw&remember=1&s_login=x"), "User");
  ASSERT_EQ(user.size(), 64u);
  // The login id goes to someone else: the cookie still means the user it was given to.
  Sql("UPDATE QUVO_TBL000000000011 SET COL000000006='renamed' WHERE COL000000006='user'");
  RunCommand(std::string(QVOCTL_PATH) + " user add " + home_ +
             " --login user --password other --name Newcomer");
  CgiAnswer top = Get("", "User=" + user);
  EXPECT_TRUE(top.Has("Plain")) << top.body;
  EXPECT_FALSE(top.Has("Newcomer")) << top.body;

  std::string forged = user;
  forged[10] = forged[10] == 'a' ? 'b' : 'a';
  for (const std::string& cookie : {forged, std::string(64, '0'), user.substr(0, 63)}) {
    EXPECT_TRUE(Get("", "User=" + cookie).Has("NAME=\"loginid\"")) << cookie;
  }
  // Expired: the record's end lies in the past.
  for (const auto& [path, content] : FilesBelow(home_ + "/data/user/remember")) {
    qvotest::WriteFile(path, content.substr(0, content.find("Expires=")) +
                                 "Expires=" + std::to_string(time(nullptr) - 1) + "\n");
  }
  EXPECT_TRUE(Get("", "User=" + user).Has("NAME=\"loginid\""));
}

// A session ends when unused for the idle time (8 hours) or 7 days after its login.
TEST_P(QvoLoginTest, SessionEndsWhenIdleOrOld) {
  struct Case {
    const char* label;
    time_t age;
    time_t unused;
    bool live;
  };
  const Case cases[] = {
      {"in use", 3600, 60, true},
      {"unused for 8 hours", 9 * 3600, 8 * 3600, false},
      {"7 days old", 7 * 24 * 3600, 60, false},
  };
  for (const Case& c : cases) {
    std::string cookie = LogIn("user", "userpw");
    AgeSessions(home_ + "/qvodata/session", c.age, c.unused);
    EXPECT_EQ(Get("", cookie).Has("Plain"), c.live) << c.label;
    EXPECT_EQ(Sessions().size(), c.live ? 1u : 0u) << c.label;
    Get("cmd=logout", cookie);
  }
}

TEST_P(QvoLoginTest, LogoutDeletesTheSessionAndClearsTheCookies) {
  std::string cookie = LogIn("admin", "secret1");
  ASSERT_EQ(Sessions().size(), 1u);
  CgiAnswer answer = Get("cmd=logout", cookie);
  EXPECT_TRUE(answer.Has("Status: 302")) << answer.headers;
  EXPECT_TRUE(answer.Has("Location: qvo.exe"));
  EXPECT_TRUE(answer.Has("Set-Cookie: qvosessin=; Max-Age=0; HttpOnly; SameSite=Strict; Path=/"));
  EXPECT_TRUE(answer.Has("Set-Cookie: User=; Max-Age=0;"));
  EXPECT_TRUE(Sessions().empty());
  EXPECT_TRUE(Get("", cookie).Has("NAME=\"loginid\""));  // the old cookie no longer works
}

TEST_P(QvoLoginTest, OrdinaryUserHasNoSystemMenu) {
  std::string cookie = LogIn("user", "userpw");
  CgiAnswer top = Get("", cookie);
  EXPECT_TRUE(top.Has("Plain")) << top.body;
  for (const char* link : {"pg=sysrmenu", "cdbsystbllist", "cdbsysdispset"}) {
    EXPECT_FALSE(top.Has(link)) << link << "\n" << top.body;
  }
  CgiAnswer menu = Get("pg=sysrmenu", cookie);
  EXPECT_TRUE(menu.Has(Message(-20025))) << menu.body;
  EXPECT_FALSE(menu.Has("error [")) << menu.body;
  EXPECT_TRUE(menu.Has("Content-Type: text/html")) << menu.headers;
}

// A table administrator (level 1) is not shown the display settings he may not open.
TEST_P(QvoLoginTest, TableAdministratorSeesNoDisplaySettings) {
  RunCommand(std::string(QVOCTL_PATH) + " user add " + home_ +
             " --login tadmin --password tpw --name Tables --level 1");
  std::string cookie = LogIn("tadmin", "tpw");
  for (const std::string& query : {std::string(""), std::string("pg=sysrmenu")}) {
    CgiAnswer page = Get(query, cookie);
    EXPECT_TRUE(page.Has("frmmain=pg%3Dcdbsystbllist")) << query << "\n" << page.body;
    EXPECT_FALSE(page.Has("cdbsysdispset")) << query << "\n" << page.body;
  }
}

TEST_P(QvoLoginTest, BadCookiesAndParametersGiveTheLoginPage) {
  std::string traversal;
  ASSERT_EQ(QVOPwd::Scramble("../../etc", &traversal), 0);
  std::string encoded;
  for (unsigned char c : traversal) {
    char hex[4];
    snprintf(hex, sizeof hex, "%%%02X", c);
    encoded += hex;
  }
  const std::string cases[] = {
      "qvosessin=" + std::string(800, 'Z'),
      "qvosessin=" + encoded,
      "User=" + encoded,
      "qvosessin=%00%FF; User=" + std::string(800, '%'),
  };
  for (const std::string& cookie : cases) {
    CgiAnswer answer = Get("", cookie);
    EXPECT_TRUE(answer.Has("NAME=\"loginid\"")) << cookie << "\n" << answer.body;
    EXPECT_TRUE(Get("cmd=logout", cookie).Has("Status: 302")) << cookie;
  }
  EXPECT_TRUE(Get("cmd=" + std::string(5000, 'x')).Has("NAME=\"loginid\""));
}

INSTANTIATE_TEST_SUITE_P(Backends, QvoLoginTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
