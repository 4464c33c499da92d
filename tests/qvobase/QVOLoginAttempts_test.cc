#include "qvobase/QVOLoginAttempts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestSettings.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"

namespace {

namespace fs = std::filesystem;

constexpr time_t kStart = 1765000000;
constexpr time_t kWindow = QVOLoginAttempts::kWindowSeconds;
constexpr time_t kLock = QVOLoginAttempts::kLockSeconds;

class QVOLoginAttemptsTest : public testing::Test {
 protected:
  // Begin for `login_id` at `time` (and Succeeded when it was 0 and `success` is set).
  int Attempt(const char* login_id, time_t time, bool success = false) {
    QVOLoginAttempts attempts;
    int rc = attempts.Begin(login_id, time);
    if (rc == kNUOk && success) rc = attempts.Succeeded();
    return rc;
  }
  // Fails `count` times at `time`.
  void Fail(const char* login_id, int count, time_t time) {
    for (int i = 0; i < count; ++i) ASSERT_EQ(Attempt(login_id, time), kNUOk) << i;
  }
  std::vector<std::string> Records() const {
    std::vector<std::string> names;
    if (!fs::exists(folder_)) return names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().extension() != ".lk") names.push_back(entry.path().filename());
    }
    return names;
  }

  qvotest::TempDir dir_;
  qvotest::TestSettings settings_{dir_.path() + "/"};
  std::string folder_ = dir_.File("loginfail");
};

TEST_F(QVOLoginAttemptsTest, FiveFailuresLockTheIdForFiveMinutes) {
  Fail("admin", 5, kStart);
  // Refused before the password is looked at, and the refusals do not prolong the lock.
  EXPECT_EQ(Attempt("admin", kStart + 1, true), kQVOErrLoginLocked);
  EXPECT_EQ(Attempt("admin", kStart + kLock - 1), kQVOErrLoginLocked);
  EXPECT_EQ(Attempt("ADMIN", kStart + kLock - 1), kQVOErrLoginLocked);  // one id, any case
  EXPECT_EQ(Attempt("other", kStart + 1), kNUOk);
  // After the lock one attempt is allowed; failing it locks again at once.
  EXPECT_EQ(Attempt("admin", kStart + kLock), kNUOk);
  EXPECT_EQ(Attempt("admin", kStart + kLock + 1), kQVOErrLoginLocked);
  EXPECT_EQ(Attempt("admin", kStart + 2 * kLock, true), kNUOk);
  // The success forgot every failure: five more are allowed.
  Fail("admin", 4, kStart + 2 * kLock);
  EXPECT_EQ(Attempt("admin", kStart + 2 * kLock), kNUOk);
  EXPECT_EQ(Attempt("admin", kStart + 2 * kLock), kQVOErrLoginLocked);
}

TEST_F(QVOLoginAttemptsTest, OnlyFailuresWithinFifteenMinutesCount) {
  struct Case {
    const char* label;
    std::vector<time_t> failures;  // seconds after kStart
    time_t attempt;
    int expected;
  };
  const Case cases[] = {
      {"four failures", {0, 1, 2, 3}, 4, kNUOk},
      {"five within the window", {1, 200, 400, 600, 800}, kWindow, kQVOErrLoginLocked},
      {"the first left the window", {0, 200, 400, 600, 800}, kWindow, kNUOk},
      {"spread over an hour", {0, 900, 1800, 2700, 3600}, 3601, kNUOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string id = c.label;
    for (time_t failure : c.failures) ASSERT_EQ(Attempt(id.c_str(), kStart + failure), kNUOk);
    EXPECT_EQ(Attempt(id.c_str(), kStart + c.attempt), c.expected);
  }
}

TEST_F(QVOLoginAttemptsTest, RecordsAreNamedByDigestAndPurged) {
  Fail("../../etc/passwd", 1, kStart);
  Fail(std::string(5000, 'x').c_str(), 1, kStart);
  Fail("", 1, kStart);
  std::vector<std::string> names = Records();
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& name : names) {
    EXPECT_EQ(name.size(), 64u) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
  }
  EXPECT_EQ(qvotest::ReadFile(folder_ + "/" + names[0]).rfind("failure=1765000000\n", 0), 0u);

  // Records last written before the window go with the next failure of any id.
  for (const std::string& name : names) {
    const std::string path = folder_ + "/" + name;
    const struct timespec old[2] = {{kStart - kWindow, 0}, {kStart - kWindow, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  }
  const struct timespec recent[2] = {{kStart - 60, 0}, {kStart - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (folder_ + "/" + names[1]).c_str(), recent, 0), 0);
  Fail("someone", 1, kStart);
  EXPECT_EQ(Records().size(), 2u);  // the recent one and the new one
  EXPECT_TRUE(fs::exists(folder_ + "/" + names[1]));
}

TEST_F(QVOLoginAttemptsTest, FailuresSurviveAndClearOnSuccess) {
  Fail("sato", 3, kStart);
  EXPECT_EQ(Attempt("sato", kStart, true), kNUOk);
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(QVOLoginAttempts().Succeeded(), kQVOErrLoginRecord);  // no Begin, no record
}

TEST_F(QVOLoginAttemptsTest, UnusableFolderFailsClosed) {
  qvotest::WriteFile(folder_, "not a folder");
  EXPECT_EQ(Attempt("admin", kStart), kQVOErrLoginRecord);
  QVOSettings::SetCurrent(nullptr);
  EXPECT_EQ(Attempt("admin", kStart), kQVOErrLoginRecord);
}

}  // namespace
