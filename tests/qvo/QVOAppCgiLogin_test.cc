#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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

// The catalogue's message for a refused login (-10052) and an empty field (-10000), in
// Shift_JIS as the page carries them.
const char kWrongPassword[] = "\x83p\x83X\x83\x8f\x81[\x83h\x82\xaa\x90\xb3\x82\xb5\x82\xad";
const char kMissingValue[] = "\x8ew\x92\xe8\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xc8\x82\xa2";

std::string Env(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? "" : value;
}

// psql on the maintenance database of the test server.
int Psql(const std::string& sql) {
  std::string command = "psql -q -h " + Env("QVO_TEST_PG_SOCKET") + " -p " +
                        Env("QVO_TEST_PG_PORT") + " -U postgres -d postgres -c '" + sql + "'";
  return system(command.c_str());
}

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

  CgiAnswer Post(const std::string& body, const std::string& cookies = "") {
    auto env = CgiEnv("POST", cookies);
    env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
    env["CONTENT_LENGTH"] = std::to_string(body.size());
    return RunCgi(home_ + "/qvo.exe", env, body);
  }

  std::map<std::string, std::string> CgiEnv(const std::string& method, const std::string& cookies) {
    std::map<std::string, std::string> env = {{"REQUEST_METHOD", method},
                                              {"SCRIPT_FILENAME", home_ + "/qvo.exe"},
                                              {"SCRIPT_NAME", "/qvo.exe"},
                                              {"SERVER_SOFTWARE", "lighttpd"}};
    if (!cookies.empty()) env["HTTP_COOKIE"] = cookies;
    return env;
  }

  // Logs in and gives the "qvosessin" cookie pair.
  std::string LogIn(const std::string& login, const std::string& password) {
    CgiAnswer answer = Post("loginid=" + login + "&password=" + password + "&s_login=x");
    EXPECT_TRUE(answer.Has("Location: qvo.exe")) << answer.headers << answer.body;
    return "qvosessin=" + SetCookie(answer, "qvosessin");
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
  EXPECT_TRUE(answer.Has("qvosessin=" + cookie + "; HttpOnly; SameSite=Strict; Path=/"));
  EXPECT_FALSE(answer.Has("Set-Cookie: User="));  // no remembered login unless asked
  auto sessions = Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_NE(sessions.begin()->second.find("userid="), std::string::npos);

  CgiAnswer top = Get("", "qvosessin=" + cookie);
  EXPECT_TRUE(top.Has("HREF=\"qvocdb.exe\"")) << top.body;
  EXPECT_TRUE(top.Has("pg=sysrmenu")) << top.body;  // the administrator's link
  CgiAnswer menu = Get("pg=sysrmenu", "qvosessin=" + cookie);
  EXPECT_TRUE(menu.Has("qvocdb.exe?pg=cdbsystbllist")) << menu.body;
  EXPECT_TRUE(menu.Has("qvocdb.exe?pg=cdbsysdispset")) << menu.body;
  EXPECT_TRUE(Get("pg=nosuchpage", "qvosessin=" + cookie).Has("error [-10110]"));
}

TEST_P(QvoLoginTest, RefusedLoginsAnswerAlike) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {"loginid=admin&password=wrong&s_login=x", kWrongPassword},
      {"loginid=nobody&password=wrong&s_login=x", kWrongPassword},
      {"loginid=a%27b&password=wrong&s_login=x", kWrongPassword},
      {"loginid=a%2Fb&password=wrong&s_login=x", kWrongPassword},
      {"loginid=admin&password=&s_login=x", kMissingValue},
      {"loginid=&password=secret1&s_login=x", kMissingValue},
      {"s_login=x", kMissingValue},
  };
  std::string wrong_page;
  for (const Case& c : cases) {
    CgiAnswer answer = Post(c.body);
    EXPECT_FALSE(answer.Has("Set-Cookie")) << c.body;
    EXPECT_TRUE(answer.Has(c.message)) << c.body << "\n" << answer.body;
    EXPECT_TRUE(answer.Has("NAME=\"password\"")) << c.body;
    // Apart from the login id written back, an unknown id reads as a wrong password.
    if (c.message == kWrongPassword) {
      std::string page = answer.body;
      size_t at = page.find("VALUE=\"");
      page.erase(at, page.find('"', at + 7) - at);
      if (wrong_page.empty()) wrong_page = page;
      EXPECT_EQ(page, wrong_page) << c.body;
    }
  }
  EXPECT_TRUE(Sessions().empty());
}

TEST_P(QvoLoginTest, RememberedLoginKeepsNoPasswordAndLogsInAgain) {
  CgiAnswer answer = Post("loginid=admin&password=secret1&remember=1&s_login=x");
  std::string user = SetCookie(answer, "User");
  ASSERT_NE(user, "(none)") << answer.headers;
  EXPECT_TRUE(answer.Has("Set-Cookie: User=" + user + "; Max-Age="));
  EXPECT_TRUE(answer.Has("; HttpOnly; SameSite=Strict; Path=/\nSet-Cookie: User="));
  auto files = FilesBelow(home_ + "/data/user");
  ASSERT_EQ(files.size(), 2u);  // the remembered-login file and the user info file
  for (const auto& [path, content] : files) {
    EXPECT_EQ(content.find("secret1"), std::string::npos) << path;
    EXPECT_EQ(content.rfind("UserID=", 0), 0u) << path << ": " << content;
  }

  // Without a session the "User" cookie alone leads to the top page.
  EXPECT_TRUE(Get("", "User=" + user).Has("HREF=\"qvocdb.exe\""));

  CgiAnswer out =
      Get("cmd=logout", "qvosessin=" + SetCookie(answer, "qvosessin") + "; User=" + user);
  EXPECT_TRUE(out.Has("Set-Cookie: User=; Max-Age=0; HttpOnly; SameSite=Strict; Path=/"));
  EXPECT_EQ(FilesBelow(home_ + "/data/user/session").size(), 0u);
  EXPECT_TRUE(Get("", "User=" + user).Has("NAME=\"loginid\""));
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
  EXPECT_FALSE(top.Has("pg=sysrmenu")) << top.body;
  EXPECT_TRUE(Get("pg=sysrmenu", cookie).Has("error [-20025]"));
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
