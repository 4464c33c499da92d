/*
 * These tests cover remembered logins. QVOCreateRememberedLogin returns a 64-character lower-case
 * hex token, which differs on each call. It writes a record named by the token's SHA-256 hex under
 * data/user/remember in the loaded home, holding the user row id and the expiry but not the token.
 * QVOGetRememberedUserId takes cookie values, uses the first non-empty one and returns the user id
 * while the record is unexpired. QVODeleteRememberedLogin and QVOPurgeRememberedLogins remove
 * records. Every call needs current settings, so SetUp loads the QVOioObjApp configuration from a
 * temporary home and TearDown releases it.
 */
#include "qvobase/QVORememberedLogin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "nu/NUStatus.h"
#include "qvobase/QVODigest.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"

namespace {

namespace fs = std::filesystem;

// A fixed clock value keeps every expiry boundary exact and independent of the real time.
constexpr time_t kNow = 1765000000;

class QVORememberedLoginTest : public testing::Test {
 protected:
  void SetUp() override {
    QVOioObjApp* app = QVOioObjApp::Instance();
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(app->LoadConfiguration(home_.path().c_str()), kNUOk);
  }
  void TearDown() override { QVOioObjApp::Release(); }

  // This uses EXPECT rather than ASSERT, so on failure it still returns whatever token was
  // written, possibly empty, and the test carries on.
  std::string Create(const char* user_id, time_t now) {
    std::string token;
    EXPECT_EQ(QVOCreateRememberedLogin(user_id, now, &token), kNUOk);
    return token;
  }
  // The record file of a token.
  std::string RecordPath(const std::string& token) const {
    // Because the record is named by the digest, knowing the file name does not give the token;
    // the "the record's file name" case checks this.
    std::string name;
    EXPECT_EQ(QVOSha256Hex(token, &name), kNUOk);
    return home_.File("data/user/remember/" + name);
  }
  // The id is returned even on failure, so cases can require it to be empty alongside the expected
  // code.
  std::string UserOf(const std::vector<std::string>& values, time_t now, int expected) {
    NUString user_id;
    EXPECT_EQ(QVOGetRememberedUserId(values, now, &user_id), expected);
    return user_id.Str();
  }

  qvotest::TempDir home_;
};

TEST_F(QVORememberedLoginTest, TokenNamesTheUserRowUntilItExpires) {
  const std::string token = Create("000000000007", kNow);
  ASSERT_EQ(token.size(), 64u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(Create("000000000007", kNow), token);
  // The record keeps the user row's ID and the expiry, never the token.
  EXPECT_EQ(
      qvotest::ReadFile(RecordPath(token)),
      "UserID=000000000007\nExpires=" + std::to_string(kNow + kRememberedLoginSeconds) + "\n");

  // The empty first value is skipped and the token in the second value is used.
  EXPECT_EQ(UserOf({"", token}, kNow, kNUOk), "000000000007");
  EXPECT_EQ(UserOf({token}, kNow + kRememberedLoginSeconds - 1, kNUOk), "000000000007");
  // Expiry is exclusive. The token is still good one second before kNow + kRememberedLoginSeconds
  // and gone at exactly that time.
  EXPECT_EQ(UserOf({token}, kNow + kRememberedLoginSeconds, kQVOErrNoUser), "");

  EXPECT_EQ(QVODeleteRememberedLogin(token.c_str()), kNUOk);
  EXPECT_FALSE(fs::exists(RecordPath(token)));
  EXPECT_EQ(UserOf({token}, kNow, kQVOErrNoUser), "");
  // Deleting a token whose record is already gone still returns kNUOk.
  EXPECT_EQ(QVODeleteRememberedLogin(token.c_str()), kNUOk);  // nothing left to remove
}

TEST_F(QVORememberedLoginTest, ForgedTokensGiveNoUser) {
  const std::string token = Create("000000000007", kNow);
  std::string upper = token;
  // An upper-case copy of a valid token must not match, so the lookup only takes the lower-case
  // form that was issued.
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  std::string other = token;
  other[0] = other[0] == '0' ? '1' : '0';
  const std::string name = fs::path(RecordPath(token)).filename();
  const std::string forged_path = Create("000000000008", kNow);
  // The record is overwritten with a user id holding a path and a far expiry. Lookup must still
  // give no user.
  qvotest::WriteFile(RecordPath(forged_path), "UserID=../000000000007\nExpires=9999999999\n");
  const std::string no_expiry = Create("000000000008", kNow);
  qvotest::WriteFile(RecordPath(no_expiry), "UserID=000000000008\n");

  struct Case {
    const char* label;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"no cookie", {}},
      {"empty cookies", {"", ""}},
      {"one digit changed", {other}},
      {"upper case", {upper}},
      {"the record's file name", {name}},
      {"cut short", {token.substr(0, 63)}},
      {"a path", {"../../qvodata/app"}},
      {"first non-empty value wins", {other, token}},
      {"a user id with a path", {forged_path}},
      {"no expiry", {no_expiry}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(UserOf(c.values, kNow, kQVOErrNoUser), "");
  }
  std::string unused;
  // A user id that is not a plain name is refused, and the output token stays empty.
  EXPECT_EQ(QVOCreateRememberedLogin("../x", kNow, &unused), kQVOErrArgument);
  EXPECT_EQ(unused, "");
}

TEST_F(QVORememberedLoginTest, PurgeRemovesExpiredRecords) {
  // The old record expires exactly at kNow, so purging removes it. The live one expires one second
  // later and stays. A record whose expiry cannot be read is removed as well.
  const std::string old = Create("000000000001", kNow - kRememberedLoginSeconds);
  const std::string live = Create("000000000002", kNow - kRememberedLoginSeconds + 1);
  const std::string broken = Create("000000000003", kNow);
  qvotest::WriteFile(RecordPath(broken), "Expires=soon\n");
  EXPECT_EQ(QVOPurgeRememberedLogins(kNow), kNUOk);
  EXPECT_FALSE(fs::exists(RecordPath(old)));
  EXPECT_TRUE(fs::exists(RecordPath(live)));
  EXPECT_FALSE(fs::exists(RecordPath(broken)));

  // Once the singleton is released, both purge and create report kQVOErrNoSettings instead of
  // touching files.
  QVOioObjApp::Release();
  EXPECT_EQ(QVOPurgeRememberedLogins(kNow), kQVOErrNoSettings);
  std::string token;
  EXPECT_EQ(QVOCreateRememberedLogin("000000000001", kNow, &token), kQVOErrNoSettings);
}

}  // namespace
