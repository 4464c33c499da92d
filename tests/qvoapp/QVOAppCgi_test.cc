/*
 * Tests the free functions and base operations of the CGI frame. CheckPageAccessFor decides from a
 * page name and an administrator level whether a system page may be shown. ScriptUrl builds a link
 * from a base and a query, adding the script's directory only for certain SERVER_SOFTWARE values.
 * GetHomeDir takes the home directory and program name from SCRIPT_FILENAME or argv[0].
 * RedirectToLogin writes a redirect only when no page name is set. ScopedEnv sets each environment
 * variable for one case and puts the old value back afterwards.
 */
#include "qvoappcgi/QVOAppCgi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qvoapp/QVOAppStatus.h"
#include "qvobase/QVOStatus.h"

namespace {

TEST(QVOAppCgiTest, SystemPagesNeedTheirAdministratorLevel) {
  struct Case {
    const char* page;
    const char* level;
    int status;
  };
  // Only names that begin with a system prefix are checked. Levels "1" and "2" are the only ones
  // accepted, and a few exact names want "2". When level "1" is refused, telsyscolset answers
  // kAppErrAdministrator while the other names answer kAppErrFullAdmin. A name with extra
  // characters, such as "telsyscolsetx", is not held to the stricter level.
  const Case cases[] = {
      {"cdbdatalist", "", 0},
      {"", "", 0},
      {"xcdbsysdel", "", 0},  // the prefix test is at the start only
      {"cdbsystbllist", "", kAppErrAdministrator},
      {"cdbsystbllist", "0", kAppErrAdministrator},
      {"cdbsystbllist", "3", kAppErrAdministrator},
      {"cdbsystbllist", "1", 0},
      {"cdbsystbllist", "2", 0},
      {"cdbsysdispset", "1", kAppErrFullAdmin},
      {"cdbsysdispset", "2", 0},
      {"cdbsysdispset", "", kAppErrAdministrator},
      {"cdbsysdel", "1", kAppErrFullAdmin},
      {"emlsysfoo", "1", 0},
      {"telsyscolset", "1", kAppErrAdministrator},
      {"telsyscolset", "2", 0},
      {"telsyscolsetx", "1", 0},
      {"dmlsysselacc", "1", kAppErrAdministrator},
      {"dmlsysexport", "1", kAppErrFullAdmin},
      {"dmlsysexportx", "2", 0},
      {"csmsyslist", "1", kAppErrAdministrator},
      {"csmsyslist", "2", 0},
      {"csmsysgroupedit", "1", 0},
      {"csmsysgroupdispset", "1", kAppErrFullAdmin},
      {"cdbsys", nullptr, kAppErrAdministrator},
      {nullptr, "", 0},
  };
  for (const Case& c : cases) {
    // The label prints "(null)" for a null page or level, since a null char pointer cannot be
    // streamed.
    EXPECT_EQ(CheckPageAccessFor(c.page, c.level), c.status)
        << (c.page != nullptr ? c.page : "(null)") << " level " << (c.level ? c.level : "(null)");
  }
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  // Records whether the variable existed and its old text before changing it. A null value unsets
  // the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Puts back the old value, or unsets a variable that did not exist before.
  ~ScopedEnv() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  // A copy would restore the variable twice, and the second time with a stale value.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  // Distinguishes a variable that was unset from one that was set to an empty string.
  bool had_ = false;
};

TEST(QVOAppCgiTest, ScriptUrlKeepsTheScriptDirectoryOnlyForSomeServers) {
  struct Case {
    const char* server;
    const char* script;
    const char* base;
    const char* query;
    const char* url;
  };
  // The directory of SCRIPT_NAME, trailing slash included, is kept only for the
  // Netscape-Enterprise, Oracle-Application-Server and iPlanet values. For example, "/a/b/x.exe"
  // with base "qvo.exe" and query "cmd=1" gives "/a/b/" + "qvo.exe" + "&cmd=1". The query is added
  // after "?" when the base is empty, straight after a trailing "?", and after "&" otherwise. A
  // null query leaves the base unchanged.
  const Case cases[] = {
      {nullptr, "/cgi/qvocdb.exe", "qvo.exe?", nullptr, "qvo.exe?"},
      {"lighttpd/1.4", "/cgi/qvocdb.exe", "qvo.exe?", nullptr, "qvo.exe?"},
      {"Netscape-Enterprise/6.0", "/cgi/qvocdb.exe", "qvo.exe?", nullptr, "/cgi/qvo.exe?"},
      {"Netscape-FastTrack", "/cgi/qvocdb.exe", "qvo.exe?", nullptr, "qvo.exe?"},
      {"Oracle-Application-Server Web", "/a/b/x.exe", "qvo.exe", "cmd=1", "/a/b/qvo.exe&cmd=1"},
      {"Oracle HTTP", "/a/b/x.exe", "qvo.exe", "cmd=1", "qvo.exe&cmd=1"},
      {"iPlanet-WebServer", "/x.exe", "", "cmd=1", "/?cmd=1"},
      {"iPlanet-WebServer", "noslash", "qvo.exe?", "cmd=1", "qvo.exe?cmd=1"},
      {"iPlanet-WebServer", nullptr, "qvo.exe?", "cmd=1", "qvo.exe?cmd=1"},
      {nullptr, nullptr, "", "a=1", "?a=1"},
      {nullptr, nullptr, "qvo.exe?", "a=1", "qvo.exe?a=1"},
      {nullptr, nullptr, "qvo.exe?pg=x", "a=1", "qvo.exe?pg=x&a=1"},
      {nullptr, nullptr, "qvo.exe", nullptr, "qvo.exe"},
  };
  for (const Case& c : cases) {
    ScopedEnv server("SERVER_SOFTWARE", c.server);
    ScopedEnv script("SCRIPT_NAME", c.script);
    EXPECT_EQ(ScriptUrl(c.base, c.query), c.url)
        << (c.server ? c.server : "(unset)") << " " << (c.script ? c.script : "(unset)") << " "
        << c.base << " " << (c.query ? c.query : "(null)");
  }
  // The prefix is cut to 511 bytes.
  ScopedEnv server("SERVER_SOFTWARE", "iPlanet");
  // The directory here is "/", 600 'd' and "/", which is 602 bytes. Only the first 511 are kept,
  // so the URL starts with "/" and 510 'd'. The bare server value "iPlanet" is enough to keep the
  // directory.
  const std::string long_script = "/" + std::string(600, 'd') + "/x.exe";
  ScopedEnv script("SCRIPT_NAME", long_script.c_str());
  EXPECT_EQ(ScriptUrl("qvo.exe?", nullptr), long_script.substr(0, 511) + "qvo.exe?");
}

// A CGI application with nothing to do, for the frame's own operations.
class IdleApp : public QVOAppCgi {
 public:
  // Does nothing, so the tests reach the frame's own operations without running a page.
  int Main() override { return 0; }
  void Page(const char* name) { SetPageName(name); }
};

TEST(QVOAppCgiTest, HomeDirectoryComesFromTheScriptOrTheFirstArgument) {
  struct Case {
    const char* script_filename;
    const char* argv0;
    const char* home;
    const char* program;
    int argc;
    int buffer_size;
  };
  // The home directory is the part of the path before the last slash, and the program name is the
  // part after it. A path with no slash, or with its only slash at the start, gives ".". A buffer
  // size of 5 cuts "/srv/qvo" to its first 4 bytes, "/srv". SCRIPT_FILENAME is used first, and
  // argv[0] only when argc is 1.
  const Case cases[] = {
      {"/srv/qvo/qvocdb.exe", nullptr, "/srv/qvo", "qvocdb.exe", 0, 2048},
      {"qvocdb.exe", nullptr, ".", "qvocdb.exe", 0, 2048},
      {"/qvocdb.exe", nullptr, ".", "qvocdb.exe", 0, 2048},
      {"/srv/qvo/qvocdb.exe", nullptr, "/srv", "qvocdb.exe", 0, 5},
      {nullptr, nullptr, ".", "", 0, 2048},
      {nullptr, "/opt/x/prog", "/opt/x", "prog", 1, 2048},
      {nullptr, "prog", ".", "prog", 1, 2048},
  };
  for (const Case& c : cases) {
    ScopedEnv script("SCRIPT_FILENAME", c.script_filename);
    std::string arg0 = c.argv0 != nullptr ? c.argv0 : "";
    // argv ends in a null pointer as a real argument vector does. arg0 owns the bytes it points
    // to.
    char* argv[] = {arg0.data(), nullptr};
    IdleApp app;
    NUString home;
    EXPECT_EQ(app.GetHomeDir(c.argc, argv, &home, c.buffer_size), 0);
    EXPECT_STREQ(home.CStr(), c.home) << (c.script_filename ? c.script_filename : c.argv0);
    EXPECT_STREQ(app.GetProgramName().CStr(), c.program);
  }
  const std::string long_name = "/d/" + std::string(100, 'p');
  ScopedEnv script("SCRIPT_FILENAME", long_name.c_str());
  IdleApp app;
  NUString home;
  EXPECT_EQ(app.GetHomeDir(0, nullptr, &home, 2048), 0);
  // A 100-byte file name gives a program name cut to 62 bytes.
  EXPECT_EQ(std::string(app.GetProgramName().CStr()), std::string(62, 'p'));
}

TEST(QVOAppCgiTest, RedirectToLoginOnlyForTheTopFrame) {
  IdleApp app;
  // With SERVER_SOFTWARE unset, ScriptUrl adds no directory, so Location is the bare "qvo.exe?".
  ScopedEnv server("SERVER_SOFTWARE", nullptr);
  testing::internal::CaptureStdout();
  // With no page name set, the redirect header is written and the call answers 0.
  EXPECT_EQ(app.RedirectToLogin(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "X-Frame-Options: SAMEORIGIN\nX-Content-Type-Options: nosniff\n"
            "Status: 302 Moved Temporarily\nLocation: qvo.exe?\n\n");

  // An inner page cannot be redirected: the expired session becomes an error page.
  app.Page("cdbdatalist");
  testing::internal::CaptureStdout();
  // With an inner page set, nothing is written and kQVOErrNoUser is returned for the caller to
  // report.
  EXPECT_EQ(app.RedirectToLogin(), kQVOErrNoUser);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
