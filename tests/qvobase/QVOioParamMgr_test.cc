/*
 * Checks where QVOioParamMgr and its page-id subclass store a request's parameters and when Init
 * clears related files. Each test builds an NUNVList from name/value pairs and passes it to Init
 * with a suffix. It then reads the store file back under the user's tmp directory. Init takes the
 * data dir and the user from the current settings, so the fixture's TestSettings must exist first.
 * One test clears them to see the failure.
 */
#include "qvobase/QVOioParamMgr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "TestSettings.h"
#include "nu/NUStatus.h"
#include "nu/NUioObjList.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioParamMgrPid.h"

namespace {

using Params = std::vector<std::pair<const char*, const char*>>;

bool Exists(const std::string& path) {
  struct stat status {};
  // stat succeeds for directories as well as files, so this also tests whether a directory exists.
  return stat(path.c_str(), &status) == 0;
}

class QVOioParamMgrTest : public testing::Test {
 protected:
  QVOioParamMgrTest() { settings_.SetUser("000000000007"); }

  static void Fill(NUNVList* request, const Params& params) {
    // Each AddString is checked, so a pair that cannot be added fails the test instead of silently
    // reaching Init.
    for (const auto& [name, value] : params) EXPECT_EQ(request->AddString(name, value), kNUOk);
  }
  int Init(QVOioParamMgr* store, const char* suffix, const Params& params) {
    NUNVList request;
    Fill(&request, params);
    return store->Init(request, suffix);
  }
  std::string Tmp(const std::string& name) const { return tmp_ + name; }

  qvotest::TempDir dir_;
  qvotest::TestSettings settings_{dir_.path() + "/"};
  // Must follow dir_, whose path it reads while initialising. Its user id matches the one set in
  // the constructor.
  std::string tmp_ = dir_.path() + "/user/000000000007/tmp/";
};

TEST_F(QVOioParamMgrTest, StoreFileLiesInTheUsersTempDirectory) {
  QVOioParamMgr store;
  ASSERT_EQ(Init(&store, "cdbdatalist", {{"sv_c_tid", "000000000001"}}), kNUOk);
  // Only the parameters are written, one name=value per line.
  EXPECT_EQ(qvotest::ReadFile(Tmp("tmpcdbdatalist")), "sv_c_tid=000000000001\n");

  QVOioParamMgr unnamed;
  // A null suffix leaves the file name as plain "tmp".
  ASSERT_EQ(Init(&unnamed, nullptr, {{"sv_x", "1"}}), kNUOk);
  EXPECT_EQ(qvotest::ReadFile(Tmp("tmp")), "sv_x=1\n");

  // With no user, the file goes to tmp directly under the data dir instead of a user directory.
  settings_.SetUser("");
  QVOioParamMgr anonymous;
  ASSERT_EQ(Init(&anonymous, "login", {{"sv_x", "2"}}), kNUOk);
  EXPECT_EQ(qvotest::ReadFile(dir_.File("tmp/tmplogin")), "sv_x=2\n");
}

TEST_F(QVOioParamMgrTest, SuffixCannotLeaveTheDirectory) {
  // Any slash, or two dots in a row even inside a name, makes the suffix invalid.
  for (const char* suffix : {"../../escape", "a/b", "..", "x..y"}) {
    SCOPED_TRACE(suffix);
    QVOioParamMgr store;
    EXPECT_EQ(Init(&store, suffix, {{"sv_x", "1"}, {"init", ""}}), kQVOErrArgument);
  }
  // The suffix is refused before anything is written, so not even the user directory is created.
  EXPECT_FALSE(Exists(dir_.File("user")));
  // The log records the refused suffix.
  EXPECT_NE(settings_.LogText().find("sfx=[../../escape]"), std::string::npos);
}

TEST_F(QVOioParamMgrTest, MenuReloadOnIsMergedEmpty) {
  QVOioParamMgr reload;
  ASSERT_EQ(Init(&reload, "cdbmain", {{"menureload", "ON"}, {"sv_a", "1"}}), kNUOk);
  // menureload=ON is stored as the empty text. Other values, such as "off", are kept as given.
  EXPECT_STREQ(reload.Get("menureload"), "");
  QVOioParamMgr other;
  ASSERT_EQ(Init(&other, "cdbmain", {{"menureload", "off"}}), kNUOk);
  EXPECT_STREQ(other.Get("menureload"), "off");
}

TEST_F(QVOioParamMgrTest, InitClearsTheAttachmentWorkAreaAndTheUserPopUpFile) {
  QVOioParamMgr first;
  ASSERT_EQ(Init(&first, "cdbdataentry", {{"sv_a", "1"}}), kNUOk);
  std::filesystem::create_directories(Tmp("attcdbdataentry/field"));
  qvotest::WriteFile(Tmp("attcdbdataentry/field/file.bin"), "x");
  qvotest::WriteFile(Tmp("tmpcdbdataentryusersel"), "000000000003=\n");
  qvotest::WriteFile(Tmp("attother"), "kept");

  QVOioParamMgr again;
  ASSERT_EQ(Init(&again, "cdbdataentry", {{"sv_b", "2"}}), kNUOk);
  EXPECT_TRUE(Exists(Tmp("attcdbdataentry/field/file.bin")));  // only an init request clears

  QVOioParamMgr init;
  // A request with init removes att<suffix> with its contents and tmp<suffix>usersel. It leaves
  // other att files alone and starts the store file empty.
  ASSERT_EQ(Init(&init, "cdbdataentry", {{"init", "1"}}), kNUOk);
  EXPECT_FALSE(Exists(Tmp("attcdbdataentry")));
  EXPECT_FALSE(Exists(Tmp("tmpcdbdataentryusersel")));
  EXPECT_TRUE(Exists(Tmp("attother")));
  // Not even the init parameter itself is stored.
  EXPECT_EQ(qvotest::ReadFile(Tmp("tmpcdbdataentry")), "");
}

TEST_F(QVOioParamMgrTest, BusyStoreAndMissingSettings) {
  QVOioParamMgr first;
  ASSERT_EQ(Init(&first, "busy", {}), kNUOk);
  NUioObjList record;
  ASSERT_EQ(record.SetFilePath(Tmp("tmpbusy").c_str()), kNUOk);
  NUFileIO holder;
  // While this lock on the store file is held, the next Init fails with kQVOErrStoreBusy and logs
  // errno and the path.
  ASSERT_EQ(holder.Lock(record), kNUOk);
  QVOioParamMgr store;
  EXPECT_EQ(Init(&store, "busy", {{"sv_a", "1"}}), kQVOErrStoreBusy);
  EXPECT_NE(settings_.LogText().find("] ret=[-17] errno=["), std::string::npos);
  EXPECT_NE(settings_.LogText().find("path=[" + Tmp("tmpbusy") + "]\n"), std::string::npos);

  // Without current settings, Init cannot find its directory and fails with kQVOErrNoSettings.
  QVOSettings::SetCurrent(nullptr);
  QVOioParamMgr without;
  EXPECT_EQ(Init(&without, "x", {}), kQVOErrNoSettings);
}

TEST_F(QVOioParamMgrTest, PageIdStoresLieInTheirOwnDirectory) {
  QVOioParamMgrPid store;
  // The page id places the store two levels deeper, split after the first eight digits.
  ASSERT_EQ(store.SetPageId("2024123112345"), kNUOk);
  ASSERT_EQ(Init(&store, "cdbdataentry", {{"sv_a", "1"}}), kNUOk);
  EXPECT_EQ(qvotest::ReadFile(Tmp("20241231/12345/tmpcdbdataentry")), "sv_a=1\n");

  for (const char* bad :
       {"12345678", "20241231/../1", "2024123a1", "-202412311", "2024123112345 "}) {
    SCOPED_TRACE(bad);
    QVOioParamMgrPid refused;
    EXPECT_EQ(refused.SetPageId(bad), kQVOErrArgument);
    EXPECT_STREQ(refused.GetPageId(), "");
  }

  // Without a page id a new one is made: today's date and the tick count.
  QVOioParamMgrPid fresh;
  ASSERT_EQ(Init(&fresh, "cdbdataentry", {{"sv_b", "2"}}), kNUOk);
  // Init gave the store a page id, which must be all digits and at least nine long.
  std::string id = fresh.GetPageId();
  ASSERT_GE(id.size(), 9u);
  EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char today[16];
  strftime(today, sizeof(today), "%Y%m%d", &local);
  // The first eight digits must equal the local date formatted as year, month and day.
  EXPECT_EQ(id.substr(0, 8), today);
  // The file lies under the new id, split the same way as a given one.
  EXPECT_EQ(qvotest::ReadFile(Tmp(id.substr(0, 8) + "/" + id.substr(8) + "/tmpcdbdataentry")),
            "sv_b=2\n");
}

}  // namespace
