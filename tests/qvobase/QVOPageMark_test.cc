/*
 * Tests QVOWritePageMark and QVOReadPageMark, which keep one short text per page name in the
 * current user's tmp folder as tmp<page>.mark. The fixture sets the user in TestSettings and
 * creates that folder. A page with no file reads as empty, and each write replaces the page's file
 * with private permissions.
 */
#include "qvobase/QVOPageMark.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "TestSettings.h"
#include "nu/NUPrivateFile.h"
#include "qvobase/QVOStatus.h"

namespace {

class QVOPageMarkTest : public testing::Test {
 protected:
  QVOPageMarkTest() {
    settings_.SetUser("000000000007");
    std::filesystem::create_directories(Tmp());
  }

  std::string Tmp() const { return dir_.path() + "/user/000000000007/tmp/"; }

  qvotest::TempDir dir_;
  qvotest::TestSettings settings_{dir_.path() + "/"};
};

TEST_F(QVOPageMarkTest, AMarkIsReadBackUntilReplaced) {
  EXPECT_EQ(QVOReadPageMark("cdbdatalist"), "");
  ASSERT_EQ(QVOWritePageMark("cdbdatalist", "v1.first"), 0);
  ASSERT_EQ(QVOWritePageMark("cdbsearchlist", "v1.other"), 0);
  EXPECT_EQ(QVOReadPageMark("cdbdatalist"), "v1.first");
  ASSERT_EQ(QVOWritePageMark("cdbdatalist", "v1.second"), 0);
  EXPECT_EQ(QVOReadPageMark("cdbdatalist"), "v1.second");
  EXPECT_EQ(QVOReadPageMark("cdbsearchlist"), "v1.other");
  // The user's alone, and nothing is left beside it.
  struct stat info {};
  ASSERT_EQ(stat((Tmp() + "tmpcdbdatalist.mark").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, kNUPrivateFileMode);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Tmp())) {
    static_cast<void>(entry);
    ++files;
  }
  // Two pages give exactly two files, so replacing a mark leaves no working file behind.
  EXPECT_EQ(files, 2);
}

TEST_F(QVOPageMarkTest, RefusesWhatIsNoMark) {
  // Empty names and names with a slash or ".." are refused on write and read as empty, which keeps
  // every mark inside the tmp folder.
  for (const char* page : {"", "../x", "a/b", "a..b"}) {
    EXPECT_EQ(QVOWritePageMark(page, "v1"), kQVOErrArgument) << page;
    EXPECT_EQ(QVOReadPageMark(page), "") << page;
  }
  // A 5000-byte mark is refused outright.
  EXPECT_EQ(QVOWritePageMark("cdbdatalist", std::string(5000, 'x')), kQVOErrArgument);
  // A file too long to be a mark reads as none.
  FILE* file = fopen((Tmp() + "tmpcdbdatalist.mark").c_str(), "w");
  ASSERT_NE(file, nullptr);
  fputs(std::string(5000, 'x').c_str(), file);
  fclose(file);
  // The read returns nothing rather than part of the oversized file.
  EXPECT_EQ(QVOReadPageMark("cdbdatalist"), "");
}

}  // namespace
