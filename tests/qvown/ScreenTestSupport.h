#ifndef QVO_TESTS_QVOWN_SCREENTESTSUPPORT_H_
#define QVO_TESTS_QVOWN_SCREENTESTSUPPORT_H_

#include <string>

#include "CgiTestSupport.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOioObjApp.h"

namespace qvotest {

// The log lines of the run's error detail turned back into text.
inline std::string LogText() {
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  const char* detail = settings != nullptr ? settings->GetErrorDetail() : "";
  std::string text;
  for (const char* p = detail; p[0] != '\0' && p[1] != '\0'; p += 2) {
    if (p[0] == '\r') continue;
    text.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
  }
  return text;
}

// A run of an installation's program for screen tests: the request is a GET of `query`,
// and the user is loaded by id instead of from a session cookie (an empty id: no user).
// Start runs Init and Open; the destructor ends the run (commit, nothing written) and
// releases the settings object.
class ScreenApp : public QVOAppCgi {
 public:
  ScreenApp(const std::string& home, const std::string& query, const std::string& user_id)
      : user_id_(user_id) {
    const std::string program = home + "/qvocdb.exe";
    env_.Set("SCRIPT_FILENAME", program.c_str());
    env_.Set("REQUEST_METHOD", "GET");
    env_.Set("QUERY_STRING", query.c_str());
    env_.Set("CONTENT_TYPE", nullptr);
    env_.Set("CONTENT_LENGTH", nullptr);
    env_.Set("HTTP_COOKIE", nullptr);
    env_.Set("HTTP_USER_AGENT", nullptr);
  }
  ~ScreenApp() override {
    if (opened_) static_cast<void>(End(0));
    Exit(0);
  }
  ScreenApp(const ScreenApp&) = delete;
  ScreenApp& operator=(const ScreenApp&) = delete;

  int Start() {
    int rc = Init(0, nullptr);
    if (rc == 0) rc = Open(0, nullptr);
    opened_ = rc == 0;
    return rc;
  }
  int Main() override { return 0; }
  int OpenSession(const NUString& /*session_user_id*/) override {
    if (user_id_.empty()) return 0;
    NUString id;
    const int rc = id.Assign(user_id_.c_str());
    return rc != 0 ? rc : LoadUser(id);
  }

 private:
  ScopedEnv env_;
  std::string user_id_;
  bool opened_ = false;
};

}  // namespace qvotest

#endif  // QVO_TESTS_QVOWN_SCREENTESTSUPPORT_H_
